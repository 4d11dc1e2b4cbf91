/*
 * Turns the bytes of a TGA file into a heap record whose colour pixels have red first.
 * tgaLoadBuffer runs the steps in order: read the header, refuse types and sizes it does not
 * handle, allocate zeroed pixels, decode them raw or from run-length packets, then reverse the
 * rows if the header's origin bit is set. The decoders rely on the size and depth the header step
 * stored and write into memory they do not allocate, so that order must hold.
 */
#include "renderer/TGA.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "renderer/Image.h"

namespace fern {

namespace {

constexpr ssize_t kHeaderSize = 18;
constexpr uint8_t kTopLeftOrigin = 0x20;
constexpr uint8_t kRunPacket = 0x80;
constexpr uint8_t kMaxPixelDepth = 32;

// The sign is kept: bytes 0xFF 0xFF give -1. That is why the loader tests sizes for below zero and
// the colour map count is cast back to unsigned.
int16_t readLittleEndian16(const unsigned char* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// Pixels follow the header, the image ID and the colour map.
ssize_t pixelDataOffset(const unsigned char* buffer) {
    const ssize_t idLength = buffer[0];
    const bool hasColourMap = buffer[1] == 1;
    const ssize_t mapEntries = static_cast<uint16_t>(readLittleEndian16(buffer + 5));
    // Entry bits round up to whole bytes, so a 15-bit entry takes 2. With a 5-byte ID and 256
    // entries of 24 bits, pixels start at 18 + 5 + 768 = 791.
    const ssize_t mapEntryBytes = (buffer[7] + 7) / 8;
    return kHeaderSize + idLength + (hasColourMap ? mapEntries * mapEntryBytes : 0);
}

int bytesPerPixel(const ImageTGA* info) {
    return info->pixelDepth / 8;
}

// Stored B, G, R(, A) to R, G, B(, A).
void copyPixel(uint8_t* out, const unsigned char* in, const ImageTGA* info) {
    std::memcpy(out, in, bytesPerPixel(info));
    // Only these depths have whole red and blue bytes to swap; grey and 16-bit pixels are copied
    // as they stand.
    if (info->pixelDepth == 24 || info->pixelDepth == 32) std::swap(out[0], out[2]);
}

}  // namespace

bool tgaLoadHeader(const unsigned char* buffer, ssize_t size, ImageTGA* info) {
    if (size < kHeaderSize) return false;
    info->type = buffer[2];
    info->width = readLittleEndian16(buffer + 12);
    info->height = readLittleEndian16(buffer + 14);
    info->pixelDepth = buffer[16];
    info->alphaBits = buffer[17] & 0x0F;
    info->flipped = (buffer[17] & kTopLeftOrigin) ? 1 : 0;
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, ssize_t size, ImageTGA* info) {
    const int bytes = bytesPerPixel(info);
    const ssize_t offset = pixelDataOffset(buffer);
    const ssize_t length = ssize_t(info->width) * info->height * bytes;
    if (size - offset < length) return false;
    for (ssize_t i = 0; i < length; i += bytes) copyPixel(info->imageData + i, buffer + offset + i, info);
    return true;
}

void tgaLoadRLEImageData(const unsigned char* buffer, ssize_t size, ImageTGA* info) {
    const int bytes = bytesPerPixel(info);
    const ssize_t total = ssize_t(info->width) * info->height;
    ssize_t position = pixelDataOffset(buffer);
    uint8_t* out = info->imageData;
    ssize_t written = 0;
    while (written < total && position < size) {
        const uint8_t packet = buffer[position++];
        // The low seven bits hold the count less one: 0x82 is a run of 3 pixels, 0x02 is 3 literal
        // pixels. Clipping to the pixels left keeps a packet from writing past the image.
        const ssize_t count = std::min<ssize_t>((packet & 0x7F) + 1, total - written);
        if (packet & kRunPacket) {
            if (size - position < bytes) return;
            // Four bytes hold the widest pixel tgaLoadBuffer lets through; a direct caller must
            // keep to that depth too.
            uint8_t pixel[kMaxPixelDepth / 8];
            copyPixel(pixel, buffer + position, info);
            position += bytes;
            for (ssize_t i = 0; i < count; ++i, out += bytes) std::memcpy(out, pixel, bytes);
        } else {
            // Whole pixels still in the file; a depth under 8 bits gives zero bytes per pixel,
            // which must not become a divisor.
            const ssize_t available = bytes > 0 ? std::min<ssize_t>(count, (size - position) / bytes) : count;
            for (ssize_t i = 0; i < available; ++i, out += bytes, position += bytes) {
                copyPixel(out, buffer + position, info);
            }
            if (available < count) return;
        }
        written += count;
    }
}

void tgaFlipImage(ImageTGA* info) {
    const size_t rowSize = size_t(info->width) * bytesPerPixel(info);
    auto* row = static_cast<uint8_t*>(std::malloc(rowSize ? rowSize : 1));
    if (!row) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    // Rows are swapped from the outside in, and an odd height leaves the middle one alone: 5 rows
    // take 2 swaps.
    for (int y = 0; y < info->height / 2; ++y) {
        uint8_t* top = info->imageData + y * rowSize;
        uint8_t* bottom = info->imageData + (info->height - 1 - y) * rowSize;
        std::memcpy(row, top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row, rowSize);
    }
    std::free(row);
    info->flipped = 0;
}

ImageTGA* tgaLoadBuffer(const unsigned char* buffer, ssize_t size) {
    if (!buffer) return nullptr;
    auto* info = static_cast<ImageTGA*>(std::calloc(1, sizeof(ImageTGA)));
    if (!info) return nullptr;

    if (!tgaLoadHeader(buffer, size, info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    // The sizes are signed in the record: a negative one describes no image. No pixel is wider than 32 bits.
    if (info->width < 0 || info->height < 0 || info->pixelDepth > kMaxPixelDepth) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    const ssize_t length = ssize_t(info->width) * info->height * bytesPerPixel(info);
    // Raw pixels must all be in the file; run-length packets multiply a few bytes up to 128-fold and a
    // file that ends early still loads, so their size has only the bound on decoded pixels.
    if (info->type != 10 && size - pixelDataOffset(buffer) < length) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    if (info->type == 10 && length > Image::MAX_DECODED_BYTES) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // Zeroes remain where a run-length file ends early. An empty image asks for one byte, since a
    // zero-size request may return null and pass for a lack of memory.
    info->imageData = static_cast<uint8_t*>(std::calloc(length ? length : 1, 1));
    if (!info->imageData) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }

    if (info->type == 10) {
        tgaLoadRLEImageData(buffer, size, info);
    } else if (!tgaLoadImageData(buffer, size, info)) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // Set before the flip, which replaces it with TGA_ERROR_MEMORY when it cannot get its row
    // buffer.
    info->status = TGA_OK;
    if (info->flipped) tgaFlipImage(info);
    return info;
}

// Records refused before allocation still have null pixels from calloc, which free accepts.
void tgaDestroy(ImageTGA* info) {
    if (!info) return;
    std::free(info->imageData);
    std::free(info);
}

}  // namespace fern
