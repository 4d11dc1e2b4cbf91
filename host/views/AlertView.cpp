#include "host/views/AlertView.h"

#include <algorithm>
#include <cmath>

#include "host/app/RunLoop.h"
#include "host/views/Button.h"
#include "host/input/TextInput.h"
#include "host/views/Label.h"
#include "host/views/Screen.h"
#include "host/views/TextField.h"
#include "host/views/TextRenderer.h"
#include "host/views/ViewCompositor.h"
#include "host/views/View.h"
#include "host/views/Window.h"

namespace host {

namespace {

// The platform's alert, in points: a box 270 wide, its text inset 16 at the sides, 20 above and below,
// 4 between the title and the message; buttons 44 high under a hairline.
constexpr double kBoxWidth = 270;
constexpr double kTextInset = 16;
constexpr double kTextMargin = 20;
constexpr double kTitleToMessage = 4;
constexpr double kButtonHeight = 44;
constexpr double kHairline = 0.5;
// Text fields 29 high, framed by hairlines and stacked, 12 under the text; their text inset 4.
constexpr double kFieldHeight = 29;
constexpr double kTextToFields = 12;
constexpr double kFieldTextInset = 4;
// The box keeps at least this much of the screen free above and below it.
constexpr double kScreenMargin = 20;
const Color kDimming{0, 0, 0, 0.4};
const Color kBoxColor{0.97, 0.97, 0.97, 1};
const Color kHairlineColor{0.8, 0.8, 0.8, 1};
const Color kTint{0, 122.0 / 255, 1, 1};
const Color kTextColor{0, 0, 0, 1};
const Color kFieldColor{1, 1, 1, 1};

std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

// A field of an alert: its text clear of the frame, and a tap on it puts the typing there.
class AlertTextField : public TextField {
public:
    using TextField::TextField;

    Rect textRectForBounds(const Rect& bounds) const override {
        return {{bounds.origin.x + kFieldTextInset, bounds.origin.y},
                {std::max(0.0, bounds.size.width - 2 * kFieldTextInset), bounds.size.height}};
    }
    void touchesEnded(const TouchSet& touches) override {
        if (!touches.empty() && bounds().contains(touches.front().location)) becomeFirstResponder();
    }
};

std::unique_ptr<TextField> makeField(bool secure) {
    auto field = std::make_unique<AlertTextField>();
    field->setBackgroundColor(kFieldColor);
    field->setFont(Font::systemFont(13));
    field->setTextColor(kTextColor);
    field->setSecureTextEntry(secure);
    return field;
}

// The height of the lines of `label`'s text that fit in `room` (in points), wrapped at `width`: a whole
// number of lines as the screen draws them. Laid out as the screen draws the label, which draws this
// layout; lines past those that fit are not laid out.
double wholeLinesHeight(const Label& label, double width, double room) {
    const double scale = Screen::main().scale();
    const int pixelWidth = static_cast<int>(std::lround(width * scale));
    const int height = static_cast<int>(std::floor(room * scale));
    const std::shared_ptr<const TextLayout> layout = TextRenderer::shared().layoutInBox(
        label.text(), ViewCompositor::labelStyle(label), pixelWidth, height, scale);
    if (!layout || layout->lineHeight() > height) return 0;
    return static_cast<double>(layout->lines().size()) * layout->lineHeight() / scale;
}

// A field of an alert that is down or covered gives up the typing without being asked, so that nothing
// is typed where it cannot be seen.
void stopTypingInto(const std::vector<std::unique_ptr<TextField>>& fields) {
    for (const auto& field : fields) TextInput::shared().forget(*field);
}

}  // namespace

// Only the latest alert shows; those under it wait for their turn. The latest one's first field takes
// the typing unless one of its fields has it.
void AlertView::showLatestOnly() {
    const auto& alerts = shownAlerts();
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        AlertView& alert = *alerts[i];
        View* drawn = alert.drawnView();
        if (!drawn) continue;
        const bool latest = i + 1 == alerts.size();
        drawn->setHidden(!latest);
        if (!latest) stopTypingInto(alert._textFields);
    }
    const AlertView* latest = alerts.empty() ? nullptr : alerts.back().get();
    if (!latest || !latest->_drawn || latest->_textFields.empty()) return;
    for (const auto& field : latest->_textFields) {
        if (field->isFirstResponder()) return;
    }
    latest->_textFields.front()->becomeFirstResponder();
}

