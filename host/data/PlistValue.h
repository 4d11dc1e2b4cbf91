#pragma once

#include <climits>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace host {

// One object of a property list: a number (boolean, integer, float or double), a string, bytes, a date,
// an array or a dictionary. The number and string accessors convert the way the platform's number and
// string objects do, so a value stored as one kind can be asked for as another.
class PlistValue {
public:
    enum class Type { Boolean, Integer, Float, Double, String, Data, Date, Array, Dictionary };
    using Bytes = std::vector<unsigned char>;
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
    // A point in time, kept as the ISO 8601 text the file holds.
    struct Date {
        std::string iso8601;
        bool operator==(const Date& other) const { return iso8601 == other.iso8601; }
    };

    PlistValue() : _value(false) {}
    PlistValue(bool value) : _value(value) {}
    PlistValue(int value) : _value(Integer{value, false}) {}
    PlistValue(long long value) : _value(Integer{value, false}) {}
    // Other writers store integers up to 2^64 - 1; one above the signed range keeps its value.
    PlistValue(unsigned long long value)
        : _value(Integer{static_cast<long long>(value), value > static_cast<unsigned long long>(LLONG_MAX)}) {
    }
    PlistValue(float value) : _value(value) {}
    PlistValue(double value) : _value(value) {}
    PlistValue(const char* text) : _value(std::string(text ? text : "")) {}
    PlistValue(std::string text) : _value(std::move(text)) {}
    PlistValue(Bytes bytes) : _value(std::move(bytes)) {}
    PlistValue(Date date) : _value(std::move(date)) {}
    PlistValue(Array array) : _value(std::move(array)) {}
    PlistValue(Dictionary dictionary) : _value(std::move(dictionary)) {}

    Type type() const { return static_cast<Type>(_value.index()); }
    bool isNumber() const { return _value.index() <= static_cast<size_t>(Type::Double); }
    bool isString() const { return type() == Type::String; }

    // Number and string conversions; other kinds give false, 0 or 0.0.
    bool boolValue() const;
    long long integerValue() const;
    int intValue() const;
    float floatValue() const;
    double doubleValue() const;
    // The text of a string, or the description of a number; empty for other kinds.
    std::string stringValue() const;

    // The held object; the kind must match.
    const std::string& string() const { return std::get<std::string>(_value); }
    const Bytes& data() const { return std::get<Bytes>(_value); }
    const Date& date() const { return std::get<Date>(_value); }
    const Array& array() const { return std::get<Array>(_value); }
    Array& array() { return std::get<Array>(_value); }
    const Dictionary& dictionary() const { return std::get<Dictionary>(_value); }
    Dictionary& dictionary() { return std::get<Dictionary>(_value); }

    bool operator==(const PlistValue& other) const { return _value == other._value; }
    // Same kind and the same bits: unlike ==, 0.0 and -0.0 differ and a NaN matches itself, so a value
    // that is identical would be written out as the same text.
    bool isIdenticalTo(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

private:
    // An integer as the platform's number holds it: signed, or unsigned above the signed range. Its
    // integer readings are those of its 64 bits, its text and double those of its value.
    struct Integer {
        long long bits;
        bool aboveSignedRange;
        bool operator==(const Integer& other) const {
            return bits == other.bits && aboveSignedRange == other.aboveSignedRange;
        }
    };

    // Alternatives in the order of Type.
    std::variant<bool, Integer, float, double, std::string, Bytes, Date, Array, Dictionary> _value;
};

}  // namespace host
