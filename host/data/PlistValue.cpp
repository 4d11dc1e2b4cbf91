/*
 * Converts a property-list value between kinds and compares two values strictly. The accessors
 * switch on the held kind: numbers are read from the variant, with floating-point values cut to
 * integers by truncateToward0, while strings go through the string...Value helpers, which read a
 * leading prefix and ignore what follows it. Kinds that are neither number nor string give false,
 * zero or empty text. isIdenticalTo walks arrays and dictionaries recursively, and so has to stay
 * in step with the kinds that can hold floating-point numbers.
 */
#include "host/data/PlistValue.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace host {
namespace {

size_t skipBlanks(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Equals text.size() when the text is empty or all blanks, so callers test the index before
    // using it.
    return i;
}

// Out-of-range doubles saturate instead of overflowing the integer type.
template <typename Int>
Int truncateToward0(double value) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // The test needs >=: the largest long long, 2^63 - 1, becomes 2^63 as a double, and a value of
    // exactly 2^63 must not reach the cast.
    if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

// Tries 1 to 17 significant digits and stops at the first text that reads back as the same Real.
// Comparing as Real keeps floats short: 0.1f gives "0.1", though its exact value as a double needs
// far more digits. Seventeen digits are enough for a double; a NaN never compares equal, so it
// runs through all the passes and keeps the last text.
template <typename Real>
std::string shortestText(Real value) {
    char buffer[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (static_cast<Real>(std::strtod(buffer, nullptr)) == value) break;
    }
    return buffer;
}

// The platform string's numeric readings: leading blanks skipped, then the longest number prefix.
bool stringBoolValue(const std::string& text) {
    size_t i = skipBlanks(text);
    // The zero byte is excluded first because strchr also finds the terminator of its search
    // string, which would make such a byte read as true.
    if (i < text.size() && text[i] != '\0' && std::strchr("YyTt", text[i])) return true;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // After the sign and zeros, only a digit from 1 to 9 counts: "-05" is true, while "0.5" is
    // false because the scan stops at the point.
    return i < text.size() && text[i] >= '1' && text[i] <= '9';
}

long long stringIntegerValue(const std::string& text) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned long long magnitude = 0;
    // LLONG_MIN has a magnitude one above LLONG_MAX, so the limit depends on the sign.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned long long>(text[i] - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    // A magnitude of 2^63 does not fit a long long and cannot be negated as one, so LLONG_MIN is
    // returned directly.
    if (negative) return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

// Clamps where a stored integer would wrap: the string "4294967297" gives INT_MAX.
int stringIntValue(const std::string& text) {
    long long value = stringIntegerValue(text);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double stringDoubleValue(const std::string& text) {
    // Decimal notation only: sign, digits, fraction, exponent. No hexadecimal, infinity or nan words.
    size_t start = skipBlanks(text);
    // The scan below only marks out the number; strtod then sees that piece alone, so "0x10" is
    // cut to "0" and reads as 0.0.
    size_t i = start;
    auto digits = [&] {
        size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i > from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool hasDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        // digits() has to come first: with the operands swapped, "12.5" would skip the call and
        // leave the fraction unread.
        hasDigits = digits() || hasDigits;
    }
    if (!hasDigits) return 0.0;
    size_t mantissaEnd = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent without digits is given back, so "3e+" reads as 3.0.
        if (!digits()) i = mantissaEnd;
    }
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

}  // namespace

bool PlistValue::boolValue() const {
    switch (type()) {
        case Type::Boolean:
            return std::get<bool>(_value);
        case Type::Integer:
            return std::get<Integer>(_value).bits != 0;
        case Type::Float:
            return std::get<float>(_value) != 0.0f;
        case Type::Double:
            return std::get<double>(_value) != 0.0;
        case Type::String:
            return stringBoolValue(string());
        default:
            return false;
    }
}

long long PlistValue::integerValue() const {
    switch (type()) {
        case Type::Boolean:
            return std::get<bool>(_value) ? 1 : 0;
        case Type::Integer:
            // An integer above the signed range reads as its bits: 2^64 - 1 gives -1.
            return std::get<Integer>(_value).bits;
        case Type::Float:
            return truncateToward0<long long>(std::get<float>(_value));
        case Type::Double:
            return truncateToward0<long long>(std::get<double>(_value));
        case Type::String:
            return stringIntegerValue(string());
        default:
            return 0;
    }
}

int PlistValue::intValue() const {
    switch (type()) {
        case Type::Integer:
            // Keeps the low 32 bits instead of clamping, so 4294967297 (2^32 + 1) gives 1.
            return static_cast<int>(std::get<Integer>(_value).bits);
        case Type::Float:
            return truncateToward0<int>(std::get<float>(_value));
        case Type::Double:
            return truncateToward0<int>(std::get<double>(_value));
        case Type::String:
            return stringIntValue(string());
        default:
            return static_cast<int>(integerValue());
    }
}

float PlistValue::floatValue() const {
    return static_cast<float>(doubleValue());
}

double PlistValue::doubleValue() const {
    switch (type()) {
        case Type::Boolean:
            return std::get<bool>(_value) ? 1.0 : 0.0;
        case Type::Integer: {
            const Integer integer = std::get<Integer>(_value);
            // Bits of -1 with the flag set stand for 2^64 - 1, so they go back to unsigned before
            // the conversion; stringValue() does the same.
            return integer.aboveSignedRange
                       ? static_cast<double>(static_cast<unsigned long long>(integer.bits))
                       : static_cast<double>(integer.bits);
        }
        case Type::Float:
            return std::get<float>(_value);
        case Type::Double:
            return std::get<double>(_value);
        case Type::String:
            return stringDoubleValue(string());
        default:
            return 0.0;
    }
}

std::string PlistValue::stringValue() const {
    switch (type()) {
        case Type::Boolean:
            return std::get<bool>(_value) ? "1" : "0";
        case Type::Integer: {
            const Integer integer = std::get<Integer>(_value);
            return integer.aboveSignedRange ? std::to_string(static_cast<unsigned long long>(integer.bits))
                                            : std::to_string(integer.bits);
        }
        case Type::Float:
            return shortestText(std::get<float>(_value));
        case Type::Double:
            return shortestText(std::get<double>(_value));
        case Type::String:
            return string();
        default:
            return std::string();
    }
}

bool PlistValue::isIdenticalTo(const PlistValue& other) const {
    // This must come first: the std::get calls on the other value throw when its kind differs. It
    // also keeps a float 1 apart from a double 1.
    if (type() != other.type()) return false;
    switch (type()) {
        case Type::Float: {
            const float mine = std::get<float>(_value);
            const float theirs = std::get<float>(other._value);
            return std::memcmp(&mine, &theirs, sizeof mine) == 0;
        }
        case Type::Double: {
            const double mine = std::get<double>(_value);
            const double theirs = std::get<double>(other._value);
            return std::memcmp(&mine, &theirs, sizeof mine) == 0;
        }
        case Type::Array: {
            const Array& mine = array();
            const Array& theirs = other.array();
            if (mine.size() != theirs.size()) return false;
            for (size_t i = 0; i < mine.size(); ++i) {
                // Recursing, rather than comparing the vectors with ==, carries the bitwise rule
                // down to nested floating-point numbers.
                if (!mine[i].isIdenticalTo(theirs[i])) return false;
            }
            return true;
        }
        case Type::Dictionary: {
            const Dictionary& mine = dictionary();
            const Dictionary& theirs = other.dictionary();
            if (mine.size() != theirs.size()) return false;
            // Both maps are sorted by key, so equal dictionaries pair up entry by entry. The size
            // check above keeps b from running past its end.
            for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b) {
                if (a->first != b->first || !a->second.isIdenticalTo(b->second)) return false;
            }
            return true;
        }
        default:
            // The remaining kinds hold no floating-point number, so == is exact for them. For
            // integers it compares the flag too, which keeps 2^64 - 1 apart from -1.
            return *this == other;
    }
}

}  // namespace host
