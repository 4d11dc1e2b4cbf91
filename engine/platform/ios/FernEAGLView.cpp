/*
 * Hosts the engine's GL surface in a platform view and carries input from the platform to the
 * engine. Creation sets up the layer and the renderer; each layout then resizes the frame buffer
 * and draws a scene, and swapBuffers presents what was drawn. Touches go to the director's GLView
 * in pixels, typed text goes to the IME dispatcher, and keyboard notifications are converted to
 * design coordinates before they reach that dispatcher. The isUseUITextField flag decides whether
 * this view itself may take the keyboard, and the last keyboard-will-show notification is kept so
 * that it can be posted again.
 */
#include "platform/ios/FernEAGLView.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/Director.h"
#include "base/IMEDispatcher.h"
#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/gl/GLContext.h"
#include "host/gl/GLLayer.h"
#include "host/app/Log.h"
#include "host/views/Screen.h"
#include "platform/GLView.h"
#include "platform/ios/FernES2Renderer.h"

namespace {

// One platform touch notification hands over at most this many touches.
constexpr int kMaxForwardedTouches = 10;

using TouchHandler = void (fern::GLView::*)(int, const intptr_t[], const float[], const float[]);

// glGetError clears the flag it returns, so the call also keeps an earlier error from being blamed
// on later code. `position` is a number of the caller's choosing that only appears in the message.
void printPendingGLError(const char* method, int position) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::printf("OpenGL error 0x%04X in %s %d\n", error, method, position);
}

// Packs the touches into parallel arrays and calls the given GLView handler once for the whole
// notification. Locations go from points to pixels: x 100 at scale 2 is passed as 200. Without a
// GLView the touches are dropped.
void forwardTouches(const host::TouchSet& touches, double scale, TouchHandler handler) {
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    if (!glview) return;
    intptr_t ids[kMaxForwardedTouches] = {};
    float xs[kMaxForwardedTouches] = {};
    float ys[kMaxForwardedTouches] = {};
    int count = 0;
    for (const host::Touch& touch : touches) {
        // The arrays are full: the rest of this notification is dropped.
        if (count == kMaxForwardedTouches) break;
        ids[count] = static_cast<intptr_t>(touch.id);
        xs[count] = static_cast<float>(touch.location.x * scale);
        ys[count] = static_cast<float>(touch.location.y * scale);
        ++count;
    }
    (glview->*handler)(count, ids, xs, ys);
}

using Orientation = host::Application::InterfaceOrientation;

// From version 8 on the platform reports keyboard frames in the interface's own orientation, and the
// interface is portrait.
Orientation fixedOrientation() {
    // Compared as a number because as text "10.0" would sort before "8.0". atof stops at the
    // second dot, so "8.1.2" reads as 8.1.
    if (std::atof(host::Device::systemVersion().c_str()) >= 8.0) return Orientation::Portrait;
    return host::Application::shared().statusBarOrientation();
}

// A missing key and a value of another type both give an empty rectangle: the pointer form of
// any_cast answers null on a mismatch instead of throwing.
host::Rect rectFromUserInfo(const host::Dictionary& userInfo, const char* key) {
    auto found = userInfo.find(key);
    if (found == userInfo.end()) return {};
    const auto* rect = std::any_cast<host::Rect>(&found->second);
    return rect ? *rect : host::Rect{};
}

// The value must be stored as a double; a missing key or any other type, float included, counts as
// a duration of 0.
double durationFromUserInfo(const host::Dictionary& userInfo) {
    auto found = userInfo.find(host::TextInput::kKeyboardAnimationDurationUserInfoKey);
    if (found == userInfo.end()) return 0;
    const auto* duration = std::any_cast<double>(&found->second);
    return duration ? *duration : 0;
}

fern::Rect designRect(const host::Rect& rect) {
    return fern::Rect(static_cast<float>(rect.origin.x), static_cast<float>(rect.origin.y),
                      static_cast<float>(rect.size.width), static_cast<float>(rect.size.height));
}

