#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "host/data/PlistValue.h"

namespace host {

// The platform's user-defaults store: typed values under string keys, kept in memory and written to
// one property-list file by synchronize. The file is replaced atomically, so after a crash it holds
// exactly what the last successful synchronize wrote. Values registered with registerDefaults answer
// for keys that hold nothing, and are never written.
//
// Keys, and the texts and dictionary keys inside values, are taken as the file holds them
// (PropertyList::writableText: each ill-formed UTF-8 sequence and each character XML cannot hold as
// U+FFFD, and nothing from a zero byte on) when they are set, read and removed alike, so a key reads the
// same in the run that set it and after any later launch. Keys alike in that form are one key: a key set
// that is not kept as it is given is logged with the form it is kept in, once a run, as a later launch may
// set another key of that form over its value; a set or removal under one of them that replaces a value
// set under another in this run is logged, by the key as stored; so are keys of a dictionary value that
// become one (the last in its order is kept). No value is logged.
class UserDefaults {
public:
    // The application's store: Library/Preferences/<bundle identifier>.plist in the data folder, with
    // "AppleLanguages" registered from the process's locale.
    static UserDefaults& standard();

    // A store kept in the given file, loaded from it now; temporaries that interrupted writes left
    // beside it are deleted. A file that cannot be parsed, or one over 64 MiB, is logged and kept beside it
    // under the first free name of <file>.unreadable, <file>.unreadable.2, ..., and the store starts
    // empty. A file that cannot be read (no permission) or moved aside is logged and left as it is: the
    // store starts empty and writes nothing over it in this run (synchronize fails, with a log line).
    explicit UserDefaults(std::string filePath);

    const std::string& filePath() const { return _filePath; }

    std::optional<PlistValue> objectForKey(const std::string& key) const;
    // Storing the value a key already holds (the same kind and bits) is no change: nothing to write.
    void setObject(const std::string& key, PlistValue value);
    void removeObject(const std::string& key);
    void registerDefaults(const PlistValue::Dictionary& defaults);

    // Typed reads convert numbers and strings into each other; missing keys and other kinds give
    // false, 0 or 0.0.
    bool boolForKey(const std::string& key) const;
    long long integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // A string, or a number's text; nothing for other kinds.
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<PlistValue::Bytes> dataForKey(const std::string& key) const;
    std::optional<PlistValue::Array> arrayForKey(const std::string& key) const;
    std::optional<PlistValue::Dictionary> dictionaryForKey(const std::string& key) const;

    void setBool(const std::string& key, bool value) { setObject(key, PlistValue(value)); }
    void setInteger(const std::string& key, long long value) { setObject(key, PlistValue(value)); }
    void setFloat(const std::string& key, float value) { setObject(key, PlistValue(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, PlistValue(value)); }

    // Writes the values if anything changed since the last write; false when the write failed (the
    // changes are then kept in memory and the next synchronize tries again).
    bool synchronize();

private:
    const PlistValue* find(const std::string& key) const;
    // Notes the key a stored key is set under in this run; logs `change` when it was set under another.
    void noteGivenKey(const std::string& stored, const std::string& given, const char* change);
    // Logs a key given that is stored in another form, the first time it is set in this run.
    void noteKeyStoredOtherwise(const std::string& given, const std::string& stored);
    // For a file found at launch that could be neither read nor moved aside.
    void keepAsItIs();

    std::string _filePath;
    PlistValue::Dictionary _values;
    PlistValue::Dictionary _registered;
    // For each key set in this run, as stored: the key it was last set under.
    std::map<std::string, std::string> _givenKeys;
    // The keys set in this run that are stored in another form.
    std::set<std::string> _keysStoredOtherwise;
    bool _changed = false;
    bool _writable = true;
};

}  // namespace host
