// The push button drawn offscreen and pressed through the director's event dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/ObjectFactory.h"
#include "base/Touch.h"
#include "renderer/ImageFixtures.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/RectEquality.h"
#include "support/RenderTestKit.h"
#include "support/TemporaryFolder.h"
#include "text/Label.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

using fern::Director;
using fern::Rect;
using fern::Size;
using fern::Vec2;
using fern::ui::Button;
using fern::ui::Scale9Sprite;
using fern::ui::Widget;

namespace {

using Type = Widget::TouchEventType;
using Types = std::vector<Type>;
using Code = fern::EventTouch::EventCode;

// Opens the button's renderers and flags to the test.
class ProbeButton : public Button {
public:
    // Button::create would give a plain Button, so the probe has its own factory with the same
    // ownership: the new object goes to the autorelease pool, and the caller owns no reference.
    // The three names are file paths, as LOCAL says, and any of them may be empty.
    static ProbeButton* create(const std::string& normal, const std::string& pressed,
                               const std::string& disabled) {
        auto* button = new ProbeButton();
        button->init(normal, pressed, disabled, TextureResType::LOCAL);
        button->autorelease();
        return button;
    }
    // True while the button takes its size from its image, false while a size set by hand counts.
    bool ignoresSize() const { return _ignoreSize; }
    // Fits the image renderers to the button's size at once, so a test can check their position
    // and scale without drawing a frame.
    void fit() { adaptRenderers(); }
    const Size& customSize() const { return _customSize; }
};

// Buttons in a running scene on the 320 x 480 offscreen view, their images PNG files in a temporary folder,
// touches sent through the director's event dispatcher as the GL view sends them (locations in GL
// coordinates, y up).
class ButtonTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
        // Both images are 40 x 20, so swapping one for the other changes the colour on screen and
        // not the area covered.
        red = writePng("red.png", 40, 20, {255, 0, 0, 255});
        blue = writePng("blue.png", 40, 20, {0, 0, 255, 255});
    }

    // What the test made goes while its GL context is current: a program it frees later would take a name
    // that a later context reuses.
    void TearDown() override {
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
        RenderTest::TearDown();
    }

    // `colour` must hold four bytes, red, green, blue and alpha, because the encoder is told 8-bit
    // RGBA: a 40 x 20 image makes 40 * 20 * 4 = 3200 bytes. Returns what the folder gives for the
    // written file, which the tests pass on as the image name.
    std::string writePng(const std::string& name, int width, int height, std::vector<unsigned char> colour) {
        image_fixtures::Bytes rgba;
        for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), colour.begin(), colour.end());
        const auto png = image_fixtures::encodePng({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba});
        return folder.write(name, std::string(png.begin(), png.end()));
    }

    // Runs a new scene holding the button at `position` and draws a frame.
    void show(Button* button, const Vec2& position = Vec2(100, 100)) {
        button->setPosition(position);
        // The listener holds the fixture's address and appends to `events`, so a test sees the
        // touches the button reports from here on, in the order they came.
        button->addTouchEventListener([this](fern::Ref*, Type type) { events.push_back(type); });
        scene = fern::Scene::create();
        scene->addChild(button);
        Director* director = Director::getInstance();
        // runWithScene is for a director that has no scene yet; once one is running, the new scene
        // has to take its place.
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // One turn of the loop draws the scene, so readPixel can be used straight after show.
        director->mainLoop();
    }

    // Clears before drawing, so a pixel that the new frame leaves alone reads black. Without it,
    // the rim of a zoomed button could linger after the button shrinks back.
    void redraw() {
        clearSurface();
        Director::getInstance()->mainLoop();
    }

    // Takes y up from the bottom, while setTouchInfo is given y down from the top of the 480-high
    // view: y 109 goes in as 371. The same `finger` with id 0 serves every call, so BEGAN, MOVED
    // and ENDED belong to one touch. The event lives on the stack and is gone when the call
    // returns.
    void touch(Code code, float x, float y) {
        finger.setTouchInfo(0, x, 480 - y);
        fern::EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger});
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    fern_test::TemporaryFolder folder;
    std::string red, blue;
    // Set by show and null before it; a plain pointer that holds no reference.
    fern::Scene* scene = nullptr;
    fern::Touch finger;
    // Not emptied during a test, so an expectation lists everything reported since show.
    Types events;
};

