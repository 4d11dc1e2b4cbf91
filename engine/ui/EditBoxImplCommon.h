#pragma once

#include <string>

namespace fern {
namespace ui {

class EditBox;

// The platform-neutral half of an edit box's implementation: it keeps the text and turns the native
// control's news into the delegate's calls and script events. A platform implementation derives from
// it and supplies the inactive text and the end of editing.
class EditBoxImplCommon {
public:
    explicit EditBoxImplCommon(EditBox* editBox) : _editBox(editBox) {}
    virtual ~EditBoxImplCommon() = default;

    EditBox* getEditBox() const { return _editBox; }
    const std::string& getText() const { return _text; }
    // In UTF-16 units, as the native control counts; negative means no limit.
    int getMaxLength() const { return _maxLength; }
    void setMaxLength(int maxLength) { _maxLength = maxLength; }

    // Updates what the edit box shows while it is not being edited.
    virtual void refreshInactiveText() = 0;
    virtual void onEndEditing(const std::string& text) = 0;

    void editBoxEditingDidBegin();
    // Reported as an end and then a return, whether or not the return key ended it.
    void editBoxEditingDidEnd(const std::string& text);
    void editBoxEditingChanged(const std::string& text);

private:
    void sendScriptEvent(const char* eventName);

    EditBox* _editBox;
    std::string _text;
    int _maxLength = -1;
};

}  // namespace ui
}  // namespace fern
