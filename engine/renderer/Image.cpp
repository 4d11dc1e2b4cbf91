/*
 * Turns image data from memory or a file into pixels or compressed levels ready for upload.
 * initWithImageData unpacks a compressed wrapper, detects the format from the leading bytes and
 * hands over to the decoder for it; data that matches no test is tried as TGA. The decoders fill
 * _data, the size, the render format and the alpha flag, and check sizes read from a file before
 * taking memory for them. Formats with mipmaps also fill _mipmaps, whose levels point into _data
 * or, with _unpack set, own their memory; freeData depends on that flag.
 */
#include "renderer/Image.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "base/Configuration.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"
#include "renderer/ATITC.h"
#include "renderer/ETC1.h"
#include "renderer/PVRTC.h"
#include "renderer/S3TC.h"
#include "renderer/TGA.h"

namespace fern {

namespace {

// Applies to version 2 PVR files only; version 3 files carry a flag of their own in the header.
bool g_PVRHaveAlphaPremultiplied = false;

constexpr unsigned char kPNGSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr ssize_t kPNGSignatureSize = 8;
// libpng compares this with its own version in png_create_read_struct and returns null when the
// two are incompatible, which makes initWithPngData fail.
constexpr char kPNGVersion[] = "1.6.16";
// No deflate stream inflates to more than 1,032 times its length.
constexpr uint64_t kDeflateMaxRatio = 1032;

constexpr ssize_t kPVRHeaderSize = 52;
constexpr char kPVRv2Tag[] = "PVR!";
constexpr uint32_t kPVRv3Version = 0x03525650;
constexpr uint32_t kPVRv3PremultipliedFlag = 2;

constexpr ssize_t kDDSHeaderSize = 128;
constexpr ssize_t kKTXHeaderSize = 64;
constexpr ssize_t kKTXLevelSizeWord = 4;
constexpr uint32_t kGLAtcRgb = 0x8C92;
constexpr uint32_t kGLAtcExplicitAlpha = 0x8C93;
constexpr uint32_t kGLAtcInterpolatedAlpha = 0x87EE;

// Built byte by byte, so the result depends neither on the machine's byte order nor on p being
// aligned. The bytes 50 56 52 03 give 0x03525650. The top byte is widened to unsigned first,
// because shifting it as an int could run into the sign bit.
uint32_t readLittleEndian32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

uint64_t readLittleEndian64(const unsigned char* p) {
    return readLittleEndian32(p) | (uint64_t(readLittleEndian32(p + 4)) << 32);
}

// Low byte of the version-2 flags word.
const std::map<uint32_t, PixelFormat>& pvr2Formats() {
    static const std::map<uint32_t, PixelFormat> formats{
        {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},  {0x12, PixelFormat::RGBA8888},
        {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},  {0x16, PixelFormat::I8},
        {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A}, {0x19, PixelFormat::PVRTC4A},
        {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
    };
    return formats;
}

// Version 3 names uncompressed layouts by their channel letters (low four bytes) and bit counts (high).
const std::map<uint64_t, PixelFormat>& pvr3Formats() {
    // The codes of the compressed formats leave the upper half zero, so they cannot clash with the
    // layouts named by letters and bit counts.
    static const std::map<uint64_t, PixelFormat> formats{
        {0, PixelFormat::PVRTC2},
        {1, PixelFormat::PVRTC2A},
        {2, PixelFormat::PVRTC4},
        {3, PixelFormat::PVRTC4A},
        {6, PixelFormat::ETC},
        {0x0808080861726762ULL, PixelFormat::BGRA8888},
        {0x0808080861626772ULL, PixelFormat::RGBA8888},
        {0x0404040461626772ULL, PixelFormat::RGBA4444},
        {0x0105050561626772ULL, PixelFormat::RGB5A1},
        {0x0005060500626772ULL, PixelFormat::RGB565},
        {0x0008080800626772ULL, PixelFormat::RGB888},
        {0x0000000800000061ULL, PixelFormat::A8},
        {0x000000080000006CULL, PixelFormat::I8},
        {0x000008080000616CULL, PixelFormat::AI88},
    };
    return formats;
}

bool isPVRTC2(PixelFormat format) {
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A;
}

bool isPVRTC4(PixelFormat format) {
    return format == PixelFormat::PVRTC4 || format == PixelFormat::PVRTC4A;
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 is 8. Zero would pass that test,
// so it is ruled out first.
bool isPowerOfTwo(uint32_t v) {
    return v && (v & (v - 1)) == 0;
}

// False, with a log line, when `bytes` of decoded pixels are more than an image may take.
bool fitsDecodedBound(uint64_t bytes, const char* what) {
    // Callers widen to 64 bits before they multiply, since a product that wrapped around could
    // pass this test.
    if (bytes <= uint64_t(Image::MAX_DECODED_BYTES)) return true;
    log("Image: %s pixels of %llu bytes are more than the %zd bytes an image may decode to", what,
        static_cast<unsigned long long>(bytes), Image::MAX_DECODED_BYTES);
    return false;
}

// libpng reads through this from memory.
struct PNGSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PNGSource*>(png_get_io_ptr(png));
    // The offset never passes size, so the subtraction cannot wrap. png_error does not return; it
    // jumps back to the setjmp in readPNG.
    if (length > source->size - source->offset) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// What the PNG decoding produced; it lives outside the function that sets the jump point, so that its
// fields survive the jump.
struct PNGResult {
    int width = 0;
    int height = 0;
    int colorType = 0;
    size_t rowBytes = 0;
    unsigned char* pixels = nullptr;
};

// A libpng error jumps back to the setjmp, which then returns false. The pixel buffer may already
// exist at that point, so freeing it on failure is up to the caller. The jump runs no destructors,
// so locals that need one have no place in this function.
bool readPNG(png_structp png, png_infop info, PNGSource& source, PNGResult& result) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, pngReadCallback);
    png_read_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));