// A 40 x 20 image centred on (100, 100) reaches 20 to each side and 10 up and down. The test reads
// pixels on both sides of those edges, then touches near the same edges, so drawing and hit
// testing must agree.
TEST_F(ButtonTest, AButtonDrawsItsImageCentredOnItsPositionWhereItIsHit) {
    Button* button = Button::create(red, red, red);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    EXPECT_EQ(button->getNormalTextureSize(), Size(40, 20));
    show(button);

    // The image covers x 80..120, y 90..110, like the hit rectangle.
    EXPECT_EQ(readPixel(80, 90), kRed);
    EXPECT_EQ(readPixel(82, 92), kRed);
    EXPECT_EQ(readPixel(118, 108), kRed);
    EXPECT_EQ(readPixel(119, 109), kRed);
    EXPECT_EQ(readPixel(79, 100), kBlack);
    // Pixel 120 starts exactly at the right edge, so the last red column is 119; in the same way
    // row 109 is the last red one and row 110 is black.
    EXPECT_EQ(readPixel(120, 100), kBlack);
    EXPECT_EQ(readPixel(125, 100), kBlack);
    EXPECT_EQ(readPixel(100, 110), kBlack);

    touch(Code::BEGAN, 119, 109);
    touch(Code::ENDED, 119, 109);
    touch(Code::BEGAN, 81, 91);
    touch(Code::ENDED, 81, 91);
    // The last two touches begin just outside, one to the right and one above. They must add
    // nothing, not even an ENDED, which leaves four events from the first two.
    touch(Code::BEGAN, 121, 100);
    touch(Code::ENDED, 121, 100);
    touch(Code::BEGAN, 100, 111);
    touch(Code::ENDED, 100, 111);
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::ENDED, Type::BEGAN, Type::ENDED}));
}

// An empty pressed name means there is no image to swap in, so the press shows as a scale of 1
// plus the zoom scale, by default 0.1, on the normal renderer.
TEST_F(ButtonTest, WithoutAPressedImageTheNormalImageZoomsWhilePressed) {
    Button* button = Button::create(red, "", red);
    show(button);
    Scale9Sprite* normal = button->getRendererNormal();

    touch(Code::BEGAN, 100, 100);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(normal->getScaleY(), 1.1f);
    EXPECT_TRUE(normal->isVisible());
    redraw();
    // 44 x 22 about the same centre.
    EXPECT_EQ(readPixel(121, 100), kRed);
    // The zoomed image covers x 78..122 and y 89..111, so this is its outermost corner pixel,
    // black at normal size.
    EXPECT_EQ(readPixel(78, 89), kRed);
    EXPECT_EQ(readPixel(123, 100), kBlack);

    touch(Code::ENDED, 100, 100);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(normal->getScaleY(), 1.0f);
    redraw();
    EXPECT_EQ(readPixel(121, 100), kBlack);
    EXPECT_EQ(readPixel(119, 100), kRed);
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::ENDED}));
}

// The finger leaves the button before it lifts. The move is still reported from outside, but the
// release comes as CANCELED and not ENDED, so a listener that acts on ENDED does nothing.
TEST_F(ButtonTest, AReleaseAfterSlidingOffTheButtonCancelsAndRestoresTheLook) {
    Button* button = Button::create(red, "", "");
    show(button);
    Scale9Sprite* normal = button->getRendererNormal();

    touch(Code::BEGAN, 100, 100);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);
    touch(Code::MOVED, 200, 200);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f) << "sliding off lets go of the look";
    touch(Code::ENDED, 200, 200);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    EXPECT_EQ(events, (Types{Type::BEGAN, Type::MOVED, Type::CANCELED}));
}

// With a pressed image the button changes its look by visibility: one renderer is hidden, the
// other shown, and the scale stays at 1.
TEST_F(ButtonTest, APressedImageReplacesTheNormalOneWithoutZoom) {
    Button* button = Button::create(red, blue, red);
    show(button);

    touch(Code::BEGAN, 100, 100);
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);
    EXPECT_EQ(button->getVirtualRenderer(), button->getRendererClicked());
    redraw();
    EXPECT_EQ(readPixel(100, 100), kBlue);
    // A zoomed image would reach x 122, so black at 121 shows that the size did not change.
    EXPECT_EQ(readPixel(121, 100), kBlack);

    touch(Code::ENDED, 100, 100);
    EXPECT_TRUE(button->getRendererNormal()->isVisible());
    EXPECT_FALSE(button->getRendererClicked()->isVisible());
    redraw();
    EXPECT_EQ(readPixel(100, 100), kRed);
}

