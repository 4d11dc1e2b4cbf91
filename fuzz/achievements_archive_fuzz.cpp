// The achievements archive as the game-service helper finds it in the home folder: whatever it holds,
// reading gives a table of whole achievements or nothing, and a table that was read is archived and read
// back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "host/data/AtomicFile.h"
#include "host/data/KeyedArchiver.h"
#include "shell/ios/GameKitHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<AchievementTable> table = GameKitHelper::achievementsFromArchive(bytes);
    if (!table) return 0;

    host::PlistValue::Dictionary archived;
    for (const auto& [key, achievement] : *table) {
        fern_fuzz::check(achievement != nullptr, "whole achievements");
        archived[key] = host::PlistValue::Dictionary{{"identifier", achievement->identifier},
                                                     {"percentComplete", achievement->percentComplete}};
    }
    const std::string path = fern_fuzz::scratchFile("CachedAchievements.archive");
    fern_fuzz::check(host::KeyedArchiver::archiveRootObject(archived, path), "archive written");
    std::string written;
    fern_fuzz::check(host::readWholeFile(path, written), "archive read");
    const std::optional<AchievementTable> again = GameKitHelper::achievementsFromArchive(written);
    fern_fuzz::check(again && again->size() == table->size(), "table read back");
    for (const auto& [key, achievement] : *table) {
        const auto found = again->find(key);
        fern_fuzz::check(
            found != again->end() && found->second->identifier == achievement->identifier &&
                fern_fuzz::sameReal(found->second->percentComplete, achievement->percentComplete),
            "achievement read back");
    }
    return 0;
}
