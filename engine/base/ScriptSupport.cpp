/*
 * Sends engine events to a script engine through static functions that fetch the engine from a
 * manager created on first use. Without an engine they return 0 or false. The node and action
 * senders wrap their arguments in structures on the stack, so that data is valid only until the
 * engine's sendEvent returns.
 */
#include "base/ScriptSupport.h"

#include "base/ResetRegistry.h"

namespace fern {

namespace {
ScriptEngineManager* s_scriptEngineManager = nullptr;

int sendNodeEventTo(ScriptEngineProtocol* engine, void* node, int actionCode) {
    BasicScriptData data{node, &actionCode};
    ScriptEvent event{kNodeEvent, &data};
    return engine->sendEvent(&event);
}
}  // namespace

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!s_scriptEngineManager) s_scriptEngineManager = new ScriptEngineManager();
    return s_scriptEngineManager;
}

// Also deletes the engine the manager holds. Resetting the pointer lets the next getInstance build
// a new manager.
void ScriptEngineManager::destroyInstance() {
    delete s_scriptEngineManager;
    s_scriptEngineManager = nullptr;
}

namespace {
const LaunchStepRegistration s_launchStep(LaunchStep::SCRIPT_ENGINE, &ScriptEngineManager::destroyInstance);
}  // namespace

ScriptEngineManager::~ScriptEngineManager() {
    delete _scriptEngine;
}

bool ScriptEngineManager::sendActionEvent(void* action, int actionCode, void* param) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine) return false;
    ActionObjectScriptData data{action, &actionCode, param};
    ScriptEvent event{kScriptActionEvent, &data};
    // Other bits are ignored: an answer of 3 counts as handled, 2 does not.
    return (engine->sendEvent(&event) & 1) != 0;
}

// A set called-from-script flag swallows one event and is cleared, so the next event goes out
// unless the flag is set again.
int ScriptEngineManager::sendNodeEventGuarded(void* node, int actionCode) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine) return 0;
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return 0;
    }
    return sendNodeEventTo(engine, node, actionCode);
}

// Skips the event while the flag is set but leaves it set, so a later sendNodeEventGuarded still
// sees it.
int ScriptEngineManager::sendNodeEventGuardedKeepingFlag(void* node, int actionCode) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine || engine->isCalledFromScript()) return 0;
    return sendNodeEventTo(engine, node, actionCode);
}

int ScriptEngineManager::sendNodeEvent(void* node, int actionCode) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    return engine ? sendNodeEventTo(engine, node, actionCode) : 0;
}

int ScriptEngineManager::sendEvent(int type, void* data) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine) return 0;
    ScriptEvent event{type, data};
    return engine->sendEvent(&event);
}

}  // namespace fern
