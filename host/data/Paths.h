#pragma once

#include <string>

namespace host {

// The application's per-user folders. They live under one data folder: FERN_DATA_DIR when set, else
// $XDG_DATA_HOME (or ~/.local/share) followed by the bundle identifier. Each folder is created on
// first request; the paths are absolute (a relative setting is taken from the working directory) and
// carry no trailing '/'.
class Paths {
public:
    static std::string dataFolder();
    static std::string home();
    static std::string documents();
    static std::string caches();
    // The application's temporary folder (the platform's NSTemporaryDirectory).
    static std::string temporary();
    // Where the user defaults are kept.
    static std::string preferences();
};

}  // namespace host
