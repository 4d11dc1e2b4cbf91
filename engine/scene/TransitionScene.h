#pragma once

#include <cstdint>

#include "scene/Scene.h"

namespace fern {

// A scene that shows the scene that leaves and the scene that arrives for a while, then has the director
// replace it with the arriving one. While it runs it takes over both scenes' enter and exit notifications,
// and events are not dispatched.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    // Which of the two scenes is drawn on top.
    virtual void orderScenes();

    // Both scenes, the incoming one on top when it is set so.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    // Switches event dispatching off; the outgoing scene's exit transition starts, the incoming scene enters.
    void onEnter() override;
    // Switches event dispatching on; the outgoing scene exits, the incoming scene's entry finishes.
    void onExit() override;
    // With the director's send-cleanup flag as it was at the swap, the outgoing scene is cleaned up too.
    void cleanup() override;

    // The incoming scene shown, the outgoing one hidden.
    void hideOutShowIn();
    // Both scenes put back in place; the swap follows at the next scheduler step.
    void finish();
    // The swap: the director replaces this transition with the incoming scene.
    void setNewScene(float dt);

    // `t` seconds to `scene`, from the director's running scene (or from an empty scene when none runs).
    // False for no incoming scene, or for one that already runs.
    bool initWithDuration(float t, Scene* scene);

    Scene* getInScene() const { return _inScene; }
    float getDuration() const { return _duration; }

protected:
    TransitionScene() = default;

    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    float _duration = 0;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;
};

}  // namespace fern
