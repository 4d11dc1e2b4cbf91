// A touch travels from the window's SDL events through the surface view and the GL view's touch handler
// into the event dispatcher, and reaches the listener of the front-most node under it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "support/GLTestFixture.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "host/app/RunLoop.h"
#include "host/views/Window.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace fern;

namespace {

struct Seen {
    std::string node;
    std::string phase;
    Vec2 location;
};

class TouchPathTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        glView().setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setProjection(Director::Projection::_2D);
        window.addSubview(eaglView());
        window.makeKeyAndVisible();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        eaglView().removeFromSuperview();
        GLTestFixture::TearDown();
    }

    // A node covering `box` in the scene, whose one-by-one listener claims touches inside it.
    Node* addTouchNode(Scene* scene, const std::string& name, const Rect& box, int z) {
        auto* node = new Node();
        node->autorelease();
        node->setName(name);
        node->setContentSize(box.size);
        node->setPosition(box.origin);
        scene->addChild(node, z);

        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this, node, name](Touch* touch, Event*) {
            if (!node->getBoundingBox().containsPoint(touch->getLocation())) return false;
            seen.push_back({name, "began", touch->getLocation()});
            return true;
        };
        listener->onTouchMoved = [this, name](Touch* touch, Event*) {
            seen.push_back({name, "moved", touch->getLocation()});
        };
        listener->onTouchEnded = [this, name](Touch* touch, Event*) {
            seen.push_back({name, "ended", touch->getLocation()});
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }

    static void pushMouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    host::Window window;
    std::vector<Seen> seen;
};

TEST_F(TouchPathTest, MouseDragReachesTheFrontNodesListenerInWorldCoordinates) {
    Scene* scene = Scene::create();
    // Both nodes cover the middle of the 640 x 1136 canvas; the one with the higher z is in front.
    addTouchNode(scene, "back", Rect(200, 400, 240, 336), 0);
    addTouchNode(scene, "front", Rect(280, 500, 80, 136), 1);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->drawScene();  // the scene becomes the running one
    ASSERT_EQ(Director::getInstance()->getRunningScene(), scene);

    // The screen is 320 x 568 points; one point is two canvas units and y points down.
    pushMouse(SDL_MOUSEBUTTONDOWN, 160, 284);
    pushMouse(SDL_MOUSEMOTION, 165, 280);
    pushMouse(SDL_MOUSEBUTTONUP, 170, 276);
    host::RunLoop::main().processEvents();

    ASSERT_EQ(seen.size(), 3u);
    const char* phases[] = {"began", "moved", "ended"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].node, "front") << i;
        EXPECT_EQ(seen[i].phase, phases[i]);
        EXPECT_NEAR(seen[i].location.x, 320 + 10 * i, 1e-3) << i;
        EXPECT_NEAR(seen[i].location.y, 568 + 8 * i, 1e-3) << i;
    }

    // Outside the front node, the one behind claims the touch.
    seen.clear();
    pushMouse(SDL_MOUSEBUTTONDOWN, 110, 300);
    pushMouse(SDL_MOUSEBUTTONUP, 110, 300);
    host::RunLoop::main().processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].node, "back");
    EXPECT_NEAR(seen[0].location.x, 220, 1e-3);
    EXPECT_NEAR(seen[0].location.y, 536, 1e-3);
}

}  // namespace
