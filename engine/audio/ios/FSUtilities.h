#pragma once

#include <string>

namespace fern {

class FSUtilities {
public:
    // An absolute or empty path as it is; otherwise the bundle's resource of that name in that folder, or
    // the path unchanged when the bundle has none.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

}  // namespace fern
