/*
 * Keeps one list of observers under a mutex and delivers each post on the calling thread. A post
 * first collects the tokens of the matching entries, then looks each one up again just before
 * calling it, so the list may change between calls.
 */
#include "host/NotificationCenter.h"

#include <algorithm>

namespace host {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* object,
                                                          Observer observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tokens count upwards and are not reused, so removing an old token again cannot hit a newer
    // observer.
    const Token token = nextToken_++;
    entries_.push_back({token, name, object, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [token](const Entry& e) { return e.token == token; }),
                   entries_.end());
}

void NotificationCenter::post(const std::string& name, const void* object, PlistValue::Dictionary userInfo) {
    const Notification notification{name, object, std::move(userInfo)};
    // Observers run outside the lock, so they may observe, stop observing and post themselves; one removed
    // by an earlier observer of this post is no longer called.
    std::vector<Token> matching;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_) {
            // The sender is compared by address only and is not dereferenced here.
            if ((e.name.empty() || e.name == name) && (!e.object || e.object == object)) {
                matching.push_back(e.token);
            }
        }
    }
    for (Token token : matching) {
        Observer observer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = std::find_if(entries_.begin(), entries_.end(),
                                   [token](const Entry& e) { return e.token == token; });
            if (it == entries_.end()) continue;
            // Copied so that an observer removing itself does not destroy the function while it
            // runs. On another thread, a call already past this point can still run after
            // removeObserver returns.
            observer = it->observer;
        }
        observer(notification);
    }
}

}  // namespace host
