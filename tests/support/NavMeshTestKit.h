#pragma once

class dtNavMesh;
class dtTileCache;

namespace fern_test {

// A navigation mesh over the flat square [0, size] x [0, size] at height 0, built with Recast, for agents
// 0.6 wide and 2 high. Every polygon has flag 1, so the default query filter walks it. Null on failure.
dtNavMesh* buildPlaneNavMesh(float size = 10);

// The same square as one tile of a tile cache that carves cylinder obstacles into the mesh. The tile cache's
// allocator, compressor and mesh process live for the whole process. Both null on failure.
struct TiledPlane {
    dtNavMesh* navMesh = nullptr;
    dtTileCache* tileCache = nullptr;
};
TiledPlane buildTiledPlaneNavMesh(float size = 10);

}  // namespace fern_test