// didMoveToWindow subscribes to each name listed here. A new entry also needs its own branch at
// the end of onUIKeyboardNotification, which otherwise converts the frames and dispatches nothing.
const char* const kKeyboardNotifications[] = {
    host::TextInput::kKeyboardWillShowNotification,
    host::TextInput::kKeyboardDidShowNotification,
    host::TextInput::kKeyboardWillHideNotification,
    host::TextInput::kKeyboardDidHideNotification,
};

// The classes of the text fields that edit boxes lay over this view.
const char* const kTextFieldClassNames[] = {"FernCustomUITextField", "UISingleLineTextField",
                                            "UIMultilineTextField"};

}  // namespace

FernEAGLView::FernEAGLView(const host::Rect& frame) : host::View(frame, host::View::Backing::GL) {}

// The subscriptions made in didMoveToWindow capture `this`, so they must be gone before the view
// is.
FernEAGLView::~FernEAGLView() {
    host::NotificationCenter::defaultCenter().removeObserver(this);
}

// The shorter overloads fill in defaults and end in the six-argument one: RGB565 color, no depth
// buffer, nothing retained and no multisampling.
std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame) {
    return viewWithFrame(frame, host::GLLayer::kColorFormatRGB565, 0, false, false, 0);
}

std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame,
                                                          const std::string& format) {
    return viewWithFrame(frame, format, 0, false, false, 0);
}

std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame, const std::string& format,
                                                          unsigned int depth) {
    return viewWithFrame(frame, format, depth, false, false, 0);
}

std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame, const std::string& format,
                                                          unsigned int depth, bool retained,
                                                          bool multisampling, unsigned int samples) {
    // Answers null both when the allocation fails and when the GL setup does; in the second case
    // the unique_ptr destroys the half-built view on the way out.
    std::unique_ptr<FernEAGLView> view(new (std::nothrow) FernEAGLView(frame));
    if (!view || !view->initWithFrame(format, depth, retained, multisampling, samples)) return nullptr;
    return view;
}

bool FernEAGLView::initWithFrame(const std::string& format, unsigned int depth, bool retained,
                                 bool multisampling, unsigned int samples) {
    // Text fields own the keyboard until becomeFirstResponder is called on this view.
    isUseUITextField = true;
    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    // Reads the format, depth, retain and sampling fields, so they have to be assigned before this
    // call.
    if (!setupSurface()) return false;
    // The resting place of the view: doAnimationWhenKeyboardMoveWithDuration measures every shift
    // from this rectangle.
    originalRect_ = frame();
    setContentScaleFactor(host::Screen::main().scale());
    return true;
}

bool FernEAGLView::setupSurface() {
    host::GLLayer& layer = *glLayer();
    layer.setOpaque(true);
    // The layer gets the color format as a string while the renderer gets the matching GL constant
    // below; both come from pixelformat_, so they agree.
    layer.setDrawableProperties({preserveBackbuffer_, pixelformat_});

    auto renderer = std::make_unique<FernES2Renderer>();
    if (!renderer->initWithDepthFormat(depthFormat_, convertPixelFormat(pixelformat_), multiSampling_,
                                       requestedSamples_)) {
        // No view then: whoever asked for it decides what a launch without GL becomes.
        host::log("OpenGL ES 2.O is required.");
        return false;
    }
    // The member is replaced only after the renderer has initialized. From here on the local
    // pointer is empty, so the context has to be asked of renderer_.
    renderer_ = std::move(renderer);
    context_ = renderer_->context();
    // Discarding is an extension: without it the frame is simply presented.
    discardFramebufferSupported_ = context_->extensions().hasDiscardFramebuffer();
    printPendingGLError("-[FernEAGLView setupSurfaceWithSharegroup:]", 0);
    return true;
}

// Only the RGB565 name selects the 16-bit format; any other string, an unknown one included, falls
// back to RGBA8.
unsigned int FernEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == host::GLLayer::kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

// Runs when the platform lays the view out, for example after a size change. The buffer is resized
// first and a scene is drawn at once, so the new buffer does not wait for the next tick to be
// filled.
void FernEAGLView::layoutSubviews() {
    const bool complete = renderer_->resizeFromLayer(*glLayer());
    // Stored even when the buffer is incomplete, because the log line and the view-to-surface
    // conversions read it.
    size_ = renderer_->backingSize();
    if (!complete) {
        host::log("FernEAGLView: the frame buffer of %dx%d pixels is incomplete; nothing is drawn",
                  static_cast<int>(size_.width), static_cast<int>(size_.height));
        return;
    }
    fern::Director::getInstance()->drawScene();
}

