// The scene graph's answers to what the engine's core asks of it (base/LayersAbove.h), handed down when the
// program starts.

#include "base/LayersAbove.h"

#include "base/Director.h"
#include "base/EventListener.h"
#include "renderer/TextureCache.h"
#include "renderer/Viewport.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace fern {

namespace {

Node* runningScene() {
    return Director::getInstance()->getRunningScene();
}

// The conversion to the base class compiles only where Node's full definition is known, as it is
// here.
Ref* asRef(Node* node) {
    return node;
}

bool isRunning(const Node* node) {
    return node->isRunning();
}

Vector<Node*>& children(Node* node) {
    return node->getChildren();
}

void sortAllChildren(Node* node) {
    node->sortAllChildren();
}

int localZOrder(const Node* node) {
    return node->getLocalZOrder();
}

float globalZOrder(const Node* node) {
    return node->getGlobalZOrder();
}

std::string description(const Node* node) {
    return node->getDescription();
}

void unscheduleUpdate(Node* node) {
    node->unscheduleUpdate();
}

// Goes through the cameras from last to first and, for each, through the listeners in the order
// given, until `offer` answers true. With cameras of flags 1 and 2, a node whose mask is 3 is
// offered under flag 2 first and, if that is declined, again under flag 1.
bool offerThroughCameras(const std::vector<EventListener*>& listeners,
                         bool (*offer)(EventListener* listener, const void* context), const void* context) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    // A copy, so the iterators stay valid if a handler run by `offer` changes the scene's camera
    // list.
    const std::vector<Camera*> cameras = scene->getCameras();
    bool isStopped = false;
    for (auto camera = cameras.rbegin(); camera != cameras.rend() && !isStopped; ++camera) {
        if (!(*camera)->isVisible()) continue;
        // Handlers read this during the offer: Menu::onTouchBegan tests its items through it and
        // refuses the touch when it is null.
        Camera::_visitingCamera = *camera;
        const uint16_t cameraFlag = static_cast<uint16_t>((*camera)->getCameraFlag());
        for (EventListener* listener : listeners) {
            Node* node = listener->getAssociatedNode();
            if (!node || !(node->getCameraMask() & cameraFlag)) continue;
            if (offer(listener, context)) {
                isStopped = true;
                break;
            }
        }
    }
    Camera::_visitingCamera = nullptr;
    return isStopped;
}

void setDefaultViewport(float x, float y, float width, float height) {
    Camera::_defaultViewport = experimental::Viewport(x, y, width, height);
}

void removeAllTextures() {
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) cache->removeAllTextures();
}

// False, with `info` left untouched, when there is no texture cache.
bool cachedTextureInfo(std::string& info) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) return false;
    info = cache->getCachedTextureInfo();
    return true;
}

const struct Registration {
    Registration() {
        // The functions are matched by position. sortAllChildren and unscheduleUpdate have the
        // same signature, so swapping them would still compile.
        setLayersAbove({runningScene, asRef, isRunning, children, sortAllChildren, localZOrder, globalZOrder,
                        description, unscheduleUpdate, offerThroughCameras, setDefaultViewport,
                        removeAllTextures, cachedTextureInfo});
    }
} s_registration;

}  // namespace

}  // namespace fern
