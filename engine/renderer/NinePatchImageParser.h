#pragma once

#include <string>

#include "math/Geometry.h"

namespace fern {

class Image;

// Reads the stretch marks of a nine-patch image: opaque pixels in the top row of a frame mark the
// stretchable columns, opaque pixels in its left column the stretchable rows. The frame is the whole image
// or one frame of a sprite sheet, possibly stored rotated by 90 degrees.
class NinePatchImageParser {
public:
    NinePatchImageParser() = default;
    // The image (RGBA8888) is neither owned nor retained; `frameRect` is in pixels.
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser() = default;

    // One parser serves every frame of a sheet.
    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    // The cap insets in points. Pixels outside the image count as unmarked, and an image without an
    // alpha channel has no marks.
    Rect parseCapInset() const;

    // Case-sensitive ".9.png" at the end of a longer name.
    static bool isNinePatchImage(const std::string& filepath);

private:
    // The first and the last-plus-one position of the first marked run along a line of `length` + 1
    // pixels from (x, y), stepping by (dx, dy).
    struct Run {
        int start;
        int end;
    };
    Run scanLine(int x, int y, int dx, int dy, int length) const;
    unsigned char alphaAt(int x, int y) const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

}  // namespace fern
