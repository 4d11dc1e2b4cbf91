// The warm-up after the first frame: the first cross-fade then draws only in ways drawn before it, so the
// GL driver builds no code in the fade's frame.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/Director.h"
#include "game/AppDelegate.h"
#include "game/GameRandom.h"
#include "game/PlayRules.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/data/Bundle.h"
#include "host/views/Screen.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"
#include "scene/TransitionCrossFade.h"
#include "shell/ios/AppController.h"
#include "shell/ios/GameRunScript.h"
#include "shell/ios/ProgramWarmUp.h"
#include "support/DirectorFixtures.h"
#include "support/GLRecorder.h"
#include "support/TemporaryFolder.h"

namespace {

// What the driver builds code for when something first draws: the program, the blending and depth test,
// and how the program's texture is sampled.
struct DrawWay {
    double program = 0;
    double blend = 0;
    double source = GL_ONE;
    double destination = GL_ZERO;
    double depthTest = 0;
    double minFilter = 0;
    double magFilter = 0;

    auto key() const {
        return std::tie(program, blend, source, destination, depthTest, minFilter, magFilter);
    }
    bool operator<(const DrawWay& other) const { return key() < other.key(); }
};

std::ostream& operator<<(std::ostream& out, const DrawWay& way) {
    return out << "program " << way.program << ", blend " << way.blend << " (" << way.source << ", "
               << way.destination << "), depth test " << way.depthTest << ", filters " << way.minFilter << "/"
               << way.magFilter;
}

bool samplesATexture(GLuint program) {
    return glGetUniformLocation(program, "FN_Texture0") >= 0;
}

// The way of each draw call among `calls`, from the GL state the calls before it set.
std::vector<DrawWay> drawWays(const std::vector<fern_test::GLCall>& calls) {
    std::vector<DrawWay> ways;
    DrawWay state;
    int unit = 0;
    std::map<int, double> bound;
    // GL's own defaults for a texture whose filters were never set.
    std::map<double, std::pair<double, double>> filters;
    for (const fern_test::GLCall& call : calls) {
        const std::vector<double>& a = call.args;
        if (call.name == "glUseProgram") {
            state.program = a[0];
        } else if ((call.name == "glEnable" || call.name == "glDisable") && a[0] == GL_BLEND) {
            state.blend = call.name == "glEnable";
        } else if ((call.name == "glEnable" || call.name == "glDisable") && a[0] == GL_DEPTH_TEST) {
            state.depthTest = call.name == "glEnable";
        } else if (call.name == "glBlendFunc") {
            state.source = a[0];
            state.destination = a[1];
        } else if (call.name == "glActiveTexture") {
            unit = static_cast<int>(a[0]) - GL_TEXTURE0;
        } else if (call.name == "glBindTexture" && a[0] == GL_TEXTURE_2D) {
            bound[unit] = a[1];
        } else if (call.name == "glTexParameteri" && a[0] == GL_TEXTURE_2D) {
            auto found =
                filters.emplace(bound[unit], std::make_pair(GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR)).first;
            if (a[1] == GL_TEXTURE_MIN_FILTER) found->second.first = a[2];
            if (a[1] == GL_TEXTURE_MAG_FILTER) found->second.second = a[2];
        } else if (call.name == "glDrawArrays" || call.name == "glDrawElements") {
            DrawWay way = state;
            if (samplesATexture(static_cast<GLuint>(state.program))) {
                auto found = filters.find(bound[0]);
                way.minFilter = found == filters.end() ? GL_NEAREST_MIPMAP_LINEAR : found->second.first;
                way.magFilter = found == filters.end() ? GL_LINEAR : found->second.second;
            }
            ways.push_back(way);
        }
    }
    return ways;
}

// The game launched through the platform shell on the offscreen surface, its clock stepped by hand.
class ProgramWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        host::Clock::install(&clock);
        ASSERT_TRUE(host::Screen::main().startVideo());
        host::Bundle::main().setResourcePath(FERN_GAME_RES_DIR);
        fern::FileUtils::destroyInstance();
        setGameArc4random([] { return 0u; });
        setGameRand([] { return 0; });
    }
    void TearDown() override {
        setGameArc4random(nullptr);
        setGameRand(nullptr);
        fern_test::purgeDirector();
        host::Clock::install(nullptr);
    }

    void frame() {
        clock.advance(1.0 / 60);
        host::RunLoop::main().step();
    }

    // Launches the game and draws its first frame, warmed up or not, then taps the title's start: the
    // recorded calls, and where the frame that begins the cross-fade starts and ends among them.
    void launchAndStartTheFade(bool warmUp) {
        ASSERT_TRUE(controller.applicationDidFinishLaunchingWithOptions());
        frame();
        ASSERT_GT(fern::Director::getInstance()->getTotalFrames(), 0u);
        if (warmUp) ProgramWarmUp::drawOnce();
        const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
        const fern::Vec2 start(visible.width / 2, 393 + buttonRowShift(visible));
        GameRunScript::touch(GameRunScript::TouchPhase::Began, start);
        frame();
        GameRunScript::touch(GameRunScript::TouchPhase::Ended, start);
        for (int frames = 0; frames < 10 && !fading(); ++frames) {
            fadeFrameStart = recorder.calls().size();
            frame();
        }
        ASSERT_TRUE(fading()) << "the tap on start began no cross-fade";
    }

    static bool fading() {
        return dynamic_cast<fern::TransitionCrossFade*>(fern::Director::getInstance()->getRunningScene());
    }

    // The ways the fade's first frame draws that nothing drew before it.
    std::string newWaysInTheFadesFrame() const {
        const std::vector<fern_test::GLCall>& calls = recorder.calls();
        const std::vector<DrawWay> before = drawWays({calls.begin(), calls.begin() + fadeFrameStart});
        const std::vector<DrawWay> all = drawWays(calls);
        const std::set<DrawWay> drawn(before.begin(), before.end());
        std::ostringstream fresh;
        for (size_t i = before.size(); i < all.size(); ++i) {
            if (!drawn.count(all[i])) fresh << all[i] << "\n";
        }
        return fresh.str();
    }

    fern_test::TemporaryFolder data;
    host::ManualClock clock;
    fern_test::GLRecorder recorder;
    AppDelegate application;
    AppController controller;
    size_t fadeFrameStart = 0;
};

TEST_F(ProgramWarmUpTest, AfterItTheFirstCrossFadeDrawsOnlyInWaysDrawnBefore) {
    launchAndStartTheFade(true);
    EXPECT_EQ(newWaysInTheFadesFrame(), "");
    int links = 0;
    for (size_t i = fadeFrameStart; i < recorder.calls().size(); ++i)
        links += recorder.calls()[i].name == "glLinkProgram";
    EXPECT_EQ(links, 0);
}

// Without it the fade's frame draws its colour layer and its pictures in ways nothing drew before: what
// the first test sees is the warm-up's doing.
TEST_F(ProgramWarmUpTest, WithoutItTheFirstCrossFadeDrawsInNewWays) {
    launchAndStartTheFade(false);
    EXPECT_NE(newWaysInTheFadesFrame(), "");
}

}  // namespace
