/*
 * Writes a font description in the two forms of the BMFont format, so that tests can feed a reader
 * the same font as text or as binary. Both forms draw on the same fields and repeat the same fixed
 * values, such as the size of 32 and the base of 26, so a change to one usually needs its twin.
 * The binary form is built block by block through small helpers that append numbers with the low
 * byte first.
 */
#include "support/BMFontWriter.h"

namespace fern_test {

namespace {

void u8(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
}
// Low byte first: 0x1234 is appended as 34 12. Bits above the sixteenth are dropped by the mask in
// u8.
void u16(std::string& out, unsigned v) {
    u8(out, v);
    u8(out, v >> 8);
}
void u32(std::string& out, uint32_t v) {
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
}
void block(std::string& out, unsigned type, const std::string& data) {
    out += bmfBlock(type, data);
}

}  // namespace

// The size counts the data alone, without the five bytes of type and size before it. Empty data
// still gives a block, with a size of zero.
std::string bmfBlock(unsigned type, const std::string& data) {
    std::string out;
    u8(out, type);
    u32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

std::string BMFontDescription::text(const char* lineEnd) const {
    // The ending is the caller's choice and closes every line, the last one included.
    auto line = [&](const std::string& s) { return s + lineEnd; };
    std::string out;
    out += line(
        "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=" +
        std::to_string(paddingTop) + "," + std::to_string(paddingRight) + "," +
        std::to_string(paddingBottom) + "," + std::to_string(paddingLeft) + " spacing=1,1");
    out +=
        line("common lineHeight=" + std::to_string(lineHeight) + " base=26 scaleW=" + std::to_string(scaleW) +
             " scaleH=" + std::to_string(scaleH) + " pages=1 packed=0");
    out += line("page id=0 file=\"" + pageFile + "\"");
    // The count comes from the list itself, so it always agrees with the lines that follow.
    out += line("chars count=" + std::to_string(chars.size()));
    for (const Char& c : chars) {
        out += line("char id=" + std::to_string(c.id) + "   x=" + std::to_string(c.x) +
                    " y=" + std::to_string(c.y) + " width=" + std::to_string(c.width) +
                    " height=" + std::to_string(c.height) + " xoffset=" + std::to_string(c.xOffset) +
                    " yoffset=" + std::to_string(c.yOffset) + " xadvance=" + std::to_string(c.xAdvance) +
                    " page=0 chnl=15");
    }
    out += line("kernings count=" + std::to_string(kernings.size()));
    for (const Kerning& k : kernings) {
        out += line("kerning first=" + std::to_string(k.first) + " second=" + std::to_string(k.second) +
                    " amount=" + std::to_string(k.amount));
    }
    return out;
}

std::string BMFontDescription::binary() const {
    std::string out = "BMF";
    // The version byte follows the three letters directly, outside any block.
    u8(out, 3);
    std::string info;
    u16(info, 32);
    u8(info, 0x80);
    u8(info, 0);
    u16(info, 100);
    u8(info, 1);
    for (int p : {paddingTop, paddingRight, paddingBottom, paddingLeft}) u8(info, p);
    u8(info, 1);
    u8(info, 1);
    u8(info, 0);
    // The zero is added as a character because appending the literal "\0" would add nothing. The
    // name closes the block since its length varies.
    info += std::string("Test") + '\0';
    block(out, 1, info);
    std::string common;
    // Five numbers of two bytes and five single bytes make 15; the final 1 is the page count.
    for (int v : {lineHeight, 26, scaleW, scaleH, 1}) u16(common, v);
    for (int i = 0; i < 5; ++i) u8(common, 0);
    block(out, 2, common);
    block(out, 3, pageFile + '\0');
    std::string characters;
    // Each record takes 20 bytes: 4 for the id, 14 for seven numbers and 2 for page and channel.
    // No count is written, so a reader divides the block's size by 20.
    for (const Char& c : chars) {
        u32(characters, c.id);
        // Offsets may be negative; the mask keeps their two's complement form, so -2 is stored as
        // 0xFFFE.
        for (int v : {c.x, c.y, c.width, c.height, c.xOffset, c.yOffset, c.xAdvance})
            u16(characters, v & 0xFFFF);
        u8(characters, 0);
        u8(characters, 15);
    }
    block(out, 4, characters);
    std::string pairs;
    for (const Kerning& k : kernings) {
        u32(pairs, k.first);
        u32(pairs, k.second);
        // Closes a record of 10 bytes; a negative amount wraps as the offsets do.
        u16(pairs, k.amount & 0xFFFF);
    }
    // Written even when there are no pairs, as an empty block, just as the text form then states a
    // count of 0.
    block(out, 5, pairs);
    return out;
}

}  // namespace fern_test
