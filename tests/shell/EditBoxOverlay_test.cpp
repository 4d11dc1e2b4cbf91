// An edit box's text control over the game, as a player sees it while typing.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "support/OverlayFixture.h"
#include "ui/ios/UIEditBoxImplIOS_objc.h"

namespace {

// The director's GL view: 320 x 568 points at scale 2; the engine's frame is plain blue.
using EditBoxOverTheGame = OverlayFixture;

TEST_F(EditBoxOverTheGame, ALineTypedIntoAnEditBoxIsVisibleOverTheGame) {
    UIEditBoxImplIOS_objc editBox({{20, 200}, {280, 40}}, nullptr);
    editBox.setInputMode(fern::ui::EditBox::InputMode::SINGLE_LINE);
    editBox.setTextColor({1, 1, 1, 1});
    editBox.setVisible(true);
    editBox.openKeyboard();
    ASSERT_EQ(editBox.textInput()->superview(), &eaglView());
    for (const char* letter : {"h", "o", "p"}) editBox.textInput()->insertText(letter);
    ASSERT_EQ(editBox.text().size(), 3u);
    frame();

    // White letters over the blue frame in the field, the frame elsewhere untouched.
    std::vector<Pixel> field(260 * 80);
    glReadPixels(40, 1136 - 480, 260, 80, GL_RGBA, GL_UNSIGNED_BYTE, field.data());
    int white = 0;
    for (const Pixel& p : field) white += p.r > 200 && p.g > 200 && p.b > 200;
    EXPECT_GT(white, 100);
    EXPECT_EQ(at(160, 100), kBlue);
    EXPECT_EQ(at(160, 300), kBlue);

    editBox.closeKeyboard();
    frame();
    EXPECT_EQ(at(30, 220), kBlue);
}

}  // namespace
