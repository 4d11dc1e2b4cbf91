#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fern_test {

// A bitmap-font description written as ".fnt" text or as the binary "BMF" variant.
struct BMFontDescription {
    struct Char {
        uint32_t id;
        int x, y, width, height;
        int xOffset, yOffset, xAdvance;
    };
    struct Kerning {
        uint32_t first, second;
        int amount;
    };

    int paddingTop = 1, paddingRight = 2, paddingBottom = 3, paddingLeft = 4;
    int lineHeight = 32;
    int scaleW = 128;
    int scaleH = 64;
    std::string pageFile = "font.png";
    std::vector<Char> chars;
    std::vector<Kerning> kernings;

    std::string text(const char* lineEnd = "\n") const;
    std::string binary() const;
};

// One block of the binary variant: type, little-endian size, data.
std::string bmfBlock(unsigned type, const std::string& data);

}  // namespace fern_test
