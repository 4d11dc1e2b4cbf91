/*
 * Manages a mesh whose arrays are either owned or borrowed, with isVertsOwner deciding whether
 * they are freed. Copying allocates and viewing a quad borrows; assignment and setQuad release the
 * old arrays before overwriting the pointers.
 */
#include "scene/PolygonInfo.h"

#include <algorithm>

namespace fern {

// Two triangles, 0-1-2 and 3-2-1, which share the edge between corners 1 and 2.
const unsigned short PolygonInfo::quadIndices[6] = {0, 1, 2, 3, 2, 1};

PolygonInfo::PolygonInfo(const PolygonInfo& other) {
    copyFrom(other);
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    if (this != &other) {
        releaseVertsAndIndices();
        copyFrom(other);
    }
    return *this;
}

PolygonInfo::~PolygonInfo() {
    releaseVertsAndIndices();
}

void PolygonInfo::copyFrom(const PolygonInfo& other) {
    filename = other.filename;
    isVertsOwner = true;
    rect = other.rect;
    // A negative count becomes 0, so a vertCount of -1 gives an empty array instead of a bad
    // allocation size.
    const int64_t vertCount = std::max<int64_t>(other.triangles.vertCount, 0);
    const int64_t indexCount = std::max<int64_t>(other.triangles.indexCount, 0);
    triangles.verts = new V3F_C4B_T2F[vertCount]();
    triangles.indices = new unsigned short[indexCount];
    if (other.triangles.verts) std::copy_n(other.triangles.verts, vertCount, triangles.verts);
    if (other.triangles.indices) std::copy_n(other.triangles.indices, indexCount, triangles.indices);
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    releaseVertsAndIndices();
    // Cleared only after the release, which skips a non-owner and would leak the owned arrays.
    isVertsOwner = false;
    triangles.indices = const_cast<unsigned short*>(quadIndices);
    triangles.vertCount = 4;
    triangles.indexCount = 6;
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
}

void PolygonInfo::releaseVertsAndIndices() {
    if (!isVertsOwner) return;
    delete[] triangles.verts;
    triangles.verts = nullptr;
    delete[] triangles.indices;
    triangles.indices = nullptr;
}

}  // namespace fern
