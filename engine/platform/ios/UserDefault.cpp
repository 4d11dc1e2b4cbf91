#include "base/UserDefault.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unordered_map>

#include "base/Base64.h"
#include "base/ResetRegistry.h"
#include "host/data/AtomicFile.h"
#include "host/app/Log.h"
#include "host/data/Paths.h"
#include "host/data/PropertyList.h"
#include "host/data/UserDefaults.h"
#include "platform/FileUtils.h"

namespace fern {
namespace {

using host::PlistValue;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The keys already taken out of the legacy file, kept in the store beside the values they brought. A
// legacy file that cannot be rewritten or removed still holds them, and must not hand them out again.
constexpr const char* kMigratedKeysKey = "fern.UserDefault.xml.migrated";

host::UserDefaults& store() {
    return host::UserDefaults::standard();
}

// The legacy file, read and parsed once and kept while the file on disk is the one that was read.
// Elements taken out reach the disk at the next flush, after the store has saved their values.
class LegacyFile {
public:
    static LegacyFile& shared() {
        static LegacyFile* file = new LegacyFile();
        return *file;
    }

    // The key's element, or null when the file is missing, unreadable (logged) or has no such key, or
    // when the key was migrated before. Element names and keys compare as the store keeps keys, so that a
    // key reads the same before its value moves and after.
    XMLElement* find(const char* key) {
        if (!key || !refresh()) return nullptr;
        switch (_state) {
            case State::Unreadable:
                host::log("can not read xml file");
                return nullptr;
            case State::NoRoot:
                host::log("read root node error");
                return nullptr;
            case State::Parsed:
                break;
        }
        if (!_document.RootElement()->FirstChildElement()) {
            // Emptied here: the flush saves the values first, then the file goes.
            if (_documentChanged) {
                UserDefault::getInstance()->flush();
            } else {
                removeEmptiedFile();
            }
            return nullptr;
        }
        auto found = _elements.find(UserDefault::storedText(key));
        return found == _elements.end() ? nullptr : found->second;
    }

    // Takes the key's element out of the document and remembers the key as migrated.
    void remove(const char* key) {
        if (!key) return;
        auto found = _elements.find(UserDefault::storedText(key));
        if (found == _elements.end()) return;
        _document.RootElement()->DeleteChild(found->second);
        _migrated[found->first] = PlistValue(true);
        _elements.erase(found);
        _migratedChanged = true;
        _documentChanged = true;
    }

    // Puts the names of the migrated keys into the store, to be saved with the values.
    void recordMigratedKeys() {
        if (!_migratedChanged) return;
        _migratedChanged = false;
        if (_migrated.empty()) {
            store().removeObject(kMigratedKeysKey);
        } else {
            store().setObject(kMigratedKeysKey, PlistValue(_migrated));
        }
    }

    // Saves the document when elements were taken out, or deletes the file when none are left. A failure is
    // logged and not retried in this process: the store's list of migrated keys already keeps the old values
    // from coming back.
    void writeBack() {
        if (!_documentChanged) return;
        _documentChanged = false;
        if (!_document.RootElement()->FirstChildElement()) {
            removeEmptiedFile();
            return;
        }
        const std::string& path = UserDefault::getXmlFilePath();
        tinyxml2::XMLPrinter printer(nullptr, false);
        _document.Print(&printer);
        const size_t size = static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
        if (!host::writeFileAtomically(path, printer.CStr(), size)) {
            host::log("can not save %s", path.c_str());
            return;
        }
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) _identity = Identity(info);
    }

    // Forgets the parsed file; the next lookup reads it again.
    void reset() {
        _identity.reset();
        _document.Clear();
        _elements.clear();
        _documentChanged = false;
    }

    // Forgets everything, handing the migrated keys to the store first; the next lookup starts over.
    void forget() {
        recordMigratedKeys();
        reset();
        _migrated.clear();
        _migratedLoaded = false;
        _temporariesRemoved = false;
    }

private:
    enum class State { Unreadable, NoRoot, Parsed };

    // What tells one version of the file from another.
    struct Identity {
        explicit Identity(const struct stat& info)
            : device(info.st_dev),
              inode(info.st_ino),
              size(info.st_size),
              modified(info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec),
              changed(info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec) {}
        bool operator==(const Identity& other) const {
            return device == other.device && inode == other.inode && size == other.size &&
                   modified == other.modified && changed == other.changed;
        }
        dev_t device;
        ino_t inode;
        off_t size;
        long long modified;
        long long changed;
    };

