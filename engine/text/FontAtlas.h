#pragma once

#include <iconv.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace fern {

class Font;
class FontFreeType;
class Texture2D;

// One letter of an atlas: where its cell lies in which page and how it sits on the line.
struct FontLetterDefinition {
    // Top-left corner and size of the cell in its page, in points.
    float u = 0;
    float v = 0;
    float width = 0;
    float height = 0;
    // Where the cell sits relative to the pen and the line top, in pixels.
    float offsetX = 0;
    float offsetY = 0;
    int pageIndex = 0;
    // Invalid letters are skipped by layout.
    bool valid = false;
    // Pen advance after the letter, in pixels.
    int xAdvance = 0;
};

// The letters of one font and the page textures they are cut from. Outline fonts render letters into
// 512 x 512 pages on demand, row by row; bitmap and character-map fonts fill every letter in at once.
class FontAtlas : public Ref {
public:
    static constexpr int PageWidth = 512;
    static constexpr int PageHeight = 512;

    // Names of the custom events labels listen for; their user data is the atlas concerned.
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    // Retains the font. An outline font's atlas starts with one empty page.
    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void addLetterDefinition(char16_t letterCharUTF16, const FontLetterDefinition& letterDefinition);
    // False with letterDefinition untouched when the code has none; otherwise the definition's validity.
    bool getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& letterDefinition) const;
    // The stored definition, valid or not, without a copy; null when the atlas has none for the unit. It
    // stays in place while definitions are added.
    const FontLetterDefinition* findLetterDefinition(char16_t letterCharUTF16) const;

    // Renders and packs the letters of the text that have no definition yet. False when the atlas has no
    // outline font or nothing was new.
    bool prepareLetterDefinitions(const std::u16string& utf16String);

    // Retains the texture.
    void addTexture(Texture2D* texture, int slot);
    // Null when there is no such page.
    Texture2D* getTexture(int slot) const;
    int getTextureCount() const { return static_cast<int>(_pageTextures.size()); }
    void releaseTextures();

    void setLineHeight(float newHeight) { _commonLineHeight = newHeight; }
    float getLineHeight() const { return _commonLineHeight; }
    Font* getFont() const { return _font; }

    // Maps the units of the text without a definition yet to the codes the face is asked for.
    void findNewCharacters(const std::u16string& u16Text,
                           std::unordered_map<unsigned short, unsigned short>& charCodeMap);
    // Every unit of the text to its GB2312 code: one byte below 0x80, two bytes (high first) otherwise,
    // 0 when GB2312 has no such character or no converter can be opened.
    void conversionU16TOGB2312(const std::u16string& u16Text,
                               std::unordered_map<unsigned short, unsigned short>& charCodeMap);

private:
    // A page initialised from the zeroed page buffer.
    Texture2D* makePage() const;
    // Uploads rows [fromY, toY) of the page buffer to the current page.
    void uploadRows(int fromY, int toY);
    void closePage();

    std::map<int, Texture2D*> _pageTextures;
    std::unordered_map<char16_t, FontLetterDefinition> _letterDefinitions;
    float _commonLineHeight = 0;
    Font* _font;
    FontFreeType* _fontFreeType = nullptr;
    iconv_t _iconv = nullptr;
    bool _iconvOpened = false;

    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
};

}  // namespace fern
