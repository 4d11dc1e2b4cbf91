#pragma once

#include <memory>
#include <string>

#include "host/views/Geometry.h"

namespace host {

// An image as views show it: PNG bytes with their size in pixels and the scale of the file (2 for an
// "@2x" file), so that its size in points is the pixels over the scale. Only the header is read here;
// the pixels stay encoded.
class Image {
public:
    // The bundle's image of that name: ".png" is added to a name without an extension, and on a screen
    // of scale 2 or 3 the "@2x" or "@3x" file is taken when there is one. Null (logged) when there is
    // no such file or it is not a PNG image.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // The file's image, of scale 2 or 3 when its name ends in "@2x" or "@3x" before the extension. Null
    // (logged) when the file cannot be read or is not a PNG image.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // Null when the bytes do not start like a PNG image with a size.
    static std::shared_ptr<Image> imageWithData(std::string bytes, double scale = 1.0);

    // In points.
    Size size() const { return {_pixelWidth / _scale, _pixelHeight / _scale}; }
    double scale() const { return _scale; }

    // The image as PNG file bytes.
    const std::string& pngRepresentation() const { return _bytes; }
    // The image as JPEG file bytes: this stand-in cannot re-encode, so none (logged).
    std::string jpegRepresentation(double quality) const;

private:
    Image() = default;

    std::string _bytes;
    double _pixelWidth = 0;
    double _pixelHeight = 0;
    double _scale = 1.0;
};

}  // namespace host