void FernEAGLView::swapBuffers() {
    // The depth values are of no use once the frame is finished, and discarding them spares the
    // GPU from writing them back to memory. It must come before the present and makes sense only
    // if a depth buffer was asked for.
    if (discardFramebufferSupported_ && depthFormat_) {
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
        context_->extensions().discardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }
    // A failed present leaves the frame undisplayed; the next one tries again.
    context_->presentRenderbuffer(GL_RENDERBUFFER);
}

// The width in points loses its fraction before it is scaled, so 375.5 points at scale 2 give 750
// pixels, not 751. getHeight rounds the same way.
int FernEAGLView::getWidth() const {
    return static_cast<int>(static_cast<int>(bounds().size.width) * contentScaleFactor());
}

int FernEAGLView::getHeight() const {
    return static_cast<int>(static_cast<int>(bounds().size.height) * contentScaleFactor());
}

// Takes the point's relative position within the bounds and applies it to the surface size: x 25
// in bounds 100 wide starting at 0, on a surface 200 wide, becomes 50. The bounds must not be
// empty, since their sides are divisors, and size_ is filled in by layoutSubviews.
host::Point FernEAGLView::convertPointFromViewToSurface(host::Point point) const {
    const host::Rect bounds = this->bounds();
    return {(point.x - bounds.origin.x) / bounds.size.width * size_.width,
            (point.y - bounds.origin.y) / bounds.size.height * size_.height};
}

// The origin is converted as a point, which takes off the bounds' origin; the size is only scaled.
host::Rect FernEAGLView::convertRectFromViewToSurface(host::Rect rect) const {
    const host::Rect bounds = this->bounds();
    return {convertPointFromViewToSurface(rect.origin),
            {rect.size.width * size_.width / bounds.size.width,
             rect.size.height * size_.height / bounds.size.height}};
}

// ---- first responder

bool FernEAGLView::canBecomeFirstResponder() {
    // Merely asking has an effect: a composition in progress is discarded without being sent.
    markedText_.reset();
    return !isUseUITextField;
}

bool FernEAGLView::becomeFirstResponder() {
    // Set before the base class is called, because canBecomeFirstResponder answers false while the
    // flag is true.
    isUseUITextField = false;
    return host::View::becomeFirstResponder();
}

bool FernEAGLView::resignFirstResponder() {
    // Gives the keyboard back to the text fields; canBecomeFirstResponder refuses again until the
    // next becomeFirstResponder.
    isUseUITextField = true;
    return host::View::resignFirstResponder();
}

// ---- key input

bool FernEAGLView::hasText() {
    return false;
}

void FernEAGLView::insertText(const std::string& text) {
    // The final text replaces the composition, so the marked text is dropped here; otherwise a
    // later unmarkText would send it as well.
    markedText_.reset();
    // The length is counted up to the first null character, so anything after one embedded in the
    // text is not sent.
    fern::IMEDispatcher::getInstance()->dispatchInsertText(text.c_str(), std::strlen(text.c_str()));
}

void FernEAGLView::deleteBackward() {
    markedText_.reset();
    fern::IMEDispatcher::getInstance()->dispatchDeleteBackward();
}

host::TextAutocapitalizationType FernEAGLView::autocapitalizationType() {
    return host::TextAutocapitalizationType::None;
}

// ---- text input

void FernEAGLView::setMarkedText(const std::string& markedText, host::TextSelection) {
    if (markedText_ != markedText) markedText_ = markedText;
}

// Commits the composition as ordinary inserted text. Without one nothing is dispatched, so a
// repeated call is harmless.
void FernEAGLView::unmarkText() {
    if (!markedText_) return;
    fern::IMEDispatcher::getInstance()->dispatchInsertText(markedText_->c_str(),
                                                           std::strlen(markedText_->c_str()));
    markedText_.reset();
}

std::string FernEAGLView::textInRange(const host::TextRange*) {
    return "";
}

void FernEAGLView::replaceRange(const host::TextRange*, const std::string&) {}