// With the pressed action enabled, the pressed image grows through an action while the hidden
// normal renderer takes its zoomed scale immediately.
TEST_F(ButtonTest, WithThePressedActionOnThePressedImageZoomsOverAShortTime) {
    Button* button = Button::create(red, blue, red);
    button->setPressedActionEnabled(true);
    show(button);
    Scale9Sprite* pressed = button->getRendererClicked();

    touch(Code::BEGAN, 100, 100);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f) << "set at once";
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f) << "not yet zoomed";
    fern::ActionManager* actions = Director::getInstance()->getActionManager();
    // The action manager is stepped by hand, 4 * 0.02 = 0.08 seconds in all, so the result does
    // not hang on real frame times. The zoom must be complete by then.
    for (int i = 0; i < 4; ++i) actions->update(0.02f);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(pressed->getScaleY(), 1.1f);

    // No further steps follow the release: both renderers must be back at scale 1 without waiting
    // for an action.
    touch(Code::ENDED, 100, 100);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
}

// With no disabled image, the normal one is drawn in grey, and enabling the button again must
// bring its colour back.
TEST_F(ButtonTest, ADisabledButtonWithoutADisabledImageDrawsItsNormalImageGrey) {
    Button* button = Button::create(red, red, "");
    show(button);
    button->setEnabled(false);
    redraw();
    const Pixel grey = readPixel(100, 100);
    // Pure red turns into a grey of its weighted brightness: a red weight of about 0.21 times 255
    // gives 54, with one step of leeway for rounding.
    EXPECT_NEAR(grey.r, 54, 1);
    EXPECT_EQ(grey.g, grey.r);
    EXPECT_EQ(grey.b, grey.r);
    // The button names its disabled renderer as the current one even though that renderer was
    // given no image.
    EXPECT_EQ(button->getVirtualRenderer(), button->getRendererDisabled());

    touch(Code::BEGAN, 100, 100);
    EXPECT_TRUE(events.empty()) << "a disabled button takes no touches";

    button->setEnabled(true);
    redraw();
    EXPECT_EQ(readPixel(100, 100), kRed);
}

TEST_F(ButtonTest, ADisabledImageIsShownInsteadOfTheNormalOne) {
    Button* button = Button::create(red, red, blue);
    show(button);
    button->setEnabled(false);
    redraw();
    EXPECT_EQ(readPixel(100, 100), kBlue);
}

// A file that cannot be found does not make create fail: the button exists, but with size 0 x 0 it
// has no area to hit, even at its own position.
TEST_F(ButtonTest, AMissingImageIsLoggedAndLeavesAButtonThatCannotBeHit) {
    // Output is captured around the load alone, so the log searched below can only come from it.
    testing::internal::CaptureStdout();
    Button* button = Button::create(folder.file("missing.png"), "", "");
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(log.find("missing.png"), std::string::npos) << log;
    EXPECT_EQ(button->getContentSize(), Size(0, 0));
    show(button);
    touch(Code::BEGAN, 100, 100);
    EXPECT_TRUE(events.empty());
}

// The factory returns the base type Ref, so the cast also checks that the name led to a real
// Button. The zoom scale of 0.1 checked here is what makes 1.1 in the pressed tests.
TEST_F(ButtonTest, TheFactoryMakesButtonsThatDescribeThemselves) {
    fern::Ref* made = fern::ObjectFactory::getInstance()->createObject("Button");
    auto* button = dynamic_cast<Button*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getDescription(), "Button");
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.1f);
    EXPECT_FALSE(button->isPressedActionEnabled());
}

