/*
 * Loads a page by URL, from a file or from text given directly, and keeps its content and MIME
 * type without rendering it. Each load first asks the delegate, then cancels the running transfer
 * and takes a new generation number. Results come back through `finish`, which drops those of
 * older generations and tells the delegate how the load ended. Callbacks reach the view through a
 * weak pointer to `_self`, so one that arrives after the view is gone does nothing.
 */
#include "host/views/WebView.h"

#include <fstream>
#include <iterator>

#include "host/net/HttpClient.h"
#include "host/app/RunLoop.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

// Goes by the text after the last dot, matched case-sensitively: "page.html" gives text/html,
// while "page.HTML" or a name without a dot falls through to application/octet-stream.
std::string mimeTypeForPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (extension == "html" || extension == "htm") return "text/html";
    if (extension == "txt") return "text/plain";
    return "application/octet-stream";
}

}  // namespace

WebView::WebView(const Rect& frame) : View(frame), _self(std::make_shared<WebView*>(this)) {}

WebView::~WebView() {
    // Dropped before the cancel, so a callback that runs during or after it can no longer lock the
    // view.
    _self.reset();
    cancelTransfer();
}

void WebView::loadRequest(const UrlRequest& request) {
    startLoad(request, NavigationType::Other, true);
}

void WebView::navigate(const std::string& url) {
    startLoad(UrlRequest(url), NavigationType::LinkClicked, true);
}

void WebView::reload() {
    // Repeats the latest accepted request without adding a history entry; before the first load
    // there is nothing to repeat.
    if (_request) startLoad(*_request, NavigationType::Reload, false);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    --_historyIndex;
    startLoad(_history[_historyIndex], NavigationType::BackForward, false);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    ++_historyIndex;
    startLoad(_history[_historyIndex], NavigationType::BackForward, false);
}

void WebView::startLoad(const UrlRequest& request, NavigationType type, bool recordInHistory) {
    // A refusal returns before anything is touched, so a load already under way carries on.
    if (_delegate && !_delegate->webViewShouldStartLoadWithRequest(*this, request, type)) return;
    cancelTransfer();
    const unsigned generation = ++_generation;
    _request = request;
    _loading = true;
    if (recordInHistory) {
        // A new page drops the entries ahead of the current one. With three entries and index 0,
        // the list is cut to one, the request becomes the second, and the index moves to 1. The
        // empty check matters because index 0 would otherwise add a blank entry.
        if (!_history.empty()) _history.resize(_historyIndex + 1);
        _history.push_back(request);
        _historyIndex = _history.size() - 1;
    }

    std::weak_ptr<WebView*> self = _self;
    // Bad URLs and files are settled at once, but their outcome is queued on the main queue, so
    // the delegate hears of it after the load call has returned, as `showText` does too.
    auto finishLater = [self, generation](std::optional<Error> error, std::string content,
                                          std::string mimeType) {
        dispatchMain([self, generation, error = std::move(error), content = std::move(content),
                      mimeType = std::move(mimeType)]() mutable {
            if (auto view = self.lock())
                (*view)->finish(generation, std::move(error), std::move(content), std::move(mimeType));
        });
    };

    const std::optional<Url> url = Url::URLWithString(request.url);
    if (!url) {
        finishLater(Error::url(Error::BadURL, "bad URL"), {}, {});
    } else if (url->scheme() == "http" || url->scheme() == "https") {
        _transfer =
            HttpClient::sendAsynchronousRequest(request, [self, generation](const HttpResult& result) {
                auto view = self.lock();
                if (!view) return;
                (*view)->finish(generation, result.error, result.body, result.response.mimeType());
            });
    } else if (url->isFileURL()) {
        const std::string path = url->path();
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            finishLater(
                Error::url(Error::FileDoesNotExist, "The requested URL was not found on this server."), {},
                {});
        } else {
            // The whole file is read here, on the calling thread; only the delivery waits.
            std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            finishLater(std::nullopt, std::move(content), mimeTypeForPath(path));
        }
    } else {
        finishLater(Error::url(Error::UnsupportedURL, "unsupported URL"), {}, {});
    }
}

void WebView::loadHTMLString(const std::string& html, const std::optional<Url>& baseURL) {
    showText(html, "text/html", baseURL);
}

void WebView::loadData(const std::string& data, const std::string& mimeType, const std::string&,
                       const std::optional<Url>& baseURL) {
    showText(data, mimeType, baseURL);
}

void WebView::showText(const std::string& content, const std::string& mimeType,
                       const std::optional<Url>& baseURL) {
    // Without a base URL the delegate sees, and `_request` keeps, the blank page's URL.
    const UrlRequest request(baseURL ? baseURL->absoluteString() : std::string(kBlankPageURL));
    if (_delegate && !_delegate->webViewShouldStartLoadWithRequest(*this, request, NavigationType::Other))
        return;
    cancelTransfer();
    const unsigned generation = ++_generation;
    _request = request;
    _loading = true;
    std::weak_ptr<WebView*> self = _self;
    dispatchMain([self, generation, content, mimeType] {
        if (auto view = self.lock()) (*view)->finish(generation, std::nullopt, content, mimeType);
    });
}

void WebView::finish(unsigned generation, std::optional<Error> error, std::string content,
                     std::string mimeType) {
    // A result counts only for the newest load and only once: if load 2 starts while load 1 is
    // pending, the result carrying 1 is dropped. `_loading` is cleared before the delegate is
    // called, so the delegate may start another load from its callback.
    if (generation != _generation || !_loading) return;
    _loading = false;
    _transfer.reset();
    if (error) {
        if (_request) error->userInfo[kErrorFailingURLStringKey] = _request->url;
        if (_delegate) _delegate->webViewDidFailLoadWithError(*this, *error);
        // A failed load leaves the previous page's content and type in place.
        return;
    }
    _pageContent = std::move(content);
    _pageMIMEType = std::move(mimeType);
    if (_delegate) _delegate->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    // The script is recorded, not run, and the caller gets an empty result.
    _evaluatedScripts.push_back(script);
    return {};
}

void WebView::stopLoading() {
    if (!_loading) return;
    cancelTransfer();
    // Ends the load with a Cancelled error under the current generation; a result still queued for
    // it then finds `_loading` false and is ignored.
    finish(_generation, Error::url(Error::Cancelled, "cancelled"), {}, {});
}

void WebView::cancelTransfer() {
    if (_transfer) _transfer->cancel();
    _transfer.reset();
}

}  // namespace host
