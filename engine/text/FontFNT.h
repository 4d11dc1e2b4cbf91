#pragma once

#include <memory>
#include <string>

#include "math/Vec2.h"
#include "text/BMFontConfiguration.h"
#include "text/Font.h"

namespace fern {

// Bitmap fonts: a parsed ".fnt" description and its page image.
class FontFNT : public Font {
public:
    // An autoreleased font over the cached description and its page image, or null when either is missing.
    // imageOffset is in pixels.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Releases every cached description; fonts made from them keep theirs.
    static void purgeCachedData();

    // Every described letter at once, its page image as page 0.
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    // The atlas takes its line height from the description.
    int getFontMaxHeight() const override { return 0; }
    // Pixels; 0 when the description has no such pair.
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;

protected:
    // imageOffset is in pixels and kept in points.
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset = Vec2::ZERO);
    ~FontFNT() override;

    BMFontConfiguration* _configuration;
    Vec2 _imageOffset;
};

}  // namespace fern