// The title label is made on demand: reading the text or setting an empty one must not create it,
// the first real text does.
TEST_F(ButtonTest, TheTitleIsCentredAboveTheImagesWithItsSizeInWholePoints) {
    Button* button = Button::create(red, red, red);
    EXPECT_EQ(button->getTitleText(), "");
    button->setTitleText("");
    EXPECT_EQ(button->getTitleRenderer(), nullptr) << "an empty text on a button without a title makes none";

    button->setTitleText("Play");
    fern::Label* title = button->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Play");
    EXPECT_EQ(title->getLocalZOrder(), -1);
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Half of the 40 x 20 content size, which with the centred anchor puts the middle of the text
    // on the middle of the image.
    EXPECT_EQ(title->getPosition(), Vec2(20, 10));
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 10);

    // The fraction is cut off and not rounded: 12.7 becomes 12, not 13, in the button and in its
    // label.
    button->setTitleFontSize(12.7f);
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 12);
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 12);

    button->setTitleColor(fern::Color3B(1, 2, 3));
    EXPECT_EQ(button->getTitleColor(), fern::Color3B(1, 2, 3));
}

// The choice depends on the name's ending, in either letter case, and on the file being there. It
// is made anew by each call, so the second name takes the button from BMFONT back to SYSTEM.
TEST_F(ButtonTest, TheTitleFontNamePicksABitmapFontOnlyForAnExistingFntFile) {
    Button* button = Button::create(red, "", "");
    const std::string bitmap = folder.write("TITLE.FNT", "info face=\"x\" size=10\n");
    button->setTitleFontName(bitmap);
    EXPECT_EQ(button->getFontType(), Button::FontType::BMFONT);

    button->setTitleFontName("Nowhere.fnt");
    EXPECT_EQ(button->getFontType(), Button::FontType::SYSTEM);
    // The name is kept as given even when no such file exists.
    EXPECT_EQ(button->getTitleFontName(), "Nowhere.fnt");
}

// Turning nine-slicing on stops the button from following its image size, and remembers that it
// did so before. Turning it off restores that, and with it the image's 40 x 20.
TEST_F(ButtonTest, NineSlicingKeepsTheCustomSizeUntilItIsTurnedOff) {
    ProbeButton* button = ProbeButton::create(red, red, red);
    EXPECT_TRUE(button->ignoresSize());
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->ignoresSize());
    button->setContentSize(Size(200, 60));
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->ignoresSize()) << "refused while nine-slicing";
    EXPECT_EQ(button->getContentSize(), Size(200, 60));

    show(button, Vec2(160, 240));
    EXPECT_EQ(button->getRendererNormal()->getContentSize(), Size(200, 60));
    // 200 x 60 about (160, 240) covers x 60..260 and y 210..270; the pixels read lie just inside
    // and just outside that box.
    EXPECT_EQ(readPixel(61, 211), kRed);
    EXPECT_EQ(readPixel(258, 268), kRed);
    EXPECT_EQ(readPixel(59, 240), kBlack);
    EXPECT_EQ(readPixel(261, 240), kBlack);

    button->setScale9Enabled(false);
    EXPECT_TRUE(button->ignoresSize()) << "the earlier setting comes back";
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
}

// Each axis is limited separately. Across, 100 is more than the 40 texels there are, so the inset
// becomes one texel at the middle, 40 / 2 = 20. Down, 5 + 10 = 15 fits into 20 and stays as given.
TEST_F(ButtonTest, CapInsetsWiderThanTheTextureAreClamped) {
    Button* button = Button::create(red, red, red);
    button->setCapInsetsNormalRenderer(Rect(5, 5, 100, 10));
    EXPECT_EQ(button->getCapInsetsNormalRenderer().origin, Vec2(20, 5));
    EXPECT_EQ(button->getCapInsetsNormalRenderer().size, Size(1, 10));
}

// Without nine-slicing a custom size stretches the whole image, each axis by its own factor: 80 /
// 40 = 2 and 60 / 20 = 3. About (100, 100) that covers x 60..140 and y 70..130.
TEST_F(ButtonTest, ACustomSizeScalesTheWholeImage) {
    Button* button = Button::create(red, "", "");
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(80, 60));
    show(button);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 3.0f);
    EXPECT_EQ(readPixel(61, 71), kRed);
    EXPECT_EQ(readPixel(138, 128), kRed);
    EXPECT_EQ(readPixel(141, 100), kBlack);

    // Pressed: the zoom adds to the fitted scale.
    touch(Code::BEGAN, 100, 100);
    // The zoom of 0.1 is added and not multiplied, so 2 becomes 2.1 and not 2.2, and the two axes
    // grow by different proportions.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 3.1f);
}

