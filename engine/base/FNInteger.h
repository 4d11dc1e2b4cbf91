/*
 * Wraps an int in a reference-counted object that offers no setter. clone makes a separate object
 * through create, and acceptVisitor hands the object itself to the visitor.
 */
#pragma once

#include <new>

#include "base/DataVisitor.h"
#include "base/Ref.h"

namespace fern {

// A boxed int for the legacy containers.
class __Integer : public Ref, public Clonable {
public:
    static __Integer* create(int value) { return createWith(new (std::nothrow) __Integer(value)); }

    explicit __Integer(int value) : _value(value) {}

    virtual void acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }
    __Integer* clone() const override { return create(_value); }

    int getValue() const { return _value; }

private:
    int _value;
};

}  // namespace fern