    // The compressed pixels are in the file: a size they cannot inflate to is refused before anything
    // is allocated for it.
    const uint64_t storedBytes = uint64_t(result.width) * uint64_t(result.height) *
                                 png_get_channels(png, info) * png_get_bit_depth(png, info) / 8;
    // For example, 1000 x 1000 RGBA pixels of 8 bits per channel take 4,000,000 bytes; divided by
    // 1032 that is 3875, so a file of fewer than 3875 bytes is refused.
    if (storedBytes / kDeflateMaxRatio > source.size) {
        log("Image: PNG data of %zu bytes is too short for %dx%d pixels", source.size, result.width,
            result.height);
        return false;
    }

    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // These requests bring the PNG variants to 8 bits per channel: palettes become RGB, small grey
    // depths are widened, a transparency chunk becomes an alpha channel and 16-bit samples lose
    // their low byte. They show in the info struct only after png_read_update_info, so the final
    // colour type and row size have to be read after that call.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) {
        png_set_strip_16(png);
    } else if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Gives the number of passes over the image, 1 without interlacing and 7 with it, and lets
    // png_read_row take full-width rows in each pass.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    result.colorType = png_get_color_type(png, info);

    result.rowBytes = png_get_rowbytes(png, info);
    if (!fitsDecodedBound(uint64_t(result.rowBytes) * uint64_t(result.height), "PNG")) return false;
    result.pixels = static_cast<unsigned char*>(std::malloc(result.rowBytes * result.height));
    if (!result.pixels) png_error(png, "no memory for the pixels");
    // Row by row into place, each interlace pass over the rows of the one before.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < result.height; ++y)
            png_read_row(png, result.pixels + result.rowBytes * y, nullptr);
    }
    // Reads the chunks after the pixels, so a libpng error there also fails the decoding.
    png_read_end(png, nullptr);
    return true;
}

// libjpeg's errors jump back here instead of ending the process.
struct JPEGErrorManager {
    // Has to stay the first member: the handlers get a pointer to it and cast that to the whole
    // struct.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg requires that this handler does not return. The jump ends in readJPEG, which then
// returns false.
void jpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    log("Image: the JPEG data cannot be decoded: %s", message);
    longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->jump, 1);
}

void jpegOutputMessage(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    log("Image: JPEG: %s", message);
}

// No real file has more scans than this (a progressive encoder's script has about ten); each scan, even
// an empty one, walks every block of the image, so a file of thousands of empty scans costs minutes.
constexpr int kJPEGMaxScans = 300;

// Called before each step of reading the scans; refuses a file once it has started too many.
void jpegProgressMonitor(j_common_ptr info) {
    // input_scan_number exists only in the decompressor's struct, so a compressor must not get as
    // far as the cast.
    if (!info->is_decompressor) return;
    const int scans = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    if (scans <= kJPEGMaxScans) return;
    log("Image: the JPEG data has more than %d scans", kJPEGMaxScans);
    longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->jump, 1);
}

struct JPEGResult {
    PixelFormat format = PixelFormat::NONE;
    int width = 0;
    int height = 0;
    int components = 0;
    unsigned char* pixels = nullptr;
};

// The order matters. The jump point is set first because creating the decoder can already fail.
// The progress monitor and the memory limit come after the creation, which clears the struct and
// makes the memory manager. The size check stands between jpeg_read_header, which supplies the
// dimensions, and jpeg_start_decompress, which allocates working memory for them. On failure the
// caller frees result.pixels.
bool readJPEG(jpeg_decompress_struct& info, JPEGErrorManager& errors, jpeg_progress_mgr& progress,
              const unsigned char* data, size_t size, JPEGResult& result) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    info.progress = &progress;
    // What libjpeg keeps while decoding (a progressive file's coefficients) has the same bound as the
    // pixels; beyond it the decoder fails instead of asking for more.
    info.mem->max_memory_to_use = Image::MAX_DECODED_BYTES;
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Grey files keep one byte per pixel. For the others libjpeg is asked for RGB, and a colour
    // space it cannot convert ends in the error handler.
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        result.format = PixelFormat::I8;
    } else {
        info.out_color_space = JCS_RGB;
        result.format = PixelFormat::RGB888;
    }
    const uint64_t components = info.out_color_space == JCS_RGB ? 3 : 1;
    if (!fitsDecodedBound(uint64_t(info.image_width) * info.image_height * components, "JPEG")) {
        return false;
    }
    jpeg_start_decompress(&info);
    result.width = static_cast<int>(info.output_width);
    result.height = static_cast<int>(info.output_height);
    result.components = info.output_components;
    const size_t rowBytes = size_t(result.width) * result.components;
    result.pixels = static_cast<unsigned char*>(std::malloc(rowBytes * result.height));
    if (!result.pixels) {
        log("Image: no memory for the JPEG pixels");
        return false;
    }
    // libjpeg advances output_scanline by the rows it delivers, so the row address follows from
    // it. Anything but one delivered row counts as failure, which also keeps the loop from
    // spinning without progress.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result.pixels + rowBytes * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    return true;
}

// libtiff reads through these from memory.
struct TIFFSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

// All or nothing: a request beyond the end returns 0 rather than the bytes that are left. The
// offset never passes size, so the subtraction cannot wrap.
tsize_t tiffRead(thandle_t handle, tdata_t out, tsize_t size) {
    auto* source = static_cast<TIFFSource*>(handle);
    if (size <= 0 || toff_t(size) > source->size - source->offset) return 0;
    std::memcpy(out, source->data + source->offset, size_t(size));
    source->offset += toff_t(size);
    return size;
}

tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TIFFSource*>(handle);
    toff_t target = offset;
    if (whence == SEEK_CUR) target = source->offset + offset;
    if (whence == SEEK_END) target = source->size - 1 - offset;
    // Only positions inside the data are accepted, which keeps the offset in the range tiffRead
    // counts on. toff_t is unsigned, so a target below zero wraps to a huge value and is refused
    // here too.
    if (target >= source->size) return toff_t(-1);
    source->offset = target;
    return target;
}

// Nothing to close: the source is a local of initWithTiffData, and the bytes belong to its caller.
int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<TIFFSource*>(handle)->size;
}

