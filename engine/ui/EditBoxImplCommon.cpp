/*
 * Turns the native control's editing news into delegate calls first and script events second. An
 * end or a change of the text is stored before anyone hears of it, so a listener that asks for the
 * text gets the new one.
 */
#include "ui/EditBoxImplCommon.h"

#include <cstring>

#include "base/ScriptSupport.h"
#include "ui/EditBox.h"

namespace fern {
namespace ui {

void EditBoxImplCommon::editBoxEditingDidBegin() {
    if (!_editBox) return;
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) delegate->editBoxEditingDidBegin(_editBox);
    sendScriptEvent("began");
}

void EditBoxImplCommon::editBoxEditingDidEnd(const std::string& text) {
    _text = text;
    refreshInactiveText();
    if (!_editBox) return;
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxEditingDidEnd(_editBox);
        delegate->editBoxReturn(_editBox);
    }
    sendScriptEvent("ended");
    sendScriptEvent("return");
    // The platform hook runs last, once the delegate and the script have heard both the end and
    // the return.
    onEndEditing(_text);
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text) {
    _text = text;
    if (!_editBox) return;
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) delegate->editBoxTextChanged(_editBox, _text);
    sendScriptEvent("changed");
}

void EditBoxImplCommon::sendScriptEvent(const char* eventName) {
    const int handler = _editBox->getScriptEditBoxHandler();
    if (handler == 0) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    CommonScriptData data{};
    data.handler = handler;
    // One byte is held back so that a long event name cannot overwrite the field's terminator.
    std::strncpy(data.eventName, eventName, sizeof(data.eventName) - 1);
    data.eventSource = _editBox;
    ScriptEvent event{kCommonEvent, &data};
    engine->sendEvent(&event);
}

}  // namespace ui
}  // namespace fern
