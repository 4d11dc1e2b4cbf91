/*
 * Implements a tagged union whose text and container payloads are heap objects owned by the value.
 * Every constructor starts from the empty state, and reset and clear are the places where payloads
 * are allocated and freed, so the tag always tells which union member is live. Copies go through
 * copyFrom, moves hand the pointer over and leave the source empty. The as* readers convert
 * scalars and text leniently, while getDescription walks nested containers by mutual recursion
 * between describeValue and describeEntries.
 */
#include "base/Value.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <utility>

#include "base/Utils.h"

namespace fern {

namespace {

// Reals outside the int range saturate at its ends (a converted value there is undefined); NaN gives 0.
int saturatingInt(double real) {
    // NaN fails both comparisons below and would reach the cast, so it is sorted out first.
    if (std::isnan(real)) return 0;
    if (real >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (real <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(real);
}

// Finite doubles beyond the float range saturate at its largest magnitude; infinities and NaN stay.
float saturatingFloat(double real) {
    // An infinity also exceeds FLT_MAX, hence the second test; NaN fails both comparisons and
    // passes through the cast. 1e60 becomes FLT_MAX.
    if (real > FLT_MAX && std::isfinite(real)) return FLT_MAX;
    if (real < -FLT_MAX && std::isfinite(real)) return -FLT_MAX;
    return static_cast<float>(real);
}

// Like atoi, with a number beyond the int range saturating at its ends.
int textToInt(const char* text) {
    // Parsing in a wider type lets the range checks see the excess: "99999999999" is read whole
    // and then held at INT_MAX. Text with no leading number gives 0.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

// The other constructors delegate here, so reset and clear always find a valid tag and never
// delete an uninitialised pointer.
Value::Value() : _type(Type::NONE) {
    _field.doubleVal = 0;
}

Value::Value(unsigned char v) : Value() {
    _type = Type::BYTE;
    _field.byteVal = v;
}

Value::Value(int v) : Value() {
    _type = Type::INTEGER;
    _field.intVal = v;
}

Value::Value(float v) : Value() {
    _type = Type::FLOAT;
    _field.floatVal = v;
}

Value::Value(double v) : Value() {
    _type = Type::DOUBLE;
    _field.doubleVal = v;
}

Value::Value(bool v) : Value() {
    _type = Type::BOOLEAN;
    _field.boolVal = v;
}

Value::Value(const char* v) : Value() {
    // A null pointer still yields a STRING value, holding empty text rather than becoming NONE.
    reset(Type::STRING);
    if (v) *_field.strVal = v;
}

Value::Value(const std::string& v) : Value() {
    reset(Type::STRING);
    *_field.strVal = v;
}

Value::Value(const ValueVector& v) : Value() {
    reset(Type::VECTOR);
    *_field.vectorVal = v;
}

Value::Value(const ValueMap& v) : Value() {
    reset(Type::MAP);
    // reset gives a new map a load factor of 1, so the source's own factor is carried over before
    // its entries.
    _field.mapVal->max_load_factor(v.max_load_factor());
    *_field.mapVal = v;
}

Value::Value(const ValueMapIntKey& v) : Value() {
    reset(Type::INT_KEY_MAP);
    _field.intKeyMapVal->max_load_factor(v.max_load_factor());
    *_field.intKeyMapVal = v;
}

Value::Value(const Value& other) : Value() {
    copyFrom(other);
}

// Starting as NONE means the move assignment has nothing of its own to free.
Value::Value(Value&& other) noexcept : Value() {
    *this = std::move(other);
}

Value::~Value() {
    clear();
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    // With v = v.asValueVector()[0] the source lives inside the vector being replaced, which is
    // why container targets take the detour through a temporary.
    switch (_type) {
        case Type::VECTOR:
        case Type::MAP:
        case Type::INT_KEY_MAP: {
            // The source may be an element of this container: copy it out before the container goes.
            Value copy(other);
            *this = std::move(copy);
            break;
        }
        default:
            // A scalar or text target cannot contain the source, so it is overwritten in place.
            copyFrom(other);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // Detach the source first: it may be an element of the container this value is about to free.
    auto field = other._field;
    Type type = other._type;
    // Ownership of any heap payload now rests with the local copy; an empty source frees nothing
    // in its destructor.
    other._field.doubleVal = 0;
    other._type = Type::NONE;
    // This may destroy the source itself when it is an element of the old container, so only the
    // two locals are used from here on.
    clear();
    _field = field;
    _type = type;
    return *this;
}

void Value::copyFrom(const Value& other) {
    // When the kinds already match, reset keeps the existing payload and the assignments below
    // replace its contents. Otherwise it allocates an empty one of the right kind for them to
    // fill.
    reset(other._type);
    switch (other._type) {
        case Type::BYTE:
            _field.byteVal = other._field.byteVal;
            break;
        case Type::INTEGER:
            _field.intVal = other._field.intVal;
            break;
        case Type::FLOAT:
            _field.floatVal = other._field.floatVal;
            break;
        case Type::DOUBLE:
            _field.doubleVal = other._field.doubleVal;
            break;
        case Type::BOOLEAN:
            _field.boolVal = other._field.boolVal;
            break;
        case Type::STRING:
            *_field.strVal = *other._field.strVal;
            break;
        case Type::VECTOR:
            *_field.vectorVal = *other._field.vectorVal;
            break;
        case Type::MAP:
            _field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
            *_field.mapVal = *other._field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
            *_field.intKeyMapVal = *other._field.intKeyMapVal;
            break;
        case Type::NONE:
            break;
    }
}

void Value::clear() {
    // Deleting a container runs the destructor of each element, so nested values are freed
    // recursively. Scalars own nothing.
    switch (_type) {
        case Type::STRING:
            delete _field.strVal;
            break;
        case Type::VECTOR:
            delete _field.vectorVal;
            break;
        case Type::MAP:
            delete _field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete _field.intKeyMapVal;
            break;
        default:
            break;
    }
    // With the tag back at NONE, a second clear finds nothing to delete.
    _field.doubleVal = 0;
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // Contents are kept when the kind does not change: reset(Type::STRING) on "abc" leaves "abc".
    // Callers wanting an empty payload call clear first.
    if (_type == type) return;
    // Besides freeing the old payload this zeroes the field, so a value reset to a scalar kind
    // starts at 0 or false.
    clear();
    switch (type) {
        case Type::STRING:
            _field.strVal = new std::string();
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            _field.mapVal = new ValueMap();
            _field.mapVal->max_load_factor(1.0f);
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new ValueMapIntKey();
            _field.intKeyMapVal->max_load_factor(1.0f);
            break;
        default:
            break;
    }
    // The tag is set last: if an allocation above throws, the value is still a valid NONE and its
    // destructor has no stale pointer to delete.
    _type = type;
}

// Reals lose their fraction and text is read up to its first non-digit: 3.9 gives 3 and "12abc"
// gives 12. NONE and the containers give 0.
int Value::asInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::FLOAT:
            return saturatingInt(_field.floatVal);
        case Type::DOUBLE:
            return saturatingInt(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            return textToInt(_field.strVal->c_str());
        default:
            return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return static_cast<float>(_field.intVal);
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return saturatingFloat(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0f : 0.0f;
        case Type::STRING:
            // Text is parsed as a double and then narrowed, so "1e60" comes out as FLT_MAX instead
            // of infinity.
            return saturatingFloat(atofTruncated(_field.strVal->c_str()));
        default:
            return 0.0f;
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            return atofTruncated(_field.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal != 0;
        case Type::INTEGER:
            return _field.intVal != 0;
        case Type::FLOAT:
            return _field.floatVal != 0.0f;
        case Type::DOUBLE:
            return _field.doubleVal != 0.0;
        case Type::BOOLEAN:
            return _field.boolVal;
        case Type::STRING:
            // Only these two exact spellings are false; "0.0", "False" and empty text all count as
            // true.
            return *_field.strVal != "0" && *_field.strVal != "false";
        default:
            return false;
    }
}

std::string Value::asString() const {
    if (_type == Type::STRING) return *_field.strVal;

    std::ostringstream out;
    // Fixed notation makes the precision below count decimals and rules out exponents: a float 1.5
    // prints as "1.5000000", a double with sixteen decimals.
    out << std::fixed;
    switch (_type) {
        case Type::BYTE:
            out << _field.byteVal;
            break;
        case Type::INTEGER:
            out << _field.intVal;
            break;
        case Type::FLOAT:
            out << std::setprecision(7) << _field.floatVal;
            break;
        case Type::DOUBLE:
            out << std::setprecision(16) << _field.doubleVal;
            break;
        case Type::BOOLEAN:
            out << (_field.boolVal ? "true" : "false");
            break;
        // NONE and the containers write nothing and give empty text; getDescription is the way to
        // print a container.
        default:
            break;
    }
    return out.str();
}

std::string Value::getDescription() const {
    return "\n" + describeValue(*this, 0);
}

namespace {

// Works on any range of pairs, so both map kinds and the numbered vector share it. Each nested
// value ends with its own newline, which is why none is added after an entry. The unordered maps
// list their entries in no fixed order.
template <typename Entries>
std::string describeEntries(const Entries& entries, int depth, char open, char close) {
    const std::string indent(depth, '\t');
    std::ostringstream out;
    // A nested container follows "key: " on the same line, so it breaks the line before its
    // bracket; at depth 0 getDescription has already supplied that newline.
    if (depth > 0) out << '\n';
    out << indent << open << '\n';
    for (const auto& entry : entries) {
        out << indent << '\t' << entry.first << ": " << describeValue(entry.second, depth + 1);
    }
    out << indent << close << '\n';
    return out.str();
}

}  // namespace

std::string describeValue(const Value& value, int depth) {
    switch (value.getType()) {
        case Value::Type::VECTOR: {
            const ValueVector& elements = value.asValueVector();
            // Pairing each element with its index gives the vector the shape of a map. The pairs
            // hold references, so no element is deep-copied; they stay valid because the vector is
            // not changed meanwhile.
            std::vector<std::pair<size_t, const Value&>> numbered;
            numbered.reserve(elements.size());
            for (size_t i = 0; i < elements.size(); ++i) numbered.emplace_back(i, elements[i]);
            return describeEntries(numbered, depth, '[', ']');
        }
        case Value::Type::MAP:
            return describeEntries(value.asValueMap(), depth, '{', '}');
        case Value::Type::INT_KEY_MAP:
            return describeEntries(value.asIntKeyMap(), depth, '{', '}');
        default:
            return value.asString() + "\n";
    }
}

}  // namespace fern