// Returning 0 says that the file cannot be mapped, so libtiff falls back to tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

// How the levels of a PVR file are laid out: the file's pixel format, the bits per pixel of the format
// they are uploaded in, and how many levels the header declares (0: as many as the data holds).
struct Image::PVRLevels {
    PixelFormat fileFormat;
    int bitsPerPixel;
    int levelCount;
};

// The levels of a block-compressed file: 4 x 4 blocks of `blockBytes`, each level followed by
// `sizeWordBytes` (the size word of the next), decoded in software by `decode` unless it is empty.
struct Image::BlockLevels {
    int levelCount;
    ssize_t blockBytes;
    ssize_t sizeWordBytes;
    std::function<void(const unsigned char* in, unsigned char* out, int width, int height)> decode;
};

Image::Image() = default;

Image::~Image() {
    freeData();
}

// With _unpack set, each level has its own allocation and _data is just a second pointer to level
// 0, so freeing _data as well would free that level twice. Otherwise the levels point into the one
// buffer at _data. Clearing the fields makes a second call harmless, which matters because
// decoders call this on failure and the destructor calls it again.
void Image::freeData() {
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i) std::free(_mipmaps[i].address);
    } else {
        std::free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _unpack = false;
    _numberOfMipmaps = 0;
}

bool Image::initWithImageFile(const std::string& path) {
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    const Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    if (data.isNull()) {
        log("Image: cannot read the image file \"%s\"", path.c_str());
        return false;
    }
    // The file's bytes are freed when this function returns, so no decoder may keep a pointer into
    // them.
    return initWithImageData(data.getBytes(), data.getSize());
}

// Leaves out the fullPathForFilename lookup, so the path has to be complete already.
bool Image::initWithImageFileThreadSafe(const std::string& fullpath) {
    _filePath = fullpath;
    const Data data = FileUtils::getInstance()->getDataFromFile(fullpath);
    if (data.isNull()) {
        log("Image: cannot read the image file \"%s\"", fullpath.c_str());
        return false;
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

// unpacked starts as the caller's buffer and points elsewhere only after inflating, so comparing
// the two at the end tells whether there is something to free. One wrapper is removed, not several
// nested ones. The const_cast serves the inflate functions' output parameter; decoding itself
// reads through a const pointer.
bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen <= 0) {
        log("Image: no image data");
        return false;
    }
    unsigned char* unpacked = const_cast<unsigned char*>(data);
    ssize_t unpackedLen = dataLen;
    if (ZipUtils::isFNZBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateFNZBuffer(data, dataLen, &unpacked);
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateMemory(data, dataLen, &unpacked);
    }
    bool decoded = false;
    if (unpacked && unpackedLen > 0) {
        _fileType = detectFormat(unpacked, unpackedLen);
        decoded = decodeByType(unpacked, unpackedLen);
    } else {
        log("Image: the compressed image data cannot be unpacked");
    }
    if (unpacked != data) std::free(unpacked);
    return decoded;
}

// TGA data has no leading signature for detectFormat to look for, so it is the last resort for
// data of unknown type, and the loader's status decides. What initWithTGAData does not take out of
// tga is destroyed with it, whether decoding worked or not.
bool Image::decodeByType(const unsigned char* data, ssize_t dataLen) {
    switch (_fileType) {
        case Format::PNG:
            return initWithPngData(data, dataLen);
        case Format::JPG:
            return initWithJpgData(data, dataLen);
        case Format::TIFF:
            return initWithTiffData(data, dataLen);
        case Format::WEBP:
            return initWithWebpData(data, dataLen);
        case Format::PVR:
            return initWithPVRData(data, dataLen);
        case Format::ETC:
            return initWithETCData(data, dataLen);
        case Format::S3TC:
            return initWithS3TCData(data, dataLen);
        case Format::ATITC:
            return initWithATITCData(data, dataLen);
        default:
            break;
    }
    ImageTGA* tga = tgaLoadBuffer(data, dataLen);
    bool decoded = false;
    if (tga && tga->status == TGA_OK) {
        decoded = initWithTGAData(tga);
    } else {
        log("Image: unknown image format, and not a readable TGA file (status %d)", tga ? tga->status : -1);
    }
    tgaDestroy(tga);
    return decoded;
}

// Expects four bytes per pixel: 2 x 2 pixels need 16 bytes, and further bytes are ignored. The
// length fits in 64 bits even for the largest sides, since both are at most 2^31 - 1 and four
// times their product stays below 2^64.
bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                            int bitsPerComponent, bool preMulti) {
    if (!setPixelSize(width, height, "raw data")) return false;
    // The pixels are copied from the caller's buffer, which has to hold them all.
    const uint64_t length = uint64_t(width) * uint64_t(height) * 4;
    if (!data || dataLen < 0 || uint64_t(dataLen) < length) {
        log("Image: raw data of %zd bytes is too short for %dx%d RGBA pixels", dataLen, width, height);
        return false;
    }
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = PixelFormat::RGBA8888;
    if (!allocateData(ssize_t(length))) return false;
    std::memcpy(_data, data, length);
    return true;
}

// Goes by the render format, not the file type: a PVRTC file decoded in software is judged as
// RGBA8888. A format missing from the map counts as uncompressed.
bool Image::isCompressed() const {
    const auto& formats = getPixelFormatInfoMap();
    const auto found = formats.find(_renderFormat);
    return found != formats.end() && found->second.compressed;
}

// Affects images decoded from now on, as the value is copied into an image while its version 2
// header is read.
void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    g_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

