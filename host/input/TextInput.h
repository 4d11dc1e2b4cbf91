#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"
#include "host/views/Geometry.h"
#include "host/app/NotificationCenter.h"

union SDL_Event;

namespace host {

class View;

// A place in a text input's document, and a stretch between two places. This platform's inputs keep
// them opaque.
class TextPosition {
public:
    virtual ~TextPosition() = default;
};
class TextRange {
public:
    virtual ~TextRange() = default;
    bool isEmpty() const { return true; }
};
// Finds word and line boundaries for the input method; opaque here.
class TextInputTokenizer {
public:
    virtual ~TextInputTokenizer() = default;
};
// The system side of a text input, told of changes the input makes on its own; opaque here.
class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
};

enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class WritingDirection { Natural = -1, LeftToRight = 0, RightToLeft = 1 };
enum class TextStorageDirection { Forward = 0, Backward = 1 };
enum class TextLayoutDirection { Right = 2, Left = 3, Up = 4, Down = 5 };
// A character range of marked text: where the selection sits inside it.
struct TextSelection {
    int location = 0;
    int length = 0;
};

// What a first responder adopts to receive typing: the keyboard shows while it is first responder.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool hasText() = 0;
    // UTF-8.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual TextAutocapitalizationType autocapitalizationType() {
        return TextAutocapitalizationType::Sentences;
    }
};

// What a first responder adopts to take part in composing input methods: the composition arrives as marked
// text, and the input answers the system's questions about its document.
class TextInputClient : public KeyInput {
public:
    virtual std::string textInRange(const TextRange* range) = 0;
    virtual void replaceRange(const TextRange* range, const std::string& text) = 0;
    virtual std::shared_ptr<TextRange> selectedTextRange() = 0;
    virtual void setSelectedTextRange(const std::shared_ptr<TextRange>& range) = 0;
    virtual std::shared_ptr<TextRange> markedTextRange() = 0;
    virtual void setMarkedTextRange(const std::shared_ptr<TextRange>& range) = 0;
    virtual const Dictionary* markedTextStyle() = 0;
    virtual void setMarkedTextStyle(const Dictionary* style) = 0;
    // UTF-8; an empty text ends the composition without committing it.
    virtual void setMarkedText(const std::string& markedText, TextSelection selectedRange) = 0;
    // Commits the marked text as typed.
    virtual void unmarkText() = 0;

    virtual std::shared_ptr<TextPosition> beginningOfDocument() = 0;
    virtual std::shared_ptr<TextPosition> endOfDocument() = 0;
    virtual std::shared_ptr<TextRange> textRangeFromPosition(const TextPosition* from,
                                                             const TextPosition* to) = 0;
    virtual std::shared_ptr<TextPosition> positionFromPosition(const TextPosition* position, int offset) = 0;
    virtual std::shared_ptr<TextPosition> positionFromPosition(const TextPosition* position,
                                                               TextLayoutDirection direction, int offset) = 0;
    virtual int comparePosition(const TextPosition* position, const TextPosition* other) = 0;
    virtual int offsetFromPosition(const TextPosition* from, const TextPosition* to) = 0;
    virtual TextInputDelegate* inputDelegate() = 0;
    virtual void setInputDelegate(TextInputDelegate* delegate) = 0;
    virtual TextInputTokenizer* tokenizer() = 0;

    virtual std::shared_ptr<TextPosition> positionWithinRange(const TextRange* range,
                                                              TextLayoutDirection direction) = 0;
    virtual std::shared_ptr<TextRange> characterRangeByExtendingPosition(const TextPosition* position,
                                                                         TextLayoutDirection direction) = 0;
    virtual WritingDirection baseWritingDirectionForPosition(const TextPosition* position,
                                                             TextStorageDirection direction) = 0;
    virtual void setBaseWritingDirection(WritingDirection direction, const TextRange* range) = 0;

    // Geometry in the input's own coordinates.
    virtual Rect firstRectForRange(const TextRange* range) = 0;
    virtual Rect caretRectForPosition(const TextPosition* position) = 0;
    virtual std::vector<Rect> selectionRectsForRange(const TextRange* range) = 0;
    virtual std::shared_ptr<TextPosition> closestPositionToPoint(Point point) = 0;
    virtual std::shared_ptr<TextPosition> closestPositionToPoint(Point point, const TextRange* range) = 0;
    virtual std::shared_ptr<TextRange> characterRangeAtPoint(Point point) = 0;
};

// The platform rectangle that means "no rectangle".
Rect nullRect();
// Point size of the platform's small system font.
double smallSystemFontSize();

// The on-screen keyboard and the first responder it types into. While a view that adopts KeyInput is first
// responder the keyboard is up: SDL's text input runs, SDL text becomes insertText, SDL composition becomes
// setMarkedText, and Backspace and Return become deleteBackward and insertText("\n"). The keyboard's
// appearance and disappearance are posted to the default notification centre as the platform's four
// keyboard notifications, each carrying the keyboard's begin and end frames (Rect, screen points) and the
// animation's duration (double seconds) in its user info.
class TextInput {
public:
    static constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kKeyboardAnimationDurationUserInfoKey =
        "UIKeyboardAnimationDurationUserInfoKey";

    static TextInput& shared();

    // The responder side of View: a view becomes first responder only when it agrees to; the former one
    // is asked to resign first.
    bool becomeFirstResponder(View& view);
    bool resignFirstResponder(View& view);
    View* firstResponder() const { return _firstResponder; }
    // A view going away stops being first responder without being asked.
    void forget(View& view);

    bool isKeyboardShown() const { return _keyboardShown; }
    // The keyboard's height in points (216 unless set) and its animation's duration (0.25 s unless set).
    void setKeyboardHeight(double height) { _keyboardHeight = height; }
    void setAnimationDuration(double seconds) { _animationDuration = seconds; }

    // Text, composition and key events; others are ignored.
    void handleEvent(const SDL_Event& event);

private:
    // Back to a new process: nothing typed into, the keyboard down and sized as it starts.
    static const LaunchStepRegistration s_launchStep;

    TextInput() = default;

    KeyInput* keyInput() const;
    void showKeyboard();
    void hideKeyboard();
    void postKeyboardNotification(const char* name, const Rect& begin, const Rect& end);
    Rect shownFrame() const;
    Rect hiddenFrame() const;

    View* _firstResponder = nullptr;
    // Set while the former first responder resigns for a new one.
    bool _handingOver = false;
    bool _keyboardShown = false;
    double _keyboardHeight = 216;
    double _animationDuration = 0.25;
};

}  // namespace host
