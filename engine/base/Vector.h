#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Ref.h"

namespace fern {

// An ordered array of Ref-derived objects. Each slot holds one reference owned by the container.
template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}
    // Checked here rather than in the class, so that a class can hold a Vector of a type it only
    // declares.
    ~Vector() {
        static_assert(std::is_convertible<T, Ref*>::value, "Vector holds pointers to Ref-derived objects");
        clear();
    }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // Retain first so an element held by both survives.
            for (T object : other._data) object->retain();
            clear();
            _data = other._data;
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t capacity() const { return _data.capacity(); }
    void reserve(size_t n) { _data.reserve(n); }

    T at(size_t index) const { return _data[index]; }
    // -1 when absent.
    long getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }

    void pushBack(T object) {
        _data.push_back(object);
        object->retain();
    }
    // Releases the element first, then closes the gap.
    iterator erase(size_t index) {
        _data[index]->release();
        return _data.erase(_data.begin() + index);
    }
    // Releases the old element, stores the new one and retains it.
    void replace(size_t index, T object) {
        _data[index]->release();
        _data[index] = object;
        object->retain();
    }
    void clear() {
        for (T object : _data) object->release();
        _data.clear();
    }

    template <class Compare>
    void sort(Compare compare) {
        std::stable_sort(_data.begin(), _data.end(), compare);
    }

private:
    void retainAll() {
        for (T object : _data) object->retain();
    }

    std::vector<T> _data;
};

}  // namespace fern
