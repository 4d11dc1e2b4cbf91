#pragma once

#include <functional>

#include "actions/Action.h"

namespace fern {

class Node;

using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);

// An action that takes no time: its first step updates it with 1, and it is done.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override;
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

// Calls a function, or a member function of a retained object, once.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    // Null without an object or a member function.
    static CallFunc* create(Ref* selectorTarget, SEL_CallFunc selector);

    ~CallFunc() override;

    // Calling backwards is calling again: a copy.
    CallFunc* reverse() const override;
    CallFunc* clone() const override;
    void update(float t) override;
    // The selector when one is set, else the function.
    virtual void execute();

    // Retains the new object, releases the old one.
    void setTargetCallback(Ref* selectorTarget);
    Ref* getTargetCallback() const { return _selectorTarget; }

    bool initWithFunction(const std::function<void()>& function);
    bool initWithTarget(Ref* selectorTarget, SEL_CallFunc selector);

protected:
    CallFunc() = default;

    Ref* _selectorTarget = nullptr;
    SEL_CallFunc _callFunc = nullptr;
    std::function<void()> _function;
};

// Calls a function, or a member function of a retained object, with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    static CallFuncN* create(Ref* selectorTarget, SEL_CallFuncN selector);

    CallFuncN* reverse() const override;
    CallFuncN* clone() const override;
    void execute() override;

    bool initWithFunction(const std::function<void(Node*)>& function);
    bool initWithTarget(Ref* selectorTarget, SEL_CallFuncN selector);

protected:
    CallFuncN() = default;

    SEL_CallFuncN _callFuncN = nullptr;
    std::function<void(Node*)> _functionN;
};

// Takes the node it runs on out of its parent. With cleanup the node's actions stop too, the running
// sequence included; the action manager keeps that sequence alive until its step returns.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);

    RemoveSelf* reverse() const override;
    RemoveSelf* clone() const override;
    void update(float t) override;

    bool init(bool isNeedCleanUp);

protected:
    RemoveSelf() = default;

    bool _isNeedCleanUp = true;
};

}  // namespace fern
