#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/PlistValue.h"

namespace host {

// One posted notification: its name, the object that sent it (may be null) and its user information.
struct Notification {
    std::string name;
    const void* object = nullptr;
    PlistValue::Dictionary userInfo;
};

// The notifications the application posts about its own state.
constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

// The process's in-process notification centre. Observers run on the thread that posts, in the order they
// were added; an observer may add or remove observers (the running post is not affected) and may post.
// Safe to use from any thread.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // Observes notifications of `name` (empty: every name) from `object` (null: any sender). The token
    // removes the observation.
    Token addObserver(const std::string& name, const void* object, Observer observer);
    void removeObserver(Token token);

    void post(const std::string& name, const void* object = nullptr, PlistValue::Dictionary userInfo = {});

private:
    NotificationCenter() = default;

    struct Entry {
        Token token;
        std::string name;
        const void* object;
        Observer observer;
    };

    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token nextToken_ = 1;
};

}  // namespace host
