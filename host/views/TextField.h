#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/views/TextEditingView.h"

namespace host {

class TextField;

// What a text field asks and tells its delegate. Unimplemented questions answer yes.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
    virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
    virtual bool textFieldShouldReturn(TextField& textField) { return true; }
    virtual bool textFieldShouldChangeCharactersInRange(TextField& textField, Range range,
                                                        const std::string& replacement) {
        return true;
    }
};

// The platform's control event a text field sends its targets after each edit (its platform bit).
constexpr std::uint32_t kControlEventEditingChanged = 0x20000;

enum class ContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };
enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

// A single-line text field: a placeholder shown while empty, a delegate (not owned) and target-action
// pairs for its control events. The return key inserts nothing; it asks the delegate.
class TextField : public TextEditingView {
public:
    using Action = std::function<void(TextField& sender)>;

    explicit TextField(const Rect& frame = {}) : TextEditingView(frame) {}

    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(const std::string& placeholder) { _placeholder = placeholder; }
    TextFieldDelegate* delegate() const { return _delegate; }
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    ContentVerticalAlignment contentVerticalAlignment() const { return _contentVerticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment) {
        _contentVerticalAlignment = alignment;
    }
    TextBorderStyle borderStyle() const { return _borderStyle; }
    void setBorderStyle(TextBorderStyle style) { _borderStyle = style; }

    // `target` only identifies the registration for removal.
    void addTarget(const void* target, Action action, std::uint32_t events);
    void removeTarget(const void* target);
    void sendActionsForControlEvents(std::uint32_t events);

    // Where the text and the text being edited are drawn, in the field's own coordinates.
    virtual Rect textRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

    bool isKindOfClassNamed(const std::string& className) const override;

protected:
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void didChangeText() override;
    void returnKeyPressed() override;

private:
    struct Target {
        const void* target;
        Action action;
        std::uint32_t events;
    };

    std::string _placeholder;
    TextFieldDelegate* _delegate = nullptr;
    ContentVerticalAlignment _contentVerticalAlignment = ContentVerticalAlignment::Center;
    TextBorderStyle _borderStyle = TextBorderStyle::None;
    std::vector<Target> _targets;
};

}  // namespace host
