// The warm-up after the first frame: the first cross-fade then draws only in ways drawn before it, so the
// GL driver builds no code in the fade's frame.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/Director.h"
#include "game/PlayRules.h"
#include "scene/Scene.h"
#include "scene/TransitionCrossFade.h"
#include "shell/ios/GameRunScript.h"
#include "shell/ios/ProgramWarmUp.h"
#include "support/GLRecorder.h"
#include "support/ShellGameFixture.h"

namespace {

// What the driver builds code for when something first draws: the program, the blending and depth test,
// and how the program's texture is sampled (its filters, and whether its sides are powers of two).
struct DrawWay {
    double program = 0;
    double blend = 0;
    double source = GL_ONE;
    double destination = GL_ZERO;
    double depthTest = 0;
    double minFilter = 0;
    double magFilter = 0;
    bool widthIsPowerOfTwo = false;
    bool heightIsPowerOfTwo = false;

    auto key() const {
        return std::tie(program, blend, source, destination, depthTest, minFilter, magFilter,
                        widthIsPowerOfTwo, heightIsPowerOfTwo);
    }
    bool operator<(const DrawWay& other) const { return key() < other.key(); }
};

std::ostream& operator<<(std::ostream& out, const DrawWay& way) {
    return out << "program " << way.program << ", blend " << way.blend << " (" << way.source << ", "
               << way.destination << "), depth test " << way.depthTest << ", filters " << way.minFilter << "/"
               << way.magFilter << ", sides of powers of two " << way.widthIsPowerOfTwo << "/"
               << way.heightIsPowerOfTwo;
}

bool isPowerOfTwo(double side) {
    const auto value = static_cast<long>(side);
    return value > 0 && (value & (value - 1)) == 0;
}

bool samplesATexture(GLuint program) {
    return glGetUniformLocation(program, "FN_Texture0") >= 0;
}

// A draw call: its way, the frame buffer it drew into, and where it stands among the calls.
struct Draw {
    DrawWay way;
    double framebuffer = 0;
    size_t call = 0;
};

// Each draw call among `calls`, with its way from the GL state the calls before it set.
std::vector<Draw> draws(const std::vector<fern_test::GLCall>& calls) {
    std::vector<Draw> found;
    DrawWay state;
    double framebuffer = 0;
    int unit = 0;
    std::map<int, double> bound;
    // GL's own defaults for a texture whose filters were never set.
    std::map<double, std::pair<double, double>> filters;
    std::map<double, std::pair<bool, bool>> sides;
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& name = calls[i].name;
        const std::vector<double>& a = calls[i].args;
        if (name == "glUseProgram") {
            state.program = a[0];
        } else if ((name == "glEnable" || name == "glDisable") && a[0] == GL_BLEND) {
            state.blend = name == "glEnable";
        } else if ((name == "glEnable" || name == "glDisable") && a[0] == GL_DEPTH_TEST) {
            state.depthTest = name == "glEnable";
        } else if (name == "glBlendFunc") {
            state.source = a[0];
            state.destination = a[1];
        } else if (name == "glBindFramebuffer") {
            framebuffer = a[1];
        } else if (name == "glActiveTexture") {
            unit = static_cast<int>(a[0]) - GL_TEXTURE0;
        } else if (name == "glBindTexture" && a[0] == GL_TEXTURE_2D) {
            bound[unit] = a[1];
        } else if (name == "glTexParameteri" && a[0] == GL_TEXTURE_2D) {
            auto texture =
                filters.emplace(bound[unit], std::make_pair(GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR)).first;
            if (a[1] == GL_TEXTURE_MIN_FILTER) texture->second.first = a[2];
            if (a[1] == GL_TEXTURE_MAG_FILTER) texture->second.second = a[2];
        } else if (name == "glTexImage2D" && a[0] == GL_TEXTURE_2D && a[1] == 0) {
            sides[bound[unit]] = {isPowerOfTwo(a[3]), isPowerOfTwo(a[4])};
        } else if (name == "glDrawArrays" || name == "glDrawElements") {
            DrawWay way = state;
            if (samplesATexture(static_cast<GLuint>(state.program))) {
                auto texture = filters.find(bound[0]);
                way.minFilter = texture == filters.end() ? GL_NEAREST_MIPMAP_LINEAR : texture->second.first;
                way.magFilter = texture == filters.end() ? GL_LINEAR : texture->second.second;
                std::tie(way.widthIsPowerOfTwo, way.heightIsPowerOfTwo) = sides[bound[0]];
            }
            found.push_back({way, framebuffer, i});
        }
    }
    return found;
}

// The game launched through the platform shell on the offscreen surface, its clock stepped by hand, its
// GL calls recorded.
class ProgramWarmUpTest : public fern_test::ShellGameFixture {
protected:
    void TearDown() override {
        // The fade plays out first: the director's reset does not clean up a fade's incoming scene, whose
        // running actions would then keep it.
        for (int frames = 0; frames < 120 && fading(); ++frames) frame();
        ShellGameFixture::TearDown();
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

    // The ways the fade's first frame draws onto the screen that nothing drew before: its colour layer
    // and its two pictures. (The scenes pictured in that frame are drawn as they are drawn on screen.)
    std::string newWaysOnTheScreenInTheFadesFrame() const {
        const std::vector<fern_test::GLCall>& calls = recorder.calls();
        double screen = 0;
        for (size_t i = 0; i < fadeFrameStart; ++i) {
            if (calls[i].name == "glBindFramebuffer") screen = calls[i].args[1];
        }
        std::set<DrawWay> drawn;
        std::ostringstream fresh;
        for (const Draw& draw : draws(calls)) {
            if (draw.call < fadeFrameStart) {
                drawn.insert(draw.way);
            } else if (draw.framebuffer == screen && !drawn.count(draw.way)) {
                fresh << draw.way << "\n";
            }
        }
        return fresh.str();
    }

    fern_test::GLRecorder recorder;
    size_t fadeFrameStart = 0;
};

TEST_F(ProgramWarmUpTest, AfterItTheFirstCrossFadeDrawsOnlyInWaysDrawnBefore) {
    launchAndStartTheFade(true);
    EXPECT_EQ(newWaysOnTheScreenInTheFadesFrame(), "");
    int links = 0;
    for (size_t i = fadeFrameStart; i < recorder.calls().size(); ++i)
        links += recorder.calls()[i].name == "glLinkProgram";
    EXPECT_EQ(links, 0);
}

// Without it the fade's frame draws its colour layer and its pictures in ways nothing drew before: what
// the first test sees is the warm-up's doing.
TEST_F(ProgramWarmUpTest, WithoutItTheFirstCrossFadeDrawsInNewWays) {
    launchAndStartTheFade(false);
    EXPECT_NE(newWaysOnTheScreenInTheFadesFrame(), "");
}

}  // namespace
