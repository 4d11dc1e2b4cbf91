#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/views/WebView.h"

// The platform side of the engine's web view: one platform web view laid over the GL surface view,
// made on first need. Navigation news reaches the owner through four function objects taking the URL
// text; a page calls the engine by navigating to a URL of the script scheme, which becomes
// `onJsCallback` instead of a load. Only well-formed URLs are loaded or called back; anything else is
// refused with a log line, and a refused load is reported as a failed one.
class UIWebViewWrapper : public host::WebViewDelegate {
public:
    using ShouldStartLoading = std::function<bool(const std::string& url)>;
    using UrlCallback = std::function<void(const std::string& url)>;

    static std::unique_ptr<UIWebViewWrapper> webViewWrapper();
    UIWebViewWrapper() = default;
    ~UIWebViewWrapper() override;
    UIWebViewWrapper(const UIWebViewWrapper&) = delete;
    UIWebViewWrapper& operator=(const UIWebViewWrapper&) = delete;

    const ShouldStartLoading& shouldStartLoading() const { return _shouldStartLoading; }
    void setShouldStartLoading(const ShouldStartLoading& callback) { _shouldStartLoading = callback; }
    const UrlCallback& didFinishLoading() const { return _didFinishLoading; }
    void setDidFinishLoading(const UrlCallback& callback) { _didFinishLoading = callback; }
    const UrlCallback& didFailLoading() const { return _didFailLoading; }
    void setDidFailLoading(const UrlCallback& callback) { _didFailLoading = callback; }
    const UrlCallback& onJsCallback() const { return _onJsCallback; }
    void setOnJsCallback(const UrlCallback& callback) { _onJsCallback = callback; }

    // None until first needed.
    host::WebView* uiWebView() const { return _uiWebView.get(); }
    const std::optional<std::string>& jsScheme() const { return _jsScheme; }

    void setupWebView();
    void setFrameWithX(float x, float y, float width, float height);
    void setVisible(bool visible);
    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const std::string& data, const std::string& MIMEType, const std::string& encodingName,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& string, const std::string& baseURL);
    void loadUrl(const std::string& urlString);
    void loadFile(const std::string& filePath);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    void evaluateJS(const std::string& js);
    void setScalesPageToFit(bool scalesPageToFit);

    // A relative base is taken inside the bundle's resource folder; blanks are escaped and a closing "/"
    // added. None, with a log line, when the result is no well-formed URL.
    std::optional<host::Url> fixedBaseURL(const std::string& baseURL) const;

    bool webViewShouldStartLoadWithRequest(host::WebView& webView, const host::UrlRequest& request,
                                           NavigationType navigationType) override;
    void webViewDidFinishLoad(host::WebView& webView) override;
    void webViewDidFailLoadWithError(host::WebView& webView, const host::Error& error) override;

private:
    void reportRefusedLoad(const std::string& url);

    std::unique_ptr<host::WebView> _uiWebView;
    std::optional<std::string> _jsScheme;
    ShouldStartLoading _shouldStartLoading;
    UrlCallback _didFinishLoading;
    UrlCallback _didFailLoading;
    UrlCallback _onJsCallback;
};
