#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/app/ManualClock.h"
#include "host/gl/GLContext.h"
#include "host/gl/GLExtensions.h"
#include "host/input/TextUnits.h"
#include "host/views/Button.h"
#include "host/views/Image.h"
#include "host/views/ImageView.h"
#include "host/views/Label.h"
#include "host/views/TextField.h"
#include "host/views/TextView.h"
#include "host/views/ViewCompositor.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "support/GLRecorder.h"
#include "support/OverlayFixture.h"
#include "support/PngPictures.h"
#include "support/ShapedTextTable.h"
#include "support/TextRuns.h"

namespace {

constexpr Pixel kYellow{255, 255, 0, 255};

// 40 x 20 pixels: the top half green on the left and yellow on the right, the bottom half red.
std::shared_ptr<host::Image> quarters() {
    return host::Image::imageWithData(fern_test::pngPicture(40, 20, [](unsigned x, unsigned y) {
        if (y >= 10) return kRed;
        return x < 20 ? kGreen : kYellow;
    }));
}

// A program of the test's own, standing for one of the engine's.
GLuint linkedProgram() {
    const char* sources[] = {"void main() { gl_Position = vec4(0.0); }",
                             "void main() { gl_FragColor = vec4(1.0); }"};
    const GLuint program = glCreateProgram();
    const GLenum types[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
        const GLuint shader = glCreateShader(types[i]);
        glShaderSource(shader, 1, &sources[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

bool near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// The engine's frame is plain blue; the views lie over the 320 x 568 point surface at scale 2.
class ViewCompositorTest : public OverlayFixture {
protected:
    void TearDown() override {
        host::Clock::install(nullptr);
        OverlayFixture::TearDown();
    }

    const host::ViewCompositor& compositor() const { return *eaglView().context()->compositor(); }
};

TEST_F(ViewCompositorTest, BackgroundsAndPicturesLieOverTheFrameAndLeaveTheRestAsTheEngineDrewIt) {
    frame();
    const std::vector<Pixel> engineOnly = wholeFrame();

    host::View red({{10, 20}, {100, 50}});
    red.setBackgroundColor({1, 0, 0, 1});
    host::ImageView picture({{100, 200}, {80, 40}});
    picture.setImage(quarters());
    host::View half({{200, 400}, {60, 60}});
    half.setBackgroundColor({1, 1, 1, 0.5});
    for (host::View* view : {&red, static_cast<host::View*>(&picture), &half}) eaglView().addSubview(*view);
    frame();

    EXPECT_EQ(at(15, 25), kRed);
    EXPECT_EQ(at(109, 69), kRed);
    EXPECT_EQ(at(111, 25), kBlue);
    // The picture stretched over its view, right way up.
    EXPECT_TRUE(near(at(110, 205), kGreen)) << at(110, 205);
    EXPECT_TRUE(near(at(170, 205), kYellow)) << at(170, 205);
    EXPECT_TRUE(near(at(140, 235), kRed)) << at(140, 235);
    EXPECT_TRUE(near(at(230, 430), {128, 128, 255, 255})) << at(230, 430);

    // Outside the three views every pixel is the engine's.
    const std::vector<Pixel> composited = wholeFrame();
    const host::Rect covered[] = {red.frame(), picture.frame(), half.frame()};
    int differing = 0;
    for (int y = 0; y < 1136; ++y) {
        for (int x = 0; x < 640; ++x) {
            const host::Point point{(x + 0.5) / 2, (1135 - y + 0.5) / 2};
            bool inside = false;
            for (const host::Rect& rect : covered) inside = inside || rect.contains(point);
            if (!inside && !(composited[y * 640 + x] == engineOnly[y * 640 + x])) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(ViewCompositorTest, HiddenAndSeeThroughViewsDrawNothingAndNeitherDoTheirSubviews) {
    host::View parent({{50, 50}, {100, 100}});
    parent.setBackgroundColor({1, 0, 0, 1});
    host::View child({{10, 10}, {20, 20}});
    child.setBackgroundColor({0, 1, 0, 1});
    parent.addSubview(child);
    eaglView().addSubview(parent);

    parent.setHidden(true);
    frame();
    EXPECT_EQ(at(55, 55), kBlue);
    EXPECT_EQ(at(65, 65), kBlue);
    EXPECT_EQ(compositor().drawnQuads(), 0u);

    parent.setHidden(false);
    parent.setAlpha(0);
    frame();
    EXPECT_EQ(at(65, 65), kBlue);

    parent.setAlpha(1);
    child.setHidden(true);
    frame();
    EXPECT_EQ(at(55, 55), kRed);
    EXPECT_EQ(at(65, 65), kRed);
    child.setHidden(false);
    frame();
    EXPECT_EQ(at(65, 65), kGreen);
}

TEST_F(ViewCompositorTest, WithNothingInFrontOfTheGLViewPresentingMakesNoGLCall) {
    host::View hidden({{0, 0}, {100, 100}});
    hidden.setBackgroundColor({1, 0, 0, 1});
    hidden.setHidden(true);
    eaglView().addSubview(hidden);
    // Behind the GL view: a sibling before it in its window.
    host::View window({{0, 0}, {320, 568}});
    host::View behind({{0, 0}, {320, 568}});
    behind.setBackgroundColor({1, 0, 0, 1});
    window.addSubview(behind);
    window.addSubview(eaglView());
    frame();
    fern_test::GLRecorder recorder;
    glView().swapBuffers();
    // Offscreen, presenting only hands the frame to the driver, as a swap would.
    std::vector<std::string> calls;
    for (const fern_test::GLCall& call : recorder.calls()) {
        if (call.name != "glFlush") calls.push_back(call.name);
    }
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(at(50, 50), kBlue);
    eaglView().removeFromSuperview();
}

TEST_F(ViewCompositorTest, ViewsAboveTheGLViewInItsWindowAreDrawnThroughTheirTransforms) {
    host::View window({{0, 0}, {320, 568}});
    window.addSubview(eaglView());
    host::View above({{100, 100}, {40, 20}});
    above.setBackgroundColor({1, 0, 0, 1});
    above.setTransform(host::AffineTransform::scale(2, 2));
    window.addSubview(above);
    frame();
    // Doubled about its centre (120, 110): from (80, 90) to (160, 130).
    EXPECT_EQ(at(82, 92), kRed);
    EXPECT_EQ(at(158, 128), kRed);
    EXPECT_EQ(at(78, 110), kBlue);
    EXPECT_EQ(at(120, 132), kBlue);

    // The GL view moved up (as for the keyboard): what lies above it in the window stays where it is on
    // the screen, so it moves down on the GL view's frame.
    eaglView().setCenter({160, 284 - 50});
    frame();
    EXPECT_EQ(at(82, 142), kRed);
    EXPECT_EQ(at(82, 92 - 4), kBlue);
    eaglView().setCenter({160, 284});
    eaglView().removeFromSuperview();
}

TEST_F(ViewCompositorTest, RunningAnimationsMoveWhatIsDrawnBetweenTheirValues) {
    host::ManualClock clock;
    host::Clock::install(&clock);
    host::View pulse({{140, 270}, {40, 20}});
    pulse.setBackgroundColor({1, 0, 0, 1});
    eaglView().addSubview(pulse);
    host::View::animateKeyframes(
        pulse, 1.0, 0, [&pulse] { pulse.setTransform(host::AffineTransform::scale(2, 2)); }, nullptr);

    // The half-width of the red box along the centre row (y = 280), for each moment.
    const struct {
        double seconds;
        double halfWidth;
    } moments[] = {{0, 20}, {0.5, 30}, {1.0, 40}, {2.0, 40}};
    double elapsed = 0;
    for (const auto& moment : moments) {
        clock.advance(moment.seconds - elapsed);
        elapsed = moment.seconds;
        frame();
        EXPECT_EQ(at(160 + moment.halfWidth - 1, 280), kRed) << moment.seconds;
        EXPECT_EQ(at(160 + moment.halfWidth + 1, 280), kBlue) << moment.seconds;
    }

    // A fade: halfway through, half the colour.
    host::View::animateKeyframes(
        pulse, 1.0, 0, [&pulse] { pulse.setAlpha(0); }, nullptr);
    clock.advance(0.5);
    frame();
    EXPECT_TRUE(near(at(160, 280), {128, 0, 128, 255})) << at(160, 280);
}

TEST_F(ViewCompositorTest, APictureIsUploadedOnceAndAgainOnlyWhenItChanges) {
    host::Button button(host::Button::Type::Custom, {{0, 0}, {320, 50}});
    auto first = quarters();
    button.setBackgroundImage(first, host::ControlState::Normal);
    eaglView().addSubview(button);
    frame();
    const int afterFirst = compositor().textureUploads();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(compositor().textureUploads(), afterFirst);

    button.setBackgroundImage(host::Image::imageWithData(fern_test::solidPng(8, 8, kGreen)),
                              host::ControlState::Normal);
    frame();
    frame();
    EXPECT_EQ(compositor().textureUploads(), afterFirst + 1);
    EXPECT_EQ(at(160, 25), kGreen);
    // The first picture is still held here, so going back to it uploads nothing.
    button.setBackgroundImage(first, host::ControlState::Normal);
    frame();
    EXPECT_EQ(compositor().textureUploads(), afterFirst + 1);
}

TEST_F(ViewCompositorTest, TheEnginesGLStateIsAsItWasAfterTheOverlayIsDrawn) {
    host::View overlay({{0, 0}, {50, 50}});
    overlay.setBackgroundColor({1, 0, 0, 1});
    eaglView().addSubview(overlay);
    host::ImageView picture({{60, 0}, {40, 20}});
    picture.setImage(quarters());
    eaglView().addSubview(picture);

    GLuint textures[2];
    glGenTextures(2, textures);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    const GLuint program = linkedProgram();
    const host::GLExtensions& gl = eaglView().context()->extensions();
    GLuint vertexArray = 0;
    if (gl.hasVertexArrayObject()) {
        gl.genVertexArraysOES(1, &vertexArray);
        gl.bindVertexArrayOES(vertexArray);
    }

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A state the engine could leave behind.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_UNSIGNED_BYTE, GL_TRUE, 12, reinterpret_cast<const void*>(8));
    glDisableVertexAttribArray(1);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_DST_ALPHA);
    glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_FUNC_ADD);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, 2, 2);
    glEnable(GL_DEPTH_TEST);
    glViewport(1, 2, 3, 4);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glUseProgram(program);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glView().swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    auto integer = [](GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    };
    auto attribute = [](GLuint index, GLenum name) {
        GLint value = 0;
        glGetVertexAttribiv(index, name, &value);
        return value;
    };
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[1]));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[0]));
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffer));
    if (vertexArray) {
        EXPECT_EQ(integer(0x85B5), static_cast<GLint>(vertexArray));
    }
    EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_SIZE), 3);
    EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_UNSIGNED_BYTE);
    EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 12);
    EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffer));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, reinterpret_cast<void*>(8));
    EXPECT_EQ(attribute(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_ZERO);
    EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GL_DST_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 4);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[1]);
    EXPECT_FALSE(mask[3]);
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 8);

    // And the overlay was drawn all the same.
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(at(25, 25).r, 255);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDisableVertexAttribArray(0);
    if (vertexArray) {
        gl.bindVertexArrayOES(0);
        gl.deleteVertexArraysOES(1, &vertexArray);
    }
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(2, textures);
    glViewport(0, 0, 640, 1136);
}

