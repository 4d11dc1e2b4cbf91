/*
 * Draws labels into an offscreen GL surface or lays them out without drawing, then compares the
 * result with expected sizes, pixels, line widths and glyph quads. The drawing tests go through
 * `frame`, which shows the nodes and reads the pixels back, and `redraw`, which repeats the scene
 * already running after a change. The layout tests use fonts of 10-pixel cells so that expected
 * values can be worked out by hand. Setters on a label do not lay it out at once, so many tests
 * call `getContentSize` for its side effect, bringing letters, quads and sprites up to date before
 * they are read. Later tests cover letter sprites, the sharing and replacement of font atlases,
 * and what happens to labels that outlive the director's state.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <functional>
#include <string>

#include "LabelTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/PoolManager.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "scene/Scene.h"
#include "scene/SpriteBatchNode.h"
#include "support/BMFontWriter.h"
#include "support/DirectorFixtures.h"
#include "support/FTFFontWriter.h"
#include "support/ShapedTextTable.h"
#include "text/FontAtlasCache.h"
#include "text/LabelLetter.h"

using namespace fern;
using label_test::ProbeLabel;
using label_test::Surface;

namespace {

// Adds nothing to the kit's fixture. It gives the drawing tests their suite name and serves as the
// base of the layout fixture further down.
class LabelDrawTest : public label_test::LabelTest {};

TEST_F(LabelDrawTest, AnOutlineFontLabelDrawsInsideItsBox) {
    Label* label = ttfLabel("AB");
    label->setPosition(100, 100);
    // The label is not yet in a scene here, so the size has to come from the layout that this
    // query runs, not from drawing.
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 20);
    Surface surface = frame({label});
    const auto ink = surface.inkBox();
    // `inkBox` reports a left edge of -1 for a black surface. Stopping here keeps the checks below
    // from comparing against a box that does not exist.
    ASSERT_GE(ink[0], 0);
    // The label's default anchor is its centre, so the box reaches half its size to each side of
    // (100, 100). One extra pixel is allowed on each edge.
    EXPECT_GE(ink[0], 100 - size.width / 2 - 1);
    EXPECT_LE(ink[2], 100 + size.width / 2 + 1);
    EXPECT_GE(ink[1], 100 - size.height / 2 - 1);
    EXPECT_LE(ink[3], 100 + size.height / 2 + 1);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
}

// Places "Hi" in a 200 x 100 box for each font source and checks where the centre of its ink
// falls. With the character map the text is 20 wide and 10 high: at the left its ink covers
// columns 60 to 79, centre 9.5 after `x0` is taken off, and at the right the centre is 189.5. The
// limits are loose because the sources differ in glyph size and line height.
TEST_F(LabelDrawTest, EveryKindPlacesItsTextByTheAlignment) {
    const Size box(200, 100);
    const float x0 = 60, y0 = 200;
    struct Alignment {
        TextHAlignment h;
        TextVAlignment v;
    };
    const Alignment alignments[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP},     {TextHAlignment::CENTER, TextVAlignment::CENTER},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM}, {TextHAlignment::RIGHT, TextVAlignment::TOP},
        {TextHAlignment::LEFT, TextVAlignment::BOTTOM},  {TextHAlignment::CENTER, TextVAlignment::TOP},
    };
    for (Kind kind : {Kind::TTF, Kind::SYSTEM, Kind::BMFONT, Kind::CHARMAP}) {
        for (const Alignment& a : alignments) {
            Label* label = make(kind, "Hi", box, a.h, a.v);
            // With the anchor at the lower left corner, `x0` and `y0` are the corner of the box,
            // so subtracting them from the ink's centre gives a position within the box.
            label->setAnchorPoint(Vec2::ZERO);
            label->setPosition(x0, y0);
            Surface surface = frame({label});
            const auto ink = surface.inkBox();
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(kind) << " h " << int(a.h) << " v " << int(a.v));
            ASSERT_GE(ink[0], 0);
            EXPECT_GE(ink[0], x0 - 2);
            EXPECT_LE(ink[2], x0 + box.width + 2);
            EXPECT_GE(ink[1], y0 - 2);
            EXPECT_LE(ink[3], y0 + box.height + 2);
            const float centreX = (ink[0] + ink[2]) / 2.0f - x0;
            const float centreY = (ink[1] + ink[3]) / 2.0f - y0;
            switch (a.h) {
                case TextHAlignment::LEFT:
                    EXPECT_LT(centreX, 40);
                    break;
                case TextHAlignment::CENTER:
                    EXPECT_NEAR(centreX, 100, 8);
                    break;
                case TextHAlignment::RIGHT:
                    EXPECT_GT(centreX, 160);
                    break;
            }
            // GL rows count upwards from the bottom, so text at the top of the box has the larger
            // y.
            switch (a.v) {
                case TextVAlignment::TOP:
                    EXPECT_GT(centreY, 70);
                    break;
                case TextVAlignment::CENTER:
                    EXPECT_NEAR(centreY, 50, 8);
                    break;
                case TextVAlignment::BOTTOM:
                    EXPECT_LT(centreY, 30);
                    break;
            }
        }
    }
}

TEST_F(LabelDrawTest, TextWrapsAtTheLabelWidth) {
    for (Kind kind : {Kind::TTF, Kind::SYSTEM, Kind::BMFONT, Kind::CHARMAP}) {
        // The unwrapped label is measured first because each source has its own glyph widths and
        // line height, and the wrapped one is sized relative to it. For the character map the
        // twelve characters take 120 pixels and the box gets 72, so the text needs at least two
        // lines. The height of 0 leaves the label free to grow.
        Label* one = make(kind, "Hi a Hi a Hi", Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
        const Size line = one->getContentSize();
        Label* wrapped =
            make(kind, "Hi a Hi a Hi", Size(line.width * 0.6f, 0), TextHAlignment::LEFT, TextVAlignment::TOP);
        const Size size = wrapped->getContentSize();
        EXPECT_NEAR(size.width, line.width * 0.6f, 1) << int(kind);
        // Two lines are expected. The factor of 1.9 leaves a little room for sources whose height
        // is not an exact multiple of the single line.
        EXPECT_GE(size.height, 1.9f * line.height) << int(kind);
        wrapped->setAnchorPoint(Vec2::ZERO);
        wrapped->setPosition(10, 10);
        const auto ink = frame({wrapped}).inkBox();
        EXPECT_GT(ink[3] - ink[1], line.height) << int(kind);
        EXPECT_LE(ink[2], 10 + size.width + 1) << int(kind);
    }
}

TEST_F(LabelDrawTest, AnOutlinedOutlineFontDrawsEachPageTwice) {
    Label* label = ttfLabel("Hi");
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    label->setPosition(100, 100);
    frame({label});
    // "Hi" fits on one atlas page, and that page is drawn once for the outline and once for the
    // letters. The count belongs to the frame just drawn, so it must be read before another frame
    // is shown.
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(label->getFontAtlas()->getTexture(0)->getPixelFormat(), PixelFormat::AI88);
}

TEST_F(LabelDrawTest, SystemFontLabelsRenderCjkAndMixedText) {
    for (const char* text : {"启动", "Start 启动"}) {
        Label* label = Label::createWithSystemFont(text, "Helvetica", 24);
        label->setPosition(160, 240);
        const Size size = label->getContentSize();
        EXPECT_GT(size.width, 40) << text;
        const auto ink = frame({label}).inkBox();
        // Ink over more than 70 percent of the width shows that the text was drawn along its
        // length. If the CJK part of the mixed text were missing, the ink would stop well short of
        // that.
        EXPECT_GT(ink[2] - ink[0], size.width * 0.7f) << text;
        EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    }
}

// System-font text is drawn as the platform draws it: shaped, in its readers' direction, emoji in
// colour from the emoji font, and the whole of its ink inside the label's picture.
TEST_F(LabelDrawTest, SystemFontLabelsDrawTextAsItsReadersReadIt) {
    // Each row of the table calls this as often as its check needs, and each call builds a new
    // label from the requested settings, so nothing carries over between pictures. It captures
    // `this` to reach `frame`, and reads the pixels into its own buffer because `InkPicture` takes
    // raw bytes and `Surface` keeps its buffer private.
    const fern_test::TextDrawer draw = [this](const std::string& text, const fern_test::DrawnAs& as) {
        Label* label = Label::createWithSystemFont(text, "", 32);
        if (as.roomy) label->setDimensions(200, 150);
        if (as.red) label->setTextColor(Color4B::RED);
        label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
        // On whole pixels, so that the texture is drawn as it is.
        label->setAnchorPoint(Vec2::ZERO);
        // A roomy label of 200 x 150 then covers columns 60 to 259 and rows 160 to 309, wholly
        // inside the 320 x 480 surface.
        label->setPosition(60, 160);
        frame({label});
        std::vector<std::uint8_t> rgba(320 * 480 * 4);
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return fern_test::InkPicture(320, 480, rgba.data(), {0, 0, 0}, true);
    };
    for (const fern_test::ShapedTextRow& row : fern_test::shapedTextRows()) {
        SCOPED_TRACE(row.what);
        row.check(draw);
    }
}

TEST_F(LabelDrawTest, SystemFontSettingsReachTheRendererOnlyWhenTheyChange) {
    ProbeLabel* label = ProbeLabel::create();
    label->setSystemFontName("Helvetica");
    label->setSystemFontSize(12.9f);
    label->setString("Hi");
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    // Runs the pending layout. It creates the text sprite checked below and clears the dirty flag,
    // without which the later checks for an unchanged label would fail.
    label->getContentSize();
    FontDefinition d = label->getFontDefinition();
    // The fraction of the size is dropped, not rounded: 12.9 becomes 12.
    EXPECT_EQ(d._fontSize, 12);
    EXPECT_TRUE(d._stroke._strokeEnabled);
    EXPECT_EQ(d._stroke._strokeSize, 2);
    EXPECT_EQ(d._stroke._strokeColor, Color3B(255, 0, 0));
    Sprite* sprite = label->textSprite();
    ASSERT_NE(sprite, nullptr);

    // White is the colour a label starts with, so this sets nothing new.
    label->setTextColor(Color4B::WHITE);
    EXPECT_FALSE(label->contentDirty()) << "an unchanged colour renders nothing again";
    label->setString("Hi");
    EXPECT_FALSE(label->contentDirty()) << "the same bytes change nothing";
    label->setTextColor(Color4B(0, 255, 0, 255));
    EXPECT_TRUE(label->contentDirty());

    // A shadow in the text's colour shares the text's pixels.
    label->disableEffect(LabelEffect::OUTLINE);
    // Renders the text again in green and without its outline, so that there is a current text
    // picture for the shadow to share.
    label->getContentSize();
    label->enableShadow(Color4B(0, 255, 0, 255), Size(3, -3));
    ASSERT_NE(label->shadowSprite(), nullptr);
    EXPECT_EQ(label->shadowSprite()->getTexture(), label->textSprite()->getTexture());
    Sprite* shadow = label->shadowSprite();
    label->enableShadow(Color4B(0, 255, 0, 255), Size(5, -5));
    EXPECT_EQ(label->shadowSprite(), shadow) << "the same colour only moves it";
    EXPECT_EQ(shadow->getPosition(), Vec2(5, -5));
    // Pixels already coloured green cannot serve a blue shadow, so this one needs a texture of its
    // own. The offset stays the same, which leaves the colour as the only cause.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(5, -5));
    EXPECT_NE(label->shadowSprite()->getTexture(), label->textSprite()->getTexture());
}

TEST_F(LabelDrawTest, ASystemFontNameMovesAnOutlineFontLabelToTheSystemFont) {
    Label* label = ttfLabel("Hi");
    // Shows that the label really had an atlas before the change. Otherwise the null check at the
    // end would prove nothing.
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    label->setSystemFontName("Arial");
    label->getContentSize();
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
}

// Each kind of font source that cannot be made leaves an empty system-font label, whatever it showed.
TEST_F(LabelDrawTest, AFailedFontSourceResetsTheLabel) {
    // Each entry tries one way of setting a font source and returns the label's own result. The
    // cast on the null pointer picks the overload that takes a texture instead of the one that
    // takes a path.
    const struct {
        const char* what;
        std::function<bool(Label*)> set;
    } sources[] = {
        {"bitmap font", [](Label* label) { return label->setBMFontFilePath("missing.fnt"); }},
        {"outline font", [](Label* label) { return label->setTTFConfig(TTFConfig("missing.ttf", 12)); }},
        {"character map image", [](Label* label) { return label->setCharMap("missing.png", 10, 10, 32); }},
        {"character map texture",
         [](Label* label) { return label->setCharMap(static_cast<Texture2D*>(nullptr), 10, 10, 32); }},
        {"character map list", [](Label* label) { return label->setCharMap("missing.plist"); }},
    };
    for (const auto& source : sources) {
        // Starts from a label with text, an atlas and a fixed size, so that each reset value
        // checked below differs from what was there before.
        Label* label = ttfLabel("Hi");
        label->setDimensions(50, 50);
        EXPECT_FALSE(source.set(label)) << source.what;
        EXPECT_EQ(label->getString(), "") << source.what;
        EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE) << source.what;
        EXPECT_EQ(label->getFontAtlas(), nullptr) << source.what;
        EXPECT_EQ(label->getDimensions(), Size::ZERO) << source.what;
    }
}

// A label whose text changes frame after frame, growing past its atlas's first room and shrinking again,
// draws each text exactly as a new label with that text: the same quads and the same pixels.
TEST_F(LabelDrawTest, AChangingTextDrawsLikeANewLabelWithIt) {
    const char* const texts[] = {
        "Score 0001",
        "Score 0002 pts !",
        "AVATAR",
        "",
        "A line of text that is longer than the twenty-nine letters of the first room",
        "two\nlines",
        "Score 0009"};
    Label* changing = ttfLabel("", 20);
    // The changing label sits at y 360 and the fresh one at y 120, each in the middle of its own
    // 240-row half of the surface. A pixel at row y of the lower half therefore corresponds to row
    // y + 240 of the upper half.
    changing->setPosition(160, 360);
    Scene* scene = sprite_test::showFrame({changing});
    Label* fresh = nullptr;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        changing->setString(text);
        // The label of the previous round has to go first, or its text would stay in the lower
        // half and spoil the comparison. In the first round there is none.
        if (fresh) scene->removeChild(fresh);
        fresh = ttfLabel(text, 20);
        fresh->setPosition(160, 120);
        scene->addChild(fresh);
        Surface surface = redraw();
        int differing = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x)
                differing += std::memcmp(surface.at(x, y), surface.at(x, y + 240), 4) != 0;
        }
        EXPECT_EQ(differing, 0);
        // An empty text is not laid out: what its atlas kept is not drawn.
        if (!*text) continue;

        ASSERT_EQ(changing->getBatchNodes().size(), fresh->getBatchNodes().size());
        for (size_t page = 0; page < fresh->getBatchNodes().size(); ++page) {
            TextureAtlas* mine = changing->getBatchNodes().at(page)->getTextureAtlas();
            TextureAtlas* theirs = fresh->getBatchNodes().at(page)->getTextureAtlas();
            // The totals must agree before the bytes are compared, since the length comes from
            // `mine` alone and could otherwise run past the quads of `theirs`. The two labels
            // stand at different positions and still match because quads are held in the label's
            // own coordinates.
            ASSERT_EQ(mine->getTotalQuads(), theirs->getTotalQuads());
            EXPECT_EQ(std::memcmp(mine->getQuads(), theirs->getQuads(),
                                  sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(mine->getTotalQuads())),
                      0);
        }
        EXPECT_EQ(changing->getContentSize(), fresh->getContentSize());
    }
}

TEST_F(LabelDrawTest, InvalidUtf8KeepsThePreviousLetters) {
    Label* label = ttfLabel("ok");
    // 0xC3 opens a two-byte sequence, but '(' (0x28) is not a continuation byte, so the text
    // cannot be decoded. The label still returns the new bytes as its string, while its letters
    // stay those of "ok": length 2, beginning with 'o'.
    label->setString("b\xC3(");
    EXPECT_EQ(label->getString(), "b\xC3(");
    label->getContentSize();
    EXPECT_EQ(label->getStringLength(), 2);
    EXPECT_EQ(label->getLettersInfo()[0].utf16Char, u'o');
}

TEST_F(LabelDrawTest, TheDescriptionAppendsTheText) {
    Label* label = Label::create();
    label->setTag(7);
    label->setString("abc");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 7, Label = >abc");
}

TEST_F(LabelDrawTest, AnEmptyLabelHasNoSizeAndStillVisitsItsChildren) {
    Label* label = ttfLabel("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    auto* child = fern_test::QuadNode::create(0, 0, 10, 10, Color4B(255, 255, 255, 255));
    label->addChild(child);
    label->setPosition(50, 50);
    label->setAnchorPoint(Vec2::ZERO);
    Surface surface = frame({label});
    // The label has no size, so its origin is at (50, 50) and the white 10 x 10 child covers 50 to
    // 60 both ways. A visit that stopped at the empty text would leave this pixel black.
    EXPECT_TRUE(surface.lit(55, 55));
}

// ---- layout over a 10-pixel character map

class LabelLayoutTest : public LabelDrawTest {
protected:
    // Builds a label whose characters from ' ' on are 10 wide and 10 high, and returns it already
    // laid out, so that a test can read its lines and letters straight away. A box width or height
    // of 0 sets no limit in that direction.
    ProbeLabel* charMapLabel(const std::string& text, Size box = Size::ZERO,
                             TextHAlignment h = TextHAlignment::LEFT, bool breakInsideWords = false) {
        writeCharMap();
        ProbeLabel* label = ProbeLabel::create();
        EXPECT_TRUE(label->setCharMap("chars.png", 10, 10, ' '));
        // This writes the field directly and marks nothing dirty, so it has to come before the
        // setters and the size query that lead to the layout.
        if (breakInsideWords) label->breakInsideWords();
        label->setDimensions(box.width, box.height);
        label->setAlignment(h, TextVAlignment::TOP);
        label->setString(text);
        label->getContentSize();
        return label;
    }
};

TEST_F(LabelLayoutTest, LinesBreakAtFeedsWordsAndWidths) {
    struct Case {
        const char* text;
        float width;
        std::vector<float> lines;
    };
    // In "ab cd" at width 45 the letter 'd' would end at 50, so "cd" moves to the next line, and
    // the space left behind counts in the first line's 30. After the overlong word the space adds
    // nothing: the first line is 80, not 90.
    const Case cases[] = {
        {"ab cd", 45, {30, 20}},        // the word moves whole; the space ends the first line
        {"ab cd", 0, {50}},             // no width: breaks only at feeds
        {"\n\n", 0, {0, 0, 0}},         // one line per feed and one more
        {"abcdefgh ij", 45, {80, 30}},  // a long word overflows its line; what follows moves on
        {"a\rb", 0, {20}},              // a carriage return takes a record but no room
        {"ab\n", 0, {20, 0}},
    };
    for (const Case& c : cases) {
        ProbeLabel* label = charMapLabel(c.text, Size(c.width, 0));
        EXPECT_EQ(label->linesWidth(), c.lines) << c.text;
        EXPECT_EQ(label->getStringNumLines(), static_cast<int>(c.lines.size())) << c.text;
        // Lines without letters count as well: "\n\n" makes three lines and a height of 30.
        EXPECT_FLOAT_EQ(label->getContentSize().height, 10.0f * c.lines.size()) << c.text;
    }
    ProbeLabel* label = charMapLabel("ab cd", Size(45, 0));
    // The indices count the characters of the text, the space included: 'c' is 3 and the space is
    // 2.
    EXPECT_EQ(label->getLettersInfo()[3].lineIndex, 1);
    EXPECT_EQ(label->getLettersInfo()[3].positionX, 0);
    EXPECT_EQ(label->getLettersInfo()[2].lineIndex, 0);
}

// Breaking inside words, every letter that does not fit starts the next line, a space as well.
TEST_F(LabelLayoutTest, TheCharacterWrapMovesSingleLetters) {
    struct Case {
        const char* text;
        std::vector<float> lines;
        // Line and x of each letter with a glyph, in order.
        std::vector<std::pair<int, float>> letters;
    };
    // At width 25 two cells fit and a third would end at 30. In "ab cd" the space is therefore the
    // third cell and opens the second line at x 0, with 'c' at 10 beside it and 'd' on the third
    // line. In "a\rbc" the carriage return takes no width, so 'a' and 'b' still share a line.
    const Case cases[] = {
        {"abcde", {20, 20, 10}, {{0, 0}, {0, 10}, {1, 0}, {1, 10}, {2, 0}}},
        {"ab cd", {20, 20, 10}, {{0, 0}, {0, 10}, {1, 0}, {1, 10}, {2, 0}}},
        {"a\rbc", {20, 10}, {{0, 0}, {0, 10}, {1, 0}}},
        {"ab\ncde", {20, 20, 10}, {{0, 0}, {0, 10}, {1, 0}, {1, 10}, {2, 0}}},
    };
    for (const Case& c : cases) {
        ProbeLabel* label = charMapLabel(c.text, Size(25, 0), TextHAlignment::LEFT, true);
        EXPECT_EQ(label->linesWidth(), c.lines) << c.text;
        std::vector<std::pair<int, float>> placed;
        for (int i = 0; i < label->getStringLength(); ++i) {
            const auto& info = label->getLettersInfo()[i];
            // Line feeds and carriage returns have letter records but no glyph, since the
            // character map starts at ' '. Skipping them here matches the lists in the table,
            // while the space does have a cell and is kept.
            if (info.valid) placed.emplace_back(info.lineIndex, info.positionX);
        }
        EXPECT_EQ(placed, c.letters) << c.text;
    }
}

TEST_F(LabelLayoutTest, CentreAlignmentSplitsTheSpareWidth) {
    ProbeLabel* label = charMapLabel("ab\nabcd", Size(200, 0), TextHAlignment::CENTER);
    EXPECT_EQ(label->getContentSize(), Size(200, 20));
    // The lines are 20 and 40 wide, so half of the spare width is (200 - 20) / 2 = 90 and (200 -
    // 40) / 2 = 80. Aligned right, a line takes the whole spare width: 180 and 160.
    EXPECT_EQ(label->linesOffsetX(), (std::vector<float>{90, 80}));
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    label->getContentSize();
    EXPECT_EQ(label->linesOffsetX(), (std::vector<float>{180, 160}));
    // With bottom alignment the first line hangs from the text's own height above the label's
    // lower edge, so that the last line ends at that edge.
    EXPECT_EQ(label->letterOffsetY(), label->textDesiredHeight());
}

TEST_F(LabelLayoutTest, CjkTextWrapsBetweenCharacters) {
    text_fixtures::writeSolidPng(folder, "cjk.png", 40, 10);
    ProbeLabel* label = ProbeLabel::create();
    // The sheet has four cells, beginning at U+4E00, and the text uses the first three. Two of
    // them take 20 of the 25 pixels and the third would end at 30, so it wraps although the text
    // has no space to break at.
    ASSERT_TRUE(label->setCharMap("cjk.png", 10, 10, 0x4E00));
    label->setDimensions(25, 0);
    label->setString("\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x82");  // U+4E00 U+4E01 U+4E02
    label->getContentSize();
    EXPECT_EQ(label->linesWidth(), (std::vector<float>{20, 10}));
}

TEST_F(LabelLayoutTest, LatinLettersEndTheirWordAtACjkCharacter) {
    // Every letter a 10 px cell advancing by 10.
    text_fixtures::writeSolidPng(folder, "mixed.png", 128, 64);
    fern_test::BMFontDescription d;
    d.lineHeight = 10;
    d.pageFile = "mixed.png";
    d.chars = {{'a', 0, 0, 10, 10, 0, 0, 10},
               {'b', 10, 0, 10, 10, 0, 0, 10},
               {0x4E00, 20, 0, 10, 10, 0, 0, 10},
               {0x4E01, 30, 0, 10, 10, 0, 0, 10}};
    folder.write("mixed.fnt", d.text());
    ProbeLabel* label = ProbeLabel::create();
    ASSERT_TRUE(label->setBMFontFilePath("mixed.fnt"));
    label->setDimensions(25, 0);
    // If the Latin letters and the CJK characters counted as one word, it would be 40 wide and
    // overflow on a single line, as overlong words do.
    label->setString("ab\xE4\xB8\x80\xE4\xB8\x81");  // ab U+4E00 U+4E01
    label->getContentSize();
    // "ab" fits and stays; the first CJK character does not fit after it and starts the next line.
    EXPECT_EQ(label->linesWidth(), (std::vector<float>{20, 20}));
    const auto& letters = label->getLettersInfo();
    ASSERT_EQ(letters.size(), 4u);
    const int lines[] = {0, 0, 1, 1};
    const float xs[] = {0, 10, 0, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(letters[i].lineIndex, lines[i]) << i;
        EXPECT_EQ(letters[i].positionX, xs[i]) << i;
    }
}

TEST_F(LabelLayoutTest, AFixedHeightClipsLettersOutsideIt) {
    // The lines hang from the top at y 15: 'a' covers 5 to 15, 'b' would cover -5 to 5 and is cut
    // to 0 to 5, and 'c' would cover -15 to -5 and gets no quad.
    ProbeLabel* label = charMapLabel("a\nb\nc", Size(0, 15));
    auto* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    EXPECT_EQ(atlas->getTotalQuads(), 2) << "the third line lies wholly below the label";
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.y, 0) << "the second is cut at the bottom";
}

// In a label exactly as high as its one line, a glyph that reaches below the line is still drawn whole:
// the cut follows the lowest glyph, not the line.
TEST_F(LabelLayoutTest, AGlyphReachingBelowItsLineIsNotCut) {
    // 'g' 8 x 20 pixels, 10 below the pen: 6 of them below the 24-pixel line.
    text_fixtures::writeSolidPng(folder, "low.png", 64, 32);
    fern_test::BMFontDescription d;
    d.lineHeight = 24;
    d.pageFile = "low.png";
    d.chars = {{'g', 0, 0, 8, 20, 0, 10, 9}};
    folder.write("low.fnt", d.text());
    ProbeLabel* label = ProbeLabel::create();
    ASSERT_TRUE(label->setBMFontFilePath("low.fnt"));
    label->setDimensions(0, 24);
    label->setString("g");
    label->getContentSize();
    auto* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 1);
    const V3F_C4B_T2F_Quad& quad = atlas->getQuads()[0];
    // The glyph's top lies 10 below the line's top, at 24 - 10 = 14, and its 20 pixels of height
    // put the bottom at 14 - 20 = -6.
    EXPECT_FLOAT_EQ(quad.tl.vertices.y, 14);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, -6);
}

// ---- letter sprites

TEST_F(LabelDrawTest, ALetterSpriteMovesOnlyItsGlyph) {
    Label* label = ttfLabel("abc");
    label->setPosition(50, 50);
    frame({label});
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 3);
    std::vector<float> before;
    // "abc" has no spaces or feeds, so letter i owns quad i, and the positions can be compared
    // index by index.
    for (int i = 0; i < 3; ++i) before.push_back(atlas->getQuads()[i].bl.vertices.x);

    LabelLetter* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    // Asking again returns the same sprite, so a position set through one pointer is not lost to a
    // second sprite for the same letter.
    EXPECT_EQ(label->getLetter(1), letter);
    letter->setPosition(letter->getPosition() + Vec2(10, 0));
    // The sprite's new position reaches the atlas when the scene is drawn, so the quads are read
    // after another frame.
    redraw();
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.x, before[0]);
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.x, before[1] + 10);
    EXPECT_FLOAT_EQ(atlas->getQuads()[2].bl.vertices.x, before[2]);
}

// The bitmap font's H is a white cell 12 wide and 20 high: turned a quarter either way it lies 20 wide and
// 12 high about the same centre.
TEST_F(LabelDrawTest, ALetterTurnedAQuarterTurnsItsGlyphAboutItsCentre) {
    for (float degrees : {90.0f, -90.0f}) {
        Label* label = make(Kind::BMFONT, "H");
        label->setPosition(100, 100);
        const auto upright = frame({label}).inkBox();
        ASSERT_GE(upright[0], 0);
        // The edges from `inkBox` are inclusive, hence the added 1: columns 10 to 21 are 12
        // pixels.
        ASSERT_EQ(upright[2] - upright[0] + 1, 12);
        ASSERT_EQ(upright[3] - upright[1] + 1, 20);

        label->getLetter(0)->setRotation(degrees);
        const auto turned = redraw().inkBox();
        SCOPED_TRACE(degrees);
        EXPECT_EQ(turned[2] - turned[0] + 1, 20);
        EXPECT_EQ(turned[3] - turned[1] + 1, 12);
        EXPECT_NEAR((turned[0] + turned[2]) / 2.0f, (upright[0] + upright[2]) / 2.0f, 0.5f);
        EXPECT_NEAR((turned[1] + turned[3]) / 2.0f, (upright[1] + upright[3]) / 2.0f, 0.5f);
    }
}

TEST_F(LabelDrawTest, LetterSpritesFollowTheText) {
    Label* label = ttfLabel("a b\nc");
    // The characters are 'a' 0, space 1, 'b' 2, feed 3 and 'c' 4, so 9 is past the end. No layout
    // is asked for beforehand, which means `getLetter` has to bring the letters up to date itself.
    EXPECT_EQ(label->getLetter(3), nullptr) << "a line feed";
    EXPECT_EQ(label->getLetter(9), nullptr);
    LabelLetter* space = label->getLetter(1);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->getTextureAtlas(), nullptr) << "a space has no quad";
    LabelLetter* c = label->getLetter(4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getParent(), label);
    // The new text has one character, so indices 1 and 4 no longer exist and their sprites must
    // leave the label.
    label->setString("a");
    label->getContentSize();
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(space->getParent(), nullptr);
    EXPECT_EQ(Label::createWithSystemFont("x", "Helvetica", 12)->getLetter(0), nullptr);
}

TEST_F(LabelDrawTest, AClippedLetterSpriteTouchesNoOtherQuad) {
    writeCharMap();
    Label* label = Label::create();
    ASSERT_TRUE(label->setCharMap("chars.png", 10, 10, ' '));
    label->setString("ab\ncd");
    // Taken while both lines are laid out, so the sprite belongs to a letter that has a quad at
    // this point and loses it below.
    LabelLetter* d = label->getLetter(4);
    ASSERT_NE(d, nullptr);
    // A fixed height now cuts the second line away: its letters keep no quad.
    label->setDimensions(0, 10);
    label->getContentSize();
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 2);
    // Copied by value, because the check is about whether the atlas's own memory changes.
    const V3F_C4B_T2F_Quad first = atlas->getQuads()[0];
    d->setPosition(200, 200);
    // Called directly, without a frame, to see whether the sprite writes to a quad it no longer
    // has. The two that remain belong to 'a' at x 0 and 'b' at x 10.
    d->updateTransform();
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.x, first.bl.vertices.x);
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].bl.vertices.x, 10);
}

TEST_F(LabelDrawTest, APurgedAtlasIsReplacedAtTheReset) {
    Label* label = ttfLabel("ab");
    Label* other = ttfLabel("ab", 30);
    FontAtlas* atlas = label->getFontAtlas();
    FontAtlas* otherAtlas = other->getFontAtlas();
    LabelLetter* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    EventCustom purge(FontAtlas::CMD_PURGE_FONTATLAS);
    // The user data names the atlas concerned. Labels compare it with their own, which is why the
    // label of size 30, holding another atlas, must come through both events unchanged.
    purge.setUserData(atlas);
    dispatcher->dispatchEvent(&purge);
    EXPECT_TRUE(label->getBatchNodes().empty());
    EventCustom reset(FontAtlas::CMD_RESET_FONTATLAS);
    reset.setUserData(atlas);
    dispatcher->dispatchEvent(&reset);
    ASSERT_NE(label->getFontAtlas(), nullptr);
    EXPECT_EQ(other->getFontAtlas(), otherAtlas) << "labels of other atlases are left alone";
    // The sprite outlives the atlas it was drawn from: the label keeps the same object and ties it
    // to the new atlas, as the last check shows after a frame.
    EXPECT_EQ(label->getLetter(1), letter);
    label->setPosition(100, 100);
    EXPECT_GE(frame({label}).inkBox()[0], 0);
    EXPECT_NE(letter->getTextureAtlas(), nullptr);
}

// The first frame's own memory, shader compiles included, grows several times under the thread
// sanitizer's shadow; a rendered letter would still take a gigabyte.
#if defined(__SANITIZE_THREAD__)
constexpr long kLetterMemoryBoundKilobytes = 256 * 1024;
#else
// At one byte a pixel, 31,800 x 31,800 is about a gigabyte, so a limit of 64 MB separates ordinary
// use from a rendered letter by a wide margin. The unit follows `ru_maxrss`, which Linux reports
// in kilobytes.
constexpr long kLetterMemoryBoundKilobytes = 64 * 1024;
#endif

TEST_F(LabelDrawTest, ALetterLargerThanAnAtlasPageIsLeftOutWithoutALargeAllocation) {
    // 'A' would render 31,800 px square at 96 px: a gigabyte of bitmap from a few hundred bytes of font.
    auto peakResidentKilobytes = [] {
        // The peak does not fall when memory is freed, so a huge bitmap that was allocated and
        // dropped again during the frame would still show in the difference.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    for (bool trueType : {true, false}) {
        const std::string file = folder.write(trueType ? "big-tt.ttf" : "big-ftf.ttf",
                                              fern_test::squareGlyphsFont(5300, trueType).build());
        const long peakBefore = peakResidentKilobytes();
        Label* label = Label::create();
        ASSERT_TRUE(label->setTTFConfig(TTFConfig(file, 96)));
        label->setString("AB");
        label->setPosition(20, 20);
        label->setAnchorPoint(Vec2::ZERO);
        Surface surface = frame({label});
        EXPECT_LT(peakResidentKilobytes() - peakBefore, kLetterMemoryBoundKilobytes) << trueType;
        ASSERT_EQ(label->getLettersInfo().size(), 2u);
        // The letter that was left out keeps its record, marked as not valid, so indices into the
        // text still line up.
        EXPECT_FALSE(label->getLettersInfo()[0].valid) << trueType;
        EXPECT_TRUE(label->getLettersInfo()[1].valid) << trueType;
        // 'B' alone is drawn, 48 px square, where the missing letter would have started.
        const auto ink = surface.inkBox();
        EXPECT_NEAR(ink[0], 21, 1) << trueType;
        EXPECT_NEAR(ink[2] - ink[0] + 1, 48, 1) << trueType;
    }
}

// A label kept past the director's end holds its atlas, whose pages went with the ended context. A label
// of the same font under the next view gets an atlas of its own, and draws as the kept one drew.
TEST_F(LabelDrawTest, ALabelKeptPastTheEndLeavesTheNextViewsLabelsOfItsFontAnAtlasOfTheirOwn) {
    Label* kept = ttfLabel("AB");
    kept->setPosition(100, 100);
    // `Surface` copies the pixels when it is built, so this picture stays usable after the GL
    // context that drew it has ended.
    const Surface keptDrawn = frame({kept});
    kept->retain();
    fern_test::purgeDirector();

    NextGLView next;
    ASSERT_TRUE(next.open());
    Director::getInstance()->setProjection(Director::Projection::_2D);  // as the fixture's
    Label* label = ttfLabel("AB");
    label->setPosition(100, 100);
    // Both labels ask for the same font and size, which would normally share one atlas. Sharing
    // here would make the new label draw from textures of the ended context.
    EXPECT_NE(label->getFontAtlas(), kept->getFontAtlas());
    EXPECT_EQ(frame({label}).differing(keptDrawn), 0);
    kept->release();
}

TEST_F(LabelDrawTest, TheAtlasIsGivenBackWhenTheLabelGoes) {
    TTFConfig config(fern_test::kDejaVuSans, 33);
    // The test takes a reference of its own, so the atlas can still be examined once the label is
    // gone. That makes the count 2 with the label and 1 after it, and the call at the end gives
    // the last one back.
    FontAtlas* mine = FontAtlasCache::getFontAtlasTTF(&config);
    Label* label = Label::create();
    label->setTTFConfig(config);
    EXPECT_EQ(label->getFontAtlas(), mine);
    EXPECT_EQ(mine->getReferenceCount(), 2u);
    // The label was never added to a scene or retained, so the pool holds its last reference and
    // clearing it destroys the label at once.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(mine->getReferenceCount(), 1u);
    FontAtlasCache::releaseFontAtlas(mine);
}

// The director's reset lets go of every listener, the label's two among them. A label kept past it must
// not reach for them when it goes (the address sanitizer reports it), nor take in their place listeners
// made since at the same addresses.
TEST(LabelListeners, ALabelKeptPastTheResetLeavesLaterListenersAlone) {
    Director* director = Director::getInstance();
    Label* label = Label::create();
    label->retain();
    // The pool lets go of the label's listeners as well: past the reset, the label alone may hold them.
    PoolManager::getInstance()->getCurrentPool()->clear();
    director->reset();
    int heard = 0;
    // Two listeners are made to match the two the label had, which gives the allocator the chance
    // to reuse both freed addresses.
    for (int i = 0; i < 2; ++i) {
        director->getEventDispatcher()->addCustomEventListener("ping", [&heard](EventCustom*) { ++heard; });
    }
    label->release();
    EventCustom ping("ping");
    director->getEventDispatcher()->setEnabled(true);  // as a view makes it
    director->getEventDispatcher()->dispatchEvent(&ping);
    // Both callbacks must still run. Had the label removed listeners through its old pointers when
    // it was released, fewer would be heard.
    EXPECT_EQ(heard, 2);
}

}  // namespace
