#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "host/data/Bundle.h"
#include "host/data/Paths.h"
#include "host/data/PlistValue.h"
#include "host/data/PropertyList.h"
#include "host/data/UserDefaults.h"
#include "support/TemporaryFolder.h"

namespace game_test {

// A data folder of its own for each test: every launch of the game is a child process that sees it,
// and the test reads what the launches left in the user defaults' file.
class GameDataFolder {
public:
    GameDataFolder() { ::setenv("FERN_DATA_DIR", _folder.path().c_str(), 1); }

    std::string storePath() const {
        return host::Paths::preferences() + "/" + host::Bundle::main().identifier() + ".plist";
    }
    // The stored values; empty when nothing was written.
    host::PlistValue::Dictionary stored() const {
        std::optional<host::PlistValue> file = host::PropertyList::readFile(storePath());
        if (!file || file->type() != host::PlistValue::Type::Dictionary) return {};
        return file->dictionary();
    }
    // Puts values into the store as an earlier launch would have left them.
    void store(const host::PlistValue::Dictionary& values) const {
        host::UserDefaults defaults(storePath());
        for (const auto& [key, value] : values) defaults.setObject(key, value);
        defaults.synchronize();
    }

private:
    fern_test::TemporaryFolder _folder;
};

}  // namespace game_test