// A new, default-constructed range on every call and never null, unlike markedTextRange, which
// answers null even while a composition is held.
std::shared_ptr<host::TextRange> FernEAGLView::selectedTextRange() {
    return std::make_shared<host::TextRange>();
}

void FernEAGLView::setSelectedTextRange(const std::shared_ptr<host::TextRange>&) {}

std::shared_ptr<host::TextRange> FernEAGLView::markedTextRange() {
    return nullptr;
}

void FernEAGLView::setMarkedTextRange(const std::shared_ptr<host::TextRange>&) {}

const host::Dictionary* FernEAGLView::markedTextStyle() {
    return nullptr;
}

void FernEAGLView::setMarkedTextStyle(const host::Dictionary*) {}

std::shared_ptr<host::TextPosition> FernEAGLView::beginningOfDocument() {
    return _beginningOfDocument;
}

std::shared_ptr<host::TextPosition> FernEAGLView::endOfDocument() {
    return _endOfDocument;
}

std::shared_ptr<host::TextRange> FernEAGLView::textRangeFromPosition(const host::TextPosition*,
                                                                     const host::TextPosition*) {
    return nullptr;
}

std::shared_ptr<host::TextPosition> FernEAGLView::positionFromPosition(const host::TextPosition*, int) {
    return nullptr;
}

std::shared_ptr<host::TextPosition> FernEAGLView::positionFromPosition(const host::TextPosition*,
                                                                       host::TextLayoutDirection, int) {
    return nullptr;
}

// With no document behind the view, all positions count as equal and, in offsetFromPosition, as
// zero characters apart.
int FernEAGLView::comparePosition(const host::TextPosition*, const host::TextPosition*) {
    return 0;
}

int FernEAGLView::offsetFromPosition(const host::TextPosition*, const host::TextPosition*) {
    return 0;
}

host::TextInputDelegate* FernEAGLView::inputDelegate() {
    return _inputDelegate;
}

void FernEAGLView::setInputDelegate(host::TextInputDelegate* delegate) {
    _inputDelegate = delegate;
}

host::TextInputTokenizer* FernEAGLView::tokenizer() {
    return _tokenizer;
}

std::shared_ptr<host::TextPosition> FernEAGLView::positionWithinRange(const host::TextRange*,
                                                                      host::TextLayoutDirection) {
    return nullptr;
}

std::shared_ptr<host::TextRange> FernEAGLView::characterRangeByExtendingPosition(const host::TextPosition*,
                                                                                 host::TextLayoutDirection) {
    return nullptr;
}

host::WritingDirection FernEAGLView::baseWritingDirectionForPosition(const host::TextPosition*,
                                                                     host::TextStorageDirection) {
    return host::WritingDirection::Natural;
}

void FernEAGLView::setBaseWritingDirection(host::WritingDirection, const host::TextRange*) {}

host::Rect FernEAGLView::firstRectForRange(const host::TextRange*) {
    return host::nullRect();
}

// The position is ignored: the rectangle is worked out once the keyboard has been shown and
// emptied when it has been hidden.
host::Rect FernEAGLView::caretRectForPosition(const host::TextPosition*) {
    return caretRect_;
}

std::vector<host::Rect> FernEAGLView::selectionRectsForRange(const host::TextRange*) {
    return {};
}

std::shared_ptr<host::TextPosition> FernEAGLView::closestPositionToPoint(host::Point) {
    return nullptr;
}

std::shared_ptr<host::TextPosition> FernEAGLView::closestPositionToPoint(host::Point,
                                                                         const host::TextRange*) {
    return nullptr;
}

std::shared_ptr<host::TextRange> FernEAGLView::characterRangeAtPoint(host::Point) {
    return nullptr;
}

// ---- keyboard state

void FernEAGLView::didMoveToWindow() {
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    for (const char* name : kKeyboardNotifications) {
        // One subscription, however often the view moves: a second would hand each change on twice.
        center.removeObserver(this, name);
        center.addObserver(this, name, [this](const host::Notification& notification) {
            onUIKeyboardNotification(notification);
        });
    }
}

