#pragma once

#include <memory>
#include <string>

#include "text/Font.h"

namespace fern {

class Texture2D;

// Character-map fonts: one image cut into equal cells that hold consecutive character codes, read left to
// right and top to bottom.
class FontCharMap : public Font {
public:
    // What a character-map property list describes; missing keys read as "" or 0.
    struct Description {
        // The image's path: the property list's directory followed by its "textureFilename".
        std::string imagePath;
        int itemWidth = 0;
        int itemHeight = 0;
        int firstChar = 0;
    };

    static Description readPropertyList(const std::string& plistFile);

    // Autoreleased fonts; null when the image cannot be loaded (never for a texture). itemWidth and
    // itemHeight are in pixels.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // One letter per whole cell; null when a cell size is 0 or less.
    FontAtlas* createFontAtlas() override;

    // Character maps do not kern: null, with outNumLetters left as it was.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    int getFontMaxHeight() const override { return 0; }

protected:
    // The texture is not retained: the texture cache or the caller keeps it.
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

}  // namespace fern
