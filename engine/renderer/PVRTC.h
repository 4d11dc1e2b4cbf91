#pragma once

#include <cstdint>

namespace fern {

// Decodes one PVRTC (version 1) level of width x height pixels, 2 bits per pixel when `do2bitMode` is set
// and 4 otherwise, into RGBA8888 rows of width pixels. The input is a grid of 8-byte words, max(width / 8
// or width / 4, 2) across and max(height / 4, 2) down. Returns the bytes of input it read, or 0 when a
// side is not a power of two (the format knows no other sizes; nothing is written then).
uint32_t pvrtcDecompress(const uint8_t* pCompressedData, int width, int height, uint8_t* pDecompressedData,
                         bool do2bitMode);

}  // namespace fern