// Works in three steps: turn both frames to a bottom-left origin in the interface's orientation,
// scale them to design coordinates, then dispatch by the notification's name. A frame missing from
// the notification starts as an empty rectangle and goes through the same arithmetic.
void FernEAGLView::onUIKeyboardNotification(const host::Notification& notification) {
    // The frames are read in the view's own coordinate space.
    host::Rect begin =
        rectFromUserInfo(notification.userInfo, host::TextInput::kKeyboardFrameBeginUserInfoKey);
    host::Rect end = rectFromUserInfo(notification.userInfo, host::TextInput::kKeyboardFrameEndUserInfoKey);
    const double duration = durationFromUserInfo(notification.userInfo);
    // The view's own size as the platform reports it; the landscape cases exchange the two so that
    // they describe the turned interface.
    double width = frame().size.width;
    double height = frame().size.height;

    // Origin at the bottom left of the view, in the interface's orientation.
    switch (fixedOrientation()) {
        case Orientation::Portrait:
            // Flips y from the top edge to the bottom edge: in a view 1000 high, a keyboard at y
            // 700 and 300 high ends up at y 0.
            for (host::Rect* rect : {&begin, &end})
                rect->origin.y = height - rect->origin.y - rect->size.height;
            break;
        case Orientation::PortraitUpsideDown:
            // Upside down, y already counts from the interface's bottom, so only x is mirrored.
            for (host::Rect* rect : {&begin, &end})
                rect->origin.x = width - (rect->origin.x + rect->size.width);
            break;
        case Orientation::LandscapeLeft:
            // Swapped before the loop because the new y is measured against the turned height. In
            // a 320 by 568 view, a frame at x 158, y 0 of size 162 by 568 becomes 568 by 162 at x
            // 0, y 320 - 158 - 162 = 0.
            std::swap(width, height);
            for (host::Rect* rect : {&begin, &end}) {
                std::swap(rect->size.width, rect->size.height);
                const host::Point old = rect->origin;
                rect->origin = {old.y, height - old.x - rect->size.height};
            }
            break;
        case Orientation::LandscapeRight:
            std::swap(width, height);
            // Exchanging the axes is enough in this orientation; neither coordinate has to be
            // mirrored.
            for (host::Rect* rect : {&begin, &end}) {
                std::swap(rect->size.width, rect->size.height);
                std::swap(rect->origin.x, rect->origin.y);
            }
            break;
        default:
            // An orientation the platform does not name leaves the frames as they are.
            break;
    }

    // To pixels, then to design points; a viewport below the screen's bottom shifts and grows the frames.
    const double scale = contentScaleFactor();
    // Without a GLView the neutral values 0, 1 and 1 leave the frames in pixels.
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    const double viewportY = glview ? glview->getViewPortRect().origin.y : 0;
    const double scaleX = glview ? glview->getScaleX() : 1;
    const double scaleY = glview ? glview->getScaleY() : 1;
    // The viewport offset is in pixels, so it is applied between this loop and the division by the
    // design scale. A height of 300 points at scale 2 is 600 pixels, and with scaleY 1.5 it ends
    // as 400 design units.
    for (host::Rect* rect : {&begin, &end}) {
        rect->origin.x *= scale;
        rect->origin.y *= scale;
        rect->size.width *= scale;
        rect->size.height *= scale;
    }
    if (viewportY < 0) {
        begin.origin.y += viewportY;
        begin.size.height -= viewportY;
        end.size.height -= viewportY;
    }
    for (host::Rect* rect : {&begin, &end}) {
        rect->origin.x /= scaleX;
        rect->size.width /= scaleX;
        rect->origin.y /= scaleY;
        rect->size.height /= scaleY;
    }

    fern::IMEKeyboardNotificationInfo info;
    info.begin = designRect(begin);
    info.end = designRect(end);
    info.duration = static_cast<float>(duration);
    fern::IMEDispatcher* dispatcher = fern::IMEDispatcher::getInstance();
    const std::string& name = notification.name;
    if (name == host::TextInput::kKeyboardWillShowNotification) {
        // Kept so that doAnimationWhenAnotherEditBeClicked can post it again when the keyboard is
        // already up and the platform sends nothing new.
        keyboardShowNotification_ = std::make_unique<host::Notification>(notification);
        dispatcher->dispatchKeyboardWillShow(info);
    } else if (name == host::TextInput::kKeyboardDidShowNotification) {
        dispatcher->dispatchKeyboardDidShow(info);
        // The end frame is in design points while the height is the view's: the two mix as they always have.
        caretRect_ = end;
        // Back to a top-left origin, one small font size above the keyboard: with height 568, an
        // end frame at y 0 and 216 high and a font size of 12, y is 568 - 228 = 340. In landscape,
        // `height` is the swapped value.
        caretRect_.origin.y = height - (end.origin.y + end.size.height + host::smallSystemFontSize());
        caretRect_.size.height = 0;
        // Set only after the listeners have run; from then on touchesBegan closes an active text
        // field first.
        isKeyboardShown_ = true;
    } else if (name == host::TextInput::kKeyboardWillHideNotification) {
        dispatcher->dispatchKeyboardWillHide(info);
    } else if (name == host::TextInput::kKeyboardDidHideNotification) {
        caretRect_ = host::Rect{};
        dispatcher->dispatchKeyboardDidHide(info);
        isKeyboardShown_ = false;
    }
}

