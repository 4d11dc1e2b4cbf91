/*
 * Parses JSON text under a depth limit and converts between JSON and property list values. parse
 * refuses over-deep text before the parser sees it, which also bounds the recursion of toPlist on
 * its results. The two conversions are not exact inverses: toPlist drops nulls, while fromPlist
 * writes null for a type it does not handle.
 */
#include "promo/QVJson.h"

#include <nlohmann/json.hpp>

namespace {

// A single pass without recursion, so the check itself needs no more stack for deep input.
// Brackets inside strings do not count: "[[" in quotes adds no depth, and the escaped flag keeps
// \" from ending the string early. Unbalanced closers can take depth below zero, but the parser
// rejects such text.
bool nestsTooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > QVJson::kMaximumDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<nlohmann::json> QVJson::parse(const std::string& text) {
    if (nestsTooDeep(text)) return std::nullopt;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next line turns into an empty result.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<host::PlistValue> QVJson::toPlist(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::boolean:
            return host::PlistValue(value.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return host::PlistValue(value.get<long long>());
        // The parser gives non-negative whole numbers this type, so a plain 5 arrives here.
        // 9223372036854775807 still fits a long long; one more would overflow it and becomes a
        // double, at the cost of some precision.
        case nlohmann::json::value_t::number_unsigned: {
            const auto number = value.get<unsigned long long>();
            if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
                return host::PlistValue(static_cast<double>(number));
            }
            return host::PlistValue(static_cast<long long>(number));
        }
        case nlohmann::json::value_t::number_float:
            return host::PlistValue(value.get<double>());
        case nlohmann::json::value_t::string:
            return host::PlistValue(value.get<std::string>());
        case nlohmann::json::value_t::array: {
            host::PlistValue::Array array;
            for (const auto& element : value) {
                // Elements without a counterpart are left out, so [1, null, 2] becomes [1, 2] and
                // later elements move up. Objects lose such keys in the same way.
                if (auto converted = toPlist(element)) array.push_back(std::move(*converted));
            }
            return host::PlistValue(std::move(array));
        }
        case nlohmann::json::value_t::object: {
            host::PlistValue::Dictionary dictionary;
            for (const auto& [key, element] : value.items()) {
                if (auto converted = toPlist(element)) dictionary.emplace(key, std::move(*converted));
            }
            return host::PlistValue(std::move(dictionary));
        }
        default:
            return std::nullopt;
    }
}

nlohmann::json QVJson::fromPlist(const host::PlistValue& value) {
    using Type = host::PlistValue::Type;
    switch (value.type()) {
        case Type::Boolean:
            return value.boolValue();
        case Type::Integer:
            return value.integerValue();
        // Both widths become a double, so a Float does not come back as a Float from toPlist.
        case Type::Float:
        case Type::Double:
            return value.doubleValue();
        case Type::String:
            return value.string();
        case Type::Array: {
            nlohmann::json array = nlohmann::json::array();
            for (const auto& element : value.array()) array.push_back(fromPlist(element));
            return array;
        }
        case Type::Dictionary: {
            nlohmann::json object = nlohmann::json::object();
            for (const auto& [key, element] : value.dictionary()) object[key] = fromPlist(element);
            return object;
        }
        default:
            return nullptr;
    }
}