    LegacyFile() = default;

    // True when a legacy file exists; reads and parses it when it is not the one already read.
    bool refresh() {
        const std::string& path = UserDefault::getXmlFilePath();
        struct stat info {};
        if (path.empty() || ::stat(path.c_str(), &info) != 0) {
            if (_identity) reset();
            return false;
        }
        const Identity identity(info);
        if (_identity && *_identity == identity) return true;
        load(path);
        _identity = identity;
        return true;
    }

    void load(const std::string& path) {
        reset();
        // Rewrites of this file cut short by the end of a process left their temporaries beside it.
        if (!_temporariesRemoved) {
            _temporariesRemoved = true;
            host::removeStaleTemporaries(path);
        }
        _removalTried = false;
        _state = State::Unreadable;
        const std::string text = FileUtils::getInstance()->getStringFromFile(path);
        if (text.empty()) return;
        _state = State::NoRoot;
        _document.Parse(text.c_str(), text.size());
        if (_document.Error() || !_document.RootElement()) return;
        _state = State::Parsed;

        if (!_migratedLoaded) {
            _migratedLoaded = true;
            if (auto names = store().dictionaryForKey(kMigratedKeysKey)) _migrated = std::move(*names);
        }
        // The first element of each name, as the store keeps keys, answers for its key; keys migrated
        // before are dropped. The store's list of them holds its names in that form too.
        XMLElement* root = _document.RootElement();
        for (XMLElement* child = root->FirstChildElement(); child;) {
            XMLElement* next = child->NextSiblingElement();
            std::string key = UserDefault::storedText(child->Name());
            if (_migrated.count(key)) {
                root->DeleteChild(child);
                _documentChanged = true;
            } else if (!_elements.emplace(key, child).second) {
                host::log("legacy settings: elements named alike as \"%s\"; only the first of them is read",
                          host::printable(key).c_str());
            }
            child = next;
        }
    }

    // A file without elements has nothing left to give: it goes, and with it the list of migrated keys.
    void removeEmptiedFile() {
        if (_removalTried) return;
        _removalTried = true;
        if (!FileUtils::getInstance()->removeFile(UserDefault::getXmlFilePath())) return;
        reset();
        if (!_migrated.empty()) {
            _migrated.clear();
            _migratedChanged = true;
        }
    }

    std::optional<Identity> _identity;
    State _state = State::Unreadable;
    XMLDocument _document{true, tinyxml2::PRESERVE_WHITESPACE};
    // By element name as the store keeps keys.
    std::unordered_map<std::string, XMLElement*> _elements;
    bool _documentChanged = false;
    bool _removalTried = false;
    bool _temporariesRemoved = false;
    PlistValue::Dictionary _migrated;
    bool _migratedLoaded = false;
    bool _migratedChanged = false;
};

// Held flushes: while a batch lives, a flush only notes that one is due.
int s_batchDepth = 0;
bool s_flushHeld = false;

// Saves the store and then, only once the store holds the migrated values, the legacy file.
void writeOut() {
    LegacyFile& legacy = LegacyFile::shared();
    legacy.recordMigratedKeys();
    if (store().synchronize()) legacy.writeBack();
}

// Moves a legacy value into the store: converted, stored with the setter (which takes the element out
// of the document) and flushed. An element without text is only taken out (and flushed). True when a
// value was migrated.
template <typename T, typename Convert, typename Store>
bool migrate(const char* key, T& result, Convert convert, Store storeValue) {
    LegacyFile& legacy = LegacyFile::shared();
    XMLElement* element = legacy.find(key);
    if (!element) return false;
    const char* text = element->GetText();
    if (!text) {
        legacy.remove(key);
        UserDefault::getInstance()->flush();
        return false;
    }
    result = convert(text);
    storeValue(result);
    legacy.remove(key);
    UserDefault::getInstance()->flush();
    return true;
}

void removeLegacyNode(const char* key) {
    LegacyFile& legacy = LegacyFile::shared();
    if (legacy.find(key)) legacy.remove(key);
}

}  // namespace

UserDefault* UserDefault::s_userDefault = nullptr;
std::string UserDefault::s_filePath;

UserDefault::UserDefault() = default;
UserDefault::~UserDefault() = default;

UserDefault::FlushBatch::FlushBatch() {
    ++s_batchDepth;
}

