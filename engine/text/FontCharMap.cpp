/*
 * Cuts an image into a grid of equal cells and gives each cell the next character code. The
 * property list overload of create feeds the image overload, which loads the texture and feeds the
 * texture overload. createFontAtlas then fills in every letter in one go, so no glyph is rendered
 * later.
 */
#include "text/FontCharMap.h"

#include "base/Director.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "text/FontAtlas.h"

namespace fern {

FontCharMap::Description FontCharMap::readPropertyList(const std::string& plistFile) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string path = fileUtils->fullPathForFilename(plistFile);
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? path + "/" : path.substr(0, slash + 1);
    const ValueMap dict = fileUtils->getValueMapFromFile(path);
    // The map is const, so keys are looked up with find; a missing one gives an empty Value.
    auto value = [&dict](const char* key) {
        auto it = dict.find(key);
        return it == dict.end() ? Value() : it->second;
    };
    Description description;
    description.imagePath = directory + value("textureFilename").asString();
    description.itemWidth = value("itemWidth").asInt();
    description.itemHeight = value("itemHeight").asInt();
    description.firstChar = value("firstChar").asInt();
    return description;
}

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    const Description description = readPropertyList(plistFile);
    return create(description.imagePath, description.itemWidth, description.itemHeight,
                  description.firstChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight,
                                 int startCharMap) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (!texture) return nullptr;
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return createWith(new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap));
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

FontAtlas* FontCharMap::createFontAtlas() {
    // Checked before the divisions below and before the atlas exists, so there is nothing to
    // release on this way out.
    if (_itemWidth <= 0 || _itemHeight <= 0) {
        log("FontCharMap: cells of %d x %d pixels cannot cut an image", _itemWidth, _itemHeight);
        return nullptr;
    }
    auto* atlas = new FontAtlas(*this);
    const Size size = _texture->getContentSizeInPixels();
    // Only whole cells count: an image 100 pixels wide with 16 pixel cells has 6 columns, and the
    // last 4 pixels are ignored.
    const int rows = static_cast<int>(size.height / _itemHeight);
    const int columns = static_cast<int>(size.width / _itemWidth);
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    // Cells are stored in points but the advance stays in pixels: at a scale of 2, a 16 pixel cell
    // is 8 points wide and advances by 16.
    const float scale = Director::getInstance()->getContentScaleFactor();
    FontLetterDefinition letter;
    letter.width = _itemWidth / scale;
    letter.height = _itemHeight / scale;
    letter.xAdvance = _itemWidth;
    letter.valid = true;
    // Codes run along each row and on into the next. With 8 columns starting at code 32, row 2,
    // column 3 holds 32 + 2 * 8 + 3 = 51, the digit 3.
    auto code = static_cast<char16_t>(_mapStartChar);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            letter.u = static_cast<float>(_itemWidth * column) / scale;
            letter.v = static_cast<float>(_itemHeight * row) / scale;
            atlas->addLetterDefinition(code++, letter);
        }
    }
    // The atlas retains the texture, which the font does not, so the image lives at least as long
    // as the letters cut from it.
    atlas->addTexture(_texture, 0);
    return atlas;
}

std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                     int& outNumLetters) const {
    return nullptr;
}

}  // namespace fern
