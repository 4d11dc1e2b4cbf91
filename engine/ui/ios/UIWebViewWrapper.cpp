/*
 * Turns the engine's calls into work on one platform web view, and the view's delegate calls back
 * into the owner's callbacks. The load methods check their URL, base or path first and pass a
 * refused one to reportRefusedLoad, so the owner hears of it as of a failed load. Navigations pass
 * through webViewShouldStartLoadWithRequest, which catches script calls before the owner's filter
 * is asked. The view is made and attached by setupWebView; methods that skip it do nothing, or
 * answer false, until one that uses it, such as setFrameWithX, has run.
 */
#include "ui/ios/UIWebViewWrapper.h"

#include "base/Director.h"
#include "host/data/Bundle.h"
#include "host/app/Log.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"

namespace {

// Null while the director has no GL view. The cast is unchecked, so the GL view's EAGL view must
// be a FernEAGLView.
FernEAGLView* directorEAGLView() {
    fern::GLView* glView = fern::Director::getInstance()->getOpenGLView();
    return glView ? static_cast<FernEAGLView*>(glView->getEAGLView()) : nullptr;
}

}  // namespace

std::unique_ptr<UIWebViewWrapper> UIWebViewWrapper::webViewWrapper() {
    return std::make_unique<UIWebViewWrapper>();
}

UIWebViewWrapper::~UIWebViewWrapper() {
    if (!_uiWebView) return;
    // The view was given a raw pointer to this object, so it is cleared first: no delegate call
    // can then arrive while the view is taken down.
    _uiWebView->setDelegate(nullptr);
    _uiWebView->removeFromSuperview();
}

void UIWebViewWrapper::setupWebView() {
    if (!_uiWebView) {
        _uiWebView = std::make_unique<host::WebView>();
        _uiWebView->setDelegate(this);
    }
    // Tested apart from the creation, because a view made before there was a GL view is still
    // without a parent; a later call attaches it.
    if (!_uiWebView->superview()) {
        if (FernEAGLView* eaglView = directorEAGLView()) eaglView->addSubview(*_uiWebView);
    }
}

void UIWebViewWrapper::setFrameWithX(float x, float y, float width, float height) {
    setupWebView();
    const host::Rect frame{{x, y}, {width, height}};
    const host::Rect current = _uiWebView->frame();
    // An unchanged frame is not set again, so the owner can pass its frame as often as it likes.
    if (current.origin.x != frame.origin.x || current.origin.y != frame.origin.y ||
        current.size != frame.size) {
        _uiWebView->setFrame(frame);
    }
}

void UIWebViewWrapper::setVisible(bool visible) {
    if (_uiWebView) _uiWebView->setHidden(!visible);
}

void UIWebViewWrapper::setJavascriptInterfaceScheme(const std::string& scheme) {
    // The scheme is tried out as a URL: "game" is parsed as "game:" and must come back as "game".
    // Navigations are matched against the parser's scheme, so a text that comes back changed could
    // not match. It is logged but stored all the same.
    const std::optional<host::Url> probe = host::Url::URLWithString(scheme + ":");
    if (!probe || probe->scheme() != scheme) {
        host::log("UIWebViewWrapper: \"%s\" is no URL scheme; no page can reach the script callback with it",
                  scheme.c_str());
    }
    _jsScheme = scheme;
}

std::optional<host::Url> UIWebViewWrapper::fixedBaseURL(const std::string& baseURL) const {
    // With the resource folder at "/app", "my pages" becomes "/app/my pages" here and
    // "/app/my%20pages/" below. An empty base gives the resource folder itself. Only blanks are
    // escaped; a "%" already in the text stays as it is.
    std::string path =
        !baseURL.empty() && baseURL[0] == '/' ? baseURL : host::Bundle::main().resourcePath() + "/" + baseURL;
    std::string escaped;
    for (const char c : path) {
        if (c == ' ') {
            escaped += "%20";
        } else {
            escaped += c;
        }
    }
    // Relative links replace whatever follows the last "/" of the base: against "/app/web",
    // "a.png" would become "/app/a.png" instead of "/app/web/a.png".
    if (escaped.empty() || escaped.back() != '/') escaped += '/';
    std::optional<host::Url> url = host::Url::URLWithString(escaped);
    if (!url) host::log("UIWebViewWrapper: the base \"%s\" makes no well-formed URL", baseURL.c_str());
    return url;
}

