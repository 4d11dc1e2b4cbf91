// Label effects drawn for real: each effect on each font source, switched on before the label's first frame
// and after it, read back from the offscreen surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LabelTestKit.h"

using namespace fern;
using label_test::Surface;

namespace {

bool whitish(const std::uint8_t* p) {
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
// Red with no white mixed in: an effect's own pixels, outside the text.
bool red(const std::uint8_t* p) {
    return p[0] > 40 && p[1] < 24 && p[2] < 24;
}

// The strongest red of the effect's own pixels.
int strongestRed(const Surface& surface) {
    int strongest = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t* p = surface.at(x, y);
            if (red(p)) strongest = std::max<int>(strongest, p[0]);
        }
    }
    return strongest;
}

// The white text's own pixels, drawn over a red effect or blended with it at their edges: only the text
// carries green.
bool filled(const std::uint8_t* p) {
    return p[1] > 100;
}

enum class Effect { SHADOW, OUTLINE, GLOW };

// What an effect shows on a font source: a shadow of alpha 128 shows at half strength under the text, an
// outline and a glow in full red around it; an effect the source does not draw changes no pixel.
enum class Shows { HALF_RED_SHADOW, RED_AROUND, NOTHING };

class LabelEffectsTest : public label_test::LabelTest {
protected:
    Label* label(Kind kind) {
        Label* made = make(kind, "Hi");
        made->setPosition(100, 100);
        return made;
    }
    static void enable(Label* label, Effect effect) {
        switch (effect) {
            case Effect::SHADOW:
                label->enableShadow(Color4B(255, 0, 0, 128), Size(6, -6));
                break;
            case Effect::OUTLINE:
                label->enableOutline(Color4B(255, 0, 0, 255), 2);
                break;
            case Effect::GLOW:
                label->enableGlow(Color4B(255, 0, 0, 255));
                break;
        }
    }
};

TEST_F(LabelEffectsTest, EachEffectShowsOnEachFontSourceWhetherSwitchedOnBeforeOrAfterTheFirstFrame) {
    struct Case {
        Kind kind;
        Effect effect;
        Shows shows;
    };
    const Case cases[] = {
        {Kind::TTF, Effect::SHADOW, Shows::HALF_RED_SHADOW},
        {Kind::TTF, Effect::OUTLINE, Shows::RED_AROUND},
        {Kind::TTF, Effect::GLOW, Shows::RED_AROUND},
        {Kind::SYSTEM, Effect::SHADOW, Shows::HALF_RED_SHADOW},
        {Kind::SYSTEM, Effect::OUTLINE, Shows::RED_AROUND},
        // Glow is drawn from distance fields, which only outline fonts have.
        {Kind::SYSTEM, Effect::GLOW, Shows::NOTHING},
        {Kind::BMFONT, Effect::SHADOW, Shows::HALF_RED_SHADOW},
        // The outline of a bitmap font or a character map is recorded and not drawn.
        {Kind::BMFONT, Effect::OUTLINE, Shows::NOTHING},
        {Kind::BMFONT, Effect::GLOW, Shows::NOTHING},
        {Kind::CHARMAP, Effect::SHADOW, Shows::HALF_RED_SHADOW},
        {Kind::CHARMAP, Effect::OUTLINE, Shows::NOTHING},
        {Kind::CHARMAP, Effect::GLOW, Shows::NOTHING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " effect " << int(c.effect));
        const Surface plain = frame({label(c.kind)});

        Label* before = label(c.kind);
        enable(before, c.effect);
        const Surface first = frame({before});

        Label* after = label(c.kind);
        frame({after});
        enable(after, c.effect);
        const Surface next = redraw();
        EXPECT_EQ(next.differing(first), 0) << "switched on after the first frame";

        const int plainWhite = plain.count(whitish);
        ASSERT_GT(plainWhite, 20);
        switch (c.shows) {
            case Shows::HALF_RED_SHADOW:
                EXPECT_GT(first.count(red), 20);
                EXPECT_NEAR(strongestRed(first), 128, 12);
                EXPECT_GE(first.count(whitish), plainWhite * 9 / 10) << "the text is drawn over its shadow";
                break;
            case Shows::RED_AROUND:
                EXPECT_GT(first.count(red), 20);
                EXPECT_GT(strongestRed(first), 230);
                EXPECT_GT(first.count(whitish), plainWhite / 4) << "the text stays over the effect";
                break;
            case Shows::NOTHING:
                EXPECT_EQ(first.differing(plain), 0);
                break;
        }
    }
}

