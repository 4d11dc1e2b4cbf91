/*
 * Builds navigation meshes over a flat square from the origin to `size` on x and z, either as one
 * static mesh or through a tile cache that can take obstacles. Both ways share planeConfig and
 * buildCompactPlane, which turn two triangles into an eroded compact heightfield. The static way
 * goes on through regions, contours and polygons to Detour data; the tiled way cuts the field into
 * layers, stores them in the cache and lets the cache build the mesh tile. A failed step frees
 * what was made and gives an empty result.
 */
#include "NavMeshTestKit.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace fern_test {

namespace {

constexpr float kCellSize = 0.3f;
constexpr float kCellHeight = 0.2f;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentRadius = 0.6f;
constexpr float kAgentClimb = 0.9f;
constexpr int kVertsPerPoly = 6;
constexpr unsigned short kWalkFlag = 1;

// One deleter with an overload for each Recast type, so that Owned frees each object with its
// matching function on every return path.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* hf) const { rcFreeHeightField(hf); }
    void operator()(rcCompactHeightfield* chf) const { rcFreeCompactHeightfield(chf); }
    void operator()(rcHeightfieldLayerSet* set) const { rcFreeHeightfieldLayerSet(set); }
    void operator()(rcContourSet* cset) const { rcFreeContourSet(cset); }
    void operator()(rcPolyMesh* mesh) const { rcFreePolyMesh(mesh); }
    void operator()(rcPolyMeshDetail* mesh) const { rcFreePolyMeshDetail(mesh); }
};
template <class T>
using Owned = std::unique_ptr<T, HeightfieldDeleter>;

// Recast wants the agent's measures in cells. Height and radius round up and climb rounds down, so
// the agent is never taken for smaller or more able than it is: 2.0 / 0.2 gives 10 cells, 0.6 /
// 0.3 gives 2, and 0.9 / 0.2 = 4.5 gives 4.
rcConfig planeConfig(float size, int borderSize) {
    rcConfig config = {};
    config.cs = kCellSize;
    config.ch = kCellHeight;
    config.walkableSlopeAngle = 45;
    config.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / kCellHeight));
    config.walkableClimb = static_cast<int>(std::floor(kAgentClimb / kCellHeight));
    config.walkableRadius = static_cast<int>(std::ceil(kAgentRadius / kCellSize));
    config.maxEdgeLen = static_cast<int>(12 / kCellSize);
    config.maxSimplificationError = 1.3f;
    // Areas are in cells: 64 cells cover 2.4 by 2.4 units, and an isolated region smaller than
    // that is dropped.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = kVertsPerPoly;
    config.detailSampleDist = 6 * kCellSize;
    config.detailSampleMaxError = kCellHeight;
    config.borderSize = borderSize;
    // The border widens the grid on x and z only; the square itself stays at 0 to `size`. With 5
    // cells it adds 1.5 units on each side, so a size of 30 gives a grid 110 cells wide, and 100
    // without a border.
    const float border = borderSize * kCellSize;
    config.bmin[0] = -border;
    config.bmin[1] = -1;
    config.bmin[2] = -border;
    config.bmax[0] = size + border;
    config.bmax[1] = 1;
    config.bmax[2] = size + border;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    return config;
}

// The square rasterised, filtered and eroded by the agent radius.
Owned<rcCompactHeightfield> buildCompactPlane(rcContext* ctx, const rcConfig& config, float size) {
    const float verts[] = {0, 0, 0, size, 0, 0, size, 0, size, 0, 0, size};
    // Counter-clockwise seen from above, so both face up.
    const int tris[] = {0, 3, 2, 0, 2, 1};
    // Zero is the unwalkable area; rcMarkWalkableTriangles marks the triangles whose slope is
    // within the limit, and must run before they are rasterised.
    unsigned char areas[2] = {};
    Owned<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(ctx, *solid, config.width, config.height, config.bmin, config.bmax,
                                       config.cs, config.ch)) {
        return nullptr;
    }
    rcMarkWalkableTriangles(ctx, config.walkableSlopeAngle, verts, 4, tris, 2, areas);
    if (!rcRasterizeTriangles(ctx, verts, 4, tris, areas, 2, *solid, config.walkableClimb)) return nullptr;
    rcFilterWalkableLowHeightSpans(ctx, config.walkableHeight, *solid);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    // Erosion takes walkableRadius cells off the edges, so the mesh ends about 0.6 units inside
    // the square and an agent's centre can use all of it.
    if (!chf || !rcBuildCompactHeightfield(ctx, config.walkableHeight, config.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(ctx, config.walkableRadius, *chf)) {
        return nullptr;
    }
    return chf;
}

