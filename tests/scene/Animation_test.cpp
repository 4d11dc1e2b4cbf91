/*
 * Tests animations, their frames and the Animate action that shows them on a sprite. The fixture
 * cuts one-texel sprite frames from a shared strip and can give each a delay; a test wraps them in
 * an animation and the animation in an action. No clock runs: the test calls startWithTarget and
 * then update with the fraction of the whole duration that has passed, all loops included, and
 * reads the sprite's frame.
 */
#include <gtest/gtest.h>

#include "SpriteTestKit.h"
#include "support/RectEquality.h"
#include "actions/ActionInterval.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "scene/Animation.h"
#include "scene/AnimationCache.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

using fern::Animate;
using fern::Animation;
using fern::AnimationFrame;
using fern::Rect;
using fern::Sprite;
using fern::SpriteFrame;
using fern::Vector;

namespace {

class AnimationTest : public fern_test::RenderTest {
protected:
    // Frames 0 .. count - 1, each one 1 x 1 texel further right in a 8 x 1 texture.
    Vector<SpriteFrame*> frames(int count) {
        fern::Texture2D* texture =
            sprite_test::texture("film", 8, 1, sprite_test::solid(8, 1, {9, 9, 9, 255}));
        Vector<SpriteFrame*> result;
        for (int i = 0; i < count; ++i) {
            // The x position alone tells the frames apart, and the strip has room for 8 of them.
            result.pushBack(SpriteFrame::createWithTexture(texture, Rect(static_cast<float>(i), 0, 1, 1)));
        }
        return result;
    }

    // The number of units sets the number of frames taken, so spriteFrames must hold at least as
    // many; any beyond that stay out of the animation.
    Vector<AnimationFrame*> timed(const Vector<SpriteFrame*>& spriteFrames, std::vector<float> units) {
        Vector<AnimationFrame*> result;
        for (size_t i = 0; i < units.size(); ++i) {
            result.pushBack(AnimationFrame::create(spriteFrames.at(i), units[i], fern::ValueMap()));
        }
        return result;
    }
};

TEST_F(AnimationTest, DurationIsTheDelayUnitsTimesTheDelayPerUnit) {
    Animation* eight = Animation::createWithSpriteFrames(frames(8), 0.1f);
    EXPECT_FLOAT_EQ(eight->getTotalDelayUnits(), 8);
    EXPECT_FLOAT_EQ(eight->getDuration(), 0.8f);
    EXPECT_EQ(eight->getLoops(), 1u);

    Animation* uneven = Animation::create(timed(frames(3), {1, 2, 3}), 0.5f, 4);
    EXPECT_FLOAT_EQ(uneven->getTotalDelayUnits(), 6);
    EXPECT_FLOAT_EQ(uneven->getDuration(), 3) << "without the loops";

    Animation* none = Animation::createWithSpriteFrames(Vector<SpriteFrame*>(), 0.1f);
    EXPECT_FLOAT_EQ(none->getDuration(), 0);
    EXPECT_EQ(fern::AnimationCache::getInstance()->getAnimation("walk"), nullptr);
}

TEST_F(AnimationTest, ClonesShareFramesWhileFrameClonesCopyTheirSpriteFrame) {
    Animation* animation = Animation::createWithSpriteFrames(frames(2), 0.1f, 3);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
    animation->setRestoreOriginalFrame(true);
    Animation* copy = animation->clone();
    // Same pointer: a cloned animation shares its AnimationFrame objects, so changing one through
    // the copy changes both.
    EXPECT_EQ(copy->getFrames().at(0), animation->getFrames().at(0));
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getLoops(), 3u);

    AnimationFrame* frame = animation->getFrames().at(1);
    AnimationFrame* frameCopy = frame->clone();
    EXPECT_NE(frameCopy->getSpriteFrame(), frame->getSpriteFrame());
    EXPECT_EQ(frameCopy->getSpriteFrame()->getRect(), frame->getSpriteFrame()->getRect());
    EXPECT_EQ(frameCopy->getSpriteFrame()->getTexture(), frame->getSpriteFrame()->getTexture());
}

