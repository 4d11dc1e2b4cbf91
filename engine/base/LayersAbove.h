#pragma once

#include <string>
#include <vector>

#include "base/Vector.h"

namespace fern {

class EventListener;
class Node;
class Ref;

// What the engine's core (engine/base, engine/platform) asks of the layers above it: the event dispatcher's
// scene-graph order, the console's scene-graph and texture commands, a component container's owner, the
// cameras' default viewport. The core includes no scene or renderer header: it declares nodes, cameras and
// the texture cache and reaches them only through this table (the dispatcher walks the node tree with
// children, sortAllChildren and the z-orders); engine/scene hands the answers down before the program's
// main runs (scene/LayersAbove.cpp), as the caches hand down their reset steps (ResetRegistry.h). Until then
// the core sees no scene and no texture cache.
struct LayersAbove {
    // The director's running scene, or null.
    Node* (*runningScene)();
    Ref* (*asRef)(Node* node);
    bool (*isRunning)(const Node* node);
    Vector<Node*>& (*children)(Node* node);
    void (*sortAllChildren)(Node* node);
    int (*localZOrder)(const Node* node);
    float (*globalZOrder)(const Node* node);
    std::string (*description)(const Node* node);
    void (*unscheduleUpdate)(Node* node);
    // Offers each listener whose node a visible camera of the running scene sees, camera by camera from the
    // last to the first, while that camera is the visiting one; stops at the first offer that answers true
    // and answers whether one did.
    bool (*offerThroughCameras)(const std::vector<EventListener*>& listeners,
                                bool (*offer)(EventListener* listener, const void* context),
                                const void* context);
    // The cameras' default viewport, in pixels.
    void (*setDefaultViewport)(float x, float y, float width, float height);

    // The director's texture cache.
    void (*removeAllTextures)();
    // False when there is no cache.
    bool (*cachedTextureInfo)(std::string& info);
};

const LayersAbove& layersAbove();
void setLayersAbove(const LayersAbove& answers);

}  // namespace fern
