/*
 * Runs the actions that finish in a single step: calling a function or a member function, and
 * taking a node out of its parent. The shared step passes a progress of 1 to update unless a
 * script handles the event, and the call actions' update goes on to the virtual execute. A call
 * action keeps its selector's object retained until the object is replaced or the action is
 * destroyed.
 */
#include "actions/ActionInstant.h"

#include <functional>
#include <new>

#include "base/ScriptSupport.h"
#include "scene/Node.h"

namespace fern {

// ---- ActionInstant

bool ActionInstant::isDone() const {
    return true;
}

void ActionInstant::step(float) {
    float done = 1;
    // A script that handles the event takes the place of the native update; if it returns false,
    // the update below still runs.
    if (_scriptType == kScriptTypeBound && ScriptEngineManager::sendActionEvent(this, kActionUpdate, &done)) {
        return;
    }
    update(done);
}

// ---- CallFunc

CallFunc* CallFunc::create(const std::function<void()>& function) {
    return createWith(new (std::nothrow) CallFunc(),
                      [&](CallFunc* call) { return call->initWithFunction(function); });
}

CallFunc* CallFunc::create(Ref* selectorTarget, SEL_CallFunc selector) {
    return createWith(new (std::nothrow) CallFunc(),
                      [&](CallFunc* call) { return call->initWithTarget(selectorTarget, selector); });
}

bool CallFunc::initWithFunction(const std::function<void()>& function) {
    _function = function;
    return true;
}

bool CallFunc::initWithTarget(Ref* selectorTarget, SEL_CallFunc selector) {
    if (!selectorTarget || !selector) return false;
    setTargetCallback(selectorTarget);
    _callFunc = selector;
    return true;
}

CallFunc::~CallFunc() {
    if (_selectorTarget) _selectorTarget->release();
}

void CallFunc::setTargetCallback(Ref* selectorTarget) {
    if (selectorTarget == _selectorTarget) return;
    // Retained before the old object is released, since that release could otherwise destroy the
    // new one when the old object holds its last reference.
    if (selectorTarget) selectorTarget->retain();
    if (_selectorTarget) _selectorTarget->release();
    _selectorTarget = selectorTarget;
}

CallFunc* CallFunc::clone() const {
    // Makes the same choice as execute, the selector before the function.
    return _callFunc ? create(_selectorTarget, _callFunc) : create(_function);
}

CallFunc* CallFunc::reverse() const {
    return clone();
}

void CallFunc::update(float) {
    execute();
}

void CallFunc::execute() {
    if (_callFunc) {
        std::invoke(_callFunc, _selectorTarget);
    } else if (_function) {
        _function();
    }
}

// ---- CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    return createWith(new (std::nothrow) CallFuncN(),
                      [&](CallFuncN* call) { return call->initWithFunction(function); });
}

CallFuncN* CallFuncN::create(Ref* selectorTarget, SEL_CallFuncN selector) {
    return createWith(new (std::nothrow) CallFuncN(),
                      [&](CallFuncN* call) { return call->initWithTarget(selectorTarget, selector); });
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& function) {
    // Kept apart from the base's function, which the execute override of this class does not look
    // at.
    _functionN = function;
    return true;
}

bool CallFuncN::initWithTarget(Ref* selectorTarget, SEL_CallFuncN selector) {
    if (!selectorTarget || !selector) return false;
    setTargetCallback(selectorTarget);
    _callFuncN = selector;
    return true;
}

CallFuncN* CallFuncN::clone() const {
    // The base's clone would read only the base's two callbacks, both unset here, and lose the
    // call.
    return _callFuncN ? create(_selectorTarget, _callFuncN) : create(_functionN);
}

CallFuncN* CallFuncN::reverse() const {
    return clone();
}

void CallFuncN::execute() {
    if (_callFuncN) {
        std::invoke(_callFuncN, _selectorTarget, _target);
    } else if (_functionN) {
        _functionN(_target);
    }
}

// ---- RemoveSelf

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    return createWith(new (std::nothrow) RemoveSelf(),
                      [&](RemoveSelf* remove) { return remove->init(isNeedCleanUp); });
}

bool RemoveSelf::init(bool isNeedCleanUp) {
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

RemoveSelf* RemoveSelf::reverse() const {
    // A removal has no opposite, so backwards the node is removed as well.
    return create(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(_isNeedCleanUp);
}

void RemoveSelf::update(float) {
    // Needs a target, so startWithTarget must have come before.
    _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

}  // namespace fern
