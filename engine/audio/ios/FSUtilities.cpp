/*
 * Turns a relative path into a bundle path by splitting it at the last slash: "sounds/hit.wav" is
 * looked up as "hit.wav" in "sounds", "hit.wav" with an empty folder.
 */
#include "audio/ios/FSUtilities.h"

#include "host/data/Bundle.h"

namespace fern {

std::string FSUtilities::fullPathFromRelativePath(const std::string& relPath) {
    if (relPath.empty() || relPath[0] == '/') return relPath;
    const size_t slash = relPath.rfind('/');
    const std::string name = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    const std::string directory = slash == std::string::npos ? std::string() : relPath.substr(0, slash);
    const std::string found = host::Bundle::main().pathForResource(name, "", directory);
    return found.empty() ? relPath : found;
}

}  // namespace fern
