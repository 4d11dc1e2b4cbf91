/*
 * Turns a parsed bitmap font description and its page image into a complete atlas, and answers
 * kerning queries from the same description. create makes sure that both description and image can
 * be had, and createFontAtlas later copies every letter into the atlas. Descriptions sit in a
 * shared cache that the director's reset empties through purgeCachedData.
 */
#include "text/FontFNT.h"

#include "base/Director.h"
#include "base/ResetRegistry.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "text/FontAtlas.h"

namespace fern {

void FontFNT::purgeCachedData() {
    delete BMFontConfiguration::s_configurations;
    // Left null so that a second purge deletes nothing.
    BMFontConfiguration::s_configurations = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::FONT_FNT_CACHE, &FontFNT::purgeCachedData);
}  // namespace

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFilePath);
    if (!configuration) return nullptr;
    // Loaded here only to fail early; the font does not keep the pointer, and createFontAtlas asks
    // the texture cache again.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(configuration->getAtlasName());
    if (!texture) return nullptr;
    return createWith(new (std::nothrow) FontFNT(configuration, imageOffset));
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    _imageOffset = Vec2(imageOffset.x / scale, imageOffset.y / scale);
    // This reference keeps the description alive for the font when purgeCachedData empties the
    // cache.
    _configuration->retain();
}

FontFNT::~FontFNT() {
    _configuration->release();
}

FontAtlas* FontFNT::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    const auto& definitions = _configuration->getFontDefDictionary();
    const std::set<unsigned int>* characters = _configuration->getCharacterSet();
    // A description without letters or without a line height makes no atlas. The release gives up
    // the only reference to the one just created.
    if (definitions.empty() || !characters || characters->empty() || _configuration->getCommonHeight() == 0) {
        atlas->release();
        return nullptr;
    }
    atlas->setLineHeight(static_cast<float>(_configuration->getCommonHeight()));
    const float scale = Director::getInstance()->getContentScaleFactor();
    for (const BMFontDef& fontDef : definitions) {
        FontLetterDefinition letter;
        // The cell goes from pixels to points, and the offset is in points already: x 100 at a
        // scale of 2 with a 10 pixel offset gives 50 + 5 = 55. The offsets and the advance below
        // stay in pixels.
        letter.u = fontDef.rect.origin.x / scale + _imageOffset.x;
        letter.v = fontDef.rect.origin.y / scale + _imageOffset.y;
        letter.width = fontDef.rect.size.width / scale;
        letter.height = fontDef.rect.size.height / scale;
        letter.offsetX = fontDef.xOffset;
        letter.offsetY = fontDef.yOffset;
        letter.xAdvance = fontDef.xAdvance;
        letter.pageIndex = 0;
        letter.valid = true;
        atlas->addLetterDefinition(static_cast<char16_t>(fontDef.charID & 0xFFFF), letter);
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(_configuration->getAtlasName());
    if (!texture) {
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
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
    // Entry i is the correction between unit i - 1 and unit i, and entry 0 stays 0. For "AVA",
    // entry 1 is the pair A, V and entry 2 the pair V, A.
    for (size_t i = 1; i < text.size(); ++i) kerning[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    return kerning;
}

}  // namespace fern
