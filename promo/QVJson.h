#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

#include "host/data/PlistValue.h"

// Reading the maker's JSON replies, which come from the network and are trusted for nothing.
class QVJson {
public:
    // Deeper nesting is refused before parsing, so no reply can exhaust the stack.
    static constexpr int kMaximumDepth = 64;

    // The parsed text, or nothing when it is not one well-formed JSON value (or nests too deep).
    static std::optional<nlohmann::json> parse(const std::string& text);

    // The value as the user defaults hold it; nulls inside arrays and objects are left out. Nothing for
    // a null.
    static std::optional<host::PlistValue> toPlist(const nlohmann::json& value);
    static nlohmann::json fromPlist(const host::PlistValue& value);
};