// An outline wider than the letters are tall is drawn as the platform draws it: a heavy outline under the
// letters, on a canvas grown by twice its width, whatever the content scale makes of the font's size.
TEST_F(LabelEffectsTest, ASystemFontOutlineWiderThanItsLettersIsDrawnUnderThem) {
    struct Case {
        float points;
        int outline;
        float contentScale;
    };
    const Case cases[] = {
        {20, 21, 1},   // 1.05 times the font
        {12, 14, 1},   // a 12 pt label outlined 14
        {20, 40, 1},   // twice
        {16, 64, 1},   // four times
        {16, 128, 1},  // eight times
        {7, 7, 1.5f},  // the font is truncated to 10 pixels, the outline scaled to 10.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.points << " pt outlined " << c.outline << " at scale " << c.contentScale);
        Director::getInstance()->setContentScaleFactor(c.contentScale);
        Label* plain = Label::createWithSystemFont("Hi", "Helvetica", c.points);
        plain->setPosition(160, 240);
        const Size plainSize = plain->getContentSize();
        const int plainFill = frame({plain}).count(filled);
        ASSERT_GT(plainFill, 4);
        Label* label = Label::createWithSystemFont("Hi", "Helvetica", c.points);
        label->enableOutline(Color4B(255, 0, 0, 255), c.outline);
        label->setPosition(160, 240);
        const Surface drawn = frame({label});
        EXPECT_GE(drawn.count(filled), plainFill * 9 / 10) << "the fill, over the stroke";
        EXPECT_GT(drawn.count(red), 4 * c.outline) << "the stroke";
        // The canvas grows by the outline on each side, and that is all.
        const float grown = 2 * std::ceil(c.outline * c.contentScale) / c.contentScale;
        EXPECT_NEAR(label->getContentSize().width, plainSize.width + grown, 1e-3);
        EXPECT_NEAR(label->getContentSize().height, plainSize.height + grown, 1e-3);
    }
}

// An outline four times as wide as the letters are high covers all it reaches, as a pen that wide drawn
// along their outline would: within half its width of the letters each pixel shows the outline or the
// letters over it, with no hole of the background anywhere.
TEST_F(LabelEffectsTest, ASystemFontOutlineFourTimesItsLettersHasNoHole) {
    struct Case {
        const char* text;
        float points;
        int outline;
    };
    for (const Case& c : {Case{"o", 12, 48}, Case{"Hi", 16, 64}}) {
        SCOPED_TRACE(testing::Message()
                     << "\"" << c.text << "\" " << c.points << " pt outlined " << c.outline);
        Label* label = Label::createWithSystemFont(c.text, "Helvetica", c.points);
        label->enableOutline(Color4B(255, 0, 0, 255), c.outline);
        label->setPosition(160, 240);
        const Surface drawn = frame({label});
        std::vector<std::pair<int, int>> letters;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (filled(drawn.at(x, y))) letters.push_back({x, y});
            }
        }
        ASSERT_GT(letters.size(), 4u);
        // Within the outline's reach less the letters' and the outline's antialiased edges.
        const double reach = c.outline / 2.0 - 2;
        const auto [lowest, highest] = std::minmax_element(
            letters.begin(), letters.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        const int top = std::max(0, lowest->second - c.outline / 2);
        const int bottom = std::min(480, highest->second + c.outline / 2);
        int holes = 0, covered = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool within = std::any_of(letters.begin(), letters.end(), [&](const auto& letter) {
                    return std::hypot(x - letter.first, y - letter.second) <= reach;
                });
                if (!within) continue;
                ++covered;
                holes += drawn.at(x, y)[0] < 250;
            }
        }
        EXPECT_GT(covered, c.outline * c.outline / 2);
        EXPECT_EQ(holes, 0);
    }
}

