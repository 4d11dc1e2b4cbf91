#pragma once

#include <string>

#include "host/views/TextEditingView.h"

namespace host {

class TextView;

// What a text view asks and tells its delegate. Unimplemented questions answer yes.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
    virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
    virtual bool textViewShouldChangeTextInRange(TextView& textView, Range range,
                                                 const std::string& replacement) {
        return true;
    }
    virtual void textViewDidChange(TextView& textView) {}
};

// A multi-line text view with a delegate (not owned). The return key inserts a line break. After each
// edit the delegate is told, then the change is posted to the default notification centre.
class TextView : public TextEditingView {
public:
    static constexpr const char* kTextDidChangeNotification = "UITextViewTextDidChangeNotification";

    explicit TextView(const Rect& frame = {}) : TextEditingView(frame) {}

    TextViewDelegate* delegate() const { return _delegate; }
    void setDelegate(TextViewDelegate* delegate) { _delegate = delegate; }

    // Draws the view's content into `rect`; this stand-in draws no text, so there is nothing to draw.
    virtual void drawRect(const Rect& rect) {}

    bool isKindOfClassNamed(const std::string& className) const override;

protected:
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void didChangeText() override;
    void returnKeyPressed() override;

private:
    TextViewDelegate* _delegate = nullptr;
};

}  // namespace host
