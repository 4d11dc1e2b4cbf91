#pragma once

#include <cstdint>

namespace fern {

constexpr int ETC_PKM_HEADER_SIZE = 16;

// Decodes ETC1 RGB data of ceil(width / 4) x ceil(height / 4) 8-byte blocks into width x height pixels of
// 3 bytes (R, G, B) or 2 bytes (RGB565 as a little-endian word), rows `stride` bytes apart. Returns 0, or
// -1 for any other pixel size.
int etc1DecodeImage(const uint8_t* pIn, uint8_t* pOut, uint32_t width, uint32_t height, uint32_t pixelSize,
                    uint32_t stride);

// The compressed bytes of such an image.
uint32_t etc1GetEncodedDataSize(uint32_t width, uint32_t height);

// A 16-byte PKM header: "PKM 10", format 0, and encoded sizes at most 3 beyond the real ones.
bool etc1PkmIsValid(const uint8_t* pHeader);
uint32_t etc1PkmGetWidth(const uint8_t* pHeader);
uint32_t etc1PkmGetHeight(const uint8_t* pHeader);

}  // namespace fern
