#pragma once

#include <string>

namespace fern {

// False on ill-formed or truncated input, leaving out as it was. An encoded U+0000 ends the text.
bool utf8ToUtf16(const std::string& utf8, std::u16string& out);

bool isUnicodeSpace(char16_t ch);
bool isCJKUnicode(char16_t ch);

}  // namespace fern
