#pragma once

#include <sys/types.h>

namespace fern {

// An owned byte buffer from the C allocator, released with free.
class Data {
public:
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

    // Copies size bytes; a size of 0 or less leaves the buffer empty.
    void copy(const unsigned char* bytes, ssize_t size);
    // Takes ownership of a malloc'd buffer without copying it.
    void adoptBytes(unsigned char* bytes, ssize_t size);
    void clear();
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

}  // namespace fern