// Each length test comes before the bytes it covers are read, so data that is too short falls
// through to UNKNOWN. PVR is looked for in two places, as version 2 has its tag at offset 44 and
// version 3 starts with its version word. A match says little about the rest of the file, which is
// left to the decoders to check.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen) {
    if (dataLen >= 9 && std::memcmp(data, kPNGSignature, sizeof kPNGSignature) == 0) return Format::PNG;
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8) return Format::JPG;
    if (dataLen >= 5 &&
        (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0)) {
        return Format::TIFF;
    }
    if (dataLen >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    if (dataLen >= kPVRHeaderSize &&
        (std::memcmp(data + 44, kPVRv2Tag, 4) == 0 || readLittleEndian32(data) == kPVRv3Version)) {
        return Format::PVR;
    }
    if (dataLen >= ETC_PKM_HEADER_SIZE && etc1PkmIsValid(data)) return Format::ETC;
    if (dataLen >= 3 && std::memcmp(data, "DDS", 3) == 0) return Format::S3TC;
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) return Format::ATITC;
    return Format::UNKNOWN;
}

// Gives the format the pixels will be uploaded in. readPVRLevels makes the same choice and writes
// 4 bytes per pixel for PVRTC and 3 for ETC, so these fallbacks and those sizes have to change
// together.
PixelFormat Image::getDevicePixelFormat(PixelFormat format) {
    Configuration* configuration = Configuration::getInstance();
    if (isPVRTC2(format) || isPVRTC4(format)) {
        return configuration->supportsPVRTC() ? format : PixelFormat::RGBA8888;
    }
    if (format == PixelFormat::ETC) return configuration->supportsETC() ? format : PixelFormat::RGB888;
    return format;
}

// Takes long so that a 32-bit header value is checked before it is cut down to int. A value above
// INT_MAX is refused as too large or, where long has 32 bits, as negative. Nothing is stored on
// failure.
bool Image::setPixelSize(long width, long height, const char* what) {
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX) {
        log("Image: %s size %ldx%ld is out of range", what, width, height);
        return false;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return true;
}

// The zeroing matters: formats that cannot be decoded leave the buffer untouched and count on it
// being transparent black. A length of 0 still asks for one byte, because calloc may return null
// for 0 and that would look like a lack of memory.
bool Image::allocateData(ssize_t length) {
    _data = static_cast<unsigned char*>(std::calloc(length > 0 ? length : 1, 1));
    if (!_data) {
        log("Image: no memory for %zd bytes of pixels", length);
        return false;
    }
    _dataLen = length;
    return true;
}

// Valid for RGBA8888 data only, as it steps 4 bytes per pixel and takes the last one as alpha.
// Running it twice would darken the colours twice.
void Image::premultiplyAlpha() {
    unsigned char* pixel = _data;
    for (ssize_t i = 0; i < ssize_t(_width) * _height; ++i, pixel += 4) {
        // Adding 1 lets a shift by 8 stand in for dividing by 255: alpha 255 gives weight 256 and
        // keeps the colour, alpha 0 gives weight 1 and yields 0, and with alpha 128 a channel of
        // 200 becomes 200 * 129 >> 8 = 100.
        const unsigned weight = pixel[3] + 1u;
        pixel[0] = static_cast<unsigned char>((pixel[0] * weight) >> 8);
        pixel[1] = static_cast<unsigned char>((pixel[1] * weight) >> 8);
        pixel[2] = static_cast<unsigned char>((pixel[2] * weight) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kPNGSignatureSize || png_sig_cmp(data, 0, kPNGSignatureSize) != 0) {
        log("Image: not PNG data");
        return false;
    }
    png_structp png = png_create_read_struct(kPNGVersion, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PNGSource source{data, size_t(dataLen), 0};
    PNGResult result;
    // Without an info struct the read is skipped, and the destroy call below copes with whichever
    // struct is missing.
    const bool read = info && readPNG(png, info, source, result);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!read) {
        // libpng may have failed after the buffer was allocated, so it is freed here; when there
        // was none, the pointer is null and free does nothing.
        std::free(result.pixels);
        log("Image: the PNG data cannot be decoded");
        return false;
    }

    _width = result.width;
    _height = result.height;
    _data = result.pixels;
    _dataLen = ssize_t(result.rowBytes) * result.height;
    // This is the colour type after readPNG's conversions, so a palette image arrives as RGB, or
    // as RGB_ALPHA when it had transparency, and is then premultiplied like other RGBA images.
    switch (result.colorType) {
        case PNG_COLOR_TYPE_GRAY:
            _renderFormat = PixelFormat::I8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            _renderFormat = PixelFormat::AI88;
            break;
        case PNG_COLOR_TYPE_RGB:
            _renderFormat = PixelFormat::RGB888;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            _renderFormat = PixelFormat::RGBA8888;
            break;
        default:
            break;
    }
    if (result.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        premultiplyAlpha();
    } else {
        _hasPremultipliedAlpha = false;
    }
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen) {
    // Zeroed so that jpeg_destroy_decompress finds no memory manager and does nothing if creating
    // the decoder failed.
    jpeg_decompress_struct info{};
    JPEGErrorManager errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.output_message = jpegOutputMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegProgressMonitor;
    JPEGResult result;
    // Decoding stops at the last row without reading the rest of the file: a broken tail is tolerated.
    const bool read = readJPEG(info, errors, progress, data, size_t(dataLen), result);
    jpeg_destroy_decompress(&info);
    if (!read) {
        std::free(result.pixels);
        log("Image: the JPEG data cannot be decoded");
        return false;
    }
    _renderFormat = result.format;
    _width = result.width;
    _height = result.height;
    _hasPremultipliedAlpha = false;
    _data = result.pixels;
    _dataLen = ssize_t(result.width) * result.height * result.components;
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen) {
    TIFFSource source{data, toff_t(dataLen), 0};
    // libtiff's own buffers (a strip of 16-bit samples can be larger than the pixels) have the same bound.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options) TIFFOpenOptionsSetMaxSingleMemAlloc(options, MAX_DECODED_BYTES);
    TIFF* tiff = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                   tiffSize, tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        log("Image: the TIFF data cannot be opened");
        return false;
    }
    // Zero stands for a missing tag: TIFFGetField leaves the variable alone then, and setPixelSize
    // refuses it.
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    bool read = setPixelSize(width, height, "TIFF") && fitsDecodedBound(uint64_t(width) * height * 4, "TIFF");
    if (read) {
        _renderFormat = PixelFormat::RGBA8888;
        read = allocateData(ssize_t(width) * height * 4);
    }
    // The raster words are 0xAABBGGRR: in memory R, G, B, A with colour multiplied by alpha. A strip
    // that cannot be read stops the read rather than leaving a hole.
    if (read) {
        // ORIENTATION_TOPLEFT asks for the top row first; libtiff's plain TIFFReadRGBAImage would
        // start at the bottom.
        read = TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(_data),
                                         ORIENTATION_TOPLEFT, 1) != 0;
        if (read) {
            _hasPremultipliedAlpha = true;
        } else {
            log("Image: the TIFF pixels cannot be read");
            freeData();
        }
    }
    TIFFClose(tiff);
    return read;
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(data, size_t(dataLen), &config.input) != VP8_STATUS_OK) {
        log("Image: the WebP data cannot be read");
        return false;
    }
    if (!setPixelSize(config.input.width, config.input.height, "WebP") ||
        !fitsDecodedBound(uint64_t(_width) * uint64_t(_height) * 4, "WebP")) {
        return false;
    }
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = false;
    if (!allocateData(ssize_t(_width) * _height * 4)) return false;
    config.output.colorspace = MODE_RGBA;
    // The decoder writes straight into _data, which saves a copy. As the memory is marked
    // external, WebPFreeDecBuffer leaves it alone, and freeing it remains the image's task.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = _data;
    config.output.u.RGBA.stride = _width * 4;
    config.output.u.RGBA.size = size_t(_dataLen);
    const VP8StatusCode status = WebPDecode(data, size_t(dataLen), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        log("Image: the WebP data cannot be decoded (status %d)", int(status));
        freeData();
        return false;
    }
    return true;
}

