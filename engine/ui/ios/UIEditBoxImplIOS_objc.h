#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/views/Font.h"
#include "host/views/TextField.h"
#include "host/views/TextView.h"
#include "ui/EditBox.h"

class FernUITextInput;

namespace fern {
namespace ui {
class EditBoxImplCommon;
}
}  // namespace fern

// The platform side of an edit box: it owns the native text control laid over the GL view (a single-line
// field or a multi-line view, swapped as the input mode asks), gives it the edit box's traits, limits the
// text's length and reports editing to the edit box's implementation. A new controller starts with a
// multi-line control whose input is capitalised throughout.
class UIEditBoxImplIOS_objc : public host::TextFieldDelegate, public host::TextViewDelegate {
public:
    // `editBox` is not owned and must outlive the controller's editing.
    UIEditBoxImplIOS_objc(const host::Rect& frame, fern::ui::EditBoxImplCommon* editBox);
    ~UIEditBoxImplIOS_objc() override;
    UIEditBoxImplIOS_objc(const UIEditBoxImplIOS_objc&) = delete;
    UIEditBoxImplIOS_objc& operator=(const UIEditBoxImplIOS_objc&) = delete;

    // The current control: a text field or a text view that also adopts FernUITextInput.
    host::TextEditingView* textInput() const { return _textInput.get(); }
    // Installs a control, carrying the current one's text, colour, placeholder and font over and
    // re-applying the stored input flag and return type. Null only takes the current one away.
    void setTextInput(std::unique_ptr<host::TextEditingView> textInput);
    fern::ui::EditBoxImplCommon* editBox() const { return _editBox; }
    const host::Rect& frameRect() const { return _frameRect; }
    fern::ui::EditBox::InputFlag dataInputMode() const { return _dataInputMode; }
    fern::ui::EditBox::KeyboardReturnType keyboardReturnType() const { return _keyboardReturnType; }
    bool isEditState() const { return _editState; }

    void createSingleLineTextField();
    void createMultiLineTextField();

    void setInputMode(fern::ui::EditBox::InputMode inputMode);
    void setInputFlag(fern::ui::EditBox::InputFlag flag);
    void setReturnType(fern::ui::EditBox::KeyboardReturnType returnType);
    void setKeyboardType(host::KeyboardType type);
    void setText(const std::string& text);
    void setPlaceHolder(const std::string& text);
    void setFont(const host::Font& font);
    void setTextColor(const host::Color& color);
    std::string text() const;
    std::string getDefaultFontName() const;
    void setVisible(bool visible);
    void setPosition(host::Point position);
    void setContentSize(host::Size size);

    // Puts the control over the director's GL surface view and gives it the keyboard; closing undoes both.
    void openKeyboard();
    void closeKeyboard();
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    void animationSelector();

    // The controls' delegate side.
    bool textFieldShouldBeginEditing(host::TextField& textField) override;
    bool textViewShouldBeginEditing(host::TextView& textView) override;
    bool textFieldShouldEndEditing(host::TextField& textField) override;
    bool textViewShouldEndEditing(host::TextView& textView) override;
    bool textFieldShouldReturn(host::TextField& sender) override;
    bool textFieldShouldChangeCharactersInRange(host::TextField& textField, host::Range range,
                                                const std::string& replacement) override;
    bool textViewShouldChangeTextInRange(host::TextView& textView, host::Range range,
                                         const std::string& replacement) override;
    // The single-line control's editing-changed action.
    void textChanged(host::TextField& textField);
    void textViewDidChange(host::TextView& textView) override;

private:
    FernUITextInput* input() const;
    void beginEditing();
    void endEditing();
    bool allowsChange(const std::string& current, host::Range range, const std::string& replacement) const;
    void limitAndReportChange();

    std::unique_ptr<host::TextEditingView> _textInput;
    fern::ui::EditBoxImplCommon* _editBox;
    host::Rect _frameRect;
    fern::ui::EditBox::InputFlag _dataInputMode = fern::ui::EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    fern::ui::EditBox::KeyboardReturnType _keyboardReturnType =
        fern::ui::EditBox::KeyboardReturnType::DEFAULT;
    bool _editState = false;
    // Lets a deferred call find out that the controller is gone.
    std::shared_ptr<UIEditBoxImplIOS_objc*> _self;
};
