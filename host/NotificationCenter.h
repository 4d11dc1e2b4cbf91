#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace host {

// A named piece of news: who sent it and what it carries.
struct Notification {
    std::string name;
    std::any object;
    std::any userInfo;
};

// The platform's in-process notification centre: observers are called at once, on the posting thread
// (the main thread), in the order they registered.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `observer` identifies the registration for removal.
    void addObserver(const void* observer, const std::string& name, Callback callback);
    void removeObserver(const void* observer);
    void postNotification(const Notification& notification);

private:
    NotificationCenter() = default;

    struct Registration {
        const void* observer;
        std::string name;
        Callback callback;
    };
    std::vector<Registration> registrations_;
};

}  // namespace host