// The views that draw one alert; `dimming` covers the window and holds the rest.
struct AlertView::Drawn {
    View dimming;
    View box;
    Label title;
    Label message;
    // Hairlines around and between the text fields.
    View fieldFrame;
    std::vector<std::unique_ptr<View>> hairlines;
    std::vector<std::unique_ptr<Button>> buttons;
};

AlertView::~AlertView() = default;

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             AlertViewDelegate* delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->_title = std::move(title);
    alert->_message = std::move(message);
    alert->_delegate = delegate;
    if (!cancelButtonTitle.empty()) alert->_cancelButtonIndex = alert->addButtonWithTitle(cancelButtonTitle);
    for (const std::string& other : otherButtonTitles) {
        if (!other.empty()) alert->addButtonWithTitle(other);
    }
    return alert;
}

long AlertView::addButtonWithTitle(const std::string& title) {
    _buttons.push_back(title);
    return static_cast<long>(_buttons.size()) - 1;
}

void AlertView::setAlertViewStyle(Style style) {
    if (style == _style) return;
    _style = style;
    _textFields.clear();
    const bool loginAndPassword = style == Style::LoginAndPasswordInput;
    if (style == Style::PlainTextInput || loginAndPassword) _textFields.push_back(makeField(false));
    if (style == Style::SecureTextInput || loginAndPassword) _textFields.push_back(makeField(true));
    if (_drawn) {
        if (Window* window = _drawn->dimming.window()) draw(*window);
        showLatestOnly();
    }
}

TextField* AlertView::textFieldAtIndex(long index) const {
    if (index < 0 || index >= static_cast<long>(_textFields.size())) return nullptr;
    return _textFields[static_cast<std::size_t>(index)].get();
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return _buttons[static_cast<size_t>(index)];
}

void AlertView::show() {
    if (_visible) return;
    _visible = true;
    shownAlerts().push_back(shared_from_this());
    if (Window* window = Window::keyWindow()) draw(*window);
    showLatestOnly();
}

View* AlertView::drawnView() const {
    return _drawn ? &_drawn->dimming : nullptr;
}