// Each version looks for its own mark first and returns false without a log line when it is
// absent. The second call therefore runs for version 3 files and also after a version 2 file has
// failed.
bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen) {
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kPVRHeaderSize || std::memcmp(data + 44, kPVRv2Tag, 4) != 0) return false;
    _hasPremultipliedAlpha = g_PVRHaveAlphaPremultiplied;

    // The height comes before the width in both versions: at offsets 4 and 8 here, at 24 and 28 in
    // version 3.
    const uint32_t height = readLittleEndian32(data + 4);
    const uint32_t width = readLittleEndian32(data + 8);
    if (!setPixelSize(width, height, "PVR")) return false;
    if (!Configuration::getInstance()->supportsNPOT() &&
        (width != nextPowerOfTwo(width) || height != nextPowerOfTwo(height))) {
        log("Image: PVR size %ux%u is not a power of two, which this GPU needs", width, height);
        return false;
    }

    const auto format = pvr2Formats().find(readLittleEndian32(data + 16) & 0xFF);
    if (format == pvr2Formats().end()) {
        log("Image: PVR pixel format 0x%02X is not supported", readLittleEndian32(data + 16) & 0xFF);
        return false;
    }
    const auto& infos = getPixelFormatInfoMap();
    const auto info = infos.find(getDevicePixelFormat(format->second));
    if (info == infos.end()) {
        log("Image: PVR pixel format 0x%02X cannot be uploaded here", format->first);
        return false;
    }
    _renderFormat = info->first;

    // The header's own data length ends the levels, so bytes after it are not taken for further
    // mipmaps.
    const uint32_t levelsLen = readLittleEndian32(data + 20);
    if (levelsLen > uint64_t(dataLen - kPVRHeaderSize)) {
        log("Image: PVR data length %u exceeds the %zd bytes after the header", levelsLen,
            dataLen - kPVRHeaderSize);
        return false;
    }
    // The bits per pixel are those of the upload format, not the file's; readPVRLevels replaces
    // them when it decodes in software. The 0 makes it read levels until the data is used up.
    return readPVRLevels(data + kPVRHeaderSize, levelsLen, {format->second, info->second.bpp, 0});
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kPVRHeaderSize || readLittleEndian32(data) != kPVRv3Version) return false;

    const uint64_t code = readLittleEndian64(data + 8);
    const auto format = pvr3Formats().find(code);
    if (format == pvr3Formats().end() ||
        (format->second == PixelFormat::BGRA8888 && !Configuration::getInstance()->supportsBGRA8888())) {
        log("Image: PVR pixel format 0x%016llX is not supported", static_cast<unsigned long long>(code));
        return false;
    }
    const auto& infos = getPixelFormatInfoMap();
    const auto info = infos.find(getDevicePixelFormat(format->second));
    if (info == infos.end()) {
        log("Image: PVR pixel format 0x%016llX cannot be uploaded here",
            static_cast<unsigned long long>(code));
        return false;
    }
    _renderFormat = info->first;
    _hasPremultipliedAlpha = (readLittleEndian32(data + 4) & kPVRv3PremultipliedFlag) != 0;

    if (!setPixelSize(readLittleEndian32(data + 28), readLittleEndian32(data + 24), "PVR")) return false;
    const uint32_t levelCount = readLittleEndian32(data + 44);
    if (levelCount > uint32_t(MIPMAP_MAX)) {
        log("Image: PVR declares %u mipmap levels, more than %d", levelCount, MIPMAP_MAX);
        return false;
    }
    const uint32_t metadataLen = readLittleEndian32(data + 48);
    if (metadataLen > uint64_t(dataLen - kPVRHeaderSize)) {
        log("Image: PVR metadata length %u exceeds the %zd bytes after the header", metadataLen,
            dataLen - kPVRHeaderSize);
        return false;
    }
    // A file always holds its first level, whatever count it declares.
    const int levels = std::max<int>(levelCount, 1);
    // The metadata lies between the header and the levels. The count is passed on as at least 1,
    // because 0 would make readPVRLevels go on until the data ends.
    const ssize_t start = kPVRHeaderSize + metadataLen;
    return readPVRLevels(data + start, dataLen - start, {format->second, info->second.bpp, levels});
}

