/*
 * Builds labels, buttons and alerts from plain values, and turns or pulses existing views. Labels
 * and buttons go to the caller as owned objects, while alerts are shown at once. The pulse is a
 * chain of keyframe animations in which each completion starts the next. stopLoopPop breaks that
 * chain through a file-level marker, which the completions compare with their own view.
 */
#include "shell/ios/WNUIFactory.h"

#include "host/views/AlertView.h"
#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/data/UserDefaults.h"

namespace {

host::Font fontNamed(const std::string& name, double size) {
    if (name == "system") return host::Font::systemFont(size);
    if (name == "system_bold") return host::Font::boldSystemFont(size);
    return host::Font::named(name, size);
}

std::shared_ptr<host::AlertView> makeAlert(const std::string& title, const std::string& message,
                                           host::AlertViewDelegate* delegate, int32_t tag,
                                           const std::string& cancelButtonTitle,
                                           const std::string& otherButtonTitles) {
    // The one other title travels as a one-element list, so even an empty string is handed over as
    // an entry.
    auto alert = host::AlertView::create(title, message, delegate, cancelButtonTitle, {otherButtonTitles});
    alert->setTag(tag);
    return alert;
}

// The view whose pulse stopLoopPop is ending, while it removes the view's animations.
host::View* stoppingPulseOf = nullptr;

// One step of the pulse: scale to (scale, scale) over a third of a second, then `next`, also when the
// animation was cut short, unless stopLoopPop cut it.
void pulseTo(host::View& view, double scale, std::function<void()> next) {
    // The completion holds a plain pointer: enough to compare with the marker, but it does not
    // keep the view alive.
    host::View* target = &view;
    host::View::animateKeyframes(
        view, 1.0 / 3.0, 0, [&view, scale] { view.setTransform(host::AffineTransform::scale(scale, scale)); },
        [target, next = std::move(next)](bool finished) {
            // Without this return, removing the animations would itself start the next step and
            // the pulse could not be ended. The unfinished flag alone does not decide it, so an
            // interruption from elsewhere leaves the pulse running.
            if (!finished && stoppingPulseOf == target) return;
            next();
        });
}

void rotate(host::View& view, double radians) {
    view.setTransform(host::AffineTransform::rotation(radians));
    // Has to follow the transform, because the size read here is then that of the turned frame: a
    // 100 by 50 view after a quarter turn takes up 50 by 100.
    view.setFrame({{0, 0}, view.frame().size});
}

}  // namespace

std::unique_ptr<host::Label> WNUIFactory::customLabelWithFrame(const host::Rect& frame,
                                                               const std::string& text,
                                                               const host::Color& textColor,
                                                               const std::string& textFont, float textSize,
                                                               host::TextAlignment textAlignment) {
    auto label = std::make_unique<host::Label>(frame);
    label->setText(text);
    label->setBackgroundColor(host::Color::clear());
    label->setTextColor(textColor);
    label->setFont(fontNamed(textFont, textSize));
    label->setTextAlignment(textAlignment);
    return label;
}

std::unique_ptr<host::Button> WNUIFactory::customButtonWithImage(const std::string& image, host::Rect frame,
                                                                 const std::string& title,
                                                                 const std::string& titleFont,
                                                                 const host::Color& titleColor,
                                                                 double titleSize, int32_t tag) {
    auto button = std::make_unique<host::Button>(host::Button::Type::Custom);
    std::shared_ptr<host::Image> background = host::Image::imageNamed(image);
    button->setBackgroundImage(background, host::ControlState::Normal);
    // The name goes straight to Font::named, so "system" and "system_bold" have no special meaning
    // here, unlike in customLabelWithFrame.
    button->titleLabel().setFont(host::Font::named(titleFont, titleSize));
    button->setTitleColor(titleColor, host::ControlState::Normal);
    button->setTitle(title, host::ControlState::Normal);
    // One zero side is enough to replace both: a frame of 100 by 0 takes the image's width too.
    // With no image the size falls back to a default Size instead of reading through a null
    // pointer.
    if (frame.size.width == 0 || frame.size.height == 0) {
        frame.size = background ? background->size() : host::Size{};
    }
    button->setFrame(frame);
    button->setTag(tag);
    return button;
}

void WNUIFactory::showAlertViewWithTitle(const std::string& title, const std::string& message,
                                         host::AlertViewDelegate* delegate, int32_t tag,
                                         const std::string& cancelButtonTitle,
                                         const std::string& otherButtonTitles) {
    makeAlert(title, message, delegate, tag, cancelButtonTitle, otherButtonTitles)->show();
}

void WNUIFactory::showTextFieldAlertViewWithTitle(const std::string& title, host::AlertViewDelegate* delegate,
                                                  int32_t tag, const std::string& cancelButtonTitle,
                                                  const std::string& otherButtonTitles) {
    auto alert = makeAlert(title, "", delegate, tag, cancelButtonTitle, otherButtonTitles);
    alert->setAlertViewStyle(host::AlertView::Style::PlainTextInput);
    alert->show();
}

std::string WNUIFactory::stringForTableViewDotLine() {
    const int dashes = host::Device::current().idiom == host::Idiom::Pad ? 155 : 59;
    std::string line;
    // The shorter last piece makes 59 dashes come to 58 * 3 + 2 = 176 characters, and 155 dashes
    // to 464.
    for (int i = 0; i < dashes; ++i) line += i + 1 < dashes ? "-  " : "- ";
    return line;
}

std::string WNUIFactory::getPreferredLanguage() {
    std::string language;
    // A missing key and an empty list both skip front(), which must not be called on an empty
    // list, and leave the result empty.
    if (auto languages = host::UserDefaults::standard().arrayForKey("AppleLanguages");
        languages && !languages->empty()) {
        language = languages->front().stringValue();
    }
    host::log("Preferred Language:%s", language.c_str());
    return language;
}

void WNUIFactory::rotateView(host::View& view) {
    rotate(view, 1.5707963267948966);
}

void WNUIFactory::rotateView(host::View& view, float rotation) {
    rotate(view, rotation);
}

bool WNUIFactory::network() {
    return true;
}

void WNUIFactory::loopPop(host::View& view) {
    view.setTransform(host::AffineTransform::scale(1, 1));
    host::View* target = &view;
    // One round is three steps of a third of a second, to 1.2, 0.9 and 1.0; the last completion
    // calls loopPop again for the next round.
    pulseTo(view, 1.2, [target] {
        pulseTo(*target, 0.9, [target] { pulseTo(*target, 1.0, [target] { loopPop(*target); }); });
    });
}

void WNUIFactory::stopLoopPop(host::View& view) {
    // Saved and put back, so that a stop made while another view's stop is under way does not wipe
    // out that view's marker.
    host::View* outer = stoppingPulseOf;
    stoppingPulseOf = &view;
    // The marker is set only around this call, so a completion must arrive within it to be
    // recognised as stopped. Left set for longer, it would also end a pulse started later on the
    // same view as soon as something interrupted it.
    view.removeAllAnimations();
    stoppingPulseOf = outer;
}
