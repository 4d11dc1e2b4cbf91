// The text widget: font choice, following the label's size, fitting a custom size, pressing, cloning.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "scene/SpriteTestKit.h"
#include "support/TestFonts.h"
#include "support/RenderTestKit.h"
#include "text/Label.h"
#include "ui/Text.h"

using fern::Color4B;
using fern::Label;
using fern::Size;
using fern::TextHAlignment;
using fern::TextVAlignment;
using fern::ui::Text;

namespace {

// Opens the label and the fitting step to the test.
class ProbeText : public Text {
public:
    // Leaves the widget to the autorelease pool, so tests hold plain pointers and release nothing.
    // The widget has to be initialised before it is handed out.
    static ProbeText* create() {
        auto* text = new ProbeText();
        text->init();
        text->autorelease();
        return text;
    }
    // Borrowed from the widget, which keeps ownership; it lets tests compare the label's own size,
    // scale and position with what the widget reports.
    Label* label() { return _labelRenderer; }
    bool adaptDirty() const { return _labelRendererAdaptDirty; }
    // Runs the fitting step at once, so a test can check the label's scale without drawing a
    // frame.
    void fit() { adaptRenderers(); }
    void press() { onPressStateChangedToPressed(); }
    void release() { onPressStateChangedToNormal(); }
};

class TextWidgetTest : public fern_test::RenderTest {};

TEST_F(TextWidgetTest, ANewTextUsesTheSystemFontAndSizesItselfToItsText) {
    ProbeText* text = ProbeText::create();
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_FLOAT_EQ(text->getFontSize(), 10);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getDescription(), "Label");

    text->setString("Hello");
    // No custom size is in force here, so the widget's content size and its renderer size must
    // both equal the size the label measured for "Hello".
    const Size labelSize = text->label()->getContentSize();
    EXPECT_GT(labelSize.width, 0);
    EXPECT_EQ(text->getContentSize(), labelSize);
    EXPECT_EQ(text->getVirtualRendererSize(), labelSize);

    // Fitting lowers the dirty flag. It has to be low before the next two calls, otherwise they
    // could not show which string change raises it.
    text->fit();
    EXPECT_FALSE(text->adaptDirty());
    text->setString("Hello");
    EXPECT_FALSE(text->adaptDirty()) << "the same string changes nothing";
    text->setString("Hello!");
    EXPECT_TRUE(text->adaptDirty());
}

TEST_F(TextWidgetTest, AFileNameThatExistsMakesAnOutlineFontAndAnyOtherNameTheSystemFont) {
    ProbeText* text = ProbeText::create();
    // Picking the outline font depends on the file being found, so this check needs the font at
    // this path on the machine that runs it.
    text->setFontName("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    text->setFontSize(24);
    EXPECT_FLOAT_EQ(text->label()->getTTFConfig().fontSize, 24);
    // Switching back from the outline font must work too, and the name reads back as given
    // although no such font exists.
    text->setFontName("NoSuchFont");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getFontName(), "NoSuchFont");
}

TEST_F(TextWidgetTest, ACustomSizeScalesTheLabelToFitAndPressingEnlargesIt) {
    ProbeText* text = ProbeText::create();
    text->setString("Tarnhop");
    // While the content size is ignored the widget follows its label. Turning that off lets 100 x
    // 20 become the size the label has to fit.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(100, 20));
    text->fit();
    Label* label = text->label();
    const Size fitted = label->getContentSize();
    ASSERT_GT(fitted.width, 0);
    // Each axis gets its own factor, target size divided by label size, so the proportions may
    // change: a label of 50 x 40 would be scaled by 2 across and 0.5 up.
    EXPECT_NEAR(label->getScaleX() * fitted.width, 100, 1e-3);
    EXPECT_NEAR(label->getScaleY() * fitted.height, 20, 1e-3);
    // The fitted label sits at the centre of the widget, half of 100 x 20.
    EXPECT_EQ(label->getPosition(), fern::Vec2(50, 10));

    // The fitted scales are the baseline: a press adds 0.5 to each instead of multiplying, so a
    // fitted 2 would become 2.5, and the release returns to the fitted value, not to 1.
    const float normalX = label->getScaleX();
    const float normalY = label->getScaleY();
    text->press();
    EXPECT_FLOAT_EQ(label->getScaleX(), normalX) << "touch scale change is off";
    text->setTouchScaleChangeEnabled(true);
    text->press();
    EXPECT_FLOAT_EQ(label->getScaleX(), normalX + 0.5f);
    EXPECT_FLOAT_EQ(label->getScaleY(), normalY + 0.5f);
    text->release();
    EXPECT_FLOAT_EQ(label->getScaleX(), normalX);
}