void AlertView::draw(Window& window) {
    _drawn = std::make_unique<Drawn>();
    Drawn& drawn = *_drawn;
    const Size screen = window.bounds().size;
    drawn.dimming.setFrame(window.bounds());
    drawn.dimming.setBackgroundColor(kDimming);
    drawn.box.setBackgroundColor(kBoxColor);
    drawn.dimming.addSubview(drawn.box);

    const double textWidth = kBoxWidth - 2 * kTextInset;
    const std::size_t fields = _textFields.size();
    const double fieldsHeight = fields == 0 ? 0 : fields * (kFieldHeight + kHairline) + kHairline;
    const bool hasText = !_title.empty() || !_message.empty();
    const double fieldsSpace = fields == 0 ? 0 : fieldsHeight + (hasText ? kTextToFields : 0);
    const double contentRoom = screen.height - 2 * kScreenMargin - 2 * kTextMargin - fieldsSpace;

    // Two buttons sit side by side; one, or more than two, in rows with the cancel button last. Rows
    // that would push the box off the screen get half of it, the cancel button still last.
    const long count = numberOfButtons();
    const bool sideBySide = count == 2;
    std::vector<long> order;
    for (long i = 0; i < count; ++i) {
        if (i != _cancelButtonIndex || sideBySide) order.push_back(i);
    }
    if (!sideBySide && _cancelButtonIndex >= 0) order.push_back(_cancelButtonIndex);
    if (!sideBySide && order.size() * kButtonHeight > contentRoom) {
        const auto rows =
            static_cast<std::size_t>(std::max(1.0, std::floor(contentRoom / 2 / kButtonHeight)));
        const long last = order.back();
        order.resize(rows);
        if (_cancelButtonIndex >= 0) order.back() = last;
    }
    const double buttonsHeight = order.empty() ? 0 : (sideBySide ? 1 : order.size()) * kButtonHeight;

    // The text, in whole lines down to where the box would leave the screen; lines past those are not
    // measured.
    double y = kTextMargin;
    double room = std::max(0.0, contentRoom - buttonsHeight);
    for (Label* label : {&drawn.title, &drawn.message}) {
        const bool isTitle = label == &drawn.title;
        const std::string& content = isTitle ? _title : _message;
        if (content.empty()) continue;
        if (!isTitle && !_title.empty()) {
            y += kTitleToMessage;
            room = std::max(0.0, room - kTitleToMessage);
        }
        label->setText(content);
        label->setFont(isTitle ? Font::boldSystemFont(17) : Font::systemFont(13));
        label->setTextColor(kTextColor);
        label->setBackgroundColor(Color::clear());
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        // Whole lines only, as the screen draws them: a line cut at the bottom would show the tops of
        // its letters.
        const double height = wholeLinesHeight(*label, textWidth, room);
        label->setFrame({{kTextInset, y}, {textWidth, height}});
        room -= height;
        y += height;
        drawn.box.addSubview(*label);
    }
    if (fields > 0) {
        if (hasText) y += kTextToFields;
        drawn.fieldFrame.setFrame({{kTextInset, y}, {textWidth, fieldsHeight}});
        drawn.fieldFrame.setBackgroundColor(kHairlineColor);
        for (std::size_t i = 0; i < fields; ++i) {
            TextField& field = *_textFields[i];
            field.setFrame({{kHairline, kHairline + i * (kFieldHeight + kHairline)},
                            {textWidth - 2 * kHairline, kFieldHeight}});
            drawn.fieldFrame.addSubview(field);
        }
        drawn.box.addSubview(drawn.fieldFrame);
        y += fieldsHeight;
    }
    y += kTextMargin;

    const std::weak_ptr<AlertView> alert = shared_from_this();
    for (std::size_t place = 0; place < order.size(); ++place) {
        const long index = order[place];
        const double width = sideBySide ? kBoxWidth / 2 : kBoxWidth;
        const Rect frame{{sideBySide ? width * place : 0, y + (sideBySide ? 0 : kButtonHeight * place)},
                         {width, kButtonHeight}};
        auto hairline = std::make_unique<View>(Rect{frame.origin, {width, kHairline}});
        hairline->setBackgroundColor(kHairlineColor);
        drawn.box.addSubview(*hairline);
        drawn.hairlines.push_back(std::move(hairline));
        if (sideBySide && place == 1) {
            auto divider = std::make_unique<View>(Rect{frame.origin, {kHairline, kButtonHeight}});
            divider->setBackgroundColor(kHairlineColor);
            drawn.box.addSubview(*divider);
            drawn.hairlines.push_back(std::move(divider));
        }
        auto button = std::make_unique<Button>(Button::Type::System, frame);
        button->setTitle(_buttons[static_cast<std::size_t>(index)], ControlState::Normal);
        button->setTitleColor(kTint, ControlState::Normal);
        button->titleLabel().setFont(index == _cancelButtonIndex ? Font::boldSystemFont(17)
                                                                 : Font::systemFont(17));
        button->titleLabel().setFrame(button->bounds());
        button->setTouchUpInsideAction([alert, index] {
            if (auto shown = alert.lock()) shown->dismissWithClickedButtonIndex(index, true);
        });
        drawn.box.addSubview(*button);
        drawn.buttons.push_back(std::move(button));
    }
    const double height = y + buttonsHeight;
    drawn.box.setFrame({{(screen.width - kBoxWidth) / 2, (screen.height - height) / 2}, {kBoxWidth, height}});
    window.addSubview(drawn.dimming);
}

void AlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!_visible) return;
    const std::shared_ptr<AlertView> self = shared_from_this();
    // Down before it is answered: an answer may show the alert again or answer it once more.
    _visible = false;
    stopTypingInto(_textFields);
    auto& alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
    if (_drawn) {
        // Taking an alert down is animated on the platform: touches meanwhile reach nothing, so a quick
        // second tap on its button does not land on what lay under it.
        Window::runTransition(_drawn->dimming.window(), animated);
        _drawn->dimming.removeFromSuperview();
        // The tapped button may be the caller: its views go once the main queue runs.
        dispatchMain([drawn = std::shared_ptr<Drawn>(std::move(_drawn))] {});
    }
    showLatestOnly();
    if (_delegate) _delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
    if (_clickHandler) _clickHandler(*this, buttonIndex);
}

const LaunchStepRegistration AlertView::s_launchStep(LaunchStep::ALERTS, [] {
    std::vector<std::shared_ptr<AlertView>> alerts;
    alerts.swap(shownAlerts());
    for (const std::shared_ptr<AlertView>& alert : alerts) {
        alert->_visible = false;
        alert->_drawn.reset();
    }
});

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    return shownAlerts();
}

void AlertView::bringAlertsToFront(Window& window) {
    for (const std::shared_ptr<AlertView>& alert : shownAlerts()) {
        View* drawn = alert->drawnView();
        if (drawn && drawn->superview() == &window) window.addSubview(*drawn);
    }
}

}  // namespace host
