#include "text/FontFNT.h"

#include "base/Director.h"

namespace fern {

void FontFNT::purgeCachedData() {
    delete BMFontConfiguration::s_configurations;
    BMFontConfiguration::s_configurations = nullptr;
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    _imageOffset = Vec2(imageOffset.x / scale, imageOffset.y / scale);
    _configuration->retain();
}

FontFNT::~FontFNT() {
    _configuration->release();
}

int FontFNT::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const {
    const auto& kerning = _configuration->getKerningDictionary();
    auto it = kerning.find(BMFontConfiguration::kerningKey(firstChar, secondChar));
    return it == kerning.end() ? 0 : it->second;
}

std::unique_ptr<int[]> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                 int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) return nullptr;
    std::unique_ptr<int[]> kerning(new int[text.size()]());
    for (size_t i = 1; i < text.size(); ++i) kerning[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    return kerning;
}

}  // namespace fern
