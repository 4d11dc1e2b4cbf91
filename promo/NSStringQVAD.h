#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// The promotion client's string operations: JSON text and the MD5 digest.
class NSStringQVAD {
public:
    // Compact JSON text in UTF-8; nothing (with a log line) when the object cannot be written.
    static std::optional<std::string> JSONStringFromObject(const nlohmann::json& object);
    // The MD5 digest of the text's bytes as 32 upper-case hexadecimal digits.
    static std::string MD5Hash(const std::string& text);
};
