// The legacy "UserDefault.xml": whatever it holds, reading settings gives the migrated value, the
// stored one or the default, and a value a getter returns is what the store then holds. A key moves
// out of the file once: when the file stays as it was, a later launch reads the newer stored value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <tinyxml2.h>
#include <vector>

#include "FuzzSupport.h"
#include "base/UserDefault.h"
#include "host/data/UserDefaults.h"

namespace {

// The store keeps the keys it took from the legacy file under this name.
constexpr const char* kMigratedKeysKey = "fern.UserDefault.xml.migrated";

fern::UserDefault* settingsStore() {
    static const bool dataFolderSet = [] {
        return setenv("FERN_DATA_DIR", fern_fuzz::scratchFile("data").c_str(), 1) == 0;
    }();
    if (!dataFolderSet) fern_fuzz::fail("no data folder");
    return fern::UserDefault::getInstance();
}

// The keys to ask for: a few fixed ones and the names of the file's own elements.
std::vector<std::string> keysOf(const uint8_t* data, size_t size) {
    std::vector<std::string> keys = {"best", "name", "blob", "sound"};
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return keys;
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLElement* child = root ? root->FirstChildElement() : nullptr;
         child && keys.size() < 16; child = child->NextSiblingElement()) {
        keys.emplace_back(child->Name());
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fern::UserDefault* store = settingsStore();
    host::UserDefaults& platform = host::UserDefaults::standard();
    const std::vector<std::string> keys = keysOf(data, size);
    fern_fuzz::writeFile(fern::UserDefault::getXmlFilePath(), data, size);

    for (size_t i = 0; i < keys.size(); ++i) {
        const char* key = keys[i].c_str();
        switch (i % 6) {
            case 0: {
                const bool value = store->getBoolForKey(key, true);
                if (platform.objectForKey(key))
                    fern_fuzz::check(platform.boolForKey(key) == value, "boolean");
                break;
            }
            case 1: {
                const int value = store->getIntegerForKey(key, -7);
                if (auto stored = platform.objectForKey(key))
                    fern_fuzz::check(stored->intValue() == value, "integer");
                break;
            }
            case 2: {
                const float value = store->getFloatForKey(key, -7.5f);
                if (platform.objectForKey(key)) {
                    fern_fuzz::check(fern_fuzz::sameReal(platform.floatForKey(key), value), "float");
                }
                break;
            }
            case 3: {
                const double value = store->getDoubleForKey(key, -7.25);
                if (platform.objectForKey(key)) {
                    fern_fuzz::check(fern_fuzz::sameReal(platform.doubleForKey(key), value), "double");
                }
                break;
            }
            case 4: {
                const std::string value = store->getStringForKey(key, "default");
                if (auto stored = platform.stringForKey(key)) fern_fuzz::check(*stored == value, "string");
                break;
            }
            default: {
                const fern::Data value = store->getDataForKey(key, fern::Data::Null);
                if (auto stored = platform.dataForKey(key)) {
                    fern_fuzz::check(stored->size() == static_cast<size_t>(value.getSize()) &&
                                         (stored->empty() ||
                                          std::memcmp(stored->data(), value.getBytes(), stored->size()) == 0),
                                     "data");
                }
            }
        }
    }
    // What the getters took from the file is replaced by a newer value. When the file is still there
    // (it goes once emptied), the next launch finds it as it was, as it would a file that cannot be
    // rewritten, and must answer the newer value.
    std::vector<std::string> taken;
    for (const std::string& key : keys) {
        if (!platform.objectForKey(key)) continue;
        store->setStringForKey(key.c_str(), "newer");
        taken.push_back(key);
    }
    store->flush();
    const std::string legacyPath = fern::UserDefault::getXmlFilePath();
    if (std::FILE* stays = std::fopen(legacyPath.c_str(), "rb")) {
        std::fclose(stays);
        fern::UserDefault::destroyInstance();
        store = settingsStore();
        fern_fuzz::writeFile(legacyPath, data, size);
        for (const std::string& key : taken) {
            fern_fuzz::check(store->getStringForKey(key.c_str(), "default") == "newer", "migrated once");
        }
    }

    // The next input is a new installation: nothing stored, nothing migrated.
    fern::UserDefault::destroyInstance();
    for (const std::string& key : keys) platform.removeObject(key);
    platform.removeObject(kMigratedKeysKey);
    std::remove(fern::UserDefault::getXmlFilePath().c_str());
    return 0;
}
