#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/views/Color.h"
#include "host/views/Image.h"
#include "host/views/Label.h"
#include "host/views/View.h"

namespace host {

// The states a control shows.
enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

// A button: a background image and a title (text and colour) per state, the title drawn by its label.
// A state with nothing set shows what the normal state has.
class Button : public View {
public:
    enum class Type { Custom = 0, System = 1 };

    explicit Button(Type type = Type::Custom, const Rect& frame = {});

    Type buttonType() const { return _type; }

    void setBackgroundImage(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> backgroundImageForState(ControlState state) const;
    void setTitle(std::string title, ControlState state);
    std::string titleForState(ControlState state) const;
    void setTitleColor(const Color& color, ControlState state);
    Color titleColorForState(ControlState state) const;

    // The target-action of a touch that ends inside the button.
    void setTouchUpInsideAction(std::function<void()> action) { _touchUpInside = std::move(action); }
    void sendTouchUpInside();
    void touchesEnded(const TouchSet& touches) override;
    // The title label covers the button; the title is centred in it.
    void layoutSubviews() override { _titleLabel.setFrame(bounds()); }
    Label& titleLabel() { return _titleLabel; }
    const Label& titleLabel() const { return _titleLabel; }

private:
    template <class Value>
    static Value forState(const std::map<ControlState, Value>& values, ControlState state, Value fallback);

    Type _type;
    std::function<void()> _touchUpInside;
    Label _titleLabel;
    std::map<ControlState, std::shared_ptr<Image>> _backgroundImages;
    std::map<ControlState, std::string> _titles;
    std::map<ControlState, Color> _titleColors;
};

}  // namespace host
