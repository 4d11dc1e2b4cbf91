#pragma once

#include <cstdint>
#include <string>

// Typed reads of the standard user defaults that answer a default for a key that holds nothing.
class NSUserDefaultsWNAddition {
public:
    static bool boolForKey(const std::string& key, bool defaultValue);
    static int32_t integerForKey(const std::string& key, int32_t defaultValue);
    // The default when the key holds no string (nor a number, whose text would serve).
    static std::string stringForKey(const std::string& key, const std::string& defaultValue);
};
