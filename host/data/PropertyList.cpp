#include "host/data/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tinyxml2.h>
#include <unicode/utf8.h>
#include <vector>

#include "host/data/AtomicFile.h"
#include "host/app/Log.h"

namespace host {
namespace {

using tinyxml2::XMLElement;

// U+FFFD in UTF-8.
constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const PlistValue::Bytes& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned group = static_cast<unsigned>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kBase64Alphabet[group & 63] : '=';
    }
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool onlyBlanks(const char* text) {
    while (isBlank(*text)) ++text;
    return *text == '\0';
}

// White space between groups is allowed, as in the files the platform writes.
bool base64Decode(const char* text, PlistValue::Bytes& bytes) {
    unsigned group = 0;
    int pending = 0;
    int padding = 0;
    for (; *text; ++text) {
        char c = *text;
        if (isBlank(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const char* found = std::strchr(kBase64Alphabet, c);
        if (!found || padding) return false;
        group = (group << 6) | static_cast<unsigned>(found - kBase64Alphabet);
        if (++pending == 4) {
            bytes.push_back(static_cast<unsigned char>(group >> 16));
            bytes.push_back(static_cast<unsigned char>(group >> 8));
            bytes.push_back(static_cast<unsigned char>(group));
            group = 0;
            pending = 0;
        }
    }
    if (pending == 1) return false;
    if (pending == 2) bytes.push_back(static_cast<unsigned char>(group >> 4));
    if (pending == 3) {
        bytes.push_back(static_cast<unsigned char>(group >> 10));
        bytes.push_back(static_cast<unsigned char>(group >> 2));
    }
    return true;
}

// All the text of an element, comments left out: "a<!-- -->b" is "ab", as XML reads it.
std::string textOf(const XMLElement* element) {
    std::string text;
    for (const tinyxml2::XMLNode* node = element->FirstChild(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* piece = node->ToText()) text += piece->Value();
    }
    return text;
}

// A string's, a key's or a date's text as it is written back: read as written, a file read and saved
// again reads the same.
std::string textRead(const XMLElement* element) {
    return PropertyList::writableText(textOf(element));
}

bool startsWith(const char* text, size_t size, size_t at, const char* mark) {
    const size_t length = std::strlen(mark);
    return size - at >= length && std::memcmp(text + at, mark, length) == 0;
}

// The place after the first `mark` at or after `from`; npos when there is none.
size_t after(const char* text, size_t size, size_t from, const char* mark) {
    const size_t found = std::string_view(text, size).find(mark, from);
    return found == std::string_view::npos ? found : found + std::strlen(mark);
}

// The place after the '>' that closes the tag opened before `from`, past quoted attribute values (and,
// in a declaration, past its bracketed internal subset); npos when nothing closes it.
size_t afterTag(const char* text, size_t size, size_t from, bool declaration) {
    int brackets = 0;
    for (size_t at = from; at < size; ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            const void* closing = std::memchr(text + at + 1, c, size - at - 1);
            if (!closing) return std::string::npos;
            at = static_cast<size_t>(static_cast<const char*>(closing) - text);
        } else if (declaration && (c == '[' || c == ']')) {
            brackets += c == '[' ? 1 : -1;
        } else if (c == '>' && brackets <= 0) {
            return at + 1;
        }
    }
    return std::string::npos;
}

// The parser drops every text made only of white space, even with white space kept, so a string or a key
// of blanks would read as "". Such a text in an element that holds no element (a string's, a key's) is
// written as character references, which it keeps: each line end, as XML reads it (CR LF or a lone CR),
// as one line feed. Nothing when there is no such text, or when the markup is broken: the parse then
// takes the bytes as they are, and reports what is broken.
std::optional<std::string> withBlankTextsKept(const char* text, size_t size) {
    struct Run {
        size_t start;
        size_t end;
    };
    std::vector<Run> kept;
    // The blank texts of the innermost open element, while it holds no element.
    std::vector<Run> pending;
    // For each open element, whether it holds an element.
    std::vector<bool> holdsElements;
    size_t at = 0;
    while (at < size) {
        if (text[at] != '<') {
            const void* next = std::memchr(text + at, '<', size - at);
            const size_t end = next ? static_cast<size_t>(static_cast<const char*>(next) - text) : size;
            bool blank = true;
            for (size_t c = at; c < end && blank; ++c) blank = isBlank(text[c]);
            if (blank && !holdsElements.empty() && !holdsElements.back()) pending.push_back({at, end});
            at = end;
            continue;
        }
        size_t end;
        if (startsWith(text, size, at, "<!--")) {
            end = after(text, size, at + 4, "-->");
        } else if (startsWith(text, size, at, "<![CDATA[")) {
            end = after(text, size, at + 9, "]]>");
        } else if (startsWith(text, size, at, "<?")) {
            end = after(text, size, at + 2, "?>");
        } else if (startsWith(text, size, at, "<!")) {
            end = afterTag(text, size, at + 2, true);
        } else if (startsWith(text, size, at, "</")) {
            if (holdsElements.empty()) return std::nullopt;
            end = afterTag(text, size, at + 2, false);
            if (!holdsElements.back()) kept.insert(kept.end(), pending.begin(), pending.end());
            pending.clear();
            holdsElements.pop_back();
        } else {
            end = afterTag(text, size, at + 1, false);
            if (!holdsElements.empty()) holdsElements.back() = true;
            pending.clear();
            if (end != std::string::npos && text[end - 2] != '/') holdsElements.push_back(false);
        }
        if (end == std::string::npos) return std::nullopt;
        at = end;
    }
    if (kept.empty()) return std::nullopt;
    std::string written;
    written.reserve(size + kept.size() * 8);
    size_t copied = 0;
    for (const Run& run : kept) {
        written.append(text + copied, run.start - copied);
        for (size_t c = run.start; c < run.end; ++c) {
            if (text[c] == '\r' && c + 1 < run.end && text[c + 1] == '\n') continue;
            written += text[c] == ' ' ? "&#32;" : text[c] == '\t' ? "&#9;" : "&#10;";
        }
        copied = run.end;
    }
    written.append(text + copied, size - copied);
    return written;
}

class Reader {
public:
    std::string error;

    bool read(const XMLElement* element, PlistValue& out) {
        const char* name = element->Name();
        if (!std::strcmp(name, "dict")) return readDictionary(element, out);
        if (!std::strcmp(name, "array")) return readArray(element, out);
        if (!std::strcmp(name, "integer")) return readInteger(element, out);
        if (!std::strcmp(name, "real")) return readReal(element, out);
        if (!std::strcmp(name, "data")) return readData(element, out);
        if (!std::strcmp(name, "string")) {
            out = PlistValue(textRead(element));
        } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
            out = PlistValue(name[0] == 't');
        } else if (!std::strcmp(name, "date")) {
            out = PlistValue(PlistValue::Date{textRead(element)});
        } else {
            return fail(element, "unknown element");
        }
        return true;
    }

private:
    bool fail(const XMLElement* element, const char* what) {
        error =
            std::string(what) + " <" + element->Name() + "> on line " + std::to_string(element->GetLineNum());
        return false;
    }

    bool readDictionary(const XMLElement* element, PlistValue& out) {
        out = PlistValue(PlistValue::Dictionary());
        PlistValue::Dictionary& dictionary = out.dictionary();
        for (const XMLElement* key = element->FirstChildElement(); key; key = key->NextSiblingElement()) {
            if (std::strcmp(key->Name(), "key")) return fail(key, "expected a key, found");
            const XMLElement* valueElement = key->NextSiblingElement();
            if (!valueElement) return fail(key, "no value after");
            if (!read(valueElement, dictionary[textRead(key)])) return false;
            key = valueElement;
        }
        return true;
    }

    bool readArray(const XMLElement* element, PlistValue& out) {
        out = PlistValue(PlistValue::Array());
        PlistValue::Array& array = out.array();
        for (const XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            array.emplace_back();
            if (!read(child, array.back())) return false;
        }
        return true;
    }

    // Any integer from -2^63 to 2^64 - 1: other writers store unsigned 64-bit values too.
    bool readInteger(const XMLElement* element, PlistValue& out) {
        const std::string whole = textOf(element);
        const char* text = whole.c_str();
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(text, &end, 10);
        if (end == text || !onlyBlanks(end)) return fail(element, "bad number in");
        if (errno != ERANGE) {
            out = PlistValue(value);
            return true;
        }
        if (value == LLONG_MAX) {
            errno = 0;
            const unsigned long long above = std::strtoull(text, &end, 10);
            if (errno != ERANGE) {
                out = PlistValue(above);
                return true;
            }
        }
        return fail(element, "integer beyond 64 bits in");
    }

    bool readReal(const XMLElement* element, PlistValue& out) {
        const std::string whole = textOf(element);
        const char* text = whole.c_str();
        char* end = nullptr;
        double value = std::strtod(text, &end);
        if (end == text || !onlyBlanks(end)) return fail(element, "bad number in");
        out = PlistValue(value);
        return true;
    }

    bool readData(const XMLElement* element, PlistValue& out) {
        PlistValue::Bytes bytes;
        if (!base64Decode(textOf(element).c_str(), bytes)) return fail(element, "bad Base64 text in");
        out = PlistValue(std::move(bytes));
        return true;
    }
};

// A character XML can hold; c is negative for an ill-formed sequence.
bool isWritableCharacter(UChar32 c) {
    const bool control = c >= 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    return c >= 0 && !control && c != 0xFFFE && c != 0xFFFF;
}

bool isXmlSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Text escaped so that a parse gives back exactly its writable form: markup characters as entities, and
// as character references whatever the parser would change otherwise: carriage returns (it reads them as
// line feeds) and every character of a text made only of white space (it drops such text as formatting).
std::string exactText(const std::string& whole) {
    const std::string text = PropertyList::writableText(whole);
    bool onlyWhiteSpace = true;
    for (unsigned char c : text) onlyWhiteSpace = onlyWhiteSpace && isXmlSpace(c);
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == '>') {
            escaped += "&gt;";
        } else if (c == '\r' || (onlyWhiteSpace && isXmlSpace(c))) {
            escaped += "&#" + std::to_string(c) + ";";
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

class Printer : public tinyxml2::XMLPrinter {
public:
    // An element on one line holding the text.
    void pushLeaf(const char* name, const std::string& text) {
        OpenElement(name, true);
        // Empty text still closes the opening tag and marks the element as holding text.
        PushText("");
        const std::string escaped = exactText(text);
        Write(escaped.data(), escaped.size());
        CloseElement(true);
    }
};

// True when every key of the dictionary is written as it is.
bool keysWritable(const PlistValue::Dictionary& dictionary) {
    for (const auto& entry : dictionary) {
        if (!PropertyList::isWritable(entry.first)) return false;
    }
    return true;
}

void writeValue(Printer& printer, const PlistValue& value) {
    auto leaf = [&printer](const char* name, const std::string& text) { printer.pushLeaf(name, text); };
    switch (value.type()) {
        case PlistValue::Type::Boolean:
            printer.OpenElement(value.boolValue() ? "true" : "false", true);
            printer.CloseElement(true);
            break;
        case PlistValue::Type::Integer:
            leaf("integer", value.stringValue());
            break;
        case PlistValue::Type::Float:
        case PlistValue::Type::Double:
            leaf("real", value.stringValue());
            break;
        case PlistValue::Type::String:
            leaf("string", value.string());
            break;
        case PlistValue::Type::Data:
            leaf("data", base64Encode(value.data()));
            break;
        case PlistValue::Type::Date:
            leaf("date", value.date().iso8601);
            break;
        case PlistValue::Type::Array:
            printer.OpenElement("array");
            for (const PlistValue& element : value.array()) writeValue(printer, element);
            printer.CloseElement();
            break;
        case PlistValue::Type::Dictionary: {
            const PlistValue::Dictionary* entries = &value.dictionary();
            // Only a dictionary with a key that is not written as it is can have keys written alike.
            PlistValue::Dictionary merged;
            if (!keysWritable(*entries)) {
                merged = *entries;
                PropertyList::mergeKeysWrittenAlike(merged);
                entries = &merged;
            }
            printer.OpenElement("dict");
            for (const auto& [key, element] : *entries) {
                leaf("key", key);
                writeValue(printer, element);
            }
            printer.CloseElement();
            break;
        }
    }
}

}  // namespace

std::optional<PlistValue> PropertyList::parse(const char* bytes, size_t size, std::string* error) {
    auto failWith = [error](std::string reason) -> std::optional<PlistValue> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    const std::optional<std::string> kept = withBlankTextsKept(bytes, size);
    if (kept) {
        bytes = kept->data();
        size = kept->size();
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        return failWith(document.ErrorStr() ? document.ErrorStr() : "not XML");
    }
    const XMLElement* root = document.RootElement();
    if (!root) return failWith("no root element");
    if (!std::strcmp(root->Name(), "plist")) {
        root = root->FirstChildElement();
        if (!root) return failWith("empty plist element");
    }
    Reader reader;
    PlistValue value;
    if (!reader.read(root, value)) return failWith(reader.error);
    return value;
}

std::string PropertyList::writableText(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    const size_t length = std::strlen(text.c_str());
    std::string writable;
    writable.reserve(length);
    for (size_t at = 0; at < length;) {
        const size_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (isWritableCharacter(c)) {
            writable.append(text, start, at - start);
        } else {
            writable += kReplacementCharacter;
        }
    }
    return writable;
}

std::vector<std::string> PropertyList::mergeKeysWrittenAlike(PlistValue::Dictionary& dictionary) {
    std::vector<std::string> merged;
    if (keysWritable(dictionary)) return merged;
    PlistValue::Dictionary written;
    for (auto& [key, value] : dictionary) {
        auto [entry, first] = written.try_emplace(writableText(key), std::move(value));
        if (first) continue;
        entry->second = std::move(value);
        if (std::find(merged.begin(), merged.end(), entry->first) == merged.end())
            merged.push_back(entry->first);
    }
    dictionary = std::move(written);
    return merged;
}

bool PropertyList::isWritable(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t length = text.size();
    for (size_t at = 0; at < length;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // A zero byte ends the text as written.
        if (c == 0 || !isWritableCharacter(c)) return false;
    }
    return true;
}

std::string PropertyList::serialize(const PlistValue& root) {
    Printer printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    writeValue(printer, root);
    printer.CloseElement();
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

std::optional<PlistValue> PropertyList::readFile(const std::string& path) {
    std::string contents;
    if (!readWholeFile(path, contents)) {
        if (errno != ENOENT) log("cannot read property list %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::string error;
    std::optional<PlistValue> root = parse(contents.data(), contents.size(), &error);
    if (!root) log("malformed property list %s: %s", path.c_str(), error.c_str());
    return root;
}

bool PropertyList::writeFile(const PlistValue& root, const std::string& path) {
    std::string text = serialize(root);
    return writeFileAtomically(path, text.data(), text.size());
}

}  // namespace host
