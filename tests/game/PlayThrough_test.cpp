#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/UserDefault.h"
#include "game/PlayRules.h"
#include "game/RQ_App.h"
#include "game/RQ_Menu.h"
#include "game/RQ_Play.h"
#include "platform/GLView.h"
#include "renderer/Image.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "shell/ios/GameRunScript.h"
#include "support/ShellGameFixture.h"
#include "text/LabelAtlas.h"

namespace {

// One frame as drawn, read back from the GL view; rows run bottom-up, as the design canvas does.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// A picture of the game's resources, as decoded from its file; rows run top-down.
struct Picture {
    explicit Picture(const std::string& file) {
        loaded = image.initWithImageFile(std::string(FERN_GAME_RES_DIR) + "/hd/" + file);
    }
    const std::uint8_t* at(int x, int y) const {
        return image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    }
    fern::Image image;
    bool loaded = false;
};

bool close(const std::uint8_t* a, const std::uint8_t* b) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > 40) return false;
    }
    return true;
}

// The share of the picture's opaque pixels in the given cell (a cell of a strip, or the whole picture) that
// the frame shows unchanged with the cell's bottom-left corner at (left, bottom). Each fourth pixel is
// compared; pixels at the edges of shapes may be blended by filtering, so a full match is not expected.
double match(const Frame& frame, const Picture& picture, int cellX, int cellWidth, int left, int bottom) {
    const int height = picture.image.getHeight();
    int opaque = 0;
    int same = 0;
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < cellWidth; x += 2) {
            const std::uint8_t* p = picture.at(cellX + x, y);
            if (p[3] != 255) continue;
            const int fx = left + x;
            const int fy = bottom + height - 1 - y;
            if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
            ++opaque;
            same += close(frame.at(fx, fy), p);
        }
    }
    return opaque ? double(same) / opaque : 0;
}

// The game from launch through the platform shell, on the offscreen surface: the clock stepped by hand,
// both random sources fixed, the touches going in as the platform's finger events.
class PlayThrough : public fern_test::ShellGameFixture {
protected:
    void SetUp() override {
        ShellGameFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(controller.applicationDidFinishLaunchingWithOptions());
        frames(2);
    }

    void seconds(double span) { frames(static_cast<int>(span * 60 + 0.5)); }

    static Frame grab() {
        Frame frame;
        const fern::Size size = fern::Director::getInstance()->getOpenGLView()->getFrameSize();
        frame.width = static_cast<int>(size.width);
        frame.height = static_cast<int>(size.height);
        frame.rgba.resize(static_cast<size_t>(frame.width) * frame.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        return frame;
    }

    template <class Layer>
    static Layer* runningLayer() {
        fern::Scene* scene = fern::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (fern::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<Layer*>(child)) return layer;
        }
        return nullptr;
    }

    // How well the frame shows the picture centred at a design point (one design point is one pixel here).
    static double pictureAt(const Frame& frame, const std::string& file, const fern::Vec2& centre) {
        const Picture picture(file);
        EXPECT_TRUE(picture.loaded) << file;
        if (!picture.loaded) return 0;
        const int w = picture.image.getWidth();
        const int h = picture.image.getHeight();
        return match(frame, picture, 0, w, static_cast<int>(centre.x - w / 2.0f),
                     static_cast<int>(centre.y - h / 2.0f));
    }

    // The digits a digit label shows, each read as the strip's cell the frame matches best.
    static std::string readDigits(const Frame& frame, fern::Node* parent, int tag, const std::string& strip) {
        auto* label = dynamic_cast<fern::LabelAtlas*>(parent->getChildByTag(tag));
        if (!label) return "(no label)";
        const Picture picture(strip);
        if (!picture.loaded) return "(no strip)";
        const int cell = picture.image.getWidth() / 10;
        const fern::Vec2 origin = label->convertToWorldSpace(fern::Vec2::ZERO);
        std::string read;
        for (size_t i = 0; i < label->getString().size(); ++i) {
            int best = -1;
            double bestScore = 0.6;  // below this, no digit is there
            for (int digit = 0; digit < 10; ++digit) {
                const double score = match(frame, picture, digit * cell, cell,
                                           static_cast<int>(origin.x) + static_cast<int>(i) * cell,
                                           static_cast<int>(origin.y));
                if (score > bestScore) {
                    best = digit;
                    bestScore = score;
                }
            }
            read += best < 0 ? '?' : char('0' + best);
        }
        return read;
    }

    static fern::Vec2 resultRow(float y) {
        const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
        return {visible.width / 2, y + buttonRowShift(visible)};
    }

    void tap(const fern::Vec2& at) {
        GameRunScript::touch(GameRunScript::TouchPhase::Began, at);
        frames(1);
        GameRunScript::touch(GameRunScript::TouchPhase::Ended, at);
        frames(1);
    }