// A view that shows text, where it is and a way to set its text.
struct TextShowingView {
    const char* what;
    host::Rect box;
    std::function<void(const std::string&)> setText;
};

class ViewCompositorText : public ViewCompositorTest {
protected:
    // A megabyte of `cycle` after a word shows what a shorter run does, and costs `view` no more than the
    // allowance over the shortest such run (bytesThatFill), or over `leastBytes` of it when more. A run
    // that takes room but shows no ink (tabs) is followed by `end` while the shortest is looked for, so
    // that it is one that fills what the view shows.
    void expectALongRunCostsWhatItsViewShows(const TextShowingView& view, const char* what,
                                             const std::string& cycle, const std::string& end = "",
                                             std::size_t leastBytes = 0);

private:
    int _laidOut = 0;
};

TEST_F(ViewCompositorText, ATextFieldShowsItsPlaceholderThenTheTypedLineAndTheCaretWhileEditing) {
    host::TextField field({{20, 100}, {280, 40}});
    field.setBackgroundColor({1, 1, 1, 1});
    field.setPlaceholder("Name");
    field.setTextColor(host::Color{1, 0, 0, 1});
    eaglView().addSubview(field);
    const host::Rect box{{20, 100}, {280, 40}};
    const Pixel grey{179, 179, 179, 255};
    const Pixel caretBlue{0, 122, 255, 255};

    frame();
    EXPECT_EQ(count(box, kRed, 20), 0);
    EXPECT_GT(count(box, grey, 20), 20);

    ASSERT_TRUE(field.becomeFirstResponder());
    frame();
    EXPECT_GT(count({{20, 100}, {4, 40}}, caretBlue, 20), 20);

    for (const char* letter : {"H", "e", "l", "l", "o"}) field.insertText(letter);
    frame();
    EXPECT_EQ(count(box, grey, 20), 0);
    // The typed line: red letters on the left, the caret after them, nothing at the far right.
    const int letters = count({{20, 100}, {100, 40}}, kRed, 60);
    EXPECT_GT(letters, 50);
    EXPECT_EQ(count({{24, 100}, {4, 40}}, caretBlue, 20), 0);
    EXPECT_GT(count({{40, 100}, {60, 40}}, caretBlue, 20), 20);
    EXPECT_EQ(count({{200, 100}, {100, 40}}, kRed, 60), 0);

    // Secure entry shows dots, not the letters; the text stays.
    field.setSecureTextEntry(true);
    frame();
    const int dots = count({{20, 100}, {100, 40}}, kRed, 60);
    EXPECT_GT(dots, 20);
    EXPECT_NE(dots, letters);
    EXPECT_EQ(field.text(), "Hello");

    field.resignFirstResponder();
    field.setHidden(true);
    frame();
    EXPECT_EQ(count(box, kRed, 60), 0);
    EXPECT_EQ(at(30, 120), kBlue);
}

