#pragma once

#include <string>

#include "ui/Widget.h"

namespace fern {
namespace ui {

class EditBox;

// Told of an edit box's editing. An end of editing is always followed by a return.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

// The text-entry widget whose editing a native control laid over the GL view does. Here it holds what
// its implementation reports to: one delegate (not owned) and a script handler (0 = none).
class EditBox : public Widget {
public:
    // What the native control is made for: the kind of control and its keyboard.
    enum class InputMode {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6,
    };
    // One trait of the typed text.
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
    };
    enum class KeyboardReturnType {
        DEFAULT = 0,
        DONE = 1,
        SEND = 2,
        SEARCH = 3,
        GO = 4,
    };

    static EditBox* create();

    EditBoxDelegate* getDelegate() const { return _delegate; }
    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    void registerScriptEditBoxHandler(int handler) { _scriptEditBoxHandler = handler; }
    void unregisterScriptEditBoxHandler() { _scriptEditBoxHandler = 0; }
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

protected:
    EditBox() = default;

private:
    EditBoxDelegate* _delegate = nullptr;
    int _scriptEditBoxHandler = 0;
};

}  // namespace ui
}  // namespace fern
