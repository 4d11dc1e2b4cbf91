/*
 * Converts UTF-8 text to UTF-16 through utfConvert and classifies single UTF-16 units as white
 * space or CJK.
 */
#include "base/StringUtils.h"

#include <vector>

#include "base/UtfConvert.h"

namespace fern {

bool utf8ToUtf16(const std::string& utf8, std::u16string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }

    // One unit per byte is enough, since even a four-byte sequence gives two units; the extra zero
    // ends the text for assign.
    std::vector<char16_t> units(utf8.size() + 1, 0);
    void* cursor = units.data();
    if (!utfConvert(2, utf8, &cursor, nullptr)) return false;
    out.assign(units.data());
    return true;
}

bool isUnicodeSpace(char16_t ch) {
    return (ch >= 9 && ch <= 13) || ch == 32 || ch == 133 || ch == 160 || ch == 5760 ||
           (ch >= 8192 && ch <= 8202) || ch == 8232 || ch == 8233 || ch == 8239 || ch == 8287 || ch == 12288;
}

// Takes one unit, so characters above U+FFFF, held as surrogate pairs, do not match.
bool isCJKUnicode(char16_t ch) {
    return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF) ||
           (ch >= 0x3100 && ch <= 0x31BF) || (ch >= 0x31C0 && ch <= 0x4DFF) ||
           (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F);
}

}  // namespace fern