TEST_F(ViewCompositorText, LabelsAndTextViewsDrawTheirTextInTheirColour) {
    host::Label label({{10, 10}, {300, 40}});
    label.setText("Tarnhop");
    label.setTextColor({1, 0, 0, 1});
    label.setBackgroundColor(host::Color::clear());
    label.setTextAlignment(host::TextAlignment::Center);
    host::TextView textView({{10, 100}, {300, 200}});
    textView.setBackgroundColor({1, 1, 1, 1});
    textView.setText("first line\nsecond line");
    eaglView().addSubview(label);
    eaglView().addSubview(textView);
    frame();

    // Centred red letters: some in the middle, none near the edges.
    EXPECT_GT(count({{110, 10}, {100, 40}}, kRed, 60), 30);
    EXPECT_EQ(count({{10, 10}, {60, 40}}, kRed, 60), 0);
    EXPECT_EQ(count({{250, 10}, {60, 40}}, kRed, 60), 0);
    // Two lines from the top left, the rest of the view left white.
    const Pixel black{0, 0, 0, 255};
    EXPECT_GT(count({{10, 100}, {150, 30}}, black, 60), 30);
    EXPECT_GT(count({{10, 125}, {150, 30}}, black, 60), 30);
    EXPECT_EQ(count({{10, 200}, {300, 100}}, black, 60), 0);
}