// There are two ways through. A format the GPU takes is copied whole and the levels become
// pointers into the copy, while PVRTC or ETC without GPU support is decoded level by level into
// separate allocations. When a level fails, freeData undoes the earlier ones too.
bool Image::readPVRLevels(const unsigned char* levels, ssize_t levelsLen, const PVRLevels& layout) {
    Configuration* configuration = Configuration::getInstance();
    if (layout.fileFormat == PixelFormat::BGRA8888 && !configuration->supportsBGRA8888()) {
        log("Image: this GPU takes no BGRA8888 PVR textures");
        return false;
    }
    const bool pvrtc = isPVRTC2(layout.fileFormat) || isPVRTC4(layout.fileFormat);
    const bool etc = layout.fileFormat == PixelFormat::ETC;
    const bool decodePVRTC = pvrtc && !configuration->supportsPVRTC();
    const bool decodeETC = etc && !configuration->supportsETC();
    if (decodePVRTC && !(isPowerOfTwo(_width) && isPowerOfTwo(_height))) {
        log("Image: PVRTC size %dx%d is not a power of two", _width, _height);
        return false;
    }
    // No format stores a pixel in less than a quarter byte: a size beyond that is not in the data, and
    // refusing it here keeps the level arithmetic below far from overflowing.
    if (uint64_t(_width) * uint64_t(_height) / 4 > uint64_t(levelsLen)) {
        log("Image: PVR data of %zd bytes is too short for %dx%d pixels", levelsLen, _width, _height);
        return false;
    }
    if (!decodePVRTC && !decodeETC) {
        if (!allocateData(levelsLen)) return false;
        std::memcpy(_data, levels, levelsLen);
    }

    // Level sizes count at least 2 x 2 blocks, PVRTC's smallest; the blocks of the decoded formats are
    // sized by their compressed form.
    int blockWidth = 1, blockHeight = 1, bitsPerPixel = layout.bitsPerPixel;
    // A PVRTC2 block covers 8 x 4 pixels at 2 bits, the other compressed ones 4 x 4 at 4 bits, so
    // each block takes 8 bytes. When decoding, the bits per pixel passed in describe the RGB or
    // RGBA result and have to be set back to the compressed form.
    if (isPVRTC2(layout.fileFormat)) {
        blockWidth = 8, blockHeight = 4;
        if (decodePVRTC) bitsPerPixel = 2;
    } else if (isPVRTC4(layout.fileFormat) || etc) {
        blockWidth = 4, blockHeight = 4;
        if (decodePVRTC || decodeETC) bitsPerPixel = 4;
    }

    ssize_t offset = 0;
    uint64_t decodedTotal = 0;
    long width = _width, height = _height;
    // With a count of 0 the loop runs until the data is used up, but at least once, so that a file
    // without level data is refused for lack of bytes instead of passing with no levels.
    for (int i = 0; layout.levelCount ? i < layout.levelCount : (i == 0 || offset < levelsLen); ++i) {
        // Needed for files without a declared count; initWithPVRv3Data has already refused larger
        // declared ones.
        if (i == MIPMAP_MAX) {
            log("Image: PVR data holds more than %d mipmap levels", MIPMAP_MAX);
            freeData();
            return false;
        }
        // An 8 x 8 PVRTC4 level has 2 x 2 blocks of 8 bytes, 32 in all; a 4 x 4 level is still
        // counted as 2 x 2 blocks and takes 32 bytes as well.
        const ssize_t blocks = std::max(width / blockWidth, 2L) * std::max(height / blockHeight, 2L);
        const ssize_t levelSize = blocks * (blockWidth * blockHeight * bitsPerPixel / 8);
        const ssize_t available = levelsLen - offset;
        // What an upload or the software decoder reads of this level.
        const ssize_t needed = pvrtc ? levelSize
                               : etc ? ssize_t(etc1GetEncodedDataSize(width, height))
                                     : width * height * bitsPerPixel / 8;
        if (needed > available) {
            log("Image: PVR level %d needs %zd bytes, %zd are left", i, needed, available);
            freeData();
            return false;
        }
        // The minimum of 2 x 2 also pads small uncompressed levels: a 1 x 1 RGBA8888 level counts
        // 16 bytes but needs only 4. The last level may therefore end early, and the offset must
        // not run past the data.
        const ssize_t size = std::min(levelSize, available);
        MipmapInfo& level = _mipmaps[i];
        if (decodePVRTC || decodeETC) {
            const ssize_t decodedLen = width * height * (decodePVRTC ? 4 : 3);
            decodedTotal += uint64_t(decodedLen);
            // The bound covers the levels together, since each has its own allocation and a long
            // chain could exceed it without one level doing so.
            if (!fitsDecodedBound(decodedTotal, "PVR")) {
                freeData();
                return false;
            }
            level.address = static_cast<unsigned char*>(std::malloc(decodedLen));
            if (!level.address) {
                log("Image: no memory for %zd bytes of a decoded PVR level", decodedLen);
                freeData();
                return false;
            }
            // Set right after the allocation, together with the count, because freeData needs both
            // to find this level if a later step fails.
            _unpack = true;
            ++_numberOfMipmaps;
            level.len = static_cast<int>(decodedLen);
            if (decodePVRTC) {
                pvrtcDecompress(levels + offset, width, height, level.address, isPVRTC2(layout.fileFormat));
            } else if (etc1DecodeImage(levels + offset, level.address, width, height, 3, width * 3) != 0) {
                freeData();
                return false;
            }
        } else {
            level.address = _data + offset;
            level.len = static_cast<int>(size);
            ++_numberOfMipmaps;
        }
        offset += size;
        // Sides stop at 1, so an 8 x 2 image goes on to 4 x 1, 2 x 1 and 1 x 1.
        width = std::max(width >> 1, 1L);
        height = std::max(height >> 1, 1L);
    }
    if (_unpack) {
        // A second pointer to level 0, not a second owner. The length is that of the first level
        // alone.
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    }
    return true;
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < ETC_PKM_HEADER_SIZE || !etc1PkmIsValid(data)) {
        log("Image: not a valid PKM header");
        return false;
    }
    if (!setPixelSize(etc1PkmGetWidth(data), etc1PkmGetHeight(data), "ETC")) return false;
    if (Configuration::getInstance()->supportsETC()) {
        log("Image: compressed ETC textures cannot be uploaded on this platform");
        return false;
    }
    // The decoder reads whole 4 x 4 blocks, so the data has to hold the size rounded up to them.
    const ssize_t needed = etc1GetEncodedDataSize(_width, _height);
    if (dataLen - ETC_PKM_HEADER_SIZE < needed) {
        log("Image: ETC data of %zd bytes is too short for %dx%d pixels", dataLen - ETC_PKM_HEADER_SIZE,
            _width, _height);
        return false;
    }
    _renderFormat = PixelFormat::RGB888;
    if (!fitsDecodedBound(uint64_t(_width) * uint64_t(_height) * 3, "ETC")) return false;
    if (!allocateData(ssize_t(_width) * _height * 3)) return false;
    // The last two arguments are the bytes per pixel and per row; they have to match RGB888 and
    // the size allocated above.
    if (etc1DecodeImage(data + ETC_PKM_HEADER_SIZE, _data, _width, _height, 3, _width * 3) != 0) {
        freeData();
        return false;
    }
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
    _hasPremultipliedAlpha = false;
    if (dataLen < kDDSHeaderSize) {
        log("Image: DDS data of %zd bytes is shorter than its header", dataLen);
        return false;
    }
    if (!setPixelSize(readLittleEndian32(data + 16), readLittleEndian32(data + 12), "DDS")) return false;
    // A count of 0 is read as the one level the file holds.
    const uint32_t levelCount = std::max<uint32_t>(readLittleEndian32(data + 28), 1);
    if (levelCount > uint32_t(MIPMAP_MAX)) {
        log("Image: DDS declares %u mipmap levels, more than %d", levelCount, MIPMAP_MAX);
        return false;
    }
    const unsigned char* code = data + 84;
    const bool dxt1 = std::memcmp(code, "DXT1", 4) == 0;
    const bool dxt3 = std::memcmp(code, "DXT3", 4) == 0;
    const bool dxt5 = std::memcmp(code, "DXT5", 4) == 0;
    // A block covers 4 x 4 pixels and takes 8 bytes in DXT1 and 16 otherwise. The null function
    // tells decodeBlockLevels to keep the data compressed for upload; it is filled in below when
    // the GPU has no support.
    BlockLevels layout{int(levelCount), dxt1 ? 8 : 16, 0, nullptr};

    if (Configuration::getInstance()->supportsS3TC()) {
        if (!dxt1 && !dxt3 && !dxt5) {
            log("Image: DDS code \"%.4s\" is no S3TC format", reinterpret_cast<const char*>(code));
            return false;
        }
        _renderFormat = dxt5   ? PixelFormat::S3TC_DXT5
                        : dxt3 ? PixelFormat::S3TC_DXT3
                               : PixelFormat::S3TC_DXT1;
        return decodeBlockLevels(data, dataLen, kDDSHeaderSize, layout);
    }
    _renderFormat = PixelFormat::RGBA8888;
    // Any other code leaves the levels transparent black.
    if (dxt1 || dxt3 || dxt5) {
        const S3TCDecodeFlag flag = dxt1   ? S3TCDecodeFlag::DXT1
                                    : dxt3 ? S3TCDecodeFlag::DXT3
                                           : S3TCDecodeFlag::DXT5;
        layout.decode = [flag](const unsigned char* in, unsigned char* out, int width, int height) {
            s3tcDecode(in, out, width, height, flag);
        };
    } else {
        layout.decode = [](const unsigned char*, unsigned char*, int, int) {};
    }
    return decodeBlockLevels(data, dataLen, kDDSHeaderSize, layout);
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kKTXHeaderSize) {
        log("Image: KTX data of %zd bytes is shorter than its header", dataLen);
        return false;
    }
    const uint32_t internalFormat = readLittleEndian32(data + 28);
    if (!setPixelSize(readLittleEndian32(data + 36), readLittleEndian32(data + 40), "KTX")) return false;
    // A count of 0 asks for mipmaps to be made from the one level stored.
    const uint32_t levelCount = std::max<uint32_t>(readLittleEndian32(data + 56), 1);
    if (levelCount > uint32_t(MIPMAP_MAX)) {
        log("Image: KTX declares %u mipmap levels, more than %d", levelCount, MIPMAP_MAX);
        return false;
    }
    // The first level begins after the header, the key/value data and its own size word: with no
    // key/value data, at 64 + 0 + 4 = 68. The sum is made in 64 bits so that a huge length in the
    // file cannot wrap around into range.
    const uint64_t firstLevel = uint64_t(kKTXHeaderSize) + readLittleEndian32(data + 60) + kKTXLevelSizeWord;
    if (firstLevel > uint64_t(dataLen)) {
        log("Image: KTX key/value data runs past the end of the file");
        return false;
    }

    ATITCDecodeFlag flag = ATITCDecodeFlag::ATC_RGB;
    // Stays 0 when the internal format is none of the three below. With GPU support the file is
    // then refused; otherwise its levels count as 0 bytes of input and nothing is decoded.
    ssize_t blockBytes = 0;
    switch (internalFormat) {
        case kGLAtcRgb:
            _renderFormat = PixelFormat::ATC_RGB, blockBytes = 8;
            break;
        case kGLAtcExplicitAlpha:
            _renderFormat = PixelFormat::ATC_EXPLICIT_ALPHA, blockBytes = 16;
            flag = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
            break;
        case kGLAtcInterpolatedAlpha:
            _renderFormat = PixelFormat::ATC_INTERPOLATED_ALPHA, blockBytes = 16;
            flag = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
            break;
        default:
            break;
    }
    BlockLevels layout{int(levelCount), blockBytes, kKTXLevelSizeWord, nullptr};
    if (Configuration::getInstance()->supportsATITC()) {
        if (!blockBytes) {
            log("Image: KTX internal format 0x%X is no ATC format", internalFormat);
            return false;
        }
        return decodeBlockLevels(data, dataLen, ssize_t(firstLevel), layout);
    }
    _renderFormat = PixelFormat::RGBA8888;
    // Any other internal format leaves the levels transparent black.
    layout.decode = [flag, blockBytes](const unsigned char* in, unsigned char* out, int width, int height) {
        if (blockBytes) atitcDecode(in, out, width, height, flag);
    };
    return decodeBlockLevels(data, dataLen, ssize_t(firstLevel), layout);
}

