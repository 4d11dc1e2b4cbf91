#pragma once

#include <string>

#include "base/Ref.h"
#include "base/ResetRegistry.h"

namespace fern {

class __Array;

// A member function of the observer's target that receives the notification's object.
using NotificationSelector = void (Ref::*)(Ref*);

// One registration: the target and sender are not retained (a null sender means any).
class NotificationObserver : public Ref {
public:
    NotificationObserver(Ref* target, NotificationSelector selector, const std::string& name, Ref* sender)
        : _target(target), _selector(selector), _name(name), _sender(sender) {}

    // Calls the selector with the posted sender, or with the registered one when the posted is null.
    void performSelector(Ref* sender);

    Ref* getTarget() const { return _target; }
    const std::string& getName() const { return _name; }
    Ref* getSender() const { return _sender; }
    int getHandler() const { return _handler; }

private:
    Ref* _target;
    NotificationSelector _selector;
    std::string _name;
    Ref* _sender;
    // Only a script engine would set a handler; observers with one are skipped by native posts.
    int _handler = 0;
};

// Named notifications delivered to registered member functions. One instance per process.
class __NotificationCenter : public Ref {
public:
    static __NotificationCenter* getInstance();

    // Registers once per target, name and sender.
    void addObserver(Ref* target, NotificationSelector selector, const std::string& name, Ref* sender);
    // Removes the first observer of the target under the name, whatever its sender.
    void removeObserver(Ref* target, const std::string& name);
    // Calls every observer of the name whose sender is the posted one, or where either side is null.
    // Observers added or removed by a callback do not change the running delivery.
    void postNotification(const std::string& name, Ref* sender);

    // Exact match: here a null sender matches only a null sender.
    bool observerExisted(Ref* target, const std::string& name, Ref* sender) const;

    int getScriptHandler() const { return _scriptHandler; }

private:
    // Back to a new process: no observer registered.
    static const LaunchStepRegistration s_launchStep;

    __NotificationCenter();
    ~__NotificationCenter() override;

    __Array* _observers;
    // Only a script engine would set one.
    int _scriptHandler = 0;
};

}  // namespace fern
