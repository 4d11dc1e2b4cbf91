/*
 * Wraps one property-list value in a small dictionary envelope and takes it out again, leaving the
 * text format to PropertyList. Loading from a path only fetches the bytes and hands them to the
 * data variant, so both ways in share one set of checks. Those checks cover the archiver name and
 * the top dictionary with its root; the version is written but not compared on reading.
 */
#include "host/data/KeyedArchiver.h"

#include "host/data/AtomicFile.h"
#include "host/data/PropertyList.h"

namespace host {

namespace {

constexpr const char* kArchiverKey = "$archiver";
constexpr const char* kArchiverName = "NSKeyedArchiver";
constexpr const char* kVersionKey = "$version";
constexpr long long kVersion = 100000;
constexpr const char* kTopKey = "$top";
constexpr const char* kRootKey = "root";

}  // namespace

bool KeyedArchiver::archiveRootObject(const PlistValue& root, const std::string& path) {
    const PlistValue archive(PlistValue::Dictionary{
        {kArchiverKey, kArchiverName},
        {kVersionKey, kVersion},
        {kTopKey, PlistValue::Dictionary{{kRootKey, root}}},
    });
    return PropertyList::writeFile(archive, path);
}

std::optional<PlistValue> KeyedArchiver::unarchiveObjectWithFile(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) return std::nullopt;
    return unarchiveObjectWithData(bytes);
}

std::optional<PlistValue> KeyedArchiver::unarchiveObjectWithData(const std::string& bytes) {
    std::optional<PlistValue> archive = PropertyList::parse(bytes.data(), bytes.size());
    if (!archive || archive->type() != PlistValue::Type::Dictionary) return std::nullopt;
    const PlistValue::Dictionary& fields = archive->dictionary();
    auto archiver = fields.find(kArchiverKey);
    auto top = fields.find(kTopKey);
    // The order of the tests matters: an end iterator must not be dereferenced, and string()
    // throws on a value of another kind.
    if (archiver == fields.end() || !archiver->second.isString() ||
        archiver->second.string() != kArchiverName || top == fields.end() ||
        top->second.type() != PlistValue::Type::Dictionary) {
        return std::nullopt;
    }
    auto root = top->second.dictionary().find(kRootKey);
    if (root == top->second.dictionary().end()) return std::nullopt;
    return root->second;
}

}  // namespace host
