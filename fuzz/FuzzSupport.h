/*
 * Supports targets that write a value, read it back and compare. The asWritten overloads work out
 * what a correct trip must return, sameValue and samePlist compare that with what was read, and
 * check ends the process on a difference. Scratch files share one folder per process, made when a
 * path is first asked for.
 */
#pragma once

// Shared by the fuzz targets: a scratch folder, file writing, and comparisons for round trips.

#include <ftw.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/Value.h"
#include "host/data/PlistValue.h"
#include "host/data/PropertyList.h"

namespace fern_fuzz {

// Ends the run with the reason, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "round trip broken: %s\n", what);
    // Unlike exit, abort runs no exit handlers, so files written by the failing run are not
    // cleared by them.
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

// A folder of this process's own, removed with everything in it at exit.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        // A writable array and not a pointer to a literal, because mkdtemp puts the chosen name in
        // place of the six X's.
        char pattern[] = "/tmp/fern-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) fail("no scratch folder");
        std::atexit([] {
            nftw(
                scratchFolder().c_str(),
                [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }, 16,
                FTW_DEPTH | FTW_PHYS);
        });
        return std::string(pattern);
    }();
    return folder;
}

// The same name gives the same path throughout the process, so each run of a target replaces the
// file of the run before.
inline std::string scratchFile(const char* name) {
    return scratchFolder() + "/" + name;
}

inline void writeFile(const std::string& path, const void* bytes, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) fail("cannot write a scratch file");
    // With size 0 the file is still created, or emptied if it was there, and `bytes` is not read.
    if (size) std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

template <typename Real>
bool sameReal(Real a, Real b) {
    // NaN compares unequal even to itself, so it needs its own test; without it a correct trip of
    // a NaN would count as broken. The plain comparison also takes 0.0 and -0.0 as the same.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Deep equality, with NaN equal to NaN.
inline bool sameValue(const fern::Value& a, const fern::Value& b) {
    using Type = fern::Value::Type;
    // Types must match before contents are looked at: an integer 1 and a string "1" differ,
    // although their texts may agree.
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Type::FLOAT:
            return sameReal(a.asFloat(), b.asFloat());
        case Type::DOUBLE:
            return sameReal(a.asDouble(), b.asDouble());
        case Type::VECTOR: {
            const fern::ValueVector& x = a.asValueVector();
            const fern::ValueVector& y = b.asValueVector();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i) {
                if (!sameValue(x[i], y[i])) return false;
            }
            return true;
        }
        case Type::MAP: {
            const fern::ValueMap& x = a.asValueMap();
            const fern::ValueMap& y = b.asValueMap();
            // Equal sizes are what make the one-way lookup below enough: if each key of `x` is
            // found in `y` and the counts agree, `y` can have no key of its own.
            if (x.size() != y.size()) return false;
            for (const auto& [key, value] : x) {
                auto other = y.find(key);
                if (other == y.end() || !sameValue(value, other->second)) return false;
            }
            return true;
        }
        // Maps with integer keys are not compared: two of them count as different, even when both
        // arguments are the same value.
        case Type::INT_KEY_MAP:
            return false;
        default:
            // What is left is compared by its text form, which is enough because the types are
            // already known to be equal.
            return a.asString() == b.asString();
    }
}

// The value as a property-list file gives it back: texts and keys in their writable form. Keys that
// become alike are written in the order of the keys they were, and the last one read is kept.
inline fern::Value asWritten(const fern::Value& value) {
    switch (value.getType()) {
        case fern::Value::Type::STRING:
            return fern::Value(host::PropertyList::writableText(value.asString()));
        case fern::Value::Type::VECTOR: {
            fern::ValueVector vector;
            for (const fern::Value& element : value.asValueVector()) vector.push_back(asWritten(element));
            return fern::Value(std::move(vector));
        }
        case fern::Value::Type::MAP: {
            // Sorting by the original key makes the outcome independent of how ValueMap iterates.
            // If keys "k1" and "k2" both had the writable form "k", "k1" would be stored first and
            // "k2" would then replace it. The map holds pointers into `value`, so elements are not
            // copied just to be sorted.
            std::map<std::string, const fern::Value*> inOrder;
            for (const auto& [key, element] : value.asValueMap()) inOrder[key] = &element;
            fern::ValueMap map;
            for (const auto& [key, element] : inOrder)
                map[host::PropertyList::writableText(key)] = asWritten(*element);
            return fern::Value(std::move(map));
        }
        default:
            return value;
    }
}

// The same expectation for property-list values. Dates are kept as text and go through
// writableText like strings; arrays and dictionaries are rebuilt element by element, and the
// remaining types come back unchanged.
inline host::PlistValue asWritten(const host::PlistValue& value) {
    using Type = host::PlistValue::Type;
    switch (value.type()) {
        case Type::String:
            return host::PlistValue(host::PropertyList::writableText(value.string()));
        case Type::Date:
            return host::PlistValue(
                host::PlistValue::Date{host::PropertyList::writableText(value.date().iso8601)});
        case Type::Array: {
            host::PlistValue::Array array;
            for (const host::PlistValue& element : value.array()) array.push_back(asWritten(element));
            return host::PlistValue(std::move(array));
        }
        case Type::Dictionary: {
            host::PlistValue::Dictionary dictionary;
            for (const auto& [key, element] : value.dictionary())
                dictionary[host::PropertyList::writableText(key)] = asWritten(element);
            return host::PlistValue(std::move(dictionary));
        }
        default:
            return value;
    }
}

inline bool samePlist(const host::PlistValue& a, const host::PlistValue& b) {
    using Type = host::PlistValue::Type;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Float:
        case Type::Double:
            // Both kinds are read as doubles, but a Float never equals a Double here, since the
            // type test above has already told them apart.
            return sameReal(a.doubleValue(), b.doubleValue());
        case Type::Array: {
            if (a.array().size() != b.array().size()) return false;
            for (size_t i = 0; i < a.array().size(); ++i) {
                if (!samePlist(a.array()[i], b.array()[i])) return false;
            }
            return true;
        }
        case Type::Dictionary: {
            if (a.dictionary().size() != b.dictionary().size()) return false;
            // The two dictionaries are walked in step, which relies on equal ones giving their
            // keys in the same order. Only `x` is tested for its end: the sizes are equal, so `y`
            // cannot run out first.
            auto x = a.dictionary().begin();
            auto y = b.dictionary().begin();
            for (; x != a.dictionary().end(); ++x, ++y) {
                if (x->first != y->first || !samePlist(x->second, y->second)) return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

}  // namespace fern_fuzz
