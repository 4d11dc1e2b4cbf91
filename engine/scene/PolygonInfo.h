#pragma once

#include <string>

#include "base/Types.h"
#include "math/Geometry.h"

namespace fern {

// The drawing mesh of a sprite: either a view of the sprite's own four-corner quad (the usual case,
// nothing owned) or an owned triangle mesh, such as one read from a sprite sheet.
class PolygonInfo {
public:
    // The six indices of one quad in the order top-left, bottom-left, top-right, bottom-right.
    static const unsigned short quadIndices[6];

    PolygonInfo() = default;
    // Copies always own their arrays, even when the source was a view of a quad.
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // A view of `quad`, which must outlive the info; frees what the info owned before.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Frees the owned arrays; the counts are left for the caller to set.
    void releaseVertsAndIndices();

    // In pixels: a sheet mesh covers (0, 0, untrimmed size).
    Rect rect;
    std::string filename;
    bool isVertsOwner = true;
    // Last: a sprite's draw reads only these, and they then share a cache line with its drawing fields.
    Triangles triangles;

private:
    void copyFrom(const PolygonInfo& other);
};

}  // namespace fern