bool lit(const std::uint8_t* p) {
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
}

// Sizes that no int holds, which converting to one would make undefined.
const float kSizesNoIntHolds[] = {1e10f, -1e10f, INFINITY, -INFINITY, NAN};

// A system-font label whose font size no int holds logs that and draws nothing, however it got the size.
TEST_F(LabelEffectsTest, ASystemFontSizeNoIntHoldsDrawsNothing) {
    for (const float size : kSizesNoIntHolds) {
        SCOPED_TRACE(testing::Message() << "font size " << size);
        Label* changed = Label::createWithSystemFont("Hi", "Helvetica", 20);
        changed->setPosition(160, 240);
        ASSERT_GT(frame({changed}).count(lit), 20);
        testing::internal::CaptureStdout();
        changed->setSystemFontSize(size);
        EXPECT_EQ(redraw().count(lit), 0);
        EXPECT_EQ(changed->getContentSize(), Size::ZERO);
        Label* made = Label::createWithSystemFont("Hi", "Helvetica", size);
        made->setPosition(160, 240);
        EXPECT_EQ(frame({made}).count(lit), 0);
        EXPECT_EQ(made->getContentSize(), Size::ZERO);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("font size"), std::string::npos) << log;
    }
}

// A font definition's value that no int holds (the outline, the shadow's blur), or no alpha byte once scaled
// (the shadow's opacity), is refused with a log line, and the rest of the definition applies. An effect
// drawn with the value is left as it was; the blur, taken and not drawn, goes alone and the shadow with it
// applies. An outline that is not positive is none, whatever it is.
TEST_F(LabelEffectsTest, AFontDefinitionsValueNoIntHoldsIsRefusedAloneAndTheRestApplies) {
    enum class Field { STROKE, BLUR, OPACITY };
    for (const Field field : {Field::STROKE, Field::BLUR, Field::OPACITY}) {
        for (const float size : kSizesNoIntHolds) {
            SCOPED_TRACE(testing::Message() << int(field) << ": " << size);
            label_test::ProbeLabel* label = label_test::ProbeLabel::create();
            label->setSystemFontName("Helvetica");
            label->setSystemFontSize(20);
            label->setString("Hi");
            label->setPosition(160, 240);
            // The effect as it was: red.
            if (field == Field::STROKE) {
                label->enableOutline(Color4B(255, 0, 0, 255), 2);
            } else {
                label->enableShadow(Color4B(255, 0, 0, 255), Size(4, -4));
            }
            const Surface before = frame({label});
            ASSERT_GT(before.count(red), 4);

            FontDefinition definition;
            definition._fontName = "Helvetica";
            definition._fontSize = 30;
            definition._alignment = TextHAlignment::LEFT;
            if (field == Field::STROKE) {
                definition._stroke._strokeEnabled = true;
                definition._stroke._strokeColor = Color3B(0, 255, 0);
                definition._stroke._strokeSize = size;
            } else {
                // A black shadow, which the black background hides.
                definition._shadow._shadowEnabled = true;
                definition._shadow._shadowOpacity = field == Field::OPACITY ? size : 0.5f;
                definition._shadow._shadowBlur = field == Field::BLUR ? size : 2;
            }
            testing::internal::CaptureStdout();
            label->setFontDefinition(definition);
            label->requestSystemFontRefresh();
            const Surface after = redraw();
            const std::string log = testing::internal::GetCapturedStdout();

            EXPECT_FLOAT_EQ(label->getSystemFontSize(), 30);
            EXPECT_GT(after.count(whitish), before.count(whitish)) << "the larger font";
            EXPECT_TRUE(label->shadowEnabled() == (field != Field::STROKE));
            switch (field) {
                case Field::STROKE:
                    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
                    EXPECT_GT(after.count(red), before.count(red)) << "the red outline, round larger letters";
                    EXPECT_EQ(log.find("outline") != std::string::npos, size > 0) << log;
                    break;
                case Field::BLUR:
                    EXPECT_EQ(after.count(red), 0) << "the black shadow";
                    EXPECT_NE(log.find("blur"), std::string::npos) << log;
                    break;
                case Field::OPACITY:
                    EXPECT_GT(after.count(red), before.count(red)) << "the red shadow, of larger letters";
                    EXPECT_NE(log.find("opacity"), std::string::npos) << log;
                    break;
            }
            EXPECT_EQ(log.find("refused") != std::string::npos, field != Field::STROKE || size > 0) << log;
        }
    }
}

