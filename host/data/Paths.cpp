/*
 * Works out the application's folders from the environment and creates them on the way. The other
 * folders are fixed suffixes on dataFolder(), which home() returns unchanged. Nothing is cached,
 * so a call reads the environment and tries the folders again. A folder that cannot be created is
 * logged, and its path is still returned.
 */
#include "host/data/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "host/data/Bundle.h"
#include "host/app/Log.h"

namespace host {
namespace {

void createFolders(const std::string& path) {
    // Searching from 1 skips the leading '/', which would give an empty prefix: "/a/b" creates
    // "/a", then "/a/b". On the last pass slash is npos and the prefix is the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            log("cannot create folder %s: %s", prefix.c_str(), std::strerror(errno));
            return;
        }
        if (slash == std::string::npos) return;
    }
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The platform hands out absolute folders; a relative setting is taken from the working directory.
std::string absolute(std::string path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

std::string folderUnderHome(const char* relative) {
    std::string path = Paths::home() + relative;
    createFolders(path);
    return path;
}

}  // namespace

std::string Paths::dataFolder() {
    std::string path;
    // An empty variable counts as unset, here and below. An override is used as it stands, without
    // the bundle identifier.
    if (const char* overridden = std::getenv("FERN_DATA_DIR"); overridden && *overridden) {
        path = withoutTrailingSlash(overridden);
    } else {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base = xdg && *xdg ? xdg : std::string(home && *home ? home : "/tmp") + "/.local/share";
        path = withoutTrailingSlash(base) + "/" + Bundle::main().identifier();
    }
    path = absolute(path);
    createFolders(path);
    return path;
}

std::string Paths::home() {
    return dataFolder();
}
std::string Paths::documents() {
    return folderUnderHome("/Documents");
}
std::string Paths::caches() {
    return folderUnderHome("/Library/Caches");
}
std::string Paths::temporary() {
    return folderUnderHome("/tmp");
}
std::string Paths::preferences() {
    return folderUnderHome("/Library/Preferences");
}

}  // namespace host
