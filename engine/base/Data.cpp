/*
 * Manages a malloc'd block that is duplicated on copy and handed over on move, with clear as the
 * one place that frees it.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

namespace fern {

const Data Data::Null;

Data::Data(const Data& other) {
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    // The source must forget the block, or both destructors would free it.
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() {
    clear();
}

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    // Without this check a self-move would free its own bytes in clear and end up empty.
    if (this == &other) return *this;
    clear();
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size) {
    // Allocate before freeing: the source may be this buffer's own bytes.
    unsigned char* fresh = nullptr;
    if (size > 0) {
        fresh = static_cast<unsigned char*>(std::malloc(size));
        if (fresh) std::memcpy(fresh, bytes, size);
    }
    clear();
    // If malloc failed, the old bytes are already gone and the size stays 0.
    if (fresh) {
        _bytes = fresh;
        _size = size;
    }
}

void Data::adoptBytes(unsigned char* bytes, ssize_t size) {
    _bytes = bytes;
    _size = size;
}

void Data::clear() {
    // Freeing null does nothing, so an empty or moved-from buffer can be cleared again.
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

}  // namespace fern