// Works in two passes over the levels: the first checks and adds up their sizes, the second runs
// after a single allocation and fills _mipmaps. Both repeat the same size arithmetic, so a change
// to one has to be made in the other. The levels share the buffer at _data, so _unpack is not set.
bool Image::decodeBlockLevels(const unsigned char* data, ssize_t dataLen, ssize_t firstLevel,
                              const BlockLevels& layout) {
    // Every level's blocks must be in the data before anything is allocated. Sides stop halving at 1.
    ssize_t offset = firstLevel;
    uint64_t decodedLen = 0;
    int levels = 0;
    // Ends at the declared count or once both sides have shifted down to 0, so a 4 x 1 image
    // yields at most 4 x 1, 2 x 1 and 1 x 1, even if the file declares more.
    for (long w = _width, h = _height; levels < layout.levelCount && (w || h); w >>= 1, h >>= 1, ++levels) {
        const long width = std::max(w, 1L), height = std::max(h, 1L);
        // Rounds each side up to whole blocks: a 5 x 5 DXT1 level takes 2 x 2 blocks of 8 bytes,
        // 32 in all.
        const ssize_t size = ((width + 3) / 4) * ((height + 3) / 4) * layout.blockBytes;
        // The size word added after a level can move the offset past the end of the data. A
        // further level is then compared with a negative number and refused, while a last level
        // without a trailing word passes.
        if (size > dataLen - offset) {
            log("Image: compressed level %d needs %zd bytes, %zd are left", levels, size, dataLen - offset);
            return false;
        }
        // Formats without blocks decode to transparent black from no data at all.
        decodedLen += uint64_t(width) * uint64_t(height) * 4;
        if (layout.decode && !fitsDecodedBound(decodedLen, "compressed texture")) return false;
        offset += size + layout.sizeWordBytes;
    }

    // For decoding, the buffer holds the levels back to back; a 4 x 4 image with its full chain
    // takes 64 + 16 + 4 = 84 bytes. For upload it is a copy of everything from the first level on,
    // size words included, and the level addresses skip those words.
    if (!allocateData(layout.decode ? ssize_t(decodedLen) : dataLen - firstLevel)) return false;
    if (!layout.decode) std::memcpy(_data, data + firstLevel, dataLen - firstLevel);
    offset = firstLevel;
    ssize_t decodedOffset = 0;
    long w = _width, h = _height;
    for (int i = 0; i < levels; ++i, w >>= 1, h >>= 1) {
        const long width = std::max(w, 1L), height = std::max(h, 1L);
        const ssize_t size = ((width + 3) / 4) * ((height + 3) / 4) * layout.blockBytes;
        if (layout.decode) {
            _mipmaps[i].address = _data + decodedOffset;
            _mipmaps[i].len = static_cast<int>(width * height * 4);
            layout.decode(data + offset, _mipmaps[i].address, width, height);
            decodedOffset += _mipmaps[i].len;
        } else {
            _mipmaps[i].address = _data + (offset - firstLevel);
            _mipmaps[i].len = static_cast<int>(size);
        }
        offset += size + layout.sizeWordBytes;
    }
    _numberOfMipmaps = levels;
    return true;
}

