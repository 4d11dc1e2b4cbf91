#include "host/NotificationCenter.h"

#include <algorithm>

namespace host {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Callback callback) {
    registrations_.push_back({observer, name, std::move(callback)});
}

void NotificationCenter::removeObserver(const void* observer) {
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [observer](const Registration& r) { return r.observer == observer; }),
                         registrations_.end());
}

void NotificationCenter::postNotification(const Notification& notification) {
    // A snapshot: observers may register and remove others while being told.
    const std::vector<Registration> snapshot = registrations_;
    for (const Registration& registration : snapshot) {
        if (registration.name == notification.name && registration.callback) registration.callback(notification);
    }
}

}  // namespace host
