/*
 * Reads a bitmap-font description into character boxes, kerning amounts, line height, padding and
 * the path of the page image, and keeps successful results in a shared map keyed by file name. A
 * load runs from create to parseConfigFile, which picks the text or the binary reader by the
 * leading bytes. Both readers fill the same members and end in finishParsing, which checks the
 * characters against the page size only after everything has been read. Damage found on the way
 * goes through refuse, which empties the tables, so a character set comes back only for a file
 * that passed.
 */
#include "text/BMFontConfiguration.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace fern {

// Null until the first call of create, which makes the map on demand.
Map<std::string, BMFontConfiguration*>* BMFontConfiguration::s_configurations = nullptr;

namespace {

// Longest accepted page name in bytes, without quotes or terminator. Both readers test with >, so
// 254 bytes pass and 255 are refused.
constexpr size_t kMaxPageNameLength = 254;

// Values of one text line, each key searched after the previous one.
class LineFields {
public:
    // Keeps a reference, not a copy, so the line must outlive the reader.
    explicit LineFields(const std::string& line) : _line(line) {}

    // Leaves the cursor just behind the key, or where it was when the key is not found. In "char
    // id=65 x=10", "id=" is found at 5 and moves the cursor to 8; reading 65 moves it to 10, and
    // the search for "x=" goes on from there.
    bool skipTo(const char* key) {
        const size_t at = _line.find(key, _pos);
        if (at == std::string::npos) return false;
        _pos = at + std::strlen(key);
        return true;
    }

    // Fails both when the key is missing and when no number follows it; out is written only on
    // success.
    bool integer(const char* key, long& out) {
        return skipTo(key) && number(out, [](const char* s, char** end) { return std::strtol(s, end, 10); });
    }
    bool unsignedInteger(const char* key, unsigned long& out) {
        return skipTo(key) && number(out, [](const char* s, char** end) { return std::strtoul(s, end, 10); });
    }
    bool real(const char* key, float& out) {
        return skipTo(key) && number(out, [](const char* s, char** end) { return std::strtof(s, end); });
    }
    // A number right at the cursor, then the separator when one is given.
    bool integerThen(long& out, char separator) {
        if (!number(out, [](const char* s, char** end) { return std::strtol(s, end, 10); })) return false;
        // A zero separator marks the last value of a list, after which anything may follow.
        if (separator == 0) return true;
        if (_pos >= _line.size() || _line[_pos] != separator) return false;
        ++_pos;
        return true;
    }

private:
    // The strto functions set end to start when they find no number, which is how a missing value
    // is told from a real 0. Parsing stops at the string's terminator, so the cursor cannot pass
    // the end of the line.
    template <class T, class Parse>
    bool number(T& out, Parse parse) {
        const char* start = _line.c_str() + _pos;
        char* end = nullptr;
        const T value = parse(start, &end);
        if (end == start) return false;
        out = value;
        _pos += static_cast<size_t>(end - start);
        return true;
    }

    const std::string& _line;
    size_t _pos = 0;
};

// compare clamps the count to the line's length, so a line shorter than the prefix simply does not
// match.
bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Built byte by byte, low byte first, so neither alignment nor the host's byte order matters: 0x34
// 0x12 gives 0x1234.
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a high top byte would
// be shifted into the sign bit.
uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// A failed parse is not cached, so the next request for the same name reads the file again.
BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    if (!s_configurations) s_configurations = new Map<std::string, BMFontConfiguration*>();
    BMFontConfiguration* configuration = s_configurations->at(fntFile);
    if (!configuration) {
        configuration = createFromFile(fntFile);
        if (configuration) s_configurations->insert(fntFile, configuration);
    }
    return configuration;
}

BMFontConfiguration* BMFontConfiguration::createFromFile(const std::string& fntFile) {
    return createWith(new (std::nothrow) BMFontConfiguration(), [&](BMFontConfiguration* configuration) {
        return configuration->initWithFNTfile(fntFile);
    });
}

BMFontConfiguration::BMFontConfiguration() = default;

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    return parseConfigFile(fntFile) != nullptr;
}

// Each code counts by its low 16 bits, since the shift pushes the upper half of first out. The
// pair 65, 86 gives 65 * 65536 + 86 = 4259926.
int BMFontConfiguration::kerningKey(uint32_t first, uint32_t second) {
    return static_cast<int>(first << 16 | (second & 0xFFFF));
}

// Needs _characterSet to exist; both readers create it before their first character.
void BMFontConfiguration::addCharacter(const BMFontDef& definition) {
    _fontDefDictionary.push_back(definition);
    _characterSet->insert(definition.charID);
}

// Returns null so that a reader can log, clean up and leave in one return statement. Resetting the
// set also invalidates pointers to it handed out earlier.
std::set<unsigned int>* BMFontConfiguration::refuse(const std::string& controlFile,
                                                    const std::string& reason) {
    log("BMFontConfiguration: refusing \"%s\": %s", controlFile.c_str(), reason.c_str());
    _fontDefDictionary.clear();
    _kerningDictionary.clear();
    _characterSet.reset();
    return nullptr;
}

