/*
 * Supplies the defaults that concrete actions build on: a base action is done at once, its step
 * and update change nothing, and clone and reverse give null. Starting and stopping only record
 * and drop the target.
 */
#include "actions/Action.h"

#include "base/FNString.h"
#include "base/ScriptSupport.h"

namespace fern {

Action::Action() {
    // Without a script engine the type keeps its initial 0.
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        _scriptType = engine->getScriptType();
    }
}

std::string Action::getDescription() const {
    return stringFormat("<Action | Tag = %d>", _tag);
}

Action* Action::clone() const {
    return nullptr;
}

Action* Action::reverse() const {
    return nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _startTarget = _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

FiniteTimeAction* FiniteTimeAction::clone() const {
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    return nullptr;
}

}  // namespace fern
