#pragma once

// Small image files of every format the engine reads, written in memory by the same libraries that read
// them (PNG, JPEG, TIFF, WebP) or laid out byte by byte (the container formats).

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace image_fixtures {

using Bytes = std::vector<unsigned char>;

inline void putLittleEndian(Bytes& bytes, size_t offset, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = (value >> (8 * i)) & 0xFF;
}

inline void putBigEndian(Bytes& bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = (value >> (8 * (width - 1 - i))) & 0xFF;
}

inline Bytes concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// PNG of packed rows as libpng expects them for the colour type and bit depth.
struct PngSpec {
    int width;
    int height;
    int colorType;
    int bitDepth;
    Bytes rows;
    std::vector<png_color> palette = {};
    Bytes transparency = {};
    bool interlaced = false;
};

inline Bytes encodePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    const size_t rowBytes = spec.rows.size() / spec.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.rows.data() + y * rowBytes));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The 2 x 2 RGBA picture whose premultiplied form the tests know by heart.
inline Bytes rgbaPng() {
    return encodePng({2,
                      2,
                      PNG_COLOR_TYPE_RGB_ALPHA,
                      8,
                      {200, 100, 50, 128, 255, 0, 0, 255, 0, 0, 0, 0, 10, 20, 30, 255}});
}

inline Bytes gzip(const Bytes& input) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, input.size()));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A JPEG of rows of grey (1 component) or RGB (3) pixels; progressive in libjpeg's ten scans or so.
inline Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality,
                        bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<unsigned char*>(pixels.data() + size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A JPEG of one flat colour (components 1 or 3), at full quality.
inline Bytes flatJpeg(int width, int height, std::initializer_list<unsigned char> colour) {
    Bytes pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    return encodeJpeg(width, height, int(colour.size()), pixels, 100);
}

// A TIFF of RGB (3) or RGBA (4, unassociated alpha) pixels, written through a temporary file.
inline Bytes encodeTiff(int width, int height, int channels, const Bytes& pixels) {
    char path[] = "/tmp/fern-tiff-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    if (channels == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    for (int y = 0; y < height; ++y) {
        TIFFWriteScanline(tiff, const_cast<unsigned char*>(pixels.data() + y * width * channels), y, 0);
    }
    TIFFClose(tiff);
    Bytes out;
    if (FILE* file = std::fopen(path, "rb")) {
        unsigned char chunk[4096];
        size_t read;
        while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            out.insert(out.end(), chunk, chunk + read);
        std::fclose(file);
    }
    std::remove(path);
    return out;
}

