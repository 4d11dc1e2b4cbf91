#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/app/LaunchRegistry.h"

namespace host {

// A user-info dictionary: values of the types the posting side documents.
using Dictionary = std::unordered_map<std::string, std::any>;

// A named piece of news: who sent it (or null) and what it carries.
struct Notification {
    std::string name;
    void* object = nullptr;
    Dictionary userInfo;
};

// The process's notification centre (main thread only). Observers register a handler under a name and,
// optionally, a sender; posting calls every matching handler in registration order. Handlers may add and
// remove observers, their own included, while a post is running: a removed handler is not called again.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `observer` only identifies the registration for removal. A null `object` matches any sender.
    void addObserver(const void* observer, const std::string& name, Handler handler,
                     const void* object = nullptr);
    // Every registration of the observer.
    void removeObserver(const void* observer);
    // The observer's registrations for one name.
    void removeObserver(const void* observer, const std::string& name);

    void post(const Notification& notification);
    void post(const std::string& name, void* object = nullptr, const Dictionary& userInfo = {});

private:
    // Back to the centre of a new process: no observers.
    static const LaunchStepRegistration s_launchStep;

    struct Registration {
        const void* observer;
        std::string name;
        const void* object;
        Handler handler;
        bool removed = false;
    };

    template <class Match>
    void removeWhere(Match match);

    std::vector<std::shared_ptr<Registration>> _registrations;
};

}  // namespace host
