#include "host/views/Image.h"

#include <cstdint>
#include <cstring>

#include "host/data/AtomicFile.h"
#include "host/data/Bundle.h"
#include "host/app/Log.h"
#include "host/views/Screen.h"

namespace host {

namespace {

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           bytes[3];
}

// Where a file name's extension starts (at its dot), or the name's end when it has none.
size_t extensionStart(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : name.size();
}

// "name" or "name.ext" as the bundle's file, with a scale suffix when asked for.
std::string bundlePath(const std::string& name, const std::string& suffix) {
    const size_t dot = extensionStart(name);
    const std::string type = dot < name.size() ? name.substr(dot + 1) : "png";
    return Bundle::main().pathForResource(name.substr(0, dot) + suffix, type, "");
}

}  // namespace

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    const double screenScale = Screen::main().scale();
    std::string path;
    for (int candidate = screenScale >= 3   ? 3
                         : screenScale >= 2 ? 2
                                            : 1;
         candidate > 1 && path.empty(); --candidate) {
        path = bundlePath(name, "@" + std::to_string(candidate) + "x");
    }
    if (path.empty()) path = bundlePath(name, "");
    if (path.empty()) {
        log("host: no image named \"%s\"", name.c_str());
        return nullptr;
    }
    return imageWithContentsOfFile(path);
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        log("host: cannot read the image %s", path.c_str());
        return nullptr;
    }
    const std::string stem = path.substr(0, extensionStart(path));
    double scale = 1.0;
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) scale = 2.0;
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) scale = 3.0;
    std::shared_ptr<Image> image = imageWithData(std::move(bytes), scale);
    if (!image) log("host: %s is not a PNG image", path.c_str());
    return image;
}

std::shared_ptr<Image> Image::imageWithData(std::string bytes, double scale) {
    // The signature, then the header chunk: its length and type, the width and the height.
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, sizeof signature) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return nullptr;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t width = bigEndian32(header + 16);
    const std::uint32_t height = bigEndian32(header + 20);
    if (width == 0 || height == 0 || scale <= 0) return nullptr;
    std::shared_ptr<Image> image(new Image());
    image->_pixelWidth = width;
    image->_pixelHeight = height;
    image->_scale = scale;
    image->_bytes = std::move(bytes);
    return image;
}

std::string Image::jpegRepresentation(double quality) const {
    log("host: cannot encode an image as JPEG here");
    return {};
}

}  // namespace host
