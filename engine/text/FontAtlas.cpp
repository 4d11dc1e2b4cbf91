/*
 * Packs glyph bitmaps into texture pages of a fixed size and records where each letter lies. With
 * a FreeType font, the constructor makes page 0, and prepareLetterDefinitions finds the units
 * without a definition, maps them to character codes, draws their glyphs into a memory buffer and
 * uploads the touched rows. That buffer holds the current page alone, so its rows must be uploaded
 * before closePage clears it. For other fonts the constructor stops early, and letters and
 * textures come in through addLetterDefinition and addTexture.
 */
#include "text/FontAtlas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Director.h"
#include "base/Utils.h"
#include "renderer/Texture2D.h"
#include "text/FontFreeType.h"

namespace fern {

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__fn_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__fn_RESET_FONTATLAS";

namespace {

constexpr int kPagePixels = FontAtlas::PageWidth * FontAtlas::PageHeight;

}  // namespace

FontAtlas::FontAtlas(Font& theFont) : _font(&theFont) {
    _font->retain();
    // Null for other back-ends; later methods use this as their test for whether glyphs can be
    // rendered on demand.
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (!_fontFreeType) return;

    _commonLineHeight = static_cast<float>(_font->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    _letterEdgeExtend = 2;
    if (_fontFreeType->isDistanceFieldEnabled()) _letterPadding = 2 * FontFreeType::DistanceFieldSpread;
    _currentPageDataSize = kPagePixels;
    // An outline adds its width above and below the line and needs a second byte per pixel. This
    // must be settled before the buffer is allocated and the first page made, since both use the
    // size.
    if (_fontFreeType->getOutlineSize() > 0) {
        _commonLineHeight += 2 * _fontFreeType->getOutlineSize();
        _currentPageDataSize *= 2;
    }
    _currentPageData.assign(_currentPageDataSize, 0);
    addTexture(makePage(), 0);
    // addTexture took its own reference, so the one from makePage is given up.
    _pageTextures[0]->release();
}

FontAtlas::~FontAtlas() {
    _font->release();
    releaseTextures();
    // iconv_open reports failure as -1, which is no descriptor to close.
    if (_iconvOpened && _iconv != reinterpret_cast<iconv_t>(-1)) iconv_close(_iconv);
}

Texture2D* FontAtlas::makePage() const {
    auto* texture = new Texture2D();
    // The buffer's size tells the format: one byte per pixel without an outline, two with one.
    const PixelFormat format = _currentPageDataSize == kPagePixels ? PixelFormat::A8 : PixelFormat::AI88;
    texture->initWithData(_currentPageData.data(), _currentPageDataSize, format, PageWidth, PageHeight,
                          Size(PageWidth, PageHeight));
    return texture;
}

void FontAtlas::releaseTextures() {
    for (auto& page : _pageTextures) page.second->release();
    _pageTextures.clear();
}

void FontAtlas::addLetterDefinition(char16_t letterCharUTF16, const FontLetterDefinition& letterDefinition) {
    _letterDefinitions[letterCharUTF16] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t letterCharUTF16,
                                           FontLetterDefinition& letterDefinition) const {
    auto it = _letterDefinitions.find(letterCharUTF16);
    if (it == _letterDefinitions.end()) return false;
    letterDefinition = it->second;
    // A known letter without a glyph also gives false, though the definition is filled in;
    // findLetterDefinition tells it from one not prepared yet.
    return letterDefinition.valid;
}

const FontLetterDefinition* FontAtlas::findLetterDefinition(char16_t letterCharUTF16) const {
    auto it = _letterDefinitions.find(letterCharUTF16);
    return it == _letterDefinitions.end() ? nullptr : &it->second;
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    // Retained before the old texture is released, so putting the same texture into its slot again
    // does not free it.
    texture->retain();
    auto it = _pageTextures.find(slot);
    if (it != _pageTextures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        _pageTextures.emplace(slot, texture);
    }
}

Texture2D* FontAtlas::getTexture(int slot) const {
    auto it = _pageTextures.find(slot);
    return it == _pageTextures.end() ? nullptr : it->second;
}

void FontAtlas::findNewCharacters(const std::u16string& u16Text,
                                  std::unordered_map<unsigned short, unsigned short>& charCodeMap) {
    std::u16string newChars;
    for (char16_t unit : u16Text) {
        if (!_letterDefinitions.count(unit)) newChars += unit;
    }
    if (newChars.empty()) return;
    // Repeated units in newChars do no harm, as emplace keeps one entry for each. Without a
    // FreeType font the map stays empty.
    switch (_fontFreeType ? _fontFreeType->getEncoding() : FT_ENCODING_NONE) {
        case FT_ENCODING_UNICODE:
            for (char16_t unit : newChars) charCodeMap.emplace(unit, unit);
            break;
        case FT_ENCODING_GB2312:
            conversionU16TOGB2312(newChars, charCodeMap);
            break;
        default:
            break;
    }
}

void FontAtlas::conversionU16TOGB2312(const std::u16string& u16Text,
                                      std::unordered_map<unsigned short, unsigned short>& charCodeMap) {
    if (!_iconvOpened) {
        _iconv = iconv_open("gb2312", "utf-16le");
        // Set even when opening failed, so the attempt is made once.
        _iconvOpened = true;
    }
    const bool converterOpen = _iconv != reinterpret_cast<iconv_t>(-1);
    // Unit by unit: GB2312 writes some Latin-1 letters in two bytes and has no code for others, so one
    // conversion of the whole text would shift or stop every code after such a letter.
    for (char16_t unit : u16Text) {
        unsigned short code = 0;
        if (unit < 0x80) {
            code = unit;
        } else if (converterOpen) {
            // Low byte first, to match the "utf-16le" the converter was opened with.
            char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
            unsigned char out[4] = {};
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = sizeof in;
            size_t outLeft = sizeof out;
            // Puts the converter back in its initial state, so a unit that failed leaves nothing
            // behind for the next.
            iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
            if (iconv(_iconv, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
                const size_t written = sizeof out - outLeft;
                if (written == 1) code = out[0];
                // The first byte goes high: 0xB0 0xA1 becomes 0xB0A1.
                if (written == 2) code = static_cast<unsigned short>((out[0] << 8) | out[1]);
            }
        }
        // Units that could not be converted are entered with code 0, so they still get a
        // definition and are not looked up again.
        charCodeMap.emplace(unit, code);
    }
}

// Uploads rows fromY up to but not including toY, at full page width; an empty range does nothing.
void FontAtlas::uploadRows(int fromY, int toY) {
    toY = std::min(toY, int{PageHeight});
    if (toY <= fromY) return;
    const int bytesPerPixel = _currentPageDataSize / kPagePixels;
    _pageTextures[_currentPage]->updateWithData(
        _currentPageData.data() + static_cast<size_t>(fromY) * PageWidth * bytesPerPixel, 0, fromY, PageWidth,
        toY - fromY);
}

void FontAtlas::closePage() {
    _currentPageOrigY = 0;
    _currentPageOrigX = 0;
    _currLineHeight = 0;
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    ++_currentPage;
    // Made after the buffer was cleared, so the new texture starts blank.
    Texture2D* page = makePage();
    if (_antialiasEnabled) {
        page->setAntiAliasTexParameters();
    } else {
        page->setAliasTexParameters();
    }
    addTexture(page, _currentPage);
    page->release();
}

// True only when definitions were added; false when the text holds nothing new or the font is not
// a FreeType one.
bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16String) {
    if (!_fontFreeType) return false;
    std::unordered_map<unsigned short, unsigned short> codeMap;
    findNewCharacters(utf16String, codeMap);
    if (codeMap.empty()) return false;

    const int halfPadding = _letterPadding / 2;
    const int halfExtend = _letterEdgeExtend / 2;
    const int border = _letterPadding + _letterEdgeExtend;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Where a letter is drawn the cursor lies in the page: one that would reach past the row's end starts a
    // new row, and one that would reach past the page's bottom the next page. So its whole pixels are ints.
    int startY = static_cast<int>(_currentPageOrigY);

    for (const auto& [unit, code] : codeMap) {
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        unsigned char* bitmap =
            _fontFreeType->getGlyphBitmap(code, bitmapWidth, bitmapHeight, rect, xAdvance);
        FontLetterDefinition definition;
        definition.xAdvance = xAdvance;
        if (bitmap && bitmapWidth >= 1 && bitmapHeight >= 1) {
            definition.valid = true;
            definition.width = rect.size.width + border;
            definition.height = rect.size.height + border;
            definition.offsetX = halfPadding + rect.origin.x + halfExtend;
            definition.offsetY = _fontAscender + rect.origin.y - halfPadding - halfExtend;

            if (bitmapHeight > _currLineHeight) _currLineHeight = static_cast<int>(bitmapHeight) + border + 1;
            if (_currentPageOrigX + definition.width > PageWidth) {
                _currentPageOrigY += _currLineHeight;
                _currLineHeight = 0;
                _currentPageOrigX = 0;
                // The page is closed when a full line no longer fits below the new row.
                if (_currentPageOrigY + _commonLineHeight >= PageHeight) {
                    // Must come before closePage, which clears the buffer and moves _currentPage
                    // on. startY then restarts at 0 because the new page has nothing uploaded from
                    // this call.
                    uploadRows(startY, PageHeight);
                    closePage();
                    startY = 0;
                }
            }
            // A letter taller than the rest of the page starts the next page rather than run off this one.
            if (_currentPageOrigY > 0 && _currentPageOrigY + bitmapHeight + border > PageHeight) {
                uploadRows(startY, PageHeight);
                closePage();
                startY = 0;
                _currLineHeight = static_cast<int>(bitmapHeight) + border + 1;
            }
            // The glyph is inset by half the edge extension, while u and v below name the cell's
            // corner, so the drawn quad includes the margin.
            _fontFreeType->renderCharAt(
                _currentPageData.data(), static_cast<int>(_currentPageOrigX) + halfExtend,
                static_cast<int>(_currentPageOrigY) + halfExtend, bitmap, bitmapWidth, bitmapHeight);
            definition.u = _currentPageOrigX;
            definition.v = _currentPageOrigY;
            definition.pageIndex = _currentPage;
            // The cursor moves in pixels, with a one-pixel gap between cells, so this has to
            // precede the division by scale.
            _currentPageOrigX += definition.width + 1;
            // Stored values are in points: at scale 2, a cell at pixel 100 gets u = 50.
            definition.u /= scale;
            definition.v /= scale;
            definition.width /= scale;
            definition.height /= scale;
        } else {
            // A letter without a bitmap, such as a space, is valid when it still moves the pen.
            definition.valid = xAdvance != 0;
            _currentPageOrigX += 1;
        }
        // Stored even when invalid, which keeps findNewCharacters from offering the unit again.
        _letterDefinitions[unit] = definition;
    }

    // Everything written since startY: at least a line, and the whole of a row taller than one. The line
    // is the font's, outline and all, however tall; the upload stops at the page's bottom.
    const float rowBottom =
        _currentPageOrigY + std::max(_commonLineHeight, static_cast<float>(_currLineHeight));
    uploadRows(startY, toIntClamped(rowBottom));
    return true;
}

}  // namespace fern
