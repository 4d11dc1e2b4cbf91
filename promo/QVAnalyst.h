#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The platform side's way to the analytics client: starting it with the server configuration's key and
// channel, events, and remote parameters read as texts, integers, flags or floats. A parameter that is
// absent or empty gives the reader's default.
class QVAnalyst {
public:
    static void start();
    static void event(const std::string& eventId);

    static std::string stringValue(const std::string& key, const std::string& defaultValue);
    static std::optional<std::string> stringValue(const std::string& key);
    // Leading decimal digits (0 when there are none).
    static int32_t intValue(const std::string& key, int32_t defaultValue);
    static int32_t intValue(const std::string& key);
    // True exactly for "1".
    static bool boolValue(const std::string& key, bool defaultValue);
    static bool boolValue(const std::string& key);
    static float floatValue(const std::string& key, float defaultValue);
    static float floatValue(const std::string& key);
};