inline Bytes losslessWebp(int width, int height, const Bytes& rgba) {
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
    Bytes out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

// PVR version 2: the 52-byte legacy header (data length = the levels' bytes) and the levels.
inline Bytes pvr2(uint32_t width, uint32_t height, uint32_t formatCode, const Bytes& levels) {
    Bytes out(52, 0);
    putLittleEndian(out, 0, 52, 4);
    putLittleEndian(out, 4, height, 4);
    putLittleEndian(out, 8, width, 4);
    putLittleEndian(out, 16, formatCode, 4);
    putLittleEndian(out, 20, levels.size(), 4);
    std::memcpy(out.data() + 44, "PVR!", 4);
    return concat(out, levels);
}

// PVR version 3 with `metadata` bytes of metadata after the header.
inline Bytes pvr3(uint32_t width, uint32_t height, uint64_t format, uint32_t mipmaps, uint32_t flags,
                  const Bytes& levels, uint32_t metadata = 0) {
    Bytes out(52 + metadata, 0xEE);
    std::fill(out.begin(), out.begin() + 52, 0);
    putLittleEndian(out, 0, 0x03525650, 4);
    putLittleEndian(out, 4, flags, 4);
    putLittleEndian(out, 8, format, 8);
    putLittleEndian(out, 24, height, 4);
    putLittleEndian(out, 28, width, 4);
    putLittleEndian(out, 44, mipmaps, 4);
    putLittleEndian(out, 48, metadata, 4);
    return concat(out, levels);
}

constexpr uint64_t kPvr3RGBA8888 = 0x0808080861626772ULL;
constexpr uint64_t kPvr3PVRTC4RGBA = 3;
constexpr uint64_t kPvr3ETC1 = 6;

// A PKM header for ETC1 data.
inline Bytes pkm(uint16_t width, uint16_t height, const Bytes& blocks, uint16_t encodedWidth = 0,
                 uint16_t encodedHeight = 0) {
    Bytes out(16, 0);
    std::memcpy(out.data(), "PKM 10", 6);
    putBigEndian(out, 8, encodedWidth ? encodedWidth : (width + 3) & ~3, 2);
    putBigEndian(out, 10, encodedHeight ? encodedHeight : (height + 3) & ~3, 2);
    putBigEndian(out, 12, width, 2);
    putBigEndian(out, 14, height, 2);
    return concat(out, blocks);
}

// A DDS header: "DDS ", size 124, height, width, mipmap count, and the four-character code at 84.
inline Bytes dds(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCC, const Bytes& levels) {
    Bytes out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    putLittleEndian(out, 4, 124, 4);
    putLittleEndian(out, 12, height, 4);
    putLittleEndian(out, 16, width, 4);
    putLittleEndian(out, 28, mipmaps, 4);
    std::memcpy(out.data() + 84, fourCC, 4);
    return concat(out, levels);
}

// A Khronos texture container: each level is preceded by its 4-byte size.
inline Bytes ktx(uint32_t width, uint32_t height, uint32_t internalFormat, const std::vector<Bytes>& levels,
                 uint32_t keyValueBytes = 0) {
    static const unsigned char identifier[12] = {0xAB, 'K',  'T',  'X',  ' ',  '1',
                                                 '1',  0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes out(64 + keyValueBytes, 0);
    std::memcpy(out.data(), identifier, 12);
    putLittleEndian(out, 12, 0x04030201, 4);
    putLittleEndian(out, 28, internalFormat, 4);
    putLittleEndian(out, 36, width, 4);
    putLittleEndian(out, 40, height, 4);
    putLittleEndian(out, 56, levels.size(), 4);
    putLittleEndian(out, 60, keyValueBytes, 4);
    for (const Bytes& level : levels) {
        Bytes size(4);
        putLittleEndian(size, 0, level.size(), 4);
        out = concat(concat(out, size), level);
    }
    return out;
}

// An 18-byte TGA header and whatever follows it.
inline Bytes tga(uint8_t type, int16_t width, int16_t height, uint8_t depth, uint8_t descriptor,
                 const Bytes& body, uint8_t idLength = 0) {
    Bytes out(18, 0);
    out[0] = idLength;
    out[2] = type;
    putLittleEndian(out, 12, uint16_t(width), 2);
    putLittleEndian(out, 14, uint16_t(height), 2);
    out[16] = depth;
    out[17] = descriptor;
    Bytes id(idLength, 0x5A);
    return concat(concat(out, id), body);
}

// One DXT1 block of a flat RGB565 colour, and one 8-byte PVRTC word of colour and modulation data.
inline Bytes dxt1Block(uint16_t colour) {
    Bytes block(8, 0);
    putLittleEndian(block, 0, colour, 2);
    putLittleEndian(block, 2, colour, 2);
    return block;
}

inline Bytes pvrtcWord(uint32_t modulation, uint32_t colour) {
    Bytes word(8);
    putLittleEndian(word, 0, modulation, 4);
    putLittleEndian(word, 4, colour, 4);
    return word;
}

// The PVRTC word of opaque red A and blue B; modulation 0 shows A alone.
inline const Bytes kRedPvrtcWord = pvrtcWord(0, (0x801Fu << 16) | 0xFC00u);

inline Bytes repeat(const Bytes& bytes, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out = concat(out, bytes);
    return out;
}

}  // namespace image_fixtures
