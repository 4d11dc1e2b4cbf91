/*
 * Keeps a list of observers and calls those whose name and sender match a posted notification.
 * Posting walks a copy of the list, so an observer removed by an earlier callback is still called
 * in that round, and one added is not. A registration is identified by target, name and sender
 * together. The list belongs to a single instance created on first use.
 */
#include "base/NotificationCenter.h"

#include <new>

#include "base/__Array.h"

namespace fern {

// A null posted sender is replaced by the one given at registration.
void NotificationObserver::performSelector(Ref* sender) {
    if (!_target) return;
    (_target->*_selector)(sender ? sender : _sender);
}

__NotificationCenter* __NotificationCenter::getInstance() {
    static __NotificationCenter* instance = new __NotificationCenter();
    return instance;
}

// The step empties the list but keeps the instance, so pointers from getInstance stay usable.
const LaunchStepRegistration __NotificationCenter::s_launchStep(LaunchStep::LEGACY_NOTIFICATION_CENTER, [] {
    getInstance()->_observers->removeAllObjects();
});

__NotificationCenter::__NotificationCenter() : _observers(__Array::createWithCapacity(3)) {
    _observers->retain();
}

__NotificationCenter::~__NotificationCenter() {
    _observers->release();
}

bool __NotificationCenter::observerExisted(Ref* target, const std::string& name, Ref* sender) const {
    const fnArray* observers = _observers->data;
    for (int64_t i = 0; i < observers->count; ++i) {
        auto* observer = static_cast<NotificationObserver*>(observers->objects[i]);
        // The selector is not compared, so adding the same target, name and sender with another
        // selector changes nothing.
        if (observer->getName() == name && observer->getTarget() == target && observer->getSender() == sender)
            return true;
    }
    return false;
}

void __NotificationCenter::addObserver(Ref* target, NotificationSelector selector, const std::string& name,
                                       Ref* sender) {
    if (observerExisted(target, name, sender)) return;
    auto* observer = new (std::nothrow) NotificationObserver(target, selector, name, sender);
    if (!observer) return;
    observer->autorelease();
    _observers->addObject(observer);
}

void __NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    const fnArray* observers = _observers->data;
    for (int64_t i = 0; i < observers->count; ++i) {
        auto* observer = static_cast<NotificationObserver*>(observers->objects[i]);
        if (observer->getName() == name && observer->getTarget() == target) {
            // Removes the first match whatever its sender, then returns at once because the
            // removal changes the array being walked.
            _observers->removeObject(observer);
            return;
        }
    }
}

void __NotificationCenter::postNotification(const std::string& name, Ref* sender) {
    // Deliver over a retained snapshot so callbacks may add or remove observers.
    __Array* snapshot = __Array::createWithCapacity(_observers->data->count);
    snapshot->addObjectsFromArray(_observers);
    const fnArray* observers = snapshot->data;
    for (int64_t i = 0; i < observers->count; ++i) {
        auto* observer = static_cast<NotificationObserver*>(observers->objects[i]);
        if (observer->getName() != name || observer->getHandler() != 0) continue;
        Ref* registered = observer->getSender();
        // A null on either side matches: an observer registered for A hears posts from A and from
        // null, but not from B.
        if (registered == sender || !registered || !sender) observer->performSelector(sender);
    }
}

}  // namespace fern