// Other combinations of type and depth are refused before anything is taken from tgaData, so the
// pixels then stay with it and decodeByType destroys both.
bool Image::initWithTGAData(ImageTGA* tgaData) {
    const bool trueColour = tgaData->type == 2 || tgaData->type == 10;
    if (trueColour && tgaData->pixelDepth == 32) {
        _renderFormat = PixelFormat::RGBA8888;
    } else if (trueColour && tgaData->pixelDepth == 24) {
        _renderFormat = PixelFormat::RGB888;
    } else if (trueColour && tgaData->pixelDepth == 16) {
        _renderFormat = PixelFormat::RGB5A1;
    } else if (tgaData->type == 3 && tgaData->pixelDepth == 8) {
        _renderFormat = PixelFormat::I8;
    } else {
        log("Image: TGA type %d with %d bits per pixel is not supported", tgaData->type, tgaData->pixelDepth);
        return false;
    }
    if (!setPixelSize(tgaData->width, tgaData->height, "TGA")) return false;

    // Ownership of the pixels moves to the image. The source pointer is cleared so that
    // tgaDestroy, which decodeByType calls next, no longer finds them.
    _data = tgaData->imageData;
    tgaData->imageData = nullptr;
    _dataLen = ssize_t(_width) * _height * (tgaData->pixelDepth / 8);
    _fileType = Format::TGA;
    _hasPremultipliedAlpha = false;

    // The file's 16-bit pixels are little-endian A1 R5 G5 B5; the upload layout is R5 G5 B5 A1 in a native
    // word. Without attribute bits the top bit means nothing and the pixel is opaque.
    if (_renderFormat == PixelFormat::RGB5A1) {
        for (ssize_t i = 0; i < _dataLen; i += 2) {
            // Pure red without attribute bits is stored as 0x7C00; shifting it up by one and
            // setting the alpha bit gives 0xF801. memcpy writes the word in native byte order and
            // asks for no alignment.
            const uint16_t stored = static_cast<uint16_t>(_data[i] | (_data[i + 1] << 8));
            const uint16_t alpha = tgaData->alphaBits ? stored >> 15 : 1;
            const uint16_t word = static_cast<uint16_t>(((stored & 0x7FFF) << 1) | alpha);
            std::memcpy(_data + i, &word, sizeof word);
        }
    }
    return true;
}

}  // namespace fern