std::set<unsigned int>* BMFontConfiguration::finishParsing(const std::string& controlFile) {
    for (const BMFontDef& d : _fontDefDictionary) {
        const Rect& r = d.rect;
        // strtof accepts "inf" and "nan", hence the finite checks. A box may touch the page's
        // edge: on a 256 pixel page, x 250 with width 6 passes and width 7 is refused. Adding in
        // double keeps float rounding from hiding a small overrun, and an undeclared page size
        // skips the upper bounds.
        const bool inside = std::isfinite(r.origin.x) && std::isfinite(r.origin.y) &&
                            std::isfinite(r.size.width) && std::isfinite(r.size.height) && r.origin.x >= 0 &&
                            r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0 &&
                            (_pageWidth <= 0 || double{r.origin.x} + r.size.width <= _pageWidth) &&
                            (_pageHeight <= 0 || double{r.origin.y} + r.size.height <= _pageHeight);
        if (!inside)
            return refuse(controlFile, "character " + std::to_string(d.charID) + " lies outside its page");
    }
    // The configuration keeps ownership; the caller gets a view that lasts as long as the set
    // does.
    return _characterSet.get();
}

std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& controlFile) {
    const Data data = FileUtils::getInstance()->getDataFromFile(controlFile);
    if (data.isNull()) {
        log("BMFontConfiguration: cannot read \"%s\"", controlFile.c_str());
        return nullptr;
    }
    const unsigned char* bytes = data.getBytes();
    const auto size = static_cast<unsigned long>(data.getSize());
    // The size test comes first so that the comparison cannot read past a shorter file.
    if (size >= 3 && std::memcmp(bytes, "BMF", 3) == 0)
        return parseBinaryConfigFile(bytes, size, controlFile);
    if (bytes[0] == 0) {
        log("BMFontConfiguration: \"%s\" is not a font description", controlFile.c_str());
        return nullptr;
    }

    _characterSet = std::make_unique<std::set<unsigned int>>();
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // Only lines ended by a line feed count.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        // Files with CR LF line ends leave a carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines with an unknown prefix stay understood and are skipped. The order of the tests
        // matters: "chars count=" also starts with "char", and would be refused as a definition
        // without an id if the longer prefix were not tried first.
        bool understood = true;
        if (startsWith(line, "info face")) {
            understood = parseInfoArguments(line);
        } else if (startsWith(line, "common lineHeight")) {
            understood = parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            understood = parseImageFileName(line, controlFile);
        } else if (startsWith(line, "chars c")) {
            // The count is not needed.
        } else if (startsWith(line, "char")) {
            BMFontDef definition;
            understood = parseCharacterDefinition(line, definition);
            if (understood) addCharacter(definition);
        } else if (startsWith(line, "kerning first")) {
            understood = parseKerningEntry(line);
        }
        // One damaged line refuses the whole file. The log quotes at most 80 characters of it.
        if (!understood) return refuse(controlFile, "damaged line \"" + line.substr(0, 80) + "\"");
    }
    return finishParsing(controlFile);
}

bool BMFontConfiguration::parseInfoArguments(const std::string& line) {
    LineFields fields(line);
    long top, right, bottom, left;
    if (!fields.skipTo("padding=") || !fields.integerThen(top, ',') || !fields.integerThen(right, ',') ||
        !fields.integerThen(bottom, ',') || !fields.integerThen(left, 0)) {
        return false;
    }
    // The file lists top, right, bottom, left, while the struct starts with left:
    // "padding=1,2,3,4" is stored as {4, 1, 2, 3}.
    _padding = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                static_cast<int>(bottom)};
    return true;
}

bool BMFontConfiguration::parseCommonArguments(const std::string& line) {
    LineFields fields(line);
    long lineHeight, pageWidth = 0, pageHeight = 0, pages = 0;
    // The line height is the one value this line must have.
    if (!fields.integer("lineHeight=", lineHeight)) return false;
    _commonHeight = static_cast<int>(lineHeight);
    // The page size, when given, bounds the characters.
    if (fields.integer("scaleW=", pageWidth) && fields.integer("scaleH=", pageHeight)) {
        // Taken only when both sizes are present; otherwise both stay as they were and
        // finishParsing has no new bounds to apply.
        _pageWidth = static_cast<int>(pageWidth);
        _pageHeight = static_cast<int>(pageHeight);
        fields.integer("pages=", pages);
    }
    return true;
}

bool BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    const size_t open = line.find('"');
    // With no opening quote, close becomes npos as well, so the single test below covers both
    // missing quotes.
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos || close - open - 1 > kMaxPageNameLength) return false;
    // The name is resolved relative to the description file, not to the working directory.
    _atlasName =
        FileUtils::getInstance()->fullPathFromRelativeFile(line.substr(open + 1, close - open - 1), fntFile);
    return true;
}

