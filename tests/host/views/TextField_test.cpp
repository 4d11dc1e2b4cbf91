/*
 * Checks editing of UTF-8 text whose positions are counted in UTF-16 units, first in the string
 * helpers, then in a field and a multi-line view built for each test. Events made by textEvent()
 * and keyDown() go through deliver() to the shared application and reach whichever view has become
 * first responder, so a test takes that role before it types. The delegates log what they are
 * asked in order, and the tests compare that log, the change callbacks and the final text.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/app/Application.h"
#include "host/views/TextField.h"
#include "host/input/TextUnits.h"
#include "host/views/TextView.h"

namespace {

// "👍" is two UTF-16 units; "é" written as e + combining acute is two units and one character.
const std::string kThumbsUp = "\xF0\x9F\x91\x8D";
const std::string kDecomposedE = "e\xCC\x81";

TEST(TextUnits, CountAndReplaceInUtf16Units) {
    EXPECT_EQ(host::utf16Length("abc"), 3u);
    EXPECT_EQ(host::utf16Length(kThumbsUp), 2u);
    EXPECT_EQ(host::utf16Length("h\xC3\xA9"), 2u);
    // Unit 0 is "a" and units 1 and 2 are the emoji's pair, so {1, 2} takes out the whole emoji.
    // Counted in bytes, the same range would cut its four-byte sequence.
    EXPECT_EQ(host::replacingCharactersInRange("a" + kThumbsUp + "b", {1, 2}, "x"), "axb");
    // A range past the end is clipped.
    EXPECT_EQ(host::replacingCharactersInRange("abc", {2, 9}, "Z"), "abZ");
    // Bad UTF-8 reads as replacement characters instead of being lost.
    EXPECT_EQ(host::toUtf8(host::toUtf16("a\xFF"
                                         "b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(host::utf16Length("a\xFF"), 2u);
    // Edits that cut a pair of units or bring bad UTF-8 leave replacement characters there.
    const struct {
        std::string text;
        host::Range range;
        std::string replacement;
        std::string expected;
    } edits[] = {
        {"h\xC3\xA9llo", {1, 1}, kDecomposedE, "h" + kDecomposedE + "llo"},
        {"a" + kThumbsUp + "b", {2, 1}, "x", "a\xEF\xBF\xBDxb"},
        {"a" + kThumbsUp + "b",
         {0, 2},
         "",
         "\xEF\xBF\xBD"
         "b"},
        {"ab",
         {1, 0},
         "\xFF",
         "a\xEF\xBF\xBD"
         "b"},
        {"a\xFFz", {3, 0}, "!", "a\xEF\xBF\xBDz!"},
    };
    // In "a👍b" the units are a, high half, low half, b. {2, 1} replaces the low half, so the high
    // half left alone becomes U+FFFD before the "x"; {0, 2} leaves the low half alone instead. In
    // the last case the bad byte counts as one unit, so 3 is the end of the text.
    for (const auto& edit : edits) {
        EXPECT_EQ(host::replacingCharactersInRange(edit.text, edit.range, edit.replacement), edit.expected)
            << edit.text << " at " << edit.range.location;
    }
}

TEST(TextUnits, ComposedCharacterRangesKeepCharactersWhole) {
    // Units: "a" at 0, the emoji at 1 and 2, "e" at 3, its accent at 4, "z" at 5. An index inside
    // a character gives the range from that character's start, and one at or past the length, 6,
    // gives the empty range {6, 0}.
    const std::u16string text = host::toUtf16("a" + kThumbsUp + kDecomposedE + "z");
    struct Case {
        std::size_t index;
        host::Range expected;
    };
    const Case cases[] = {
        {0, {0, 1}}, {1, {1, 2}}, {2, {1, 2}}, {3, {3, 2}},
        {4, {3, 2}}, {5, {5, 1}}, {6, {6, 0}}, {99, {6, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::rangeOfComposedCharacterSequenceAtIndex(text, c.index), c.expected)
            << "index " << c.index;
    }
}

// Thai and Devanagari letters and marks are three bytes of UTF-8 led by E0 (U+0800 to U+0FFF). An edit
// at each unit of the first half of such text, found walking from the start, puts the new text between
// whole characters, as the same edit of the UTF-16 units does.
TEST(TextUnits, EditsNearTheStartOfThaiOrDevanagariTextKeepItWellFormed) {
    // The third text mixes one-byte and three-byte characters, so a unit's byte offset can't be
    // had by multiplying by three.
    const std::string texts[] = {"\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5",
                                 "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",
                                 "a\xE0\xB9\x88z\xE0\xA4\x95\xE0\xA5\x81!"};
    for (const std::string& text : texts) {
        const std::u16string units = host::toUtf16(text);
        for (std::size_t at = 0; at <= units.size() / 2; ++at) {
            for (std::size_t length : {0, 1}) {
                // Every character here is a single unit, so this plain edit can't split a pair and
                // serves as the expected result. Each round starts from a fresh copy.
                std::u16string edited = units;
                edited.replace(at, length, u"x");
                EXPECT_EQ(host::replacingCharactersInRange(text, {at, length}, "x"), host::toUtf8(edited))
                    << text << " at " << at << ", " << length;
            }
        }
    }
}

// Records a text field's delegate traffic and answers as told.
class FieldDelegate : public host::TextFieldDelegate {
public:
    std::vector<std::string> calls;
    // Read at each request, so a test can start refusing midway; a refused change is still logged.
    bool allowChanges = true;

    bool textFieldShouldBeginEditing(host::TextField&) override {
        calls.push_back("begin");
        return true;
    }
    bool textFieldShouldEndEditing(host::TextField&) override {
        calls.push_back("end");
        return true;
    }
    bool textFieldShouldReturn(host::TextField&) override {
        calls.push_back("return");
        return false;
    }
    bool textFieldShouldChangeCharactersInRange(host::TextField&, host::Range range,
                                                const std::string& replacement) override {
        calls.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) +
                        " '" + replacement + "'");
        return allowChanges;
    }
};

SDL_Event textEvent(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is never written, so the text stays terminated;
    // text longer than SDL's fixed array is cut.
    std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
    return event;
}

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

void deliver(const SDL_Event& event) {
    host::Application::shared().handleEvent(event);
}

TEST(TextField, SdlTypingAsksTheDelegateAppliesAndSendsEditingChanged) {
    host::TextField field;
    FieldDelegate delegate;
    field.setDelegate(&delegate);
    std::vector<std::string> changes;
    // The address of `changes` is also the key that removeTarget() takes below.
    field.addTarget(
        &changes, [&](host::TextField& sender) { changes.push_back(sender.text()); },
        host::kControlEventEditingChanged);

    ASSERT_TRUE(field.becomeFirstResponder());
    deliver(textEvent("ab"));
    deliver(textEvent(kThumbsUp));
    // The text is four units long here, and Backspace asks to remove units 2 and 3 together,
    // logged as "change 2+2 ''", so no half of the emoji is left.
    deliver(keyDown(SDLK_BACKSPACE));
    deliver(keyDown(SDLK_RETURN));
    delegate.allowChanges = false;
    deliver(textEvent("refused"));
    EXPECT_TRUE(field.resignFirstResponder());

    EXPECT_EQ(field.text(), "ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "ab" + kThumbsUp, "ab"}));
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"begin", "change 0+0 'ab'", "change 2+0 '" + kThumbsUp + "'",
                                        "change 2+2 ''", "return", "change 2+0 'refused'", "end"}));
    field.removeTarget(&changes);
    // The composition still goes in after the target is removed, but the count of changes stays at
    // 3.
    field.commitComposition("x");
    EXPECT_EQ(changes.size(), 3u);
}

TEST(TextField, ACompositionIsAppliedWithoutAsking) {
    host::TextField field;
    FieldDelegate delegate;
    // A delegate that would refuse shows that it isn't consulted: the text goes in and its log
    // stays empty.
    delegate.allowChanges = false;
    field.setDelegate(&delegate);
    int changes = 0;
    field.addTarget(
        &changes, [&](host::TextField&) { ++changes; }, host::kControlEventEditingChanged);
    field.commitComposition("\xE6\xBC\xA2\xE5\xAD\x97");
    EXPECT_EQ(field.text(), "\xE6\xBC\xA2\xE5\xAD\x97");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(delegate.calls.empty());
}

class ViewDelegate : public host::TextViewDelegate {
public:
    std::vector<std::string> calls;
    bool textViewShouldChangeTextInRange(host::TextView&, host::Range,
                                         const std::string& replacement) override {
        calls.push_back("change '" + replacement + "'");
        return true;
    }
    // Logs the text as it is during the call, which shows that the edit is applied before the
    // delegate hears of it.
    void textViewDidChange(host::TextView& view) override { calls.push_back("did change " + view.text()); }
};

TEST(TextView, ReturnInsertsALineBreakAndEachChangeIsPosted) {
    host::TextView view;
    ViewDelegate delegate;
    view.setDelegate(&delegate);
    int posted = 0;
    // The center is shared and the callback refers to a local, so the observer is removed by the
    // same key, &posted, before the test ends.
    host::NotificationCenter::defaultCenter().addObserver(
        &posted, host::TextView::kTextDidChangeNotification, [&](const host::Notification&) { ++posted; },
        &view);

    ASSERT_TRUE(view.becomeFirstResponder());
    deliver(textEvent("a"));
    deliver(keyDown(SDLK_RETURN));
    // Deletes the line break, taking "a\n" back to "a"; with the letter and Return that makes
    // three changes, each asked for, applied and posted.
    deliver(keyDown(SDLK_BACKSPACE));
    view.resignFirstResponder();
    host::NotificationCenter::defaultCenter().removeObserver(&posted);

    EXPECT_EQ(view.text(), "a");
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"change 'a'", "did change a", "change '\n'",
                                                        "did change a\n", "change ''", "did change a"}));
}

}  // namespace
