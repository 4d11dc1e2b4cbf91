#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/views/Geometry.h"

namespace host {

// An image as views show it: a PNG file's bytes, decoded once when the image is made into the pixels
// that views draw, with the scale of the file (2 for an "@2x" file), so that its size in points is the
// pixels over the scale.
class Image {
public:
    // The largest texture the devices the game runs on can take, per side: a larger picture could not
    // be drawn, so it is refused before anything is decoded.
    static constexpr std::uint32_t kMaximumPixelSide = 4096;
    // What one picture may decode to: the largest screen's pixels (2048 x 2732) with room to spare.
    static constexpr std::size_t kMaximumDecodedBytes = std::size_t(32) << 20;

    // The bundle's image of that name: ".png" is added to a name without an extension, and on a screen
    // of scale 2 or 3 the "@2x" or "@3x" file is taken when there is one. Null (logged) when there is
    // no such file or it is not a PNG image that decodes.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // The file's image, of scale 2 or 3 when its name ends in "@2x" or "@3x" before the extension. Null
    // (logged) when the file cannot be read or is not a PNG image that decodes.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // Null (logged) when the bytes are not a whole PNG image, or one larger than the bounds above, or one
    // whose compressed data is too short to hold the pixels its header claims.
    static std::shared_ptr<Image> imageWithData(std::string bytes, double scale = 1.0);

    // In points.
    Size size() const { return {double(_pixelWidth) / _scale, double(_pixelHeight) / _scale}; }
    double scale() const { return _scale; }

    // The decoded picture: pixelWidth x pixelHeight premultiplied RGBA pixels, top row first.
    std::uint32_t pixelWidth() const { return _pixelWidth; }
    std::uint32_t pixelHeight() const { return _pixelHeight; }
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }

    // The image as PNG file bytes.
    const std::string& pngRepresentation() const { return _bytes; }
    // The image as JPEG file bytes: this stand-in cannot re-encode, so none (logged).
    std::string jpegRepresentation(double quality) const;

private:
    Image() = default;

    std::string _bytes;
    std::vector<std::uint8_t> _pixels;
    std::uint32_t _pixelWidth = 0;
    std::uint32_t _pixelHeight = 0;
    double _scale = 1.0;
};

}  // namespace host