UserDefault::FlushBatch::~FlushBatch() {
    if (--s_batchDepth > 0 || !s_flushHeld) return;
    s_flushHeld = false;
    writeOut();
}

UserDefault* UserDefault::getInstance() {
    if (!s_userDefault) {
        initXmlFilePath();
        s_userDefault = new (std::nothrow) UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance() {
    delete s_userDefault;
    s_userDefault = nullptr;
    LegacyFile::shared().forget();
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::USER_DEFAULT, &UserDefault::destroyInstance);
}  // namespace

void UserDefault::initXmlFilePath() {
    if (s_filePath.empty()) s_filePath = host::Paths::caches() + "/UserDefault.xml";
}

std::string UserDefault::storedText(const std::string& text) {
    return host::PropertyList::writableText(text);
}

const std::string& UserDefault::getXmlFilePath() {
    return s_filePath;
}

const LaunchStepRegistration UserDefault::s_launchStep(LaunchStep::USER_DEFAULT, [] {
    destroyInstance();
    s_filePath.clear();
});

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    bool value = false;
    if (migrate(
            key, value, [](const char* text) { return std::strcmp(text, "true") == 0; },
            [this, key](bool v) { setBoolForKey(key, v); })) {
        return value;
    }
    std::optional<PlistValue> object = key ? store().objectForKey(key) : std::nullopt;
    return object ? object->boolValue() : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    int value = 0;
    if (migrate(
            key, value, [](const char* text) { return std::atoi(text); },
            [this, key](int v) { setIntegerForKey(key, v); })) {
        return value;
    }
    std::optional<PlistValue> object = key ? store().objectForKey(key) : std::nullopt;
    return object ? object->intValue() : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    float value = 0.0f;
    if (migrate(
            key, value, [](const char* text) { return static_cast<float>(std::atof(text)); },
            [this, key](float v) { setFloatForKey(key, v); })) {
        return value;
    }
    std::optional<PlistValue> object = key ? store().objectForKey(key) : std::nullopt;
    return object ? object->floatValue() : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    double value = 0.0;
    if (migrate(
            key, value, [](const char* text) { return std::atof(text); },
            [this, key](double v) { setDoubleForKey(key, v); })) {
        return value;
    }
    std::optional<PlistValue> object = key ? store().objectForKey(key) : std::nullopt;
    return object ? object->doubleValue() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string value;
    if (migrate(
            key, value, [](const char* text) { return storedText(text); },
            [this, key](const std::string& v) { setStringForKey(key, v); })) {
        return value;
    }
    std::optional<std::string> text = key ? store().stringForKey(key) : std::nullopt;
    return text ? *text : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    LegacyFile& legacy = LegacyFile::shared();
    if (XMLElement* element = legacy.find(key)) {
        if (!element->GetText()) {
            legacy.remove(key);
            flush();
        } else {
            unsigned char* decoded = nullptr;
            int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(element->GetText()),
                                           static_cast<unsigned>(std::strlen(element->GetText())), &decoded);
            // Text that does not decode stays in the file.
            if (decoded) {
                Data value;
                value.adoptBytes(decoded, length);
                setDataForKey(key, value);
                flush();
                return value;
            }
        }
    }
    std::optional<PlistValue::Bytes> bytes = key ? store().dataForKey(key) : std::nullopt;
    if (!bytes) return defaultValue;
    Data value;
    value.copy(bytes->data(), static_cast<ssize_t>(bytes->size()));
    return value;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    removeLegacyNode(key);
    if (key) store().setBool(key, value);
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    removeLegacyNode(key);
    if (key) store().setObject(key, PlistValue(value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    removeLegacyNode(key);
    if (key) store().setFloat(key, value);
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    removeLegacyNode(key);
    if (key) store().setDouble(key, value);
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    removeLegacyNode(key);
    // The store keeps the text as its file holds it: this run reads back what the next launch will.
    if (key) store().setObject(key, PlistValue(value));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    removeLegacyNode(key);
    if (!key) return;
    const unsigned char* bytes = value.getBytes();
    store().setObject(key,
                      PlistValue(PlistValue::Bytes(bytes, bytes + (value.isNull() ? 0 : value.getSize()))));
}

void UserDefault::flush() {
    if (s_batchDepth > 0) {
        s_flushHeld = true;
        return;
    }
    writeOut();
}

void UserDefault::deleteValueForKey(const char* key) {
    if (key) store().removeObject(key);
    flush();
}

}  // namespace fern
