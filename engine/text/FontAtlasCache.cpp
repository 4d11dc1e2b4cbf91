/*
 * Maps a string key built from a font's setup to one shared atlas. Each getter builds its key,
 * asks find for a current atlas and, on a miss, makes the font, has it build an atlas and files
 * that with store. The map and the stale list hold bare pointers and no references of their own,
 * so releaseFontAtlas has to drop an entry just before the last holder's reference goes.
 */
#include "text/FontAtlasCache.h"

#include <algorithm>
#include <cstdio>

#include "renderer/Texture2D.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"
#include "text/TTFConfig.h"

namespace fern {

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;
std::vector<FontAtlas*> FontAtlasCache::_staleAtlases;

namespace {

// Every page is made under the context of the first, or a later one.
bool isOfAnEndedContext(const FontAtlas* atlas) {
    // An atlas with no page 0 counts as current.
    const Texture2D* firstPage = atlas->getTexture(0);
    return firstPage && firstPage->isStale();
}

}  // namespace

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, float size,
                                             bool useDistanceField) {
    char printed[64];
    // Sizes that print alike share a key: 24.001 and 24 both give 24.00, so "a.ttf" with a
    // distance field becomes a.ttfdf24.00.
    std::snprintf(printed, sizeof printed, "%.2f", size);
    return fontFileName + (useDistanceField ? "df" : "") + printed;
}

FontAtlas* FontAtlasCache::find(const std::string& key) {
    auto it = _atlasMap.find(key);
    if (it == _atlasMap.end()) return nullptr;
    if (isOfAnEndedContext(it->second)) {
        // The move leaves the reference count alone, as the references belong to the holders. Off
        // both lists, the atlas would be unknown to releaseFontAtlas and never be released.
        _staleAtlases.push_back(it->second);
        _atlasMap.erase(it);
        return nullptr;
    }
    it->second->retain();
    return it->second;
}

FontAtlas* FontAtlasCache::store(const std::string& key, FontAtlas* atlas) {
    // The creation reference passes to the caller, so nothing is retained here.
    if (atlas) _atlasMap[key] = atlas;
    return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig* config) {
    if (!config) return nullptr;
    // An outline turns the distance field off, so both settings of the flag share a key: "a.ttf"
    // at 24 with outline 2 gives a.ttf24.00_outline_2. The glyph collection is not part of the
    // key.
    const bool useDistanceField = config->outlineSize > 0 ? false : config->distanceFieldEnabled;
    const std::string key = generateFontName(config->fontFilePath, config->fontSize, useDistanceField) +
                            "_outline_" + std::to_string(config->outlineSize);
    if (FontAtlas* atlas = find(key)) return atlas;
    FontFreeType* font = FontFreeType::create(config->fontFilePath, config->fontSize, config->glyphs,
                                              config->customGlyphs, useDistanceField, config->outlineSize);
    if (!font) return nullptr;
    return store(key, font->createFontAtlas());
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    const std::string key = generateFontName(fontFileName, 0, false);
    if (FontAtlas* atlas = find(key)) return atlas;
    FontFNT* font = FontFNT::create(fontFileName, imageOffset);
    return font ? store(key, font->createFontAtlas()) : nullptr;
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    const std::string key = generateFontName(plistFile, 0, false);
    if (FontAtlas* atlas = find(key)) return atlas;
    FontCharMap* font = FontCharMap::create(plistFile);
    return font ? store(key, font->createFontAtlas()) : nullptr;
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap) {
    if (!texture) return nullptr;
    char name[80];
    std::snprintf(name, sizeof name, "name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight,
                  startCharMap);
    // The size of 0 runs into the last number: texture 7 in 16 x 16 cells from code 32 gives
    // name:7_16_16_320.00.
    const std::string key = generateFontName(name, 0, false);
    if (FontAtlas* atlas = find(key)) return atlas;
    return store(key, FontCharMap::create(texture, itemWidth, itemHeight, startCharMap)->createFontAtlas());
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    char name[250];
    std::snprintf(name, sizeof name, "name:%s_%d_%d_%d", charMapFile.c_str(), itemWidth, itemHeight,
                  startCharMap);
    const std::string key = generateFontName(name, 0, false);
    if (FontAtlas* atlas = find(key)) return atlas;
    FontCharMap* font = FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
    return font ? store(key, font->createFontAtlas()) : nullptr;
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas) return false;
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second != atlas) continue;
        // Tested before the release, which destroys the atlas at a count of 1 and would leave a
        // dangling pointer in the map.
        if (atlas->getReferenceCount() == 1) _atlasMap.erase(it);
        atlas->release();
        return true;
    }
    const auto stale = std::find(_staleAtlases.begin(), _staleAtlases.end(), atlas);
    if (stale == _staleAtlases.end()) return false;
    if (atlas->getReferenceCount() == 1) _staleAtlases.erase(stale);
    atlas->release();
    return true;
}

}  // namespace fern
