#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "math/Vec2.h"

namespace fern {

class FontAtlas;
class Texture2D;
struct TTFConfig;

// Atlases shared by every label of one font setup. Each getter hands the caller one reference, given back
// with releaseFontAtlas; the entry goes when its last holder releases it. An atlas whose pages were made
// under a GL context that is no longer current (held by a label kept past its director's end) shows
// nothing under the current one: it is handed out no more, and a new one takes its key.
class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig* config);
    // The image offset is in pixels and not part of the key: a second request with another offset gets
    // the first atlas.
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                          int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // False, releasing nothing, for null or an atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // The file name, "df" for a distance field, the size with two decimals.
    static std::string generateFontName(const std::string& fontFileName, float size, bool useDistanceField);

private:
    // A hit, retained once more for the caller; null on a miss.
    static FontAtlas* find(const std::string& key);
    // Stores a new atlas under the key; null stays null.
    static FontAtlas* store(const std::string& key, FontAtlas* atlas);

    static std::unordered_map<std::string, FontAtlas*> _atlasMap;
    // Atlases of an ended context still held, until their holders release them.
    static std::vector<FontAtlas*> _staleAtlases;
};

}  // namespace fern