TEST_F(AnimationTest, AnimateShowsEachFrameFromItsShareOfThePass) {
    Vector<SpriteFrame*> film = frames(3);
    Animation* animation = Animation::createWithSpriteFrames(film, 0.05f);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.15f);

    Sprite* sprite = Sprite::createWithSpriteFrame(film.at(2));
    animate->startWithTarget(sprite);
    animate->update(0);
    EXPECT_EQ(sprite->getSpriteFrame(), film.at(0));
    animate->update(0.5f);
    EXPECT_EQ(animate->getCurrentFrameIndex(), 1) << "split times 0, 1/3, 2/3";
    EXPECT_EQ(sprite->getSpriteFrame(), film.at(1));
    animate->update(1);
    EXPECT_EQ(sprite->getSpriteFrame(), film.at(2));
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimationTest, LoopsRestartTheFramesAndTheFirstFrameCanBePutBack) {
    Vector<SpriteFrame*> film = frames(3);
    // Two frames of 0.1 over 2 loops last 0.4. The third frame of the film is left out, so the
    // sprite can start on a frame the animation does not contain.
    Animation* animation = Animation::create(timed(film, {1, 1}), 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);

    Sprite* sprite = Sprite::createWithSpriteFrame(film.at(2));
    animate->startWithTarget(sprite);
    // 0.3 of 2 loops is 0.6 of the first pass, past the split at 0.5.
    animate->update(0.3f);
    EXPECT_EQ(sprite->getSpriteFrame(), film.at(1));
    // 0.55 x 2 = 1.1, so 0.1 into the second pass.
    animate->update(0.55f);
    EXPECT_EQ(sprite->getSpriteFrame(), film.at(0)) << "the second pass starts again";
    // Stopping is what puts back the frame the sprite had at startWithTarget, because the
    // animation asks for it.
    animate->stop();
    EXPECT_EQ(sprite->getSpriteFrame(), film.at(2));
}

TEST_F(AnimationTest, TheReverseRunsTheFramesBackwards) {
    Vector<SpriteFrame*> film = frames(3);
    // Unequal delays show that each frame keeps its own delay when the order is turned round.
    Animation* animation = Animation::create(timed(film, {1, 2, 3}), 0.1f, 1);
    Animate* reverse = Animate::create(animation)->reverse();
    const Vector<AnimationFrame*>& reversed = reverse->getAnimation()->getFrames();
    ASSERT_EQ(reversed.size(), 3u);
    EXPECT_FLOAT_EQ(reversed.at(0)->getDelayUnits(), 3);
    EXPECT_EQ(reversed.at(0)->getSpriteFrame()->getRect(), film.at(2)->getRect());
    EXPECT_FLOAT_EQ(reverse->getDuration(), animation->getDuration());
    EXPECT_NE(Animate::create(animation)->clone()->getAnimation(), animation);
}

TEST_F(AnimationTest, FramesWithUserDataAnnounceThemselves) {
    Vector<SpriteFrame*> film = frames(2);
    fern::ValueMap info;
    info["step"] = fern::Value(7);
    Vector<AnimationFrame*> steps;
    steps.pushBack(AnimationFrame::create(film.at(0), 1, fern::ValueMap()));
    // Only the second frame carries user data, so only it may send the event.
    steps.pushBack(AnimationFrame::create(film.at(1), 1, info));
    Animate* animate = Animate::create(Animation::create(steps, 0.1f, 1));
    Sprite* sprite = Sprite::createWithSpriteFrame(film.at(0));

    int heard = 0;
    fern::Node* target = nullptr;
    auto* listener = fern::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Animate::AnimationFrameDisplayedNotification, [&](fern::EventCustom* event) {
            auto* data = static_cast<Animate::AnimationFrameData*>(event->getUserData());
            target = data->target;
            // Adds rather than assigns, so a total of 7 means that the event came exactly once.
            heard += data->userInfo->at("step").asInt();
        });
    animate->startWithTarget(sprite);
    animate->update(0.2f);
    EXPECT_EQ(heard, 0);
    // Equal delays split the pass at 0.5: 0.2 is still in the first frame, 0.7 in the second.
    animate->update(0.7f);
    EXPECT_EQ(heard, 7);
    EXPECT_EQ(target, sprite);
    // The listener captures local variables by reference, so it must be gone before they are.
    fern::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

}  // namespace