// A label shows at most its number of lines, however tall its box (0: as many as the box holds).
TEST_F(ViewCompositorText, ALabelShowsNoMoreLinesThanItsNumberOfLines) {
    const host::Font font = host::Font::systemFont(17);
    const double lineHeight = host::TextRenderer::shared().lineHeight(font, 2);
    ASSERT_GT(lineHeight, 0);
    const struct {
        int numberOfLines;
        double fewestLines;
        double mostLines;
    } cases[] = {{0, 4, 10}, {2, 1.5, 2}, {3, 2.5, 3}, {1, 0.5, 1}};
    const Pixel black{0, 0, 0, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numberOfLines);
        host::Label label(host::Rect{{10, 10}, {150, 400}});
        label.setFont(font);
        label.setNumberOfLines(c.numberOfLines);
        label.setText(
            "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen");
        eaglView().addSubview(label);
        frame();
        double top = -1, bottom = -1;
        for (double y = 10; y < 410; y += 1) {
            if (count({{10, y}, {150, 1}}, black, 60) == 0) continue;
            if (top < 0) top = y;
            bottom = y + 1;
        }
        label.removeFromSuperview();
        ASSERT_GE(top, 0);
        EXPECT_GT(bottom - top, c.fewestLines * lineHeight);
        EXPECT_LE(bottom - top, c.mostLines * lineHeight);
    }
}

