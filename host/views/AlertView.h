#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"

namespace host {

class AlertView;
class TextField;
class View;
class Window;

// Told which button of an alert was tapped. Held weakly: whoever sets it keeps it alive while the
// alert is up.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, long buttonIndex) = 0;
};

// The platform's alert: a title, a message and buttons, the cancel button first (index 0) and the
// others after it in order; a text-input style adds text fields under the message. A shown alert stays
// up, kept alive by the platform, until a button is tapped; alerts shown together stack, the latest on
// top. A tap takes the alert down, then tells the delegate and the click handler. Going down with
// animation (as a tap does) takes the platform's 0.3 s transition (`Window::runTransition`): touches
// that begin on the window meanwhile reach nothing, so a quick second tap lands neither on the game
// nor on an alert that comes up from under it.
//
// A shown alert is drawn over the key window as the platform draws it: the screen dimmed, and in its
// middle a box with the title, the message, the text fields and a row of buttons (two side by side, the
// cancel button on the left; more stacked, the cancel button last). The box stays on the screen: of
// text that would leave it, only the whole lines that fit show, and rows of buttons that would not all fit
// get half of it, with the cancel button still last (the rows left out are answered only through
// `dismissWithClickedButtonIndex`). It takes every touch while it is up, and the game runs on under it; a tap
// on one of its buttons answers it, a tap on a field puts the typing there. The showing alert's first field
// takes the typing when it comes up; its fields give it up when it goes down or under another. While several
// are up only the latest shows. With no key window an alert is only recorded. `visibleAlerts` lists what is
// up, and `dismissWithClickedButtonIndex` answers as a tap does.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    enum class Style { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };
    using ClickHandler = std::function<void(AlertView& alertView, long buttonIndex)>;

    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    // Empty titles add no button.
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             AlertViewDelegate* delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return _title; }
    const std::string& message() const { return _message; }
    AlertViewDelegate* delegate() const { return _delegate; }
    void setDelegate(AlertViewDelegate* delegate) { _delegate = delegate; }
    // Called after the delegate.
    void setClickHandler(ClickHandler handler) { _clickHandler = std::move(handler); }

    std::int32_t tag() const { return _tag; }
    void setTag(std::int32_t tag) { _tag = tag; }
    Style alertViewStyle() const { return _style; }
    // Makes the style's text fields anew (a shown alert is drawn again with them).
    void setAlertViewStyle(Style style);
    // The style's fields, from the top: plain for PlainTextInput, secure for SecureTextInput, plain then
    // secure for LoginAndPasswordInput. Null for an index that names none. A field keeps its text after
    // the alert is taken down.
    TextField* textFieldAtIndex(long index) const;

    // Answers the new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(_buttons.size()); }
    // The button's title; empty for an index that names none.
    std::string buttonTitleAtIndex(long index) const;
    // -1 when there is no cancel button.
    long cancelButtonIndex() const { return _cancelButtonIndex; }

    void show();
    bool isVisible() const { return _visible; }
    // The tap: takes the alert down (with the transition's touch guard when `animated`), then tells the
    // delegate and the handler about `buttonIndex`. Does nothing for an alert that is not up.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

    // The alerts that are up, in the order they were shown.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // Puts the drawn alerts of `window` in front of its other views again (a view that joins the window
    // later goes under them).
    static void bringAlertsToFront(Window& window);

    // The view that draws the alert over its window (the dimmed screen, with the box on it); null while
    // the alert is not drawn.
    View* drawnView() const;

private:
    struct Drawn;

    // Back to a new process: every shown alert is taken down without an answer.
    static const LaunchStepRegistration s_launchStep;

    AlertView() = default;
    void draw(Window& window);
    static void showLatestOnly();

    std::string _title;
    std::string _message;
    AlertViewDelegate* _delegate = nullptr;
    ClickHandler _clickHandler;
    std::int32_t _tag = 0;
    Style _style = Style::Default;
    std::vector<std::string> _buttons;
    std::vector<std::unique_ptr<TextField>> _textFields;
    long _cancelButtonIndex = -1;
    bool _visible = false;
    std::unique_ptr<Drawn> _drawn;
};

}  // namespace host