// Stores its own copy, so the caller's object need not outlive the call; null forgets the stored
// one.
void FernEAGLView::setKeyboardShowNotification(const host::Notification* notification) {
    keyboardShowNotification_ = notification ? std::make_unique<host::Notification>(*notification) : nullptr;
}

void FernEAGLView::doAnimationWhenAnotherEditBeClicked() {
    if (!keyboardShowNotification_) return;
    // A copy: receiving it again replaces the stored one.
    const host::Notification notification = *keyboardShowNotification_;
    // Every observer of this name gets the notification, this view among them, so the engine sees
    // another keyboard-will-show with the same frames.
    host::NotificationCenter::defaultCenter().post(notification);
}

void FernEAGLView::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    // The platform animates the change over `duration`; here the frame is set at once.
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    const float scaleY = glview ? glview->getScaleY() : 1;
    // `distance` is in design units: scaleY turns it into pixels and the content scale into
    // points, so 100 with scaleY 1.5 at scale 2 moves the view by 75. Negative distances count as
    // 0, which puts the view back at its original place.
    const float shift = std::max(distance, 0.0f) * scaleY / static_cast<float>(contentScaleFactor());
    // Starting from the original rectangle instead of the current frame keeps repeated calls from
    // adding up.
    host::Rect moved = originalRect_;
    switch (fixedOrientation()) {
        case Orientation::Portrait:
            // The shift must look upward to the user, so the axis and the sign depend on how the
            // interface is turned relative to the frame's coordinates.
            moved.origin.y -= shift;
            break;
        case Orientation::PortraitUpsideDown:
            moved.origin.y += shift;
            break;
        case Orientation::LandscapeRight:
            moved.origin.x += shift;
            break;
        case Orientation::LandscapeLeft:
            moved.origin.x -= shift;
            break;
        default:
            return;
    }
    setFrame(moved);
}

// Closes the keyboard by making the active text field give up first responder. Only direct
// subviews are looked at, they are recognized by class name, and the search ends at the first
// match.
void FernEAGLView::handleTouchesAfterKeyboardShow() {
    for (host::View* subview : subviews()) {
        const bool isTextField =
            std::any_of(std::begin(kTextFieldClassNames), std::end(kTextFieldClassNames),
                        [subview](const char* name) { return subview->isKindOfClassNamed(name); });
        if (isTextField && subview->isFirstResponder()) {
            subview->resignFirstResponder();
            return;
        }
    }
}

// ---- touches

void FernEAGLView::touchesBegan(const host::TouchSet& touches) {
    // The touch that dismisses the keyboard is still forwarded, so the game sees it too.
    if (isKeyboardShown_) handleTouchesAfterKeyboardShow();
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesBegin);
}

void FernEAGLView::touchesMoved(const host::TouchSet& touches) {
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesMove);
}

void FernEAGLView::touchesEnded(const host::TouchSet& touches) {
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesEnd);
}

// Cancelled touches have a handler of their own, so the engine can tell an interrupted touch from
// a lifted finger.
void FernEAGLView::touchesCancelled(const host::TouchSet& touches) {
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesCancel);
}
