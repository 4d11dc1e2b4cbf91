#pragma once

#include <sys/types.h>

#include <cstdint>

namespace fern {

enum {
    TGA_OK,
    TGA_ERROR_FILE_OPEN,
    TGA_ERROR_READING_FILE,
    TGA_ERROR_INDEXED_COLOR,
    TGA_ERROR_MEMORY,
    TGA_ERROR_COMPRESSED_FILE,
};

// A TGA file as read: malloc'd, like its pixel data, which whoever takes it frees.
struct ImageTGA {
    int status;
    uint8_t type;
    uint8_t pixelDepth;
    // Attribute (alpha) bits per pixel, from the image descriptor.
    uint8_t alphaBits;
    int16_t width;
    int16_t height;
    uint8_t* imageData;
    int flipped;
};

// Reads true-colour (2), grey (3) and run-length true-colour (10) files; pixel data keeps the file's row
// order, with B, G, R(, A) turned into R, G, B(, A). Null only for null bytes; otherwise the record's
// status tells, and pixels missing from a run-length file that ends early stay zero.
ImageTGA* tgaLoadBuffer(const unsigned char* buffer, ssize_t size);
// Frees the record and the pixel data it still holds.
void tgaDestroy(ImageTGA* info);

// The type, size, depth and row order; false when the 18-byte header is not there.
bool tgaLoadHeader(const unsigned char* buffer, ssize_t size, ImageTGA* info);
// The uncompressed pixels into the record's data; false when the file is too short for them.
bool tgaLoadImageData(const unsigned char* buffer, ssize_t size, ImageTGA* info);
// Run-length coded pixels into the record's (zero-filled) data, as far as the file holds them.
void tgaLoadRLEImageData(const unsigned char* buffer, ssize_t size, ImageTGA* info);
// Reverses the row order and clears the flipped flag.
void tgaFlipImage(ImageTGA* info);

}  // namespace fern
