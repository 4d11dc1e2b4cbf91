#pragma once

#include <initializer_list>

#include "base/DataVisitor.h"
#include "base/FNArray.h"
#include "base/Ref.h"

namespace fern {

// The legacy array object: an fnArray of retained objects. Callers read data->count and
// data->objects[i] directly.
class __Array : public Ref, public Clonable {
public:
    // Empty, with room for 7 objects.
    static __Array* create();
    // Empty, with room for capacity objects (7 when 0).
    static __Array* createWithCapacity(int64_t capacity);
    // The listed objects in order, up to the first null; null when the first object is null.
    template <typename... More>
    static __Array* create(Ref* first, More... more) {
        return createWithObjects({first, static_cast<Ref*>(more)...});
    }

    __Array() = default;
    ~__Array() override;
    __Array(const __Array&) = delete;
    __Array& operator=(const __Array&) = delete;

    bool initWithCapacity(int64_t capacity);

    // Appends and retains, doubling the capacity when full.
    void addObject(Ref* object);
    void addObjectsFromArray(const __Array* other);
    // Removes the first occurrence.
    void removeObject(Ref* object, bool releaseObject = true);
    // Releases and removes every object, last first.
    void removeAllObjects();

    virtual void acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }
    // Clones of the clonable elements only; the others are left out.
    __Array* clone() const override;

    fnArray* data = nullptr;

private:
    static __Array* createWithObjects(std::initializer_list<Ref*> objects);
};

}  // namespace fern
