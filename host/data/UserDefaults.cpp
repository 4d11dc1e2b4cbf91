#include "host/data/UserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "host/data/AtomicFile.h"
#include "host/data/Bundle.h"
#include "host/app/Locale.h"
#include "host/app/Log.h"
#include "host/data/Paths.h"
#include "host/data/PropertyList.h"

namespace host {

namespace {

// The next write would replace what is left of a damaged store: it is moved aside for whoever can still
// recover something from it, and the store starts empty.
void keepUnreadableStore(const std::string& path) {
    const std::string kept = path + ".unreadable";
    if (std::rename(path.c_str(), kept.c_str()) == 0) {
        log("user defaults: starting empty; the unreadable store is kept as %s", kept.c_str());
    } else {
        log("user defaults: starting empty; cannot keep the unreadable store as %s: %s", kept.c_str(),
            std::strerror(errno));
    }
}

}  // namespace

namespace {
// Made at the first use; never destroyed, as a phone's store lives as long as the process.
UserDefaults* s_standard = nullptr;
}  // namespace

UserDefaults& UserDefaults::standard() {
    if (!s_standard) {
        s_standard = new UserDefaults(Paths::preferences() + "/" + Bundle::main().identifier() + ".plist");
        PlistValue::Array languages;
        for (std::string& language : preferredLanguages()) languages.emplace_back(std::move(language));
        s_standard->registerDefaults({{"AppleLanguages", std::move(languages)}});
    }
    return *s_standard;
}

void UserDefaults::resetStandard() {
    delete s_standard;
    s_standard = nullptr;
}

UserDefaults::UserDefaults(std::string filePath) : _filePath(std::move(filePath)) {
    // A write cut short by the end of the process leaves its temporary file behind; the store file
    // itself still holds the last whole write.
    removeStaleTemporaries(_filePath);
    struct stat info {};
    if (::stat(_filePath.c_str(), &info) != 0 || info.st_size == 0) return;  // nothing stored yet
    std::optional<PlistValue> stored = PropertyList::readFile(_filePath);
    if (stored && stored->type() == PlistValue::Type::Dictionary) {
        _values = std::move(stored->dictionary());
        return;
    }
    if (stored) log("user defaults file %s does not hold a dictionary", _filePath.c_str());
    keepUnreadableStore(_filePath);
}

const PlistValue* UserDefaults::find(const std::string& key) const {
    auto stored = _values.find(key);
    if (stored != _values.end()) return &stored->second;
    auto registered = _registered.find(key);
    return registered == _registered.end() ? nullptr : &registered->second;
}

std::optional<PlistValue> UserDefaults::objectForKey(const std::string& key) const {
    const PlistValue* value = find(key);
    return value ? std::optional<PlistValue>(*value) : std::nullopt;
}

void UserDefaults::setObject(const std::string& key, PlistValue value) {
    auto [stored, inserted] = _values.try_emplace(key, std::move(value));
    if (inserted) {
        _changed = true;
    } else if (!stored->second.isIdenticalTo(value)) {
        stored->second = std::move(value);
        _changed = true;
    }
}

void UserDefaults::removeObject(const std::string& key) {
    if (_values.erase(key)) _changed = true;
}

void UserDefaults::registerDefaults(const PlistValue::Dictionary& defaults) {
    for (const auto& [key, value] : defaults) _registered[key] = value;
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
    if (!PropertyList::writeFile(PlistValue(_values), _filePath)) return false;
    _changed = false;
    return true;
}

}  // namespace host
