/*
 * Registrations sit in one list in the order they were added, and a post shares ownership of those
 * it will call. `post` gathers the matches before it calls a handler, so handlers can change the
 * list without disturbing the loop. Removal both takes entries off the list and flags them, and
 * the flag is how a running post learns of it.
 */
#include "host/app/NotificationCenter.h"

#include <algorithm>

namespace host {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler,
                                     const void* object) {
    _registrations.push_back(
        std::make_shared<Registration>(Registration{observer, name, object, std::move(handler)}));
}

template <class Match>
void NotificationCenter::removeWhere(Match match) {
    auto removed = std::remove_if(_registrations.begin(), _registrations.end(),
                                  [&](const std::shared_ptr<Registration>& registration) {
                                      if (!match(*registration)) return false;
                                      // A post in progress may still hold it: it must skip it.
                                      registration->removed = true;
                                      return true;
                                  });
    _registrations.erase(removed, _registrations.end());
}

void NotificationCenter::removeObserver(const void* observer) {
    removeWhere([observer](const Registration& registration) { return registration.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    removeWhere([observer, &name](const Registration& registration) {
        return registration.observer == observer && registration.name == name;
    });
}

// Goes through `removeWhere` instead of clearing the list, so that registrations held by a running
// post are flagged too.
const LaunchStepRegistration NotificationCenter::s_launchStep(LaunchStep::NOTIFICATION_CENTER, [] {
    defaultCenter().removeWhere([](const Registration&) { return true; });
});

void NotificationCenter::post(const Notification& notification) {
    // A snapshot: handlers registered during the post wait for the next one.
    std::vector<std::shared_ptr<Registration>> matching;
    for (const auto& registration : _registrations) {
        if (registration->name != notification.name) continue;
        // A registration made for one sender does not match a post whose object is null.
        if (registration->object && registration->object != notification.object) continue;
        matching.push_back(registration);
    }
    for (const auto& registration : matching) {
        // Tested just before each call, because an earlier handler in this loop may have removed
        // this one. The pointer in `matching` keeps a handler alive while it removes itself.
        if (!registration->removed) registration->handler(notification);
    }
}

void NotificationCenter::post(const std::string& name, void* object, const Dictionary& userInfo) {
    post(Notification{name, object, userInfo});
}

}  // namespace host
