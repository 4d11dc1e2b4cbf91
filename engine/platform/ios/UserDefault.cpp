#include "base/UserDefault.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <tinyxml2.h>

#include "base/Base64.h"
#include "host/Log.h"
#include "host/Paths.h"
#include "host/UserDefaults.h"
#include "platform/FileUtils.h"

namespace fern {
namespace {

using host::PlistValue;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

host::UserDefaults& store() {
    return host::UserDefaults::standard();
}

// The legacy file's element for a key, with the document that holds it; nothing when the file is
// missing, unreadable or has no such element. A file left without elements is deleted.
class LegacyNode {
public:
    explicit LegacyNode(const char* key) {
        const std::string& path = UserDefault::getXmlFilePath();
        if (!key || !FileUtils::getInstance()->isFileExist(path)) return;
        std::string text = FileUtils::getInstance()->getStringFromFile(path);
        if (text.empty()) {
            host::log("can not read xml file");
            return;
        }
        _document.Parse(text.c_str(), text.size());
        XMLElement* root = _document.Error() ? nullptr : _document.RootElement();
        if (!root) {
            host::log("read root node error");
            return;
        }
        if (!root->FirstChildElement()) {
            FileUtils::getInstance()->removeFile(path);
            return;
        }
        for (XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::strcmp(child->Name(), key) == 0) {
                _element = child;
                return;
            }
        }
    }

    bool found() const { return _element != nullptr; }
    // The element's text, or null when it has none.
    const char* text() const { return _element->GetText(); }

    // Takes the element out of the file.
    void remove() {
        if (!_element) return;
        _element->Parent()->DeleteChild(_element);
        _element = nullptr;
        const std::string& path = UserDefault::getXmlFilePath();
        if (_document.SaveFile(path.c_str(), false) != tinyxml2::XML_SUCCESS) {
            host::log("can not save %s", path.c_str());
        }
    }

private:
    XMLDocument _document{true, tinyxml2::PRESERVE_WHITESPACE};
    XMLElement* _element = nullptr;
};

// Moves a legacy value into the store: converted and stored with the setter, flushed, taken out of
// the file. An element without text is only taken out. True when a value was migrated.
template <typename T, typename Convert, typename Store>
bool migrate(const char* key, T& result, Convert convert, Store storeValue) {
    LegacyNode node(key);
    if (!node.found()) return false;
    if (!node.text()) {
        node.remove();
        return false;
    }
    result = convert(node.text());
    storeValue(result);
    UserDefault::getInstance()->flush();
    node.remove();
    return true;
}

void removeLegacyNode(const char* key) {
    LegacyNode(key).remove();
}

}  // namespace

UserDefault* UserDefault::s_userDefault = nullptr;
std::string UserDefault::s_filePath;

UserDefault::UserDefault() = default;
UserDefault::~UserDefault() = default;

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
}

void UserDefault::initXmlFilePath() {
    if (s_filePath.empty()) s_filePath = host::Paths::caches() + "/UserDefault.xml";
}

const std::string& UserDefault::getXmlFilePath() {
    return s_filePath;
}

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
            key, value, [](const char* text) { return std::string(text); },
            [this, key](const std::string& v) { setStringForKey(key, v); })) {
        return value;
    }
    std::optional<std::string> text = key ? store().stringForKey(key) : std::nullopt;
    return text ? *text : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    LegacyNode node(key);
    if (node.found()) {
        if (!node.text()) {
            node.remove();
        } else {
            unsigned char* decoded = nullptr;
            int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(node.text()),
                                           static_cast<unsigned>(std::strlen(node.text())), &decoded);
            if (decoded) {
                Data value;
                value.adoptBytes(decoded, length);
                setDataForKey(key, value);
                flush();
                node.remove();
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
    // The platform takes the text as a C string: it ends at the first zero byte.
    if (key) store().setObject(key, PlistValue(std::string(value.c_str())));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    removeLegacyNode(key);
    if (!key) return;
    const unsigned char* bytes = value.getBytes();
    store().setObject(key,
                      PlistValue(PlistValue::Bytes(bytes, bytes + (value.isNull() ? 0 : value.getSize()))));
}

void UserDefault::flush() {
    store().synchronize();
}

void UserDefault::deleteValueForKey(const char* key) {
    if (key) store().removeObject(key);
    flush();
}

}  // namespace fern
