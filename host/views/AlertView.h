#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class AlertView;

// Told which button of an alert was tapped. Held weakly: whoever sets it keeps it alive while the
// alert is up.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, long buttonIndex) = 0;
};

// The platform's alert: a title, a message and buttons, the cancel button first (index 0) and the
// others after it in order. A shown alert stays up, kept alive by the platform, until a button is
// tapped; alerts shown together stack, the latest on top. A tap tells the delegate and the click
// handler, then takes the alert down.
//
// With a display, a shown alert appears as a message box once the main queue runs, and the button the
// user picks is the tap (the box waits for the user). Without one, alerts are only recorded: tests read
// `visibleAlerts` and tap with `dismissWithClickedButtonIndex`.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    enum class Style { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };
    using ClickHandler = std::function<void(AlertView& alertView, long buttonIndex)>;

    // Empty titles add no button.
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             AlertViewDelegate* delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    AlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }
    // Called after the delegate.
    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }

    std::int32_t tag() const { return tag_; }
    void setTag(std::int32_t tag) { tag_ = tag; }
    Style alertViewStyle() const { return style_; }
    void setAlertViewStyle(Style style) { style_ = style; }

    // Answers the new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    // The button's title; empty for an index that names none.
    std::string buttonTitleAtIndex(long index) const;
    // -1 when there is no cancel button.
    long cancelButtonIndex() const { return cancelButtonIndex_; }

    void show();
    bool isVisible() const { return visible_; }
    // The tap: tells the delegate and the handler about `buttonIndex`, then takes the alert down. Does
    // nothing for an alert that is not up.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

    // The alerts that are up, in the order they were shown.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

private:
    AlertView() = default;
    void showMessageBox();

    std::string title_;
    std::string message_;
    AlertViewDelegate* delegate_ = nullptr;
    ClickHandler clickHandler_;
    std::int32_t tag_ = 0;
    Style style_ = Style::Default;
    std::vector<std::string> buttons_;
    long cancelButtonIndex_ = -1;
    bool visible_ = false;
};

}  // namespace host
