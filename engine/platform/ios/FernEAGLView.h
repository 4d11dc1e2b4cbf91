#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/NotificationCenter.h"
#include "host/input/TextInput.h"
#include "host/views/View.h"

class FernESRenderer;

namespace host {
class GLContext;
}

// The platform view that hosts OpenGL ES: owns the renderer and its context, presents frames and hands
// the platform's touches to the director's GL view. It is also the engine's text input: typed text and
// the keyboard's news go to the IME dispatcher, and it keeps the keyboard state the edit box relies on.
class FernEAGLView : public host::View, public host::TextInputClient {
public:
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame);
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format);
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format,
                                                       unsigned int depth);
    // Null when no OpenGL ES 2 surface can be set up.
    static std::unique_ptr<FernEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format,
                                                       unsigned int depth, bool retained, bool multisampling,
                                                       unsigned int samples);
    ~FernEAGLView() override;

    // Re-creates the colour storage at the layer's size and draws a frame at once, so a resized surface
    // never shows stale content.
    void layoutSubviews() override;
    void swapBuffers();

    // The size in pixels, from whole points.
    int getWidth() const;
    int getHeight() const;

    host::Point convertPointFromViewToSurface(host::Point point) const;
    host::Rect convertRectFromViewToSurface(host::Rect rect) const;

    static unsigned int convertPixelFormat(const std::string& pixelFormat);

    const host::Size& surfaceSize() const { return size_; }
    const std::string& pixelFormat() const { return pixelformat_; }
    unsigned int depthFormat() const { return depthFormat_; }
    host::GLContext* context() const { return context_; }
    bool multiSampling() const { return multiSampling_; }
    void setMultiSampling(bool multiSampling) { multiSampling_ = multiSampling; }

    // The on-screen keyboard's focus: the view accepts it only after becomeFirstResponder was sent to it,
    // until it resigns. Asking drops any marked text.
    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Key input: text goes to the IME dispatcher as its UTF-8 bytes up to the first zero byte.
    bool hasText() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    host::TextAutocapitalizationType autocapitalizationType() override;

    // Text input, answered as simply as the platform allows: the view keeps only the marked text.
    void setMarkedText(const std::string& markedText, host::TextSelection selectedRange) override;
    void unmarkText() override;
    std::string textInRange(const host::TextRange* range) override;
    void replaceRange(const host::TextRange* range, const std::string& text) override;
    std::shared_ptr<host::TextRange> selectedTextRange() override;
    void setSelectedTextRange(const std::shared_ptr<host::TextRange>& range) override;
    std::shared_ptr<host::TextRange> markedTextRange() override;
    void setMarkedTextRange(const std::shared_ptr<host::TextRange>& range) override;
    const host::Dictionary* markedTextStyle() override;
    void setMarkedTextStyle(const host::Dictionary* style) override;
    std::shared_ptr<host::TextPosition> beginningOfDocument() override;
    std::shared_ptr<host::TextPosition> endOfDocument() override;
    std::shared_ptr<host::TextRange> textRangeFromPosition(const host::TextPosition* from,
                                                           const host::TextPosition* to) override;
    std::shared_ptr<host::TextPosition> positionFromPosition(const host::TextPosition* position,
                                                             int offset) override;
    std::shared_ptr<host::TextPosition> positionFromPosition(const host::TextPosition* position,
                                                             host::TextLayoutDirection direction,
                                                             int offset) override;
    int comparePosition(const host::TextPosition* position, const host::TextPosition* other) override;
    int offsetFromPosition(const host::TextPosition* from, const host::TextPosition* to) override;
    host::TextInputDelegate* inputDelegate() override;
    // Not retained.
    void setInputDelegate(host::TextInputDelegate* delegate) override;
    host::TextInputTokenizer* tokenizer() override;
    std::shared_ptr<host::TextPosition> positionWithinRange(const host::TextRange* range,
                                                            host::TextLayoutDirection direction) override;
    std::shared_ptr<host::TextRange> characterRangeByExtendingPosition(
        const host::TextPosition* position, host::TextLayoutDirection direction) override;
    host::WritingDirection baseWritingDirectionForPosition(const host::TextPosition* position,
                                                           host::TextStorageDirection direction) override;
    void setBaseWritingDirection(host::WritingDirection direction, const host::TextRange* range) override;
    host::Rect firstRectForRange(const host::TextRange* range) override;
    // The caret sits just above the keyboard while it is shown.
    host::Rect caretRectForPosition(const host::TextPosition* position) override;
    std::vector<host::Rect> selectionRectsForRange(const host::TextRange* range) override;
    std::shared_ptr<host::TextPosition> closestPositionToPoint(host::Point point) override;
    std::shared_ptr<host::TextPosition> closestPositionToPoint(host::Point point,
                                                               const host::TextRange* range) override;
    std::shared_ptr<host::TextRange> characterRangeAtPoint(host::Point point) override;

    // Keyboard state for the edit box. Joining a window subscribes the view to the keyboard's four
    // notifications (once, however often it moves).
    void didMoveToWindow() override;
    void onUIKeyboardNotification(const host::Notification& notification);
    bool isKeyboardShown() const { return isKeyboardShown_; }
    // The last will-show notification, or null.
    const host::Notification* keyboardShowNotification() const { return keyboardShowNotification_.get(); }
    void setKeyboardShowNotification(const host::Notification* notification);
    // Posts the stored will-show notification again, when there is one.
    void doAnimationWhenAnotherEditBeClicked();
    // Shifts the view away from the keyboard by `distance` design points from its home frame; 0 or less
    // puts it home.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Makes the first subview that is a text field and first responder resign.
    void handleTouchesAfterKeyboardShow();

    void touchesBegan(const host::TouchSet& touches) override;
    void touchesMoved(const host::TouchSet& touches) override;
    void touchesEnded(const host::TouchSet& touches) override;
    void touchesCancelled(const host::TouchSet& touches) override;

private:
    explicit FernEAGLView(const host::Rect& frame);

    bool initWithFrame(const std::string& format, unsigned int depth, bool retained, bool multisampling,
                       unsigned int samples);
    bool setupSurface();

    std::unique_ptr<FernESRenderer> renderer_;
    host::GLContext* context_ = nullptr;
    std::string pixelformat_;
    unsigned int depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    host::Size size_;
    bool discardFramebufferSupported_ = false;
    unsigned int requestedSamples_ = 0;
    host::Rect originalRect_;
    bool multiSampling_ = false;

    bool isUseUITextField = true;
    std::optional<std::string> markedText_;
    host::Rect caretRect_;
    std::unique_ptr<host::Notification> keyboardShowNotification_;
    bool isKeyboardShown_ = false;
    std::shared_ptr<host::TextPosition> _beginningOfDocument;
    std::shared_ptr<host::TextPosition> _endOfDocument;
    host::TextInputDelegate* _inputDelegate = nullptr;
    host::TextInputTokenizer* _tokenizer = nullptr;
};
