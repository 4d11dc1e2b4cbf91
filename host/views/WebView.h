#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/net/Url.h"
#include "host/net/UrlRequest.h"
#include "host/views/View.h"

namespace host {

class UrlTransfer;
class WebView;

// What a web view asks and tells its delegate. Unimplemented questions answer yes.
class WebViewDelegate {
public:
    enum class NavigationType {
        LinkClicked = 0,
        FormSubmitted = 1,
        BackForward = 2,
        Reload = 3,
        FormResubmitted = 4,
        Other = 5
    };

    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const UrlRequest& request,
                                                   NavigationType navigationType) {
        return true;
    }
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void webViewDidFailLoadWithError(WebView& webView, const Error& error) {}
};

// A web view that loads pages and runs nothing: http and https pages come through libcurl, file pages
// from disk, HTML text and data as given. The loaded page's bytes are kept for a look, scripts handed to
// the page are recorded, and a page's own navigation (a link followed) is made through `navigate`. Every
// request load asks the delegate first; its end is told on the main queue, a failure with the failing
// URL's text under kErrorFailingURLStringKey in the error's user info.
class WebView : public View {
public:
    using NavigationType = WebViewDelegate::NavigationType;
    static constexpr const char* kErrorFailingURLStringKey = "NSErrorFailingURLStringKey";
    // The URL of a page loaded from text without a base URL.
    static constexpr const char* kBlankPageURL = "about:blank";

    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    WebViewDelegate* delegate() const { return _delegate; }
    // Not retained.
    void setDelegate(WebViewDelegate* delegate) { _delegate = delegate; }
    bool scalesPageToFit() const { return _scalesPageToFit; }
    void setScalesPageToFit(bool scales) { _scalesPageToFit = scales; }

    void loadRequest(const UrlRequest& request);
    void loadHTMLString(const std::string& html, const std::optional<Url>& baseURL);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& textEncodingName,
                  const std::optional<Url>& baseURL);
    // Recorded; the result is always empty, as nothing runs.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    // A load in flight ends as a cancelled failure.
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const { return _historyIndex > 0; }
    bool canGoForward() const { return _historyIndex + 1 < _history.size(); }
    bool isLoading() const { return _loading; }

    // The request of the page shown or being loaded; none before the first load.
    const std::optional<UrlRequest>& request() const { return _request; }
    // What a page does: follow a link to `url`.
    void navigate(const std::string& url);

    // The page's bytes, MIME type and base URL as loaded, and the scripts handed to it in order.
    const std::string& pageContent() const { return _pageContent; }
    const std::string& pageMIMEType() const { return _pageMIMEType; }
    const std::vector<std::string>& evaluatedScripts() const { return _evaluatedScripts; }

private:
    void startLoad(const UrlRequest& request, NavigationType type, bool recordInHistory);
    void showText(const std::string& content, const std::string& mimeType, const std::optional<Url>& baseURL);
    void finish(unsigned generation, std::optional<Error> error, std::string content, std::string mimeType);
    void cancelTransfer();

    WebViewDelegate* _delegate = nullptr;
    bool _scalesPageToFit = false;
    std::optional<UrlRequest> _request;
    std::vector<UrlRequest> _history;
    std::size_t _historyIndex = 0;
    bool _loading = false;
    // Each load's number: the ends of loads that were replaced are dropped.
    unsigned _generation = 0;
    std::shared_ptr<UrlTransfer> _transfer;
    // Lets the transfer thread's completion find out that the view is gone.
    std::shared_ptr<WebView*> _self;
    std::string _pageContent;
    std::string _pageMIMEType;
    std::vector<std::string> _evaluatedScripts;
};

}  // namespace host
