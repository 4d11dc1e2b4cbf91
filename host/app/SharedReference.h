#pragma once

#include <atomic>
#include <mutex>

namespace host {

// The shared reference of a class whose one instance is made at its first use, guarded by a lock of the
// class: a use checks the reference, takes the lock when it is empty, checks again and only then makes
// the instance, so that first uses from several threads at once make one instance between them. Later
// uses take no lock.
template <typename T>
class SharedReference {
public:
    // The instance, made by `make` (returning a new T) at the first use.
    template <typename Make>
    T& get(Make make) {
        if (T* instance = _instance.load(std::memory_order_acquire)) return *instance;
        std::lock_guard<std::mutex> lock(_lock);
        T* instance = _instance.load(std::memory_order_relaxed);
        if (!instance) {
            instance = make();
            _instance.store(instance, std::memory_order_release);
        }
        return *instance;
    }

    // Lets go of the instance, taken under the same lock, so that the next use makes it anew (the step
    // back to a new process's state). The instance is deleted after the lock is given back, as its
    // destructor may use the class again.
    void reset() {
        T* instance = nullptr;
        {
            std::lock_guard<std::mutex> lock(_lock);
            instance = _instance.exchange(nullptr, std::memory_order_acq_rel);
        }
        delete instance;
    }

private:
    std::mutex _lock;
    std::atomic<T*> _instance{nullptr};
};

}  // namespace host
