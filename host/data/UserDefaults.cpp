#include "host/data/UserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "host/data/AtomicFile.h"
#include "host/data/Bundle.h"
#include "host/app/LaunchRegistry.h"
#include "host/app/Locale.h"
#include "host/app/Log.h"
#include "host/app/SharedReference.h"
#include "host/data/Paths.h"
#include "host/data/PropertyList.h"

namespace host {

namespace {

// Settings are small (the game's record is a few kilobytes): a store far larger than this is damage, and is
// never read into memory.
constexpr size_t kLargestStore = 64 * 1024 * 1024;

// How many damaged stores are kept beside the store before the next one is left where it is.
constexpr int kMostKeptStores = 1000;

// The next write would replace what is left of a damaged store: it is moved aside, under a name no
// earlier damaged store holds, for whoever can still recover something from it. False when it could not
// be moved and is still in place.
bool keepUnreadableStore(const std::string& path) {
    for (int number = 1; number <= kMostKeptStores; ++number) {
        std::string kept = path + ".unreadable";
        if (number > 1) kept += "." + std::to_string(number);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
            log("user defaults: starting empty; the unreadable store is kept as %s", kept.c_str());
            return true;
        }
        if (errno != EEXIST) {
            log("user defaults: cannot keep the unreadable store as %s: %s", kept.c_str(),
                std::strerror(errno));
            return false;
        }
    }
    log("user defaults: cannot keep the unreadable store %s: %d earlier ones are kept beside it",
        path.c_str(), kMostKeptStores);
    return false;
}

// The key as the store keeps it: the key itself when the file holds it as it is, else its written form
// made in `written`.
const std::string& storedKey(const std::string& key, std::string& written) {
    if (PropertyList::isWritable(key)) return key;
    written = PropertyList::writableText(key);
    return written;
}

// Makes the texts in a value (strings, dates and dictionary keys, at every depth) what the file will hold,
// so that the value reads in this run as it will after the next launch. Keys of one dictionary that
// become alike keep the last of them in the dictionary's order, as a reader of the file would.
void makeWritable(PlistValue& value, const std::string& key) {
    switch (value.type()) {
        case PlistValue::Type::String:
            if (!PropertyList::isWritable(value.string())) {
                value = PlistValue(PropertyList::writableText(value.string()));
            }
            break;
        case PlistValue::Type::Date:
            if (!PropertyList::isWritable(value.date().iso8601)) {
                value = PlistValue(PlistValue::Date{PropertyList::writableText(value.date().iso8601)});
            }
            break;
        case PlistValue::Type::Array:
            for (PlistValue& element : value.array()) makeWritable(element, key);
            break;
        case PlistValue::Type::Dictionary:
            for (auto& [inner, element] : value.dictionary()) makeWritable(element, key);
            for (const std::string& merged : PropertyList::mergeKeysWrittenAlike(value.dictionary())) {
                log("user defaults: keys in the value for \"%s\" are stored alike as \"%s\"; only the "
                    "last of them is kept",
                    printable(key).c_str(), printable(merged).c_str());
            }
            break;
        default:
            break;
    }
}

}  // namespace

namespace {

// Made at the first use; never destroyed in the game, as a phone's store lives as long as the process.
SharedReference<UserDefaults> s_standard;

// Back to a new process: the application's store is let go of unwritten, and the next `standard` loads
// it again from the data folder as it is then.
const LaunchStepRegistration s_launchStep(LaunchStep::USER_DEFAULTS, [] { s_standard.reset(); });

}  // namespace

UserDefaults& UserDefaults::standard() {
    return s_standard.get([] {
        auto* store = new UserDefaults(Paths::preferences() + "/" + Bundle::main().identifier() + ".plist");
        PlistValue::Array languages;
        for (std::string& language : preferredLanguages()) languages.emplace_back(std::move(language));
        store->registerDefaults({{"AppleLanguages", std::move(languages)}});
        return store;
    });
}