// Layers are stored as they are: the tests need no compression.
struct PlainCompressor : dtTileCacheCompressor {
    // The output is as long as the input, so this bound is exact.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, bufferSize);
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, compressedSize);
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Every walkable polygon gets the walk flag.
struct WalkFlagProcess : dtTileCacheMeshProcess {
    // The tile cache calls this while it builds a mesh tile, before the Detour data is made.
    // Polygons of another area keep the flags they have.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyFlags[i] = kWalkFlag;
        }
    }
};

}  // namespace

// Returns a mesh the caller must free with dtFreeNavMesh, or null when a step fails.
dtNavMesh* buildPlaneNavMesh(float size) {
    rcContext ctx(false);
    const rcConfig config = planeConfig(size, 0);
    Owned<rcCompactHeightfield> chf = buildCompactPlane(&ctx, config, size);
    // The regions are grown from the distance field, so it has to be built first.
    if (!chf || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, config.minRegionArea, config.mergeRegionArea)) {
        return nullptr;
    }
    Owned<rcContourSet> contours(rcAllocContourSet());
    Owned<rcPolyMesh> polyMesh(rcAllocPolyMesh());
    Owned<rcPolyMeshDetail> detailMesh(rcAllocPolyMeshDetail());
    if (!contours || !polyMesh || !detailMesh ||
        !rcBuildContours(&ctx, *chf, config.maxSimplificationError, config.maxEdgeLen, *contours) ||
        !rcBuildPolyMesh(&ctx, *contours, config.maxVertsPerPoly, *polyMesh) ||
        !rcBuildPolyMeshDetail(&ctx, *polyMesh, *chf, config.detailSampleDist, config.detailSampleMaxError,
                               *detailMesh)) {
        return nullptr;
    }
    // rcBuildPolyMesh leaves the flags at zero, and a Detour query filter passes only polygons
    // that share a flag with it, so without this no path would be found.
    for (int i = 0; i < polyMesh->npolys; ++i) polyMesh->flags[i] = kWalkFlag;

    dtNavMeshCreateParams params = {};
    params.verts = polyMesh->verts;
    params.vertCount = polyMesh->nverts;
    params.polys = polyMesh->polys;
    params.polyAreas = polyMesh->areas;
    params.polyFlags = polyMesh->flags;
    params.polyCount = polyMesh->npolys;
    params.nvp = polyMesh->nvp;
    params.detailMeshes = detailMesh->meshes;
    params.detailVerts = detailMesh->verts;
    params.detailVertsCount = detailMesh->nverts;
    params.detailTris = detailMesh->tris;
    params.detailTriCount = detailMesh->ntris;
    // Detour takes the agent's measures in world units, unlike the cell counts in the config.
    params.walkableHeight = kAgentHeight;
    params.walkableRadius = kAgentRadius;
    params.walkableClimb = kAgentClimb;
    rcVcopy(params.bmin, polyMesh->bmin);
    rcVcopy(params.bmax, polyMesh->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // The arrays are copied into one block, so the Recast meshes may be freed on return.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return nullptr;

    dtNavMesh* navMesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds; after a failure it is
    // still this function's to free.
    if (!navMesh || dtStatusFailed(navMesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(navMesh);
        return nullptr;
    }
    return navMesh;
}

TiledPlane buildTiledPlaneNavMesh(float size) {
    // The tile cache keeps pointers to these three and outlives this call, so they are static,
    // shared by the caches made here.
    static dtTileCacheAlloc allocator;
    static PlainCompressor compressor;
    static WalkFlagProcess meshProcess;

    rcContext ctx(false);
    // The agent's radius of 2 cells and 3 more make 5, so erosion near the tile's edge sees the
    // cells beyond it.
    const int borderSize = static_cast<int>(std::ceil(kAgentRadius / kCellSize)) + 3;
    const rcConfig config = planeConfig(size, borderSize);
    // One tile covers the square; the layers carry the border on each side.
    const int tileSize = config.width - 2 * borderSize;
    Owned<rcCompactHeightfield> chf = buildCompactPlane(&ctx, config, size);
    Owned<rcHeightfieldLayerSet> layers(rcAllocHeightfieldLayerSet());
    if (!chf || !layers ||
        !rcBuildHeightfieldLayers(&ctx, *chf, borderSize, config.walkableHeight, *layers)) {
        return {};
    }

    dtTileCacheParams cacheParams = {};
    // The grid starts at minus the border, so adding the border back puts the tile's corner at 0
    // on x and z. The mesh below takes the same origin and tile size, so that its tile lines up
    // with the cache's.
    rcVcopy(cacheParams.orig, config.bmin);
    cacheParams.orig[0] += borderSize * kCellSize;
    cacheParams.orig[2] += borderSize * kCellSize;
    cacheParams.cs = config.cs;
    cacheParams.ch = config.ch;
    cacheParams.width = tileSize;
    cacheParams.height = tileSize;
    cacheParams.walkableHeight = kAgentHeight;
    cacheParams.walkableRadius = kAgentRadius;
    cacheParams.walkableClimb = kAgentClimb;
    cacheParams.maxSimplificationError = config.maxSimplificationError;
    cacheParams.maxTiles = 4;
    cacheParams.maxObstacles = 32;

    dtNavMeshParams meshParams = {};
    rcVcopy(meshParams.orig, cacheParams.orig);
    meshParams.tileWidth = tileSize * kCellSize;
    meshParams.tileHeight = tileSize * kCellSize;
    meshParams.maxTiles = 4;
    meshParams.maxPolys = 1 << 12;

    TiledPlane plane;
    plane.tileCache = dtAllocTileCache();
    plane.navMesh = dtAllocNavMesh();
    bool built =
        plane.tileCache && plane.navMesh &&
        dtStatusSucceed(plane.tileCache->init(&cacheParams, &allocator, &compressor, &meshProcess)) &&
        dtStatusSucceed(plane.navMesh->init(&meshParams));
    for (int i = 0; built && i < layers->nlayers; ++i) {
        const rcHeightfieldLayer& layer = layers->layers[i];
        // The tile's x and y stay zero, which places each layer in tile (0, 0), the one built
        // below.
        dtTileCacheLayerHeader header = {};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tlayer = i;
        rcVcopy(header.bmin, layer.bmin);
        rcVcopy(header.bmax, layer.bmax);
        // The header keeps these in single bytes, so a side must be at most 255 cells, or 76.5
        // units at this cell size.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int dataSize = 0;
        built =
            dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas,
                                                  layer.cons, &data, &dataSize)) &&
            dtStatusSucceed(plane.tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr));
        // The cache takes the block over only when addTile succeeds, so after a failure it is
        // freed here; a null block is fine too.
        if (!built) dtFree(data);
    }
    // Adding layers only stores them; this call turns them into polygons in the navigation mesh.
    if (built) built = dtStatusSucceed(plane.tileCache->buildNavMeshTilesAt(0, 0, plane.navMesh));
    if (!built) {
        dtFreeTileCache(plane.tileCache);
        dtFreeNavMesh(plane.navMesh);
        return {};
    }
    return plane;
}

}  // namespace fern_test