    // Whether a jump from x now would hit the boss: the play scene's own rules run ahead frame by frame.
    static bool jumpHits(const RQ_Play& play, float x) {
        const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
        fern::Vec2 boss = play.boss->getPosition();
        fern::Vec2 velocity = play.bossVelocity;
        const float ground = play.role->getPositionY();
        // Two frames go by while the finger moves the role and lets go.
        for (int i = 0; i < 2; ++i) stepBoss(boss, velocity, visible);
        for (int frame = 1; frame <= 72; ++frame) {
            stepBoss(boss, velocity, visible);
            const fern::Vec2 role(x, ground + (visible.height - 300) * frame / 72.0f);
            if (roleHitsBoss(role, boss)) return true;
        }
        return false;
    }

    // Moves the role to x with a drag and lets go, so it jumps.
    void dragAndJump(const RQ_Play& play, float x) {
        const fern::Vec2 from(play.role->getPositionX(), 200);
        GameRunScript::touch(GameRunScript::TouchPhase::Began, from);
        frames(1);
        GameRunScript::touch(GameRunScript::TouchPhase::Moved, {x, 200});
        frames(1);
        GameRunScript::touch(GameRunScript::TouchPhase::Ended, {x, 200});
        frames(1);
    }

    // The middle of the widest run of x (in steps of 10 points) where jumpHits says `hit`.
    static std::optional<float> aim(const RQ_Play& play, bool hit) {
        const float width = fern::Director::getInstance()->getVisibleSize().width;
        float bestStart = 0;
        int bestLength = 0;
        int length = 0;
        for (float x = 40; x <= width - 40; x += 10) {
            if (jumpHits(play, x) == hit) {
                if (++length > bestLength) {
                    bestLength = length;
                    bestStart = x - 10 * (length - 1);
                }
            } else {
                length = 0;
            }
        }
        if (bestLength == 0) return std::nullopt;
        return bestStart + 10 * (bestLength - 1) / 2.0f;
    }
};

TEST_F(PlayThrough, FromLaunchThroughAHitAndAMissToTheResultAndBackToTheTitle) {
    // The title: no review state from the unreachable server, so the title scene comes first.
    ASSERT_NE(runningLayer<RQ_Menu>(), nullptr);
    const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
    const fern::Vec2 start(visible.width / 2, 393 + buttonRowShift(visible));
    Frame frame = grab();
    EXPECT_GT(pictureAt(frame, "btn_start.png", start), 0.8);
    // The title hangs from 100 points below the top.
    const float titleHeight = static_cast<float>(Picture("txt_cover.png").image.getHeight());
    EXPECT_GT(pictureAt(frame, "txt_cover.png", {visible.width / 2, visible.height - 100 - titleHeight / 2}),
              0.8);

    // Start: the cross-fade, then the play scene with both scores at 0.
    tap(start);
    seconds(0.7);
    RQ_Play* play = runningLayer<RQ_Play>();
    ASSERT_NE(play, nullptr);
    frame = grab();
    EXPECT_EQ(readDigits(frame, play->gameLayer, RQ_Play::kScoreDigitsTag, "best09.png"), "0");
    EXPECT_EQ(readDigits(frame, play->gameLayer, RQ_Play::kBestDigitsTag, "best09.png"), "0");

    // A jump aimed at the boss scores.
    std::optional<float> hitX = aim(*play, true);
    ASSERT_TRUE(hitX);
    dragAndJump(*play, *hitX);
    EXPECT_NEAR(play->role->getPositionX(), *hitX, 1.0);
    seconds(1.2);
    EXPECT_EQ(RQ_App::getInstance()->score, 1);
    EXPECT_FLOAT_EQ(play->bossSpeed, 5.3f);
    frame = grab();
    EXPECT_EQ(readDigits(frame, play->gameLayer, RQ_Play::kScoreDigitsTag, "best09.png"), "1");

    // Back on the ground and the boss flying again, a jump away from it misses and ends the game.
    seconds(0.5);
    ASSERT_EQ(play->state, 0);
    std::optional<float> missX = aim(*play, false);
    ASSERT_TRUE(missX);
    dragAndJump(*play, *missX);
    seconds(2.5);
    ASSERT_TRUE(play->gameOver);
    ASSERT_TRUE(play->resultLayer->isVisible());
    frame = grab();
    EXPECT_EQ(readDigits(frame, play->resultLayer, RQ_Play::kResultScoreTag, "over09.png"), "1");
    EXPECT_EQ(readDigits(frame, play->resultLayer, RQ_Play::kResultBestTag, "best09.png"), "1");
    EXPECT_GT(pictureAt(frame, "btn_main.png", resultRow(259)), 0.8);
    EXPECT_EQ(fern::UserDefault::getInstance()->getIntegerForKey("info_best_num"), 1);

    // The main button leads back to the title.
    tap(resultRow(259));
    seconds(0.7);
    ASSERT_NE(runningLayer<RQ_Menu>(), nullptr);
    EXPECT_EQ(runningLayer<RQ_Play>(), nullptr);
    frame = grab();
    EXPECT_GT(pictureAt(frame, "btn_start.png", start), 0.8);
}

}  // namespace
