/*
 * Finds an image file in the bundle, preferring the variant for the screen's scale, and wraps its
 * bytes in an Image. Only the start of the PNG is read, to recognise the format and learn the
 * pixel size; the pixels stay encoded in the stored bytes. Every failure to load gives null, and a
 * lookup by name also logs it.
 */
#include "host/Image.h"

#include <cstdint>
#include <cstring>

#include "host/AtomicFile.h"
#include "host/Bundle.h"
#include "host/Log.h"
#include "host/Screen.h"

namespace host {

namespace {

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// "name" or "name.ext" as the bundle's file, with a scale suffix when asked for.
std::string bundlePath(const std::string& name, const std::string& suffix) {
    // A dot counts as an extension only after the last slash, so "a.b/icon" has none and is looked
    // up as a png, while "a/icon.jpg" splits into "a/icon" and "jpg".
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string type = hasExtension ? name.substr(dot + 1) : "png";
    return Bundle::main().pathForResource(base + suffix, type, "");
}

}  // namespace

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    const double screenScale = Screen::main().scale();
    std::string path;
    double scale = 1.0;
    // A screen scale of 3 tries @3x, then @2x; a scale of 2 tries @2x only; below 2 the loop is
    // skipped and the plain file is used. The first file found decides: if it cannot be read or is
    // not a PNG, no other scale is tried.
    for (int candidate = screenScale >= 3 ? 3 : screenScale >= 2 ? 2 : 1; candidate > 1 && path.empty(); --candidate) {
        path = bundlePath(name, "@" + std::to_string(candidate) + "x");
        scale = candidate;
    }
    if (path.empty()) {
        path = bundlePath(name, "");
        scale = 1.0;
    }
    std::string bytes;
    if (path.empty() || !readWholeFile(path, bytes)) {
        log("host: no image named \"%s\"", name.c_str());
        return nullptr;
    }
    std::shared_ptr<Image> image = imageWithData(std::move(bytes), scale);
    if (!image) log("host: the image \"%s\" is not a PNG image", name.c_str());
    return image;
}

std::shared_ptr<Image> Image::imageWithData(std::string bytes, double scale) {
    // The signature, then the header chunk: its length and type, the width and the height.
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the signature (8), chunk length (4), chunk type (4), width (4) and height
    // (4), so the reads at offsets 12, 16 and 20 stay inside the data.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, sizeof signature) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return nullptr;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t width = bigEndian32(header + 16);
    const std::uint32_t height = bigEndian32(header + 20);
    if (width == 0 || height == 0 || scale <= 0) return nullptr;
    std::shared_ptr<Image> image(new Image());
    image->pixelWidth_ = width;
    image->pixelHeight_ = height;
    image->scale_ = scale;
    // Moved last, because header points into these bytes.
    image->bytes_ = std::move(bytes);
    return image;
}

// The result is empty whatever the quality, so callers must handle an empty string.
std::string Image::jpegRepresentation(double quality) const {
    log("host: cannot encode an image as JPEG here");
    return {};
}

}  // namespace host
