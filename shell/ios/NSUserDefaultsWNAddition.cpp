/*
 * Reads the standard user defaults with a fallback of the caller's; the boolean and integer reads
 * look for the stored object first, so that a stored false or 0 is returned and not mistaken for a
 * missing key.
 */
#include "shell/ios/NSUserDefaultsWNAddition.h"

#include "host/data/UserDefaults.h"

bool NSUserDefaultsWNAddition::boolForKey(const std::string& key, bool defaultValue) {
    host::UserDefaults& defaults = host::UserDefaults::standard();
    return defaults.objectForKey(key) ? defaults.boolForKey(key) : defaultValue;
}

int32_t NSUserDefaultsWNAddition::integerForKey(const std::string& key, int32_t defaultValue) {
    const std::optional<host::PlistValue> value = host::UserDefaults::standard().objectForKey(key);
    return value ? value->intValue() : defaultValue;
}

std::string NSUserDefaultsWNAddition::stringForKey(const std::string& key, const std::string& defaultValue) {
    const std::optional<std::string> value = host::UserDefaults::standard().stringForKey(key);
    return value ? *value : defaultValue;
}
