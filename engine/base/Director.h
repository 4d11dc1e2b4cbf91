#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Vec2.h"

namespace fern {

class EventDispatcher;
class Scene;

// The one director: owns the event dispatcher and switches the running scene.
class Director : public Ref {
public:
    static Director* getInstance();

    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Scene* getRunningScene() const { return _runningScene; }

    // The scene becomes the running scene at the next scene switch.
    void runWithScene(Scene* scene);
    // Makes the pending scene the running one: the old one exits, the new one enters.
    void setNextScene();

    // View coordinates (origin top left, y down) to GL coordinates. Identity until the GL view and
    // projection are attached.
    Vec2 convertToGL(const Vec2& point) const { return point; }

private:
    Director();
    ~Director() override;
    bool init();

    EventDispatcher* _eventDispatcher = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
};

}  // namespace fern
