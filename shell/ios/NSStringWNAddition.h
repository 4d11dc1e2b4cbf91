#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// The string category of the maker's promotion code: JSON text, percent-escaping for query values,
// the device's MAC address, a millisecond time token, a digit-interleaving scramble and URL splitting.
class NSStringWNAddition {
public:
    // Compact JSON text of an object of dictionaries, arrays, strings and numbers; nothing (with a log
    // line) when it cannot be written.
    static std::optional<std::string> stringFromJasonDict(const nlohmann::json& object);
    // Every UTF-8 byte but ASCII letters, digits and "-._~" as %XX (upper-case hex).
    static std::string encodeNetData(const std::string& receiver);
    // Always nothing.
    static std::optional<std::string> decodeNetData(const std::string& receiver);
    // The primary interface's MAC address as "AA:BB:CC:DD:EE:FF", or nothing.
    static std::optional<std::string> macAddress();
    // Whole milliseconds since 1970-01-01 UTC.
    static std::string timeToken();
    // After each UTF-16 unit, d random digits, d being the value of the first character (0 unless it
    // is a digit); SDKDecodeString takes them out again.
    static std::string SDKEncodeString(const std::string& receiver);
    static std::string SDKDecodeString(const std::string& receiver);
    // "a?x=1&y=2" gives ["a", ["x", "1"], ["y", "2"]].
    static nlohmann::json parseUrlAndPar(const std::string& receiver);
};
