// The settings store's file: whatever it holds, the store loads it or starts empty. Settings of every
// kind, under any keys, are flushed to the file and read back from it exactly, texts and keys in their
// writable form, as they read in the run that set them.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "base/UserDefault.h"
#include "host/data/AtomicFile.h"
#include "host/data/PropertyList.h"
#include "host/data/UserDefaults.h"

namespace {

struct Setting {
    std::string key;
    int kind;
    bool boolean;
    int integer;
    float real;
    double precise;
    std::string text;
    fern::Data bytes;
};

fern::UserDefault* settingsStore() {
    static fern::UserDefault* store = [] {
        setenv("FERN_DATA_DIR", fern_fuzz::scratchFile("data").c_str(), 1);
        return fern::UserDefault::getInstance();
    }();
    return store;
}

void checkRead(const host::UserDefaults& onDisk, const std::string& key, const Setting& setting) {
    switch (setting.kind) {
        case 0:
            fern_fuzz::check(onDisk.boolForKey(key) == setting.boolean, "boolean");
            break;
        case 1:
            fern_fuzz::check(onDisk.integerForKey(key) == setting.integer, "integer");
            break;
        case 2:
            fern_fuzz::check(fern_fuzz::sameReal(onDisk.floatForKey(key), setting.real), "float");
            break;
        case 3:
            fern_fuzz::check(fern_fuzz::sameReal(onDisk.doubleForKey(key), setting.precise), "double");
            break;
        case 4:
            fern_fuzz::check(onDisk.stringForKey(key) == host::PropertyList::writableText(setting.text),
                             "string");
            break;
        default: {
            auto bytes = onDisk.dataForKey(key);
            const unsigned char* begin = setting.bytes.getBytes();
            fern_fuzz::check(
                bytes && *bytes == host::PlistValue::Bytes(begin, begin + setting.bytes.getSize()), "data");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);

    const std::string file = input.ConsumeRandomLengthString(4096);
    const std::string loadedPath = fern_fuzz::scratchFile("loaded.plist");
    fern_fuzz::writeFile(loadedPath, file.data(), file.size());
    {
        // A file it cannot load is kept aside whole; nothing of it is lost.
        host::UserDefaults loaded(loadedPath);
        std::string kept;
        const std::string keptPath = loadedPath + ".unreadable";
        if (host::readWholeFile(keptPath, kept)) {
            fern_fuzz::check(kept == file, "kept aside whole");
            std::remove(keptPath.c_str());
        }
    }

    fern::UserDefault* store = settingsStore();
    // By the key as stored: keys alike in their writable form are one key, holding what was set last.
    std::map<std::string, Setting> written;
    while (input.remaining_bytes() > 0) {
        const std::string key = input.ConsumeRandomLengthString(64).c_str();
        Setting setting{};
        setting.key = key;
        setting.kind = input.ConsumeIntegralInRange(0, 5);
        switch (setting.kind) {
            case 0:
                setting.boolean = input.ConsumeBool();
                store->setBoolForKey(key.c_str(), setting.boolean);
                break;
            case 1:
                setting.integer = input.ConsumeIntegral<int>();
                store->setIntegerForKey(key.c_str(), setting.integer);
                break;
            case 2:
                setting.real = input.ConsumeFloatingPoint<float>();
                store->setFloatForKey(key.c_str(), setting.real);
                break;
            case 3:
                setting.precise = input.ConsumeFloatingPoint<double>();
                store->setDoubleForKey(key.c_str(), setting.precise);
                break;
            case 4:
                setting.text = input.ConsumeRandomLengthString(256);
                store->setStringForKey(key.c_str(), setting.text);
                break;
            default: {
                const std::string bytes = input.ConsumeRandomLengthString(256);
                setting.bytes.copy(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<ssize_t>(bytes.size()));
                store->setDataForKey(key.c_str(), setting.bytes);
            }
        }
        written[host::PropertyList::writableText(key)] = std::move(setting);
    }
    store->flush();

    // Each key reads the same in this run, under the key it was set under, and after a relaunch.
    host::UserDefaults onDisk(host::UserDefaults::standard().filePath());
    for (const auto& [key, setting] : written) {
        checkRead(host::UserDefaults::standard(), setting.key, setting);
        checkRead(onDisk, key, setting);
        checkRead(onDisk, setting.key, setting);
    }
    for (const auto& entry : written) host::UserDefaults::standard().removeObject(entry.second.key);
    return 0;
}
