#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace fern {

class Value;

typedef std::vector<Value> ValueVector;
typedef std::unordered_map<std::string, Value> ValueMap;
typedef std::unordered_map<int, Value> ValueMapIntKey;

extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

// A tagged variant over scalars, text and containers of itself. Containers and text live on the heap
// and are owned: copies are deep.
class Value {
public:
    static const Value Null;

    enum class Type : int {
        NONE = 0,
        BYTE,
        INTEGER,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP,
    };

    Value();
    explicit Value(unsigned char v);
    Value(int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(const std::string& v);
    Value(const ValueVector& v);
    Value(const ValueMap& v);
    Value(const ValueMapIntKey& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Unchecked: the caller tests the kind first.
    ValueVector& asValueVector() { return *_field.vectorVal; }
    const ValueVector& asValueVector() const { return *_field.vectorVal; }
    ValueMap& asValueMap() { return *_field.mapVal; }
    const ValueMap& asValueMap() const { return *_field.mapVal; }
    ValueMapIntKey& asIntKeyMap() { return *_field.intKeyMapVal; }
    const ValueMapIntKey& asIntKeyMap() const { return *_field.intKeyMapVal; }

    bool isNull() const { return _type == Type::NONE; }
    Type getType() const { return _type; }

    std::string getDescription() const;

    void clear();
    void reset(Type type);

private:
    // Only valid on a value that holds nothing the source could live in.
    void copyFrom(const Value& other);

    union {
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    } _field;
    Type _type;
};

// The indented text form of a value, tabs per depth; containers open on their own line below depth 0.
std::string describeValue(const Value& value, int depth);

}  // namespace fern
