#include "host/data/PropertyList.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tinyxml2.h>
#include <unicode/utf8.h>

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

// White space between groups is allowed, as in the files the platform writes.
bool base64Decode(const char* text, PlistValue::Bytes& bytes) {
    unsigned group = 0;
    int pending = 0;
    int padding = 0;
    for (; *text; ++text) {
        char c = *text;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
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

bool onlyBlanks(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    return *text == '\0';
}

const char* textOf(const XMLElement* element) {
    const char* text = element->GetText();
    return text ? text : "";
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
            out = PlistValue(std::string(textOf(element)));
        } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
            out = PlistValue(name[0] == 't');
        } else if (!std::strcmp(name, "date")) {
            out = PlistValue(PlistValue::Date{textOf(element)});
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
            if (!read(valueElement, dictionary[textOf(key)])) return false;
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

    bool readInteger(const XMLElement* element, PlistValue& out) {
        const char* text = textOf(element);
        char* end = nullptr;
        errno = 0;
        long long value = std::strtoll(text, &end, 10);
        if (end == text || !onlyBlanks(end) || errno == ERANGE) return fail(element, "bad number in");
        out = PlistValue(value);
        return true;
    }

    bool readReal(const XMLElement* element, PlistValue& out) {
        const char* text = textOf(element);
        char* end = nullptr;
        double value = std::strtod(text, &end);
        if (end == text || !onlyBlanks(end)) return fail(element, "bad number in");
        out = PlistValue(value);
        return true;
    }

    bool readData(const XMLElement* element, PlistValue& out) {
        PlistValue::Bytes bytes;
        if (!base64Decode(textOf(element), bytes)) return fail(element, "bad Base64 text in");
        out = PlistValue(std::move(bytes));
        return true;
    }
};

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
        case PlistValue::Type::Dictionary:
            printer.OpenElement("dict");
            for (const auto& [key, element] : value.dictionary()) {
                leaf("key", key);
                writeValue(printer, element);
            }
            printer.CloseElement();
            break;
    }
}

}  // namespace

std::optional<PlistValue> PropertyList::parse(const char* bytes, size_t size, std::string* error) {
    auto failWith = [error](std::string reason) -> std::optional<PlistValue> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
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
        const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        if (c < 0 || control || c == 0xFFFE || c == 0xFFFF) {
            writable += kReplacementCharacter;
        } else {
            writable.append(text, start, at - start);
        }
    }
    return writable;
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
