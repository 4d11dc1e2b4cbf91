/*
 * Loads and saves maps and vectors as property lists, and decides whether a path names an existing
 * file. A load resolves the name, parses the file, checks the type of the root and converts the
 * tree recursively into engine values; a save runs the opposite conversion and writes the result.
 * Items without a counterpart are dropped at whatever depth they occur, and the rest still goes
 * through. Path checks split on a leading slash: absolute paths are tested on disk, others are
 * looked up in the bundle.
 */
#include "platform/ios/FileUtilsApple.h"

#include <sys/stat.h>

#include "host/data/Bundle.h"
#include "host/data/Paths.h"
#include "host/data/PropertyList.h"

namespace fern {
namespace {

using host::PlistValue;

// stat also succeeds for a directory, so this tests for any entry at the path, not just a regular
// file.
bool existsOnDisk(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Data and dates have no value kind and are left out.
bool toValue(const PlistValue& object, Value& out);

// Calls toValue for each entry, which comes back here for nested dictionaries. A dropped entry
// leaves its key absent: {a: 1, b: date} gives a map holding only a.
ValueMap toValueMap(const PlistValue::Dictionary& dictionary) {
    ValueMap map;
    map.max_load_factor(1.0f);
    for (const auto& [key, object] : dictionary) {
        Value value;
        if (toValue(object, value)) map[key] = std::move(value);
    }
    return map;
}

// A dropped element leaves no gap, so later indices shift: [1, date, 3] becomes [1, 3].
ValueVector toValueVector(const PlistValue::Array& array) {
    ValueVector vector;
    for (const PlistValue& object : array) {
        Value value;
        if (toValue(object, value)) vector.push_back(std::move(value));
    }
    return vector;
}

// `out` is assigned only when the result is true; on false the caller discards its value.
// Containers return true even if everything inside them was dropped, and then arrive empty.
bool toValue(const PlistValue& object, Value& out) {
    switch (object.type()) {
        case PlistValue::Type::String:
            out = Value(object.string());
            return true;
        case PlistValue::Type::Boolean:
            out = Value(object.boolValue());
            return true;
        case PlistValue::Type::Float:
            out = Value(object.floatValue());
            return true;
        case PlistValue::Type::Integer:
            out = Value(object.intValue());
            return true;
        case PlistValue::Type::Double:
            out = Value(object.doubleValue());
            return true;
        case PlistValue::Type::Dictionary:
            out = Value(toValueMap(object.dictionary()));
            return true;
        case PlistValue::Type::Array:
            out = Value(toValueVector(object.array()));
            return true;
        case PlistValue::Type::Data:
        case PlistValue::Type::Date:
            return false;
    }
    return false;
}

// Bytes, integer-keyed maps and empty values have no property-list form and are left out.
bool toObject(const Value& value, PlistValue& out);

// The reverse of toValueMap. A nested map whose entries are all left out is still written, as an
// empty dictionary.
PlistValue::Dictionary toDictionary(const ValueMap& map) {
    PlistValue::Dictionary dictionary;
    for (const auto& [key, value] : map) {
        PlistValue object;
        if (toObject(value, object)) dictionary.emplace(key, std::move(object));
    }
    return dictionary;
}

// As in toValueVector, skipped elements close up, so a saved vector can read back shorter than it
// was.
PlistValue::Array toArray(const ValueVector& vector) {
    PlistValue::Array array;
    for (const Value& value : vector) {
        PlistValue object;
        if (toObject(value, object)) array.push_back(std::move(object));
    }
    return array;
}

bool toObject(const Value& value, PlistValue& out) {
    switch (value.getType()) {
        case Value::Type::FLOAT:
            out = PlistValue(value.asFloat());
            return true;
        case Value::Type::DOUBLE:
            out = PlistValue(value.asDouble());
            return true;
        case Value::Type::BOOLEAN:
            out = PlistValue(value.asBool());
            return true;
        case Value::Type::INTEGER:
            out = PlistValue(value.asInt());
            return true;
        case Value::Type::STRING:
            out = PlistValue(value.asString());
            return true;
        case Value::Type::MAP:
            out = PlistValue(toDictionary(value.asValueMap()));
            return true;
        case Value::Type::VECTOR:
            out = PlistValue(toArray(value.asValueVector()));
            return true;
        default:
            return false;
    }
}

}  // namespace

FileUtilsApple::FileUtilsApple() : _bundle(&host::Bundle::main()) {}

FileUtilsApple::~FileUtilsApple() = default;

// A path held in _writablePath wins and is returned exactly as stored. The default ends in a
// slash, so a file name can be appended directly.
std::string FileUtilsApple::getWritablePath() const {
    if (!_writablePath.empty()) return _writablePath;
    return host::Paths::documents() + "/";
}

// An unresolved name, a failed read and a root of another type all end in the same empty map, so
// callers cannot tell these from an empty dictionary.
ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return ValueMap();
    std::optional<PlistValue> root = host::PropertyList::readFile(fullPath);
    if (!root || root->type() != PlistValue::Type::Dictionary) return ValueMap();
    return toValueMap(root->dictionary());
}

ValueMap FileUtilsApple::getValueMapFromData(const char* filedata, int filesize) {
    // The sign is checked before the cast below: a size of -1 would turn into a huge size_t.
    if (!filedata || filesize <= 0) return ValueMap();
    // Unparsable bytes give the empty map, silently: callers test for it.
    std::optional<PlistValue> root = host::PropertyList::parse(filedata, static_cast<size_t>(filesize));
    if (!root || root->type() != PlistValue::Type::Dictionary) return ValueMap();
    return toValueMap(root->dictionary());
}

bool FileUtilsApple::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

// The result reflects the write alone; entries dropped by toDictionary do not make it false.
bool FileUtilsApple::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
    return host::PropertyList::writeFile(PlistValue(toDictionary(dict)), fullPath);
}

// The root is an array, so the file has to be read back with getValueVectorFromFile;
// getValueMapFromFile would give an empty map.
bool FileUtilsApple::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) {
    return host::PropertyList::writeFile(PlistValue(toArray(vecData)), fullPath);
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return ValueVector();
    std::optional<PlistValue> root = host::PropertyList::readFile(fullPath);
    if (!root || root->type() != PlistValue::Type::Array) return ValueVector();
    return toValueVector(root->array());
}

bool FileUtilsApple::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) return false;
    if (filePath[0] == '/') return existsOnDisk(filePath);
    size_t slash = filePath.rfind('/');
    // Splits at the last slash, which stays with the directory: "fonts/ui/a.ttf" gives "fonts/ui/"
    // and "a.ttf", while a plain "a.ttf" gives an empty directory.
    std::string directory = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    return !_bundle->pathForResource(file, "", directory).empty();
}

// Returns the full path, or an empty string when an absolute candidate is not on disk. No
// separator is inserted, so an absolute directory must end in a slash: "/data" with "a.png" would
// be tested as "/dataa.png".
std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    if (!directory.empty() && directory[0] == '/') {
        std::string fullPath = directory + filename;
        return existsOnDisk(fullPath) ? fullPath : std::string();
    }
    return _bundle->pathForResource(filename, "", directory);
}

}  // namespace fern
