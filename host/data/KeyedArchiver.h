#pragma once

#include <optional>
#include <string>

#include "host/data/PlistValue.h"

namespace host {

// The platform's keyed archive of an object graph, here of one property-list value: the file is a
// property list that names its archiver and holds the value as its root.
class KeyedArchiver {
public:
    // Written atomically; false (logged) when the file could not be written whole.
    static bool archiveRootObject(const PlistValue& root, const std::string& path);
    // The root value; nothing when the file is missing, unreadable or not such an archive.
    static std::optional<PlistValue> unarchiveObjectWithFile(const std::string& path);
    static std::optional<PlistValue> unarchiveObjectWithData(const std::string& bytes);
};

}  // namespace host