// A label in tail-truncation mode, the platform's default, ends text too long for it in an ellipsis: the
// longest beginning that fits with it. One in clipping mode shows the text up to its edge.
TEST_F(ViewCompositorText, ALabelThatTruncatesItsTailEndsCutTextInAnEllipsis) {
    const std::string text = "Tarnhop: a new level is out, play it now";
    const std::string ellipsis = "\xE2\x80\xA6";
    const host::Font font = host::Font::systemFont(17);
    std::string fits;
    for (std::size_t length = text.size(); fits.empty() && length > 0; --length) {
        host::TextRenderer::Picture picture;
        const host::TextRenderer::Style style{font, {0, 0, 0, 1}};
        const std::string beginning = text.substr(0, length) + ellipsis;
        host::TextRenderer::shared().draw(beginning, style, 1000, 100, 2, picture);
        if (text[length - 1] != ' ' && picture.caret.x <= 300) fits = beginning;
    }
    const struct {
        std::string text;
        host::LineBreakMode mode;
    } labels[] = {{text, host::LineBreakMode::TailTruncation},
                  {fits, host::LineBreakMode::Clipping},
                  {text, host::LineBreakMode::Clipping}};
    std::vector<std::unique_ptr<host::Label>> shown;
    for (const auto& label : labels) {
        shown.push_back(std::make_unique<host::Label>(host::Rect{{10, 10 + 50.0 * shown.size()}, {150, 40}}));
        shown.back()->setFont(font);
        shown.back()->setText(label.text);
        shown.back()->setLineBreakMode(label.mode);
        eaglView().addSubview(*shown.back());
    }
    frame();
    auto same = [this](double below) {
        for (double y = 10; y < 50; y += 0.5) {
            for (double x = 10; x < 160; x += 0.5) {
                if (!(at(x, y) == at(x, y + below))) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(same(50));
    EXPECT_FALSE(same(100));
}

// A label's text is drawn as the platform draws it: shaped, in its readers' direction, emoji in colour
// from the emoji font, and the whole of its ink inside the picture, even past a label fitted to it.
TEST_F(ViewCompositorText, ShapedTextIsDrawnAsItsReadersReadIt) {
    host::View page({{10, 80}, {300, 200}});
    page.setBackgroundColor({1, 1, 1, 1});
    eaglView().addSubview(page);
    const fern_test::TextDrawer draw = [&](const std::string& text, const fern_test::DrawnAs& as) {
        host::Label label({{40, 60}, {200, 80}});
        label.setFont(host::Font::systemFont(17));
        label.setBackgroundColor(host::Color::clear());
        if (as.red) label.setTextColor({1, 0, 0, 1});
        label.setText(text);
        if (!as.roomy) label.sizeToFit();
        page.addSubview(label);
        frame();
        label.removeFromSuperview();
        // The page, at two pixels a point.
        std::vector<std::uint8_t> rgba(600 * 400 * 4);
        glReadPixels(20, 1136 - 560, 600, 400, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return fern_test::InkPicture(600, 400, rgba.data(), {255, 255, 255}, true);
    };
    for (const fern_test::ShapedTextRow& row : fern_test::shapedTextRows()) {
        SCOPED_TRACE(row.what);
        row.check(draw);
    }
}

// One view of each kind that shows text, white, over the frame, each with a way to set its text.
struct TextShowingViews {
    using Entry = TextShowingView;

    explicit TextShowingViews(host::View& parent) {
        line.setTextAlignment(host::TextAlignment::Center);
        lines.setNumberOfLines(0);
        button.setTitleColor({0, 0, 0, 1}, host::ControlState::Normal);
        button.layoutIfNeeded();
        for (host::View* view : {static_cast<host::View*>(&line), static_cast<host::View*>(&lines),
                                 static_cast<host::View*>(&button), static_cast<host::View*>(&field),
                                 static_cast<host::View*>(&textView)}) {
            view->setBackgroundColor({1, 1, 1, 1});
            parent.addSubview(*view);
        }
    }

    host::Label line{{{10, 10}, {300, 40}}};
    host::Label lines{{{10, 60}, {300, 100}}};
    host::Button button{host::Button::Type::System, {{10, 170}, {300, 44}}};
    host::TextField field{{{10, 220}, {300, 40}}};
    host::TextView textView{{{10, 270}, {300, 100}}};
    const Entry entries[5] = {
        {"label of one line", line.frame(), [this](const std::string& text) { line.setText(text); }},
        {"label of many lines", lines.frame(), [this](const std::string& text) { lines.setText(text); }},
        {"button", button.frame(),
         [this](const std::string& text) { button.setTitle(text, host::ControlState::Normal); }},
        {"text field", field.frame(), [this](const std::string& text) { field.setText(text); }},
        {"text view", textView.frame(), [this](const std::string& text) { textView.setText(text); }},
    };
};

// Emoji, each of its own: a megabyte of them repeats few.
std::string distinctEmoji() {
    std::u16string emoji;
    for (char32_t c = 0x1F300; c < 0x1FAFF; ++c) {
        if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION)) continue;
        emoji += static_cast<char16_t>(U16_LEAD(c));
        emoji += static_cast<char16_t>(U16_TRAIL(c));
    }
    return host::toUtf8(emoji);
}

TEST_F(ViewCompositorText, AMegabyteOfTextCostsWhatItsViewShows) {
    TextShowingViews views(eaglView());
    const Pixel black{0, 0, 0, 255};
    const Pixel white{255, 255, 255, 255};
    std::string thaana, stems;
    for (int i = 0; i < 30; ++i) {
        thaana += "\xDE\xAB";         // U+07AB
        stems += "\xF0\x9D\x85\xA5";  // U+1D165
    }
    struct Text {
        std::string pattern;
        bool inColour;
    };
    const Text joined{fern_test::joinedFamily(), true};
    const Text texts[] = {
        {"many words in a row ", false},
        {"line\n", false},
        {"w", false},
        // A narrow letter and as many marks as one place keeps.
        {"l" + thaana, false},
        {"l" + stems, false},
        {distinctEmoji(), true},
        {"Hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
         "\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xAC "
         "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88\xE0\xB8\x87 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
         "\xE4\xBD\xA0\xE5\xA5\xBD "
         "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ",
         false},
        // Emoji joined into one cluster, over and over.
        joined,
    };
    // What `entry` costs `view`: a megabyte of it no more than the allowance (0.1 s) over the shortest
    // text of it that shows as much, one that fills the view (from five bytes to sixty kilobytes, by view
    // and text). Each the least of three tries, each try a text of its own, laid out anew: the renderer
    // keeps the layouts it made.
    const auto costs = [&](const TextShowingViews::Entry& view, const Text& entry) {
        const std::string& pattern = entry.pattern;
        const std::size_t fills = bytesThatFill(
            [&](std::size_t bytes) {
                view.setText(repeated(pattern, bytes));
                frame();
                return wholeFrame();
            },
            pattern.size());
        ASSERT_GT(fills, 0u) << view.what << ", " << pattern.substr(0, 16)
                             << ": no shorter text shows as much";
        const auto seconds = [&](std::size_t bytes, double budget) {
            std::string text;
            int tries = 0;
            return leastSeconds(
                [&] {
                    view.setText(pattern);
                    frame();
                    text = repeated(pattern, bytes) + std::to_string(++tries);
                },
                [&] {
                    view.setText(text);
                    frame();
                },
                budget);
        };
        const double usual = seconds(fills, 0);
        const double spent = seconds(kMegabyte, usual + megabyteAllowance());
        EXPECT_LT(spent - usual, megabyteAllowance())
            << view.what << ", " << pattern.substr(0, 16) << " against " << fills << " bytes";
        // The text from its start, in its box.
        if (entry.inColour) {
            const int pixels = static_cast<int>(view.box.size.width * view.box.size.height * 4);
            EXPECT_GT(pixels - count(view.box, white, 60), 30) << view.what << ", emoji";
        } else {
            EXPECT_GT(count(view.box, black, 60), 30) << view.what << ", " << pattern.substr(0, 16);
        }
    };
    for (const auto& view : views.entries) {
        for (const Text& entry : texts) costs(view, entry);
    }
    // A label of 2048 x 2048 pixels over the others, its part on the screen in sight.
    host::Label large({{0, 0}, {1024, 1024}});
    large.setNumberOfLines(0);
    large.setBackgroundColor({1, 1, 1, 1});
    eaglView().addSubview(large);
    const TextShowingViews::Entry largeView{"label of 2048 x 2048 pixels",
                                            {{0, 0}, {320, 568}},
                                            [&](const std::string& text) { large.setText(text); }};
    costs(largeView, joined);
}

// The engine's system-font labels are drawn by the same text drawing, into a bitmap of their own: a
// megabyte of emoji joined into one cluster, taller than the largest bitmap, costs a label of 238 x 0
// points at two pixels a point what a short text of them does, one family. Each the least of three
// tries, each try a text of its own, laid out anew: the renderer keeps the layouts it made.
TEST_F(ViewCompositorText, AMegabyteOfJoinedEmojiCostsASystemFontLabelWhatAShortTextDoes) {
    fern::FontDefinition definition;
    definition._fontName = "Helvetica";
    definition._fontSize = 40;
    definition._dimensions = fern::Size(476, 0);
    const auto draw = [&definition](const std::string& text) {
        int width = 0, height = 0;
        bool premultiplied = false;
        return fern::Device::getTextureDataForText(
            text.c_str(), definition, fern::Device::TextAlign::TOP_LEFT, width, height, premultiplied);
    };
    const std::string pattern = fern_test::joinedFamily();
    EXPECT_FALSE(draw(pattern).isNull());
    const auto seconds = [&](std::size_t bytes, double budget) {
        std::string text;
        int tries = 0;
        return leastSeconds([&] { text = repeated(pattern, bytes) + std::to_string(++tries); },
                            [&] { draw(text); }, budget);
    };
    const double usual = seconds(pattern.size(), 0);
    const double spent = seconds(kMegabyte, usual + megabyteAllowance());
    EXPECT_LT(spent - usual, megabyteAllowance());
}

void ViewCompositorText::expectALongRunCostsWhatItsViewShows(const TextShowingView& view, const char* what,
                                                             const std::string& cycle, const std::string& end,
                                                             std::size_t leastBytes) {
    const auto text = [&](std::size_t bytes) { return "Tarnhop" + repeated(cycle, bytes); };
    const std::size_t fills = bytesThatFill(
        [&](std::size_t bytes) {
            view.setText(text(bytes) + end);
            frame();
            return wholeFrame();
        },
        cycle.size());
    ASSERT_GT(fills, 0u) << view.what << ", " << what << ": no shorter run shows what a megabyte shows";
    const auto seconds = [&](std::size_t bytes, double budget) {
        const std::string shown = text(bytes);
        return leastSeconds(
            [&] {
                view.setText("Tarnhop");
                frame();
                // As many layouts made since as the renderer keeps: each try lays the text out anew.
                for (int i = 0; i < 8; ++i) {
                    host::TextRenderer::shared().measure("Tarnhop " + std::to_string(++_laidOut),
                                                         host::Font::systemFont(17), 0, false, 0, 2);
                }
            },
            [&] {
                view.setText(shown);
                frame();
            },
            budget);
    };
    const double usual = seconds(std::max(fills, leastBytes), 0);
    const double spent = seconds(kMegabyte, usual + megabyteAllowance());
    EXPECT_LT(spent - usual, megabyteAllowance())
        << view.what << ", " << what << " against " << std::max(fills, leastBytes) << " bytes";
}

// A megabyte of characters that take no room costs what a short run of them does, and shows what a
// run longer than a place keeps shows.
TEST_F(ViewCompositorText, CharactersThatTakeNoRoomCostWhatTheirViewShows) {
    TextShowingViews views(eaglView());
    for (const auto& view : views.entries) {
        for (const fern_test::TakesNoRoom& run : fern_test::runsThatTakeNoRoom())
            expectALongRunCostsWhatItsViewShows(view, run.what, run.cycle);
    }
}

// Tabs take room, each a stop's worth at the most: a megabyte of them, alone or between letters, costs
// what the view shows of them, a label of 2048 x 2048 pixels too. At a wrap they hang past the line's
// end, as many as there are, and a line of them alone ends where its text does.
TEST_F(ViewCompositorText, TabsCostWhatTheirViewShows) {
    TextShowingViews views(eaglView());
    host::Label large({{0, 0}, {1024, 1024}});
    large.setNumberOfLines(0);
    large.setBackgroundColor({1, 1, 1, 1});
    const TextShowingView largeView{"label of 2048 x 2048 pixels",
                                    {{0, 0}, {320, 568}},
                                    [&](const std::string& text) { large.setText(text); }};
    const std::pair<const char*, std::string> runs[] = {
        {"tabs", "\t"}, {"letters between tabs", "x\t"}, {"tabs between no-break spaces", "\t\xC2\xA0"}};
    for (const auto& view : views.entries) {
        for (const auto& [what, cycle] : runs) expectALongRunCostsWhatItsViewShows(view, what, cycle, "|");
    }
    // Most of this label's lines are off the screen, so no picture tells how much of a run without ink it
    // lays out: it is given at least 64 KB to lay out, what its first lines hold at a pixel a character,
    // as its text's bound allows (the screen shows the first 16 bytes of tabs).
    eaglView().addSubview(large);
    for (const auto& [what, cycle] : runs)
        expectALongRunCostsWhatItsViewShows(largeView, what, cycle, "|", 65536);
}

// A row of tabs costs a font whose pair kerning reaches blank glyphs, as many a Helvetica's does, about
// what it costs another: the tabs are not glyphs its lookups skip over, each to the next they do not.
TEST_F(ViewCompositorText, ARowOfTabsCostsAKernedFontWhatItCostsAnother) {
    host::Label label({{0, 0}, {1024, 1024}});
    label.setNumberOfLines(0);
    eaglView().addSubview(label);
    const std::string tabs = repeated("\t", 65536);
    int tries = 0;
    const auto seconds = [&](const host::Font& font) {
        label.setFont(font);
        return leastSeconds(
            [&] {
                label.setText("Tarnhop " + std::to_string(++tries));
                frame();
            },
            [&] {
                label.setText(tabs + std::to_string(tries));
                frame();
            },
            0);
    };
    const double plain = seconds(host::Font::systemFont(17));
    const double kerned = seconds(host::Font::named("Liberation Sans", 17));
    EXPECT_LT(kerned, 2 * plain + 0.02)
        << "DejaVu Sans " << plain << " s, Liberation Sans " << kerned << " s";
}

// A label draws a tab as the room up to the next tab stop, one every 28 points from the line's start:
// its right end when the paragraph reads right to left. The parts of its text show where labels of each
// part alone, put at those stops, show them.
TEST_F(ViewCompositorText, ALabelDrawsATabAsTheRoomUpToTheNextStop) {
    const host::Font font = host::Font::systemFont(17);
    const std::vector<fern_test::Tabbed> rows = fern_test::tabbedTexts();
    const Pixel black{0, 0, 0, 255};
    const host::Rect box{{10, 10}, {300, 40}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::unique_ptr<host::Label>> labels;
        const auto add = [&](const std::string& text, const host::Rect& frame) {
            labels.push_back(std::make_unique<host::Label>(frame));
            labels.back()->setFont(font);
            labels.back()->setBackgroundColor(host::Color::clear());
            labels.back()->setText(text);
            eaglView().addSubview(*labels.back());
        };
        add(row.text, box);
        // Each part 50 points below, from the stop after the part before it, in pixels from the line's
        // start.
        double pen = 0;
        for (std::size_t i = 0; i < row.parts.size(); ++i) {
            if (i > 0) pen = (std::floor(pen / 56) + 1) * 56;
            const auto layout = host::TextRenderer::shared().layoutInBox(
                row.parts[i], host::ViewCompositor::labelStyle(*labels.front()), 4000, 80, 2);
            ASSERT_TRUE(layout);
            const double width = layout->width();
            const double left = row.rightToLeft ? 2 * box.size.width - pen - width : pen;
            add(row.parts[i], {{box.origin.x + left / 2, box.origin.y + 50}, {width / 2, box.size.height}});
            pen += width;
        }
        frame();
        EXPECT_GT(count(box, black, 60), 30);
        bool same = true;
        for (double y = 10; same && y < 50; y += 0.5) {
            for (double x = 0; same && x < 320; x += 0.5) same = at(x, y) == at(x, y + 50);
        }
        EXPECT_TRUE(same);
    }
}

TEST_F(ViewCompositorText, ALetterTypedAfterCharactersThatTakeNoRoomCostsWhatItShows) {
    host::TextField field({{10, 100}, {300, 40}});
    host::TextView textView({{10, 200}, {300, 100}});
    const struct {
        const char* what;
        host::TextEditingView* view;
    } editors[] = {{"text field", &field}, {"text view", &textView}};
    for (const auto& editor : editors) {
        const char* const what = editor.what;
        host::TextEditingView* const view = editor.view;
        view->setBackgroundColor({1, 1, 1, 1});
        eaglView().addSubview(*view);
        ASSERT_TRUE(view->becomeFirstResponder());
        for (const fern_test::TakesNoRoom& run : fern_test::runsThatTakeNoRoom()) {
            view->setText("Tarnhop" + repeated(run.cycle, 16));
            frame();
            const double start = threadSeconds();
            view->insertText("a");
            frame();
            const double usual = threadSeconds() - start;
            view->setText("Tarnhop" + repeated(run.cycle, 2400) + "a");
            frame();
            const std::vector<Pixel> shown = wholeFrame();
            const std::string text = "Tarnhop" + repeated(run.cycle, kMegabyte);
            const double spent = leastSeconds(
                [&] {
                    view->setText(text);
                    frame();
                },
                [&] {
                    view->insertText("a");
                    frame();
                },
                usual + 0.1);
            EXPECT_LT(spent - usual, 0.1) << what << ", " << run.what;
            EXPECT_TRUE(wholeFrame() == shown) << what << ", " << run.what;
        }
        view->resignFirstResponder();
        view->removeFromSuperview();
    }
}

TEST_F(ViewCompositorText, AViewWhollyOffTheFrameIsNotDrawnThoughASubviewOnItIs) {
    host::View onScreen({{0, 0}, {10, 10}});
    onScreen.setBackgroundColor({1, 0, 0, 1});
    eaglView().addSubview(onScreen);
    frame();
    const int uploads = compositor().textureUploads();
    const std::size_t quads = compositor().drawnQuads();

    host::Label below({{10, 600}, {300, 40}});
    below.setText("Below the screen");
    host::Label right({{330, 10}, {300, 40}});
    right.setText("Right of the screen");
    // At (30, 100) on the frame.
    host::View reaching({{-300, 90}, {40, 20}});
    reaching.setBackgroundColor({0, 1, 0, 1});
    right.addSubview(reaching);
    eaglView().addSubview(below);
    eaglView().addSubview(right);
    frame();
    EXPECT_EQ(compositor().textureUploads(), uploads);
    EXPECT_EQ(compositor().drawnQuads(), quads + 1);
    EXPECT_EQ(at(35, 105), kGreen);

    // Partly on the frame, the label is drawn.
    below.setFrame({{10, 550}, {300, 40}});
    frame();
    EXPECT_EQ(compositor().textureUploads(), uploads + 1);
}

}  // namespace