// The model has a title, changed settings and no pressed image, so the copy must take over the
// missing image as well as those that are there.
TEST_F(ButtonTest, ACloneHasTheModelsImagesTitleAndSettings) {
    Button* model = Button::create(red, "", blue);
    model->setTitleText("Go");
    model->setTitleFontSize(14);
    model->setZoomScale(0.2f);
    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(40, 20));
    EXPECT_EQ(copy->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(copy->getTitleFontSize(), 14);
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.2f);
    EXPECT_NE(copy->getRendererNormal()->getSprite(), nullptr);
    EXPECT_EQ(copy->getRendererClicked()->getSprite(), nullptr);
    show(copy);
    // The image's pixels that the title's ink leaves as they are, whatever font draws "Go": most of them.
    std::vector<Vec2> image;
    for (int y = 90; y < 110; ++y) {
        for (int x = 80; x < 120; ++x) {
            // Only exact red counts, so a pixel that a glyph's soft edge merely tints is left out
            // too.
            if (readPixel(x, y) == kRed) image.emplace_back(x, y);
        }
    }
    EXPECT_GT(image.size(), 40u * 20 / 2);
    EXPECT_LT(image.size(), 40u * 20) << "the title is drawn";
    // The same pixels must now show the disabled image, which proves that the copy has it; pixels
    // under the title were left out above, so its ink cannot upset the check.
    copy->setEnabled(false);
    redraw();
    for (const Vec2& at : image) {
        EXPECT_EQ(readPixel(static_cast<int>(at.x), static_cast<int>(at.y)), kBlue) << at.x << ", " << at.y;
    }
}

TEST_F(ButtonTest, ANineSlicedButtonStretchesItsImageButKeepsTheCorners) {
    // 30 x 30 texels: a 10-texel red frame round a blue middle.
    image_fixtures::Bytes rgba;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool middle = x >= 10 && x < 20 && y >= 10 && y < 20;
            // The casts are needed because a braced list does not accept an int chosen at run time
            // as a byte; the constants 0 and 255 fit and need none.
            rgba.insert(rgba.end(),
                        {middle ? uint8_t(0) : uint8_t(255), 0, middle ? uint8_t(255) : uint8_t(0), 255});
        }
    }
    const auto png = image_fixtures::encodePng({30, 30, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba});
    const std::string framed = folder.write("framed.png", std::string(png.begin(), png.end()));
    // Nearest-texel sampling keeps the border between red and blue sharp. With blending, the
    // stretched middle would mix the colours near the border, and the exact comparisons below
    // would fail. It is set on the cached texture before the button loads the same path.
    Director::getInstance()->getTextureCache()->addImage(framed)->setAliasTexParameters();

    Button* button = Button::create(framed, "", "");
    button->setScale9Enabled(true);
    // The inset is the blue middle, so that part alone grows in both directions: from 10 x 10 to
    // 180 x 80 in a 200 x 100 button, leaving 10 on each side for the frame.
    button->setCapInsetsNormalRenderer(Rect(10, 10, 10, 10));
    button->setContentSize(Size(200, 100));
    show(button, Vec2(160, 240));

    // The box is x 60..260, y 190..290; the frame stays 10 wide.
    EXPECT_EQ(readPixel(60, 190), kRed);
    EXPECT_EQ(readPixel(69, 240), kRed);
    EXPECT_EQ(readPixel(70, 240), kBlue);
    EXPECT_EQ(readPixel(249, 240), kBlue);
    EXPECT_EQ(readPixel(250, 240), kRed);
    EXPECT_EQ(readPixel(160, 199), kRed);
    EXPECT_EQ(readPixel(160, 200), kBlue);
    EXPECT_EQ(readPixel(160, 279), kBlue);
    EXPECT_EQ(readPixel(160, 280), kRed);
    EXPECT_EQ(readPixel(259, 289), kRed);
    EXPECT_EQ(readPixel(260, 240), kBlack);

    // A clone slices the same way.
    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getCapInsetsNormalRenderer(), Rect(10, 10, 10, 10));
    EXPECT_EQ(copy->getContentSize(), Size(200, 100));
}