// Runs the callback at once, so the owner may be called before its own load call has returned.
void UIWebViewWrapper::reportRefusedLoad(const std::string& url) {
    if (_didFailLoading) _didFailLoading(url);
}

void UIWebViewWrapper::loadData(const std::string& data, const std::string& MIMEType,
                                const std::string& encodingName, const std::string& baseURL) {
    // Makes no view of its own, unlike loadHTMLString: without one, nothing is loaded and nothing
    // reported.
    if (!_uiWebView) return;
    const std::optional<host::Url> base = fixedBaseURL(baseURL);
    if (!base) {
        reportRefusedLoad(baseURL);
        return;
    }
    _uiWebView->loadData(data, MIMEType, encodingName, base);
}

void UIWebViewWrapper::loadHTMLString(const std::string& string, const std::string& baseURL) {
    setupWebView();
    const std::optional<host::Url> base = fixedBaseURL(baseURL);
    if (!base) {
        reportRefusedLoad(baseURL);
        return;
    }
    _uiWebView->loadHTMLString(string, base);
}

void UIWebViewWrapper::loadUrl(const std::string& urlString) {
    setupWebView();
    if (!host::Url::URLWithString(urlString)) {
        host::log("UIWebViewWrapper: not loading the malformed URL \"%s\"", urlString.c_str());
        reportRefusedLoad(urlString);
        return;
    }
    _uiWebView->loadRequest(host::UrlRequest(urlString));
}

void UIWebViewWrapper::loadFile(const std::string& filePath) {
    setupWebView();
    if (filePath.empty()) {
        host::log("UIWebViewWrapper: not loading a file without a path");
        reportRefusedLoad(filePath);
        return;
    }
    _uiWebView->loadRequest(host::UrlRequest(host::Url::fileURLWithPath(filePath).absoluteString()));
}

void UIWebViewWrapper::stopLoading() {
    if (_uiWebView) _uiWebView->stopLoading();
}

void UIWebViewWrapper::reload() {
    if (_uiWebView) _uiWebView->reload();
}

void UIWebViewWrapper::goBack() {
    if (_uiWebView) _uiWebView->goBack();
}

void UIWebViewWrapper::goForward() {
    if (_uiWebView) _uiWebView->goForward();
}

bool UIWebViewWrapper::canGoBack() const {
    return _uiWebView && _uiWebView->canGoBack();
}

bool UIWebViewWrapper::canGoForward() const {
    return _uiWebView && _uiWebView->canGoForward();
}

void UIWebViewWrapper::evaluateJS(const std::string& js) {
    setupWebView();
    _uiWebView->stringByEvaluatingJavaScriptFromString(js);
}

void UIWebViewWrapper::setScalesPageToFit(bool scalesPageToFit) {
    setupWebView();
    _uiWebView->setScalesPageToFit(scalesPageToFit);
}

bool UIWebViewWrapper::webViewShouldStartLoadWithRequest(host::WebView&, const host::UrlRequest& request,
                                                         NavigationType) {
    const std::optional<host::Url> url = host::Url::URLWithString(request.url);
    if (!url) {
        host::log("UIWebViewWrapper: refusing navigation to the malformed URL \"%s\"", request.url.c_str());
        return false;
    }
    // Tested before the owner's filter, which therefore never sees script calls. The test for an
    // empty scheme keeps a script scheme set to "" from claiming URLs that have none.
    if (_jsScheme && !url->scheme().empty() && url->scheme() == *_jsScheme) {
        if (_onJsCallback) _onJsCallback(url->absoluteString());
        // Refused even when no callback is set: a script URL is a message and not a page to load.
        return false;
    }
    if (_shouldStartLoading) return _shouldStartLoading(url->absoluteString());
    return true;
}

void UIWebViewWrapper::webViewDidFinishLoad(host::WebView& webView) {
    if (!_didFinishLoading) return;
    // The view may have no request; the owner then gets an empty text.
    _didFinishLoading(webView.request() ? webView.request()->url : std::string());
}

void UIWebViewWrapper::webViewDidFailLoadWithError(host::WebView&, const host::Error& error) {
    if (!_didFailLoading) return;
    const auto failing = error.userInfo.find(host::WebView::kErrorFailingURLStringKey);
    // An error that does not name the failing URL is not passed on, since the callback has nothing
    // else to take.
    if (failing != error.userInfo.end()) _didFailLoading(failing->second);
}
