#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Map.h"
#include "base/Ref.h"
#include "math/Geometry.h"

namespace fern {

// One character of a bitmap font, in pixels of its page image.
struct BMFontDef {
    uint32_t charID = 0;
    Rect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A parsed bitmap-font description (".fnt"), in its text or its binary ("BMF") variant. Configurations are
// cached by the file name as requested until FontFNT::purgeCachedData.
class BMFontConfiguration : public Ref {
public:
    // The cached configuration for this name, or one parsed now and cached; null when parsing fails.
    static BMFontConfiguration* create(const std::string& fntFile);
    // A new autoreleased configuration, or null.
    static BMFontConfiguration* createFromFile(const std::string& fntFile);

    ~BMFontConfiguration() override = default;

    // The set of defined character codes, or null when the file is missing, empty or damaged.
    std::set<unsigned int>* parseConfigFile(const std::string& controlFile);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* bytes, unsigned long size,
                                                  const std::string& controlFile);

    // The character definitions in file order; a code defined twice appears twice and the later one wins
    // wherever the table is used.
    const std::vector<BMFontDef>& getFontDefDictionary() const { return _fontDefDictionary; }
    // Amounts by (first << 16) | (second & 0xFFFF).
    const std::unordered_map<int, int>& getKerningDictionary() const { return _kerningDictionary; }
    std::set<unsigned int>* getCharacterSet() const { return _characterSet.get(); }
    int getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    // Full path of the page image.
    const std::string& getAtlasName() const { return _atlasName; }
    void setAtlasName(const std::string& atlasName) { _atlasName = atlasName; }

    static int kerningKey(uint32_t first, uint32_t second);

protected:
    BMFontConfiguration();
    bool initWithFNTfile(const std::string& fntFile);

    // The text variant's line parsers; false when a line lacks what it must have.
    bool parseInfoArguments(const std::string& line);
    bool parseCommonArguments(const std::string& line);
    bool parseImageFileName(const std::string& line, const std::string& fntFile);
    bool parseCharacterDefinition(const std::string& line, BMFontDef& characterDefinition);
    bool parseKerningEntry(const std::string& line);

private:
    friend class FontFNT;

    void addCharacter(const BMFontDef& definition);
    // Logs why the file is refused and forgets what was read of it; null.
    std::set<unsigned int>* refuse(const std::string& controlFile, const std::string& reason);
    // Null, refusing the file, when a character lies outside the page the description declares.
    std::set<unsigned int>* finishParsing(const std::string& controlFile);

    static Map<std::string, BMFontConfiguration*>* s_configurations;

    std::vector<BMFontDef> _fontDefDictionary;
    std::unordered_map<int, int> _kerningDictionary;
    std::unique_ptr<std::set<unsigned int>> _characterSet;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    // The page size the description declares; 0 when it declares none.
    int _pageWidth = 0;
    int _pageHeight = 0;
};

}  // namespace fern
