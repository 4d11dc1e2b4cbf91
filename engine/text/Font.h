#pragma once

#include <memory>
#include <string>

#include "base/Ref.h"

namespace fern {

class FontAtlas;

// A font back-end: the letters of one font setup for the labels that draw it.
class Font : public Ref {
public:
    // The atlas of this font, owned by the caller (one reference), or null when it cannot be made.
    virtual FontAtlas* createFontAtlas() = 0;
    // One entry per UTF-16 unit of the text, the count in outNumLetters: entry i is the pen adjustment
    // in pixels between letters i - 1 and i, entry 0 is 0. Null when the font cannot kern the text.
    virtual std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                    int& outNumLetters) const = 0;
    // Line height in pixels; 0 when the atlas takes it from elsewhere.
    virtual int getFontMaxHeight() const = 0;
};

}  // namespace fern
