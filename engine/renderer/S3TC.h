#pragma once

#include <cstdint>

namespace fern {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Decodes one DXT level into width x height RGBA8888 pixels (rows top first, no padding). The output
// must start zero-filled: pixels of partial edge blocks are not written. Reads ceil(width / 4) x
// ceil(height / 4) blocks of 8 (DXT1) or 16 bytes at most.
void s3tcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                S3TCDecodeFlag decodeFlag);

}  // namespace fern
