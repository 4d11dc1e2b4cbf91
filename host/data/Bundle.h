#pragma once

#include <string>

#include "host/data/PlistValue.h"

namespace host {

// The application bundle: its resources live under one root folder (the install's res/ folder unless
// FERN_RESOURCE_DIR or setResourcePath names another), its facts in the info dictionary (the root's
// Info.plist over built-in defaults).
class Bundle {
public:
    static Bundle& main();

    const std::string& resourcePath() const { return _resourcePath; }
    // Also reloads the info dictionary from the new root.
    void setResourcePath(std::string path);

    // root/directory/name[.type] when that file or folder exists, else the empty string.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& directory) const;

    // The info entry's text, or the empty string when there is none.
    std::string infoString(const std::string& key) const;
    std::string identifier() const { return infoString("CFBundleIdentifier"); }
    std::string shortVersion() const { return infoString("CFBundleShortVersionString"); }

private:
    Bundle();
    void loadInfo();

    std::string _resourcePath;
    PlistValue::Dictionary _info;
};

}  // namespace host