UserDefaults::UserDefaults(std::string filePath) : _filePath(std::move(filePath)) {
    // A write cut short by the end of the process leaves its temporary file behind; the store file
    // itself still holds the last whole write.
    removeStaleTemporaries(_filePath);
    std::string contents;
    switch (readFileWithin(_filePath, kLargestStore, contents)) {
        case FileRead::Missing:
            return;
        case FileRead::Failed:
            // Not known to be damaged (no permission to read it, a failing disk): it stays as it is.
            log("user defaults: starting empty; cannot read %s: %s", _filePath.c_str(), std::strerror(errno));
            keepAsItIs();
            return;
        case FileRead::TooLarge:
            log("user defaults file %s is larger than %zu bytes", _filePath.c_str(), kLargestStore);
            if (!keepUnreadableStore(_filePath)) keepAsItIs();
            return;
        case FileRead::Whole:
            break;
    }
    if (contents.empty()) return;  // nothing stored yet
    std::string error;
    std::optional<PlistValue> stored = PropertyList::parse(contents.data(), contents.size(), &error);
    if (stored && stored->type() == PlistValue::Type::Dictionary) {
        _values = std::move(stored->dictionary());
        return;
    }
    if (stored) {
        log("user defaults file %s does not hold a dictionary", _filePath.c_str());
    } else {
        log("malformed property list %s: %s", _filePath.c_str(), error.c_str());
    }
    if (!keepUnreadableStore(_filePath)) keepAsItIs();
}

void UserDefaults::keepAsItIs() {
    _writable = false;
    log("user defaults: %s stays as it is; nothing is written to it in this run", _filePath.c_str());
}

const PlistValue* UserDefaults::find(const std::string& key) const {
    std::string written;
    const std::string& stored = storedKey(key, written);
    auto value = _values.find(stored);
    if (value != _values.end()) return &value->second;
    auto registered = _registered.find(stored);
    return registered == _registered.end() ? nullptr : &registered->second;
}

void UserDefaults::noteGivenKey(const std::string& stored, const std::string& given, const char* change) {
    auto [entry, first] = _givenKeys.try_emplace(stored, given);
    if (first || entry->second == given) return;
    log("user defaults: keys that differ only in what the store cannot hold are stored alike as \"%s\"; %s",
        printable(stored).c_str(), change);
    entry->second = given;
}

void UserDefaults::noteKeyStoredOtherwise(const std::string& given, const std::string& stored) {
    if (!_keysStoredOtherwise.insert(given).second) return;
    log("user defaults: the key \"%s\" is not well-formed UTF-8 or holds what the store cannot; it is "
        "stored as \"%s\", one key with every other stored so",
        printable(given).c_str(), printable(stored).c_str());
}

std::optional<PlistValue> UserDefaults::objectForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    return value ? std::optional<PlistValue>(*value) : std::nullopt;
}

void UserDefaults::setObject(const std::string& key, PlistValue value) {
    std::string written;
    const std::string& storedAs = storedKey(key, written);
    if (&storedAs != &key) noteKeyStoredOtherwise(key, storedAs);
    noteGivenKey(storedAs, key, "a set under one replaces the value set under another");
    makeWritable(value, storedAs);
    auto [stored, inserted] = _values.try_emplace(storedAs, std::move(value));
    if (inserted) {
        _changed = true;
    } else if (!stored->second.isIdenticalTo(value)) {
        stored->second = std::move(value);
        _changed = true;
    }
}

void UserDefaults::removeObject(const std::string& key) {
    std::string written;
    const std::string& stored = storedKey(key, written);
    auto value = _values.find(stored);
    if (value == _values.end()) return;
    noteGivenKey(stored, key, "a removal under one removes the value set under another");
    // Nothing is set under the key now: the next set replaces nothing.
    _givenKeys.erase(stored);
    _values.erase(value);
    _changed = true;
}

void UserDefaults::registerDefaults(const PlistValue::Dictionary& defaults) {
    std::string written;
    for (const auto& [key, value] : defaults) _registered[storedKey(key, written)] = value;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    return value && value->boolValue();
}

long long UserDefaults::integerForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    return value ? value->integerValue() : 0;
}

float UserDefaults::floatForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    return value ? value->floatValue() : 0.0f;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    return value ? value->doubleValue() : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    if (!value || !(value->isString() || value->isNumber())) return std::nullopt;
    return value->stringValue();
}

std::optional<PlistValue::Bytes> UserDefaults::dataForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    if (!value || value->type() != PlistValue::Type::Data) return std::nullopt;
    return value->data();
}

std::optional<PlistValue::Array> UserDefaults::arrayForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    if (!value || value->type() != PlistValue::Type::Array) return std::nullopt;
    return value->array();
}

std::optional<PlistValue::Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    if (!value || value->type() != PlistValue::Type::Dictionary) return std::nullopt;
    return value->dictionary();
}

bool UserDefaults::synchronize() {
    if (!_changed) return true;
    if (!_writable) {
        log("user defaults: not written: %s could not be read at launch and stays as it was",
            _filePath.c_str());
        return false;
    }
    if (!PropertyList::writeFile(PlistValue(_values), _filePath)) return false;
    _changed = false;
    return true;
}

}  // namespace host
