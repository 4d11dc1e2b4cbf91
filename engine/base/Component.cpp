/*
 * Supplies the default behaviour of a node's component: the update, enter, exit, add and remove
 * hooks each report an action code to the script engine. The script type is read once at
 * construction and decides whether hooks report at all, while the engine itself is looked up again
 * for each event.
 */
#include "base/Component.h"

#include "base/ScriptSupport.h"

namespace fern {

Component::Component() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    // An engine installed after this point does not make an existing component start reporting.
    _scriptType = engine ? engine->getScriptType() : 0;
}

Component::~Component() = default;

bool Component::init() {
    return true;
}

void Component::setEnabled(bool enabled) {
    _enabled = enabled;
}

void Component::setName(const std::string& name) {
    _name = name;
}

void Component::setOwner(Node* owner) {
    _owner = owner;
}

void Component::update(float) {
    reportToScript(kUpdate);
}

bool Component::serialize(void*) {
    return true;
}

void Component::onEnter() {
    reportToScript(kEnter);
}

void Component::onExit() {
    reportToScript(kExit);
}

void Component::onAdd() {
    reportToScript(kAdd);
}

void Component::onRemove() {
    reportToScript(kRemove);
}

void Component::reportToScript(int actionCode) {
    if (_scriptType == kScriptTypeBound) sendComponentEventToScript(actionCode);
}

void Component::sendComponentEventToScript(int actionCode) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    if (engine->isCalledFromScript()) {
        // The flag works once: it swallows this event and is cleared, so the next event is sent.
        engine->setCalledFromScript(false);
        return;
    }
    // The event points at locals of this call, so they are valid only until sendEvent returns.
    BasicScriptData data{this, &actionCode};
    ScriptEvent event{kComponentEvent, &data};
    engine->sendEvent(&event);
}

}  // namespace fern
