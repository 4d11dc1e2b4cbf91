#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../scene/SpriteTestKit.h"
#include "TextFixtures.h"
#include "host/data/Bundle.h"
#include "platform/FileUtils.h"
#include "support/BMFontWriter.h"
#include "support/RenderTestKit.h"
#include "support/TestFonts.h"
#include "text/FontFNT.h"
#include "text/Label.h"

namespace label_test {

// The drawn surface read back once: which pixels carry something other than the black background.
class Surface {
public:
    Surface(int width, int height) : _width(width), _height(height), _rgba(size_t(width) * height * 4) {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, _rgba.data());
    }
    const std::uint8_t* at(int x, int y) const { return _rgba.data() + (size_t(y) * _width + x) * 4; }
    bool lit(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return p[0] > 24 || p[1] > 24 || p[2] > 24;
    }
    // {left, bottom, right, top} of the lit pixels (inclusive, GL rows from the bottom); left -1 when none.
    std::array<int, 4> inkBox() const {
        std::array<int, 4> box = {-1, -1, -1, -1};
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                if (!lit(x, y)) continue;
                if (box[0] < 0 || x < box[0]) box[0] = x;
                if (box[1] < 0) box[1] = y;
                box[2] = std::max(box[2], x);
                box[3] = y;
            }
        }
        return box;
    }
    // The pixels that differ from the same pixel of `other`, a surface of the same size.
    int differing(const Surface& other) const {
        int n = 0;
        for (size_t i = 0; i < _rgba.size(); i += 4) n += std::memcmp(&_rgba[i], &other._rgba[i], 4) != 0;
        return n;
    }
    int count(bool (*test)(const std::uint8_t*)) const {
        int n = 0;
        for (int i = 0; i < _width * _height; ++i) n += test(_rgba.data() + size_t(i) * 4) ? 1 : 0;
        return n;
    }

private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _rgba;
};

// A label with its layout open to inspection.
class ProbeLabel : public fern::Label {
public:
    static ProbeLabel* create() {
        auto* label = new ProbeLabel();
        label->autorelease();
        return label;
    }
    bool contentDirty() const { return _contentDirty; }
    const std::vector<float>& linesWidth() const { return _linesWidth; }
    const std::vector<float>& linesOffsetX() const { return _linesOffsetX; }
    float letterOffsetY() const { return _letterOffsetY; }
    float textDesiredHeight() const { return _textDesiredHeight; }
    bool shadowEnabled() const { return _shadowEnabled; }
    fern::Sprite* textSprite() const { return _textSprite; }
    fern::Sprite* shadowSprite() const { return _shadowNode; }
    // Nothing in the engine turns this on; the character wrap is laid out with a width only then.
    void breakInsideWords() { _lineBreakWithoutSpaces = true; }
};

// The offscreen surface with the test's folder as the resource root.
class LabelTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        host::Bundle::main().setResourcePath(folder.path());
    }
    void TearDown() override {
        fern::FontFNT::purgeCachedData();
        fern::FileUtils::destroyInstance();
        RenderTest::TearDown();
    }
    Surface frame(std::initializer_list<fern::Node*> nodes) {
        sprite_test::showFrame(nodes);
        return Surface(320, 480);
    }
    // The running scene drawn once more.
    Surface redraw() {
        fern::Director::getInstance()->mainLoop();
        return Surface(320, 480);
    }
    // Characters from ' ' on, 10 x 10 cells of 16 a row, all white.
    void writeCharMap() { text_fixtures::writeSolidPng(folder, "chars.png", 160, 60); }
    // 'H' and 'i' as 12 x 20 and 6 x 20 white cells, line height 24.
    void writeBitmapFont() {
        text_fixtures::writeSolidPng(folder, "font.png", 128, 64);
        fern_test::BMFontDescription d;
        d.lineHeight = 24;
        d.chars = {{'H', 0, 0, 12, 20, 0, 2, 13},
                   {'i', 20, 0, 6, 20, 0, 2, 7},
                   {' ', 40, 0, 0, 0, 0, 0, 8},
                   {'a', 50, 0, 8, 20, 0, 2, 9}};
        folder.write("font.fnt", d.text());
    }

    // The four font sources.
    enum class Kind { TTF, SYSTEM, BMFONT, CHARMAP };
    fern::Label* make(Kind kind, const std::string& text, fern::Size box = fern::Size::ZERO,
                      fern::TextHAlignment h = fern::TextHAlignment::LEFT,
                      fern::TextVAlignment v = fern::TextVAlignment::TOP) {
        fern::Label* label = nullptr;
        switch (kind) {
            case Kind::SYSTEM:
                return fern::Label::createWithSystemFont(text, "Helvetica", 20, box, h, v);
            case Kind::TTF:
                label = fern::Label::create();
                EXPECT_TRUE(label->setTTFConfig(fern::TTFConfig(fern_test::kDejaVuSans, 20)));
                break;
            case Kind::BMFONT:
                writeBitmapFont();
                label = fern::Label::create();
                EXPECT_TRUE(label->setBMFontFilePath("font.fnt"));
                break;
            case Kind::CHARMAP:
                writeCharMap();
                label = fern::Label::create();
                EXPECT_TRUE(label->setCharMap("chars.png", 10, 10, ' '));
                break;
        }
        label->setDimensions(box.width, box.height);
        label->setAlignment(h, v);
        label->setString(text);
        return label;
    }
    fern::Label* ttfLabel(const std::string& text, float size = 24) {
        fern::Label* label = fern::Label::create();
        label->setTTFConfig(fern::TTFConfig(fern_test::kDejaVuSans, size));
        label->setString(text);
        return label;
    }

    fern_test::TemporaryFolder folder;
};

}  // namespace label_test