// With PLIST the names are looked up among the sprite frames and not on disk, so the frame must be
// registered before the button is created.
TEST_F(ButtonTest, SheetFramesServeAsImagesByName) {
    fern::Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(red);
    fern::SpriteFrameCache::getInstance()->addSpriteFrame(
        fern::SpriteFrame::createWithTexture(texture, Rect(0, 0, 40, 20)), "play.png");

    Button* button = Button::create("play.png", "play.png", "play.png", Widget::TextureResType::PLIST);
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    show(button);
    EXPECT_EQ(readPixel(100, 100), kRed);

    testing::internal::CaptureStdout();
    // A frame that is not there is logged and the load has no other effect: the pressed renderer
    // keeps the sprite it had.
    button->loadTexturePressed("absent.png", Widget::TextureResType::PLIST);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("absent.png"), std::string::npos) << log;
    EXPECT_NE(button->getRendererClicked()->getSprite(), nullptr) << "the pressed look stays as it was";
}

// With no image there is no size to divide by, so fitting leaves the normal renderer at the origin
// and at scale 1, whatever size was set.
TEST_F(ButtonTest, WithoutANormalImageACustomSizeLeavesTheRendererWhereItIs) {
    ProbeButton* button = ProbeButton::create("", "", "");
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 50));
    button->fit();
    EXPECT_EQ(button->getRendererNormal()->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1);

    // This replaces the custom 100 x 50 even though the button was told not to follow its image
    // size. The next fit then centres the renderer at half of 40 x 20.
    button->loadTextureNormal(red);
    EXPECT_EQ(button->getContentSize(), Size(40, 20)) << "a new normal image brings its size";
    button->fit();
    EXPECT_EQ(button->getRendererNormal()->getPosition(), Vec2(20, 10));
}

// A title font size that no int holds is refused with a log line: the title keeps its size, in the system
// font and in an outline font alike.
TEST_F(ButtonTest, ATitleFontSizeNoIntHoldsIsRefused) {
    // Two finite values beyond the range of int, both infinities and NaN: the title size is kept
    // in whole points, and none of these can become one.
    for (const float size : {1e10f, -1e10f, INFINITY, -INFINITY, NAN}) {
        for (const char* font : {"Helvetica", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
            SCOPED_TRACE(testing::Message() << "font " << font << " size " << size);
            Button* button = Button::create(red, "", "");
            button->setTitleFontName(font);
            button->setTitleText("Play");
            fern::Label* title = button->getTitleRenderer();
            ASSERT_NE(title, nullptr);
            const Size titleSize = title->getContentSize();
            // The title needs a real width, or the comparison after the refusal would hold for an
            // empty label as well.
            ASSERT_GT(titleSize.width, 0);
            testing::internal::CaptureStdout();
            button->setTitleFontSize(size);
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_NE(log.find("font size"), std::string::npos) << log;
            // 10 is the size the title had before the call, so a refusal changes neither the
            // number nor the measured text.
            EXPECT_FLOAT_EQ(button->getTitleFontSize(), 10);
            EXPECT_EQ(title->getContentSize(), titleSize);
        }
    }
}

// A button without a title gets one from a title font size, as from any title setting, even one whose size
// is refused: the title is made first, and keeps the size it was made with.
TEST_F(ButtonTest, ATitleFontSizeMakesTheTitleThoughTheSizeIsRefused) {
    // 30.5 is accepted and cut to 30, while the other two are refused; in all three cases the
    // title must exist afterwards.
    for (const float size : {30.5f, 1e10f, NAN}) {
        SCOPED_TRACE(size);
        Button* button = Button::create(red, "", "");
        ASSERT_EQ(button->getTitleRenderer(), nullptr);
        testing::internal::CaptureStdout();
        button->setTitleFontSize(size);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(button->getTitleRenderer(), nullptr);
        // Written as a negation because a comparison with NaN is false: !(NaN < 100) is true,
        // where NaN >= 100 would count it as accepted.
        const bool refused = !(size < 100);
        EXPECT_FLOAT_EQ(button->getTitleFontSize(), refused ? 10 : 30);
        // A new label's own size, or the one given.
        EXPECT_FLOAT_EQ(button->getTitleRenderer()->getSystemFontSize(), refused ? 12 : 30);
        EXPECT_EQ(log.find("refused") != std::string::npos, refused) << log;
        EXPECT_EQ(button->getContentSize(), Size(40, 20)) << "an empty title takes no room";
    }
}

}  // namespace
