/*
 * Overrides one process-wide environment variable for an object's lifetime, remembering whether it
 * existed so that the destructor either restores or unsets it.
 */
#pragma once

#include <cstdlib>
#include <string>

namespace fern_test {

// Sets an environment variable for a scope, then puts back what was there.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const std::string& value) : _name(name) {
        const char* old = std::getenv(name);
        _had = old != nullptr;
        // Copied before the setenv below, which may invalidate what getenv returned.
        if (old) _old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironmentVariable() {
        if (_had) {
            ::setenv(_name, _old.c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    // Kept as a pointer, so the name must outlive this object.
    const char* _name;
    bool _had = false;
    std::string _old;
};

}  // namespace fern_test
