#include "host/views/Image.h"

#include <png.h>

#include <cstdint>
#include <cstring>

#include "host/data/AtomicFile.h"
#include "host/data/Bundle.h"
#include "host/app/Log.h"
#include "host/views/Screen.h"

namespace host {

namespace {

// No deflate stream inflates to more than 1,032 times its length.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

// What libpng's progressive reader fills in through the callbacks below. It is handed the file whole
// and stops inflating once the rows are complete, so data past the pixels (a deflate bomb's tail) is
// never inflated.
struct PNGRead {
    std::size_t fileSize = 0;
    std::vector<std::uint8_t>* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t rowBytes = 0;
    bool interlaced = false;
    // Refused with a log line of its own.
    bool refused = false;
    bool ended = false;
};

PNGRead& readOf(png_structp png) {
    return *static_cast<PNGRead*>(png_get_progressive_ptr(png));
}

[[noreturn]] void failRead(png_structp png, png_const_charp message) {
    const auto* read = static_cast<const PNGRead*>(png_get_progressive_ptr(png));
    if (!read || !read->refused) log("host: a picture's PNG data is damaged: %s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

[[noreturn]] void refuse(png_structp png) {
    readOf(png).refused = true;
    png_error(png, "refused");
}

// The header: refuses what cannot be shown or cannot be in the data before anything is allocated, then
// asks for the rows as RGBA.
void readHeader(png_structp png, png_infop info) {
    PNGRead& read = readOf(png);
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    if (width > Image::kMaximumPixelSide || height > Image::kMaximumPixelSide) {
        log("host: a %ux%u picture is larger than the %u pixels a texture may have on a side; refused", width,
            height, Image::kMaximumPixelSide);
        refuse(png);
    }
    const std::uint64_t decodedBytes = std::uint64_t(width) * height * 4;
    if (decodedBytes > Image::kMaximumDecodedBytes) {
        log("host: a %ux%u picture would decode to %llu bytes, more than the %zu a picture may take; refused",
            width, height, static_cast<unsigned long long>(decodedBytes), Image::kMaximumDecodedBytes);
        refuse(png);
    }
    // Each row of the stored pixels, with its filter byte, comes out of the compressed data, which the
    // file must be long enough to hold.
    const std::uint64_t bitsPerPixel =
        std::uint64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
    const std::uint64_t storedBytes = std::uint64_t(height) * (1 + (width * bitsPerPixel + 7) / 8);
    if (storedBytes / kDeflateMaxRatio > read.fileSize) {
        log("host: PNG data of %zu bytes is too short for a %ux%u picture; refused", read.fileSize, width,
            height);
        refuse(png);
    }

    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    read.width = width;
    read.height = height;
    read.rowBytes = std::size_t(width) * 4;
    if (png_get_rowbytes(png, info) != read.rowBytes) png_error(png, "the rows are not RGBA");
    // The rows of a plain picture come once each, top to bottom: they are appended to a buffer reserved
    // whole, so no pixel is written twice. The passes of an interlaced one fill their pixels all over
    // the picture, in a buffer made whole first.
    read.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (read.interlaced) {
        read.pixels->resize(read.rowBytes * height);
    } else {
        read.pixels->clear();
        read.pixels->reserve(read.rowBytes * height);
    }
}

void readRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    PNGRead& read = readOf(png);
    if (!row || rowNumber >= read.height) return;
    if (read.interlaced) {
        png_progressive_combine_row(png, read.pixels->data() + read.rowBytes * rowNumber, row);
        return;
    }
    if (rowNumber != read.pixels->size() / read.rowBytes) png_error(png, "a row came out of order");
    read.pixels->insert(read.pixels->end(), row, row + read.rowBytes);
}

void readEnd(png_structp png, png_infop) {
    readOf(png).ended = true;
}

// Nothing here has a destructor that libpng's jump back to the start could skip.
bool readPNG(png_structp png, png_infop info, PNGRead& read, const unsigned char* data, std::size_t size) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_progressive_read_fn(png, &read, readHeader, readRow, readEnd);
    png_process_data(png, info, const_cast<png_bytep>(data), size);
    if (read.ended) return true;
    log("host: the picture's PNG data ends before its pixels do; refused");
    return false;
}

// Whether `bytes` are a PNG image within the bounds; `pixels` then holds it premultiplied.
bool decodePNG(const std::string& bytes, std::vector<std::uint8_t>& pixels, std::uint32_t& width,
               std::uint32_t& height) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0) {
        log("host: the picture's %zu bytes are not PNG data", bytes.size());
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failRead, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PNGRead read;
    read.fileSize = bytes.size();
    read.pixels = &pixels;
    const bool decoded =
        info && readPNG(png, info, read, data, bytes.size()) && pixels.size() == read.rowBytes * read.height;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded) {
        pixels = {};
        return false;
    }
    width = read.width;
    height = read.height;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned alpha = pixels[i + 3];
        if (alpha == 255) continue;
        for (std::size_t k = 0; k < 3; ++k)
            pixels[i + k] = static_cast<std::uint8_t>((pixels[i + k] * alpha + 127) / 255);
    }
    return true;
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
    if (!image) log("host: %s is not a PNG image that can be shown", path.c_str());
    return image;
}

std::shared_ptr<Image> Image::imageWithData(std::string bytes, double scale) {
    if (scale <= 0) return nullptr;
    std::shared_ptr<Image> image(new Image());
    if (!decodePNG(bytes, image->_pixels, image->_pixelWidth, image->_pixelHeight)) return nullptr;
    image->_scale = scale;
    image->_bytes = std::move(bytes);
    return image;
}

std::string Image::jpegRepresentation(double quality) const {
    log("host: cannot encode an image as JPEG here");
    return {};
}

}  // namespace host