// An outline the outline font cannot stroke (its radius in 26.6 pixels past what an int holds), however it
// comes, is refused with a log line: the label draws as it did, with the outline it had or none.
TEST_F(LabelEffectsTest, AnOutlineTheOutlineFontCannotStrokeIsRefusedAndTheLabelDrawsAsBefore) {
    enum class Way { ENABLE_OUTLINE, FONT_DEFINITION, TTF_CONFIG };
    struct Case {
        Way way;
        double outline;
        float contentScale;
    };
    const Case cases[] = {
        {Way::ENABLE_OUTLINE, INT_MAX, 1},
        {Way::ENABLE_OUTLINE, 1 << 25, 1},
        {Way::ENABLE_OUTLINE, 1 << 24, 2},
        // The largest float below 2^31, which an int holds.
        {Way::FONT_DEFINITION, 2147483520.0, 1},
        {Way::TTF_CONFIG, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        for (const int had : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "way " << int(c.way) << ", outline " << c.outline
                                            << " at scale " << c.contentScale << " over " << had);
            Director::getInstance()->setContentScaleFactor(c.contentScale);
            Label* label = make(Kind::TTF, "Hi");
            label->setPosition(100, 100);
            if (had) label->enableOutline(Color4B(255, 0, 0, 255), had);
            const Surface before = frame({label});
            ASSERT_GT(before.count(whitish), 20);

            testing::internal::CaptureStdout();
            switch (c.way) {
                case Way::ENABLE_OUTLINE:
                    label->enableOutline(Color4B(0, 255, 0, 255), static_cast<int>(c.outline));
                    break;
                case Way::FONT_DEFINITION: {
                    FontDefinition definition;
                    definition._fontSize = 20;
                    definition._alignment = TextHAlignment::LEFT;
                    definition._stroke._strokeEnabled = true;
                    definition._stroke._strokeColor = Color3B(0, 255, 0);
                    definition._stroke._strokeSize = static_cast<float>(c.outline);
                    label->setFontDefinition(definition);
                    break;
                }
                case Way::TTF_CONFIG: {
                    TTFConfig config = label->getTTFConfig();
                    config.outlineSize = static_cast<int>(c.outline);
                    EXPECT_TRUE(label->setTTFConfig(config)) << "the font itself is taken";
                    break;
                }
            }
            const Surface after = redraw();
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_NE(log.find("outline"), std::string::npos) << log;
            EXPECT_NE(log.find("refused"), std::string::npos) << log;
            EXPECT_EQ(after.differing(before), 0);
            EXPECT_EQ(label->getTTFConfig().outlineSize, had);
            EXPECT_EQ(label->getLabelEffectType(), had ? LabelEffect::OUTLINE : LabelEffect::NORMAL);
        }
    }
}

}  // namespace