bool BMFontConfiguration::parseCharacterDefinition(const std::string& line, BMFontDef& characterDefinition) {
    LineFields fields(line);
    unsigned long id;
    long xOffset, yOffset, xAdvance;
    Rect& r = characterDefinition.rect;
    // The keys must stand in this order, because each search starts behind the previous value; a
    // line with them in another order is refused. On failure the definition may be half filled,
    // and the caller drops it.
    if (!fields.unsignedInteger("id=", id) || !fields.real("x=", r.origin.x) ||
        !fields.real("y=", r.origin.y) || !fields.real("width=", r.size.width) ||
        !fields.real("height=", r.size.height) || !fields.integer("xoffset=", xOffset) ||
        !fields.integer("yoffset=", yOffset) || !fields.integer("xadvance=", xAdvance)) {
        return false;
    }
    characterDefinition.charID = static_cast<uint32_t>(id);
    characterDefinition.xOffset = static_cast<int16_t>(xOffset);
    characterDefinition.yOffset = static_cast<int16_t>(yOffset);
    characterDefinition.xAdvance = static_cast<int16_t>(xAdvance);
    return true;
}

bool BMFontConfiguration::parseKerningEntry(const std::string& line) {
    LineFields fields(line);
    long first, second, amount;
    if (!fields.integer("first=", first) || !fields.integer("second=", second) ||
        !fields.integer("amount=", amount)) {
        return false;
    }
    // Assignment rather than insertion, so a pair listed twice keeps its last amount.
    _kerningDictionary[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
        static_cast<int>(amount);
    return true;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* bytes,
                                                                   unsigned long size,
                                                                   const std::string& controlFile) {
    _characterSet = std::make_unique<std::set<unsigned int>>();
    // Blocks start behind the three-byte mark and the one byte after it. Each has a type byte, a
    // four-byte length and then its data.
    for (unsigned long pos = 4; pos < size;) {
        if (size - pos < 5) return refuse(controlFile, "a block header is cut short");
        const unsigned char type = bytes[pos];
        const uint32_t blockSize = le32(bytes + pos + 1);
        // Compares with what is left instead of adding to pos, so a huge length cannot wrap
        // around. With size 30 and pos 4, at most 21 bytes may follow the header.
        if (blockSize > size - pos - 5) return refuse(controlFile, "a block runs past the end of the file");
        const unsigned char* block = bytes + pos + 5;
        switch (type) {
            case 1:
                if (blockSize < 11) return refuse(controlFile, "the info block is too short");
                // Bytes 7 to 10 hold top, right, bottom and left, reordered here as in the text
                // reader. Index 10 is why the block needs 11 bytes.
                _padding = {block[10], block[7], block[8], block[9]};
                break;
            case 2:
                if (blockSize < 8) return refuse(controlFile, "the common block is too short");
                _commonHeight = le16(block);
                _pageWidth = le16(block + 4);
                _pageHeight = le16(block + 6);
                break;
            case 3: {
                // The search is bounded by the block, so an unterminated name cannot run into the
                // next one. Only the first name in the block is used.
                const auto* end = static_cast<const unsigned char*>(std::memchr(block, 0, blockSize));
                if (!end) return refuse(controlFile, "the page name is not terminated");
                if (static_cast<size_t>(end - block) > kMaxPageNameLength) {
                    return refuse(controlFile, "the page name is too long");
                }
                const std::string name(reinterpret_cast<const char*>(block), end - block);
                _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, controlFile);
                break;
            }
            case 4:
                // Records are 20 bytes, the last two of them not read. The division drops an
                // incomplete tail: 45 bytes give two characters.
                for (uint32_t i = 0; i < blockSize / 20; ++i) {
                    const unsigned char* c = block + 20 * i;
                    BMFontDef definition;
                    definition.charID = le32(c);
                    definition.rect = Rect(le16(c + 4), le16(c + 6), le16(c + 8), le16(c + 10));
                    // The cast back to a signed type restores negative offsets: 0xFFFE becomes -2.
                    definition.xOffset = static_cast<int16_t>(le16(c + 12));
                    definition.yOffset = static_cast<int16_t>(le16(c + 14));
                    definition.xAdvance = static_cast<int16_t>(le16(c + 16));
                    addCharacter(definition);
                }
                break;
            case 5:
                for (uint32_t i = 0; i < blockSize / 10; ++i) {
                    const unsigned char* k = block + 10 * i;
                    // Uses the same key as the text reader, so lookups need not know which variant
                    // was loaded.
                    _kerningDictionary[kerningKey(le32(k), le32(k + 4))] = static_cast<int16_t>(le16(k + 8));
                }
                break;
            // Unknown block types are stepped over by their length.
            default:
                break;
        }
        pos += blockSize + 5;
    }
    return finishParsing(controlFile);
}

}  // namespace fern
