/*
 * Checks who hears what from the input method dispatcher: text and deletions go to the one
 * attached delegate, keyboard notices to every living delegate. Constructing a delegate is enough
 * to receive notices, and destroying it ends them. The delegates write to a log owned by the test,
 * which is declared before them and so outlives them.
 */
#include "base/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace fern;

namespace {

using Log = std::vector<std::string>;

class RecordingDelegate : public IMEDelegate {
public:
    RecordingDelegate(std::string name, Log* log) : _name(std::move(name)), _log(log) {}

    // Runs inside the notification, after the line is logged, so a test can change the set of
    // delegates in mid-dispatch. It may stay empty, hence the check before the call.
    std::function<void()> onWillShow;

protected:
    void insertText(const char* text, size_t length) override {
        // Takes exactly length bytes instead of reading to the terminator: "abc" with 2 gives
        // "ab".
        _log->push_back(_name + " insert " + std::string(text, length));
    }
    void deleteBackward() override { _log->push_back(_name + " delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override {
        _log->push_back(_name + " will show " + std::to_string(static_cast<int>(info.end.size.height)));
        if (onWillShow) onWillShow();
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { _log->push_back(_name + " did show"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { _log->push_back(_name + " will hide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { _log->push_back(_name + " did hide"); }

private:
    std::string _name;
    Log* _log;
};

TEST(IMEDispatcher, TextGoesToTheAttachedDelegateOnly) {
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    Log log;
    RecordingDelegate first("first", &log);
    RecordingDelegate second("second", &log);

    // With no delegate attached, input is dropped and leaves no log entry.
    dispatcher->dispatchInsertText("nobody", 6);
    dispatcher->dispatchDeleteBackward();
    EXPECT_FALSE(dispatcher->isAnyDelegateAttachedWithIME());

    ASSERT_TRUE(second.attachWithIME());
    EXPECT_FALSE(first.detachWithIME()) << "only the attached delegate detaches";
    dispatcher->dispatchInsertText("abc", 2);
    // Null text and zero length are both filtered out before they reach the delegate.
    dispatcher->dispatchInsertText(nullptr, 3);
    dispatcher->dispatchInsertText("abc", 0);
    dispatcher->dispatchDeleteBackward();
    ASSERT_TRUE(second.detachWithIME());
    dispatcher->dispatchInsertText("late", 4);
    EXPECT_EQ(log, (Log{"second insert ab", "second delete"}));
}

TEST(IMEDispatcher, KeyboardNewsReachEveryDelegateInOrderEvenAsTheyGo) {
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    Log log;
    // Held by unique_ptr so that single delegates can be destroyed partway through the test.
    auto first = std::make_unique<RecordingDelegate>("first", &log);
    auto second = std::make_unique<RecordingDelegate>("second", &log);
    auto third = std::make_unique<RecordingDelegate>("third", &log);
    // The first one makes the second go while the news is handed out.
    first->onWillShow = [&] { second.reset(); };
    IMEKeyboardNotificationInfo info{Rect(0, 0, 320, 216), Rect(0, 0, 320, 216), 0.25f};
    // The second delegate goes after the first has logged and before its own turn, so it must be
    // skipped while the third is still reached.
    dispatcher->dispatchKeyboardWillShow(info);
    dispatcher->dispatchKeyboardDidShow(info);
    third->attachWithIME();
    // Destroyed while attached, which has to clear the attachment too; the hide notices then reach
    // only the first.
    third.reset();
    EXPECT_FALSE(dispatcher->isAnyDelegateAttachedWithIME()) << "a delegate that goes is detached";
    dispatcher->dispatchKeyboardWillHide(info);
    dispatcher->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, (Log{"first will show 216", "third will show 216", "first did show", "third did show",
                        "first will hide", "first did hide"}));
}

}  // namespace
