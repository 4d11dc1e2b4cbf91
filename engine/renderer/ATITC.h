#pragma once

#include <cstdint>

namespace fern {

enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Decodes one ATC level into width x height RGBA8888 pixels, with the same framing, output layout and
// zero-filled edges as s3tcDecode. The low five bits of each endpoint land in the first (red) byte.
void atitcDecode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 ATITCDecodeFlag decodeFlag);

}  // namespace fern
