#pragma once

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/Ref.h"

namespace fern {

// A hash map from key to Ref-derived value; each value held is retained once by the map.
template <class K, class V>
class Map {
    static_assert(std::is_convertible<V, Ref*>::value, "Map holds pointers to Ref-derived objects");

public:
    Map() = default;
    Map(const Map& other) : _data(other._data) {
        for (auto& entry : _data) entry.second->retain();
    }
    Map(Map&& other) noexcept : _data(std::move(other._data)) {}
    ~Map() { clear(); }

    Map& operator=(const Map& other) {
        if (this != &other) {
            for (auto& entry : other._data) entry.second->retain();
            clear();
            _data = other._data;
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    size_t size() const { return _data.size(); }

    // Entries in no particular order.
    typename std::unordered_map<K, V>::const_iterator begin() const { return _data.begin(); }
    typename std::unordered_map<K, V>::const_iterator end() const { return _data.end(); }

    // Null when absent.
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }

    // Retains the new value before dropping the old one, so re-inserting the stored object keeps it alive.
    void insert(const K& key, V object) {
        object->retain();
        erase(key);
        _data.emplace(key, object);
    }
    // 1 when the key was present (its value released), else 0.
    size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        V object = it->second;
        _data.erase(it);
        object->release();
        return 1;
    }
    void clear() {
        // Detach first: a value's destructor may reach back into this map.
        std::unordered_map<K, V> old = std::move(_data);
        _data.clear();
        for (auto& entry : old) entry.second->release();
    }

private:
    std::unordered_map<K, V> _data;
};

}  // namespace fern
