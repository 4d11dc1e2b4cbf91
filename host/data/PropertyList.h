#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/data/PlistValue.h"

namespace host {

// The platform's property-list reader and writer, in the XML format.
class PropertyList {
public:
    // The root object, or nothing when the bytes are not a well-formed property list (with the
    // reason in error when asked for).
    static std::optional<PlistValue> parse(const char* bytes, size_t size, std::string* error = nullptr);
    // Keys of one dictionary that are written alike are written once, as mergeKeysWrittenAlike merges them.
    static std::string serialize(const PlistValue& root);
    // Makes each key of the dictionary (not of the dictionaries inside it) what serialize writes. Keys
    // written alike would be one key to a reader, which keeps the last: they become one, holding the value
    // of the last of them in the dictionary's order. Gives each written key that more than one key became.
    static std::vector<std::string> mergeKeysWrittenAlike(PlistValue::Dictionary& dictionary);
    // A text (a string, a key or a date) as serialize writes it, so that any XML reader takes the file:
    // up to its first zero byte, with each ill-formed UTF-8 sequence and each character XML cannot hold
    // (the control characters but tab, line feed and carriage return; U+FFFE, U+FFFF) made U+FFFD.
    static std::string writableText(const std::string& text);
    // True when writableText gives the text back as it is.
    static bool isWritable(const std::string& text);

    // Nothing when the file is missing; nothing and a log line when it cannot be read or parsed.
    static std::optional<PlistValue> readFile(const std::string& path);
    // Written atomically; false (with a log line) when the file could not be written whole.
    static bool writeFile(const PlistValue& root, const std::string& path);
};

}  // namespace host