TEST_F(TextWidgetTest, AnEmptyTextKeepsItsLabelAtScaleOneWhereItWas) {
    ProbeText* text = ProbeText::create();
    text->ignoreContentAdaptWithSize(false);
    // Differs from the centre (50, 10) that fitting would otherwise give, so the last check can
    // tell that the label was left where it was.
    text->label()->setPosition(7, 8);
    text->setContentSize(Size(100, 20));
    text->setString("");
    text->fit();
    EXPECT_FLOAT_EQ(text->label()->getScaleX(), 1);
    EXPECT_EQ(text->label()->getPosition(), fern::Vec2(7, 8));
}

TEST_F(TextWidgetTest, ACloneCarriesTheModelsTextAndLooks) {
    Text* model = Text::create("Best", "NoSuchFont", 18);
    // Colour and alignment are set on the label itself, not through the widget, so the clone has
    // to take them from the model's label. The cast relies on a text's renderer being a Label.
    auto* modelLabel = static_cast<Label*>(model->getVirtualRenderer());
    modelLabel->setTextColor(Color4B(10, 20, 30, 255));
    modelLabel->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    model->setTouchScaleChangeEnabled(true);
    model->setTextAreaSize(Size(80, 30));

    auto* clone = dynamic_cast<Text*>(model->clone());
    ASSERT_NE(clone, nullptr);
    auto* label = static_cast<Label*>(clone->getVirtualRenderer());
    EXPECT_EQ(clone->getString(), "Best");
    EXPECT_EQ(clone->getFontName(), "NoSuchFont");
    EXPECT_FLOAT_EQ(clone->getFontSize(), 18);
    EXPECT_EQ(label->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_TRUE(clone->isTouchScaleChangeEnabled());
    EXPECT_EQ(clone->getTextAreaSize(), Size(80, 30));
    EXPECT_EQ(clone->getContentSize(), model->getContentSize());
}

TEST_F(TextWidgetTest, TheObjectFactoryMakesTextWidgets) {
    // The class is looked up by its name as a string and comes back as the base type, so only the
    // cast shows what was made.
    fern::Ref* made = fern::ObjectFactory::getInstance()->createObject("Text");
    EXPECT_NE(dynamic_cast<Text*>(made), nullptr);
}

// A font size that no int holds, however the widget gets it, is logged and leaves a text that draws
// nothing, in the system font (of no size) and in an outline font alike.
TEST_F(TextWidgetTest, AFontSizeNoIntHoldsLeavesATextThatDrawsNothing) {
    // Counts the pixels in which red, green or blue exceeds 24, so a nearly black background does
    // not count. The buffer takes four bytes for each of 320 x 480 pixels, and the read covers
    // whatever the last frame left.
    const auto litPixels = [] {
        std::vector<std::uint8_t> rgba(320 * 480 * 4);
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            lit += rgba[i] > 24 || rgba[i + 1] > 24 || rgba[i + 2] > 24;
        return lit;
    };
    // Both signs far beyond the int range, both infinities and NaN: converting any of these to int
    // is undefined in C++.
    for (const float size : {1e10f, -1e10f, INFINITY, -INFINITY, NAN}) {
        SCOPED_TRACE(testing::Message() << "font size " << size);
        ProbeText* system = ProbeText::create();
        system->setString("Hello");
        system->setPosition(fern::Vec2(160, 100));
        ProbeText* outline = ProbeText::create();
        outline->setFontName(fern_test::kDejaVuSans);
        outline->setString("Hello");
        outline->setPosition(fern::Vec2(160, 200));
        fern::Scene* scene = sprite_test::showFrame({system, outline});
        // Proves that the two texts show at their normal sizes, so the zero counted later means
        // that the new size emptied them.
        ASSERT_GT(litPixels(), 40);

        // The capture spans creation, both size changes and the next frame, so the message is
        // found whichever of these steps logs it.
        testing::internal::CaptureStdout();
        Text* made = Text::create("Hello", "Helvetica", size);
        ASSERT_NE(made, nullptr);
        made->setPosition(fern::Vec2(160, 300));
        // The bad size arrives by three routes: through create above, and through the setter on a
        // system font and on an outline font.
        system->setFontSize(size);
        outline->setFontSize(size);
        scene->addChild(made);
        // A further frame has to be drawn before counting, or the pixels would still show the old
        // sizes.
        fern::Director::getInstance()->mainLoop();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(litPixels(), 0);
        EXPECT_EQ(made->getContentSize(), Size::ZERO);
        EXPECT_EQ(system->getContentSize(), Size::ZERO);
        EXPECT_NE(log.find("font size"), std::string::npos) << log;
    }
}

}  // namespace
