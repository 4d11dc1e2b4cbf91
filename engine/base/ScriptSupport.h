#pragma once

namespace fern {

class Ref;

// The script kind that registers handler functions; nodes tell it of their lifecycle after the fact.
constexpr int kScriptTypeHandlers = 1;
// The script kind whose objects are bound to engine objects; actions and components report to it.
constexpr int kScriptTypeBound = 2;

enum ScriptEventType {
    kNodeEvent = 0,
    kMenuClickedEvent = 1,
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kCommonEvent = 9,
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

// A layer's touch phase (the touch event codes) with one touch, or with all touches of the phase.
struct TouchScriptData {
    int actionType;
    void* nativeObject;
    void* touch;
    void* event;
};

struct TouchesScriptData {
    int actionType;
    void* nativeObject;
    const void* touches;
    void* event;
};

// A layer's released key.
struct KeypadScriptData {
    int actionType;
    void* nativeObject;
};

// A named event of an object to the handler the script registered for it (the edit box's, for one).
struct CommonScriptData {
    int handler;
    char eventName[64];
    Ref* eventSource;
    char eventSourceClassName[64];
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
    // The engine's answer to an event of `type` carrying `data`; 0 without an engine.
    static int sendEvent(int type, void* data);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

}  // namespace fern
