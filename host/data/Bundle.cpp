/*
 * Finds the resource root and answers lookups of files and info entries under it. The root is
 * chosen once, on the first call of main(), and the info dictionary is read from it straight away.
 * A later setResourcePath swaps the root and rebuilds the dictionary, so the two stay in step.
 */
#include "host/data/Bundle.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "host/data/PropertyList.h"

namespace host {
namespace {

std::string installResourcePath() {
    // A variable set to the empty string counts as unset.
    if (const char* overridden = std::getenv("FERN_RESOURCE_DIR"); overridden && *overridden)
        return overridden;
    char executable[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) return "res";
    // readlink writes no terminating null, so the returned length bounds the string.
    std::string path(executable, static_cast<size_t>(length));
    // Keeps the slash: "/opt/game/app" gives "/opt/game/" and then "/opt/game/res".
    return path.substr(0, path.rfind('/') + 1) + "res";
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() : _resourcePath(installResourcePath()) {
    loadInfo();
}

void Bundle::setResourcePath(std::string path) {
    _resourcePath = std::move(path);
    loadInfo();
}

void Bundle::loadInfo() {
    // Assigning the whole dictionary first drops the entries of a previous root; a missing or
    // non-dictionary Info.plist leaves just these defaults.
    _info = {
        {"CFBundleIdentifier", "org.fern.tarnhop"},
        {"CFBundleName", "Tarnhop"},
        {"CFBundleShortVersionString", "1.0"},
        {"CFBundleVersion", "1"},
    };
    std::optional<PlistValue> file = PropertyList::readFile(join(_resourcePath, "Info.plist"));
    if (!file || file->type() != PlistValue::Type::Dictionary) return;
    for (auto& [key, value] : file->dictionary()) _info[key] = std::move(value);
}

std::string Bundle::infoString(const std::string& key) const {
    auto found = _info.find(key);
    return found == _info.end() ? std::string() : found->second.stringValue();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) const {
    if (name.empty()) return std::string();
    // With root "res", name "a", type "png" and directory "img" this is "res/img/a.png"; an empty
    // directory or type adds no stray slash or dot.
    std::string path = join(join(_resourcePath, directory), type.empty() ? name : name + "." + type);
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? path : std::string();
}

}  // namespace host
