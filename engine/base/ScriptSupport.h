#pragma once

namespace fern {

class Ref;

// The script kind that registers handler functions; nodes tell it of their lifecycle after the fact.
constexpr int kScriptTypeHandlers = 1;
// The script kind whose objects are bound to engine objects; actions and components report to it.
constexpr int kScriptTypeBound = 2;

enum ScriptEventType {
    kNodeEvent = 0,
    kScheduleEvent = 3,
    kComponentEvent = 10,
    kRestartGame = 11,
    kScriptActionEvent = 12,
};

// The action event code of a progress update; its parameter points to the progress.
constexpr int kActionUpdate = 0;

struct ScriptEvent {
    int type;
    void* data;
};

struct BasicScriptData {
    void* nativeObject;
    void* value;
};

struct SchedulerScriptData {
    int handler;
    float elapse;
};

struct ActionObjectScriptData {
    void* nativeObject;
    int* eventType;
    void* param;
};

// What a script engine would implement, as the engine calls it.
class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual int getScriptType() = 0;
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    // Bit 0 of the result means "handled".
    virtual int sendEvent(ScriptEvent* event) = 0;
    virtual void setCalledFromScript(bool called) = 0;
    virtual bool isCalledFromScript() = 0;
};

// Holds the installed script engine; none is ever installed here, so every notification is skipped.
class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    // The installed engine, or null.
    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }

    static bool sendActionEvent(void* action, int actionCode, void* param);
    static int sendNodeEventGuarded(void* node, int actionCode);
    static int sendNodeEventGuardedKeepingFlag(void* node, int actionCode);
    static int sendNodeEvent(void* node, int actionCode);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

}  // namespace fern
