#include "host/views/WebView.h"

#include <fstream>
#include <iterator>

#include "host/net/HttpClient.h"
#include "host/app/RunLoop.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

std::string mimeTypeForPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (extension == "html" || extension == "htm") return "text/html";
    if (extension == "txt") return "text/plain";
    return "application/octet-stream";
}

}  // namespace

WebView::WebView(const Rect& frame) : View(frame), self_(std::make_shared<WebView*>(this)) {}

WebView::~WebView() {
    self_.reset();
    cancelTransfer();
}

void WebView::loadRequest(const UrlRequest& request) {
    startLoad(request, NavigationType::Other, true);
}

void WebView::navigate(const std::string& url) {
    startLoad(UrlRequest(url), NavigationType::LinkClicked, true);
}

void WebView::reload() {
    if (request_) startLoad(*request_, NavigationType::Reload, false);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    --historyIndex_;
    startLoad(history_[historyIndex_], NavigationType::BackForward, false);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    ++historyIndex_;
    startLoad(history_[historyIndex_], NavigationType::BackForward, false);
}

void WebView::startLoad(const UrlRequest& request, NavigationType type, bool recordInHistory) {
    if (delegate_ && !delegate_->webViewShouldStartLoadWithRequest(*this, request, type)) return;
    cancelTransfer();
    const unsigned generation = ++generation_;
    request_ = request;
    loading_ = true;
    if (recordInHistory) {
        if (!history_.empty()) history_.resize(historyIndex_ + 1);
        history_.push_back(request);
        historyIndex_ = history_.size() - 1;
    }

    std::weak_ptr<WebView*> self = self_;
    auto finishLater = [self, generation](std::optional<Error> error, std::string content, std::string mimeType) {
        dispatchMain([self, generation, error = std::move(error), content = std::move(content),
                      mimeType = std::move(mimeType)]() mutable {
            if (auto view = self.lock()) (*view)->finish(generation, std::move(error), std::move(content),
                                                         std::move(mimeType));
        });
    };

    const std::optional<Url> url = Url::URLWithString(request.url);
    if (!url) {
        finishLater(Error::url(Error::BadURL, "bad URL"), {}, {});
    } else if (url->scheme() == "http" || url->scheme() == "https") {
        transfer_ = HttpClient::sendAsynchronousRequest(request, [self, generation](const HttpResult& result) {
            auto view = self.lock();
            if (!view) return;
            (*view)->finish(generation, result.error, result.body, result.response.mimeType());
        });
    } else if (url->isFileURL()) {
        const std::string path = url->path();
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            finishLater(Error::url(Error::FileDoesNotExist, "The requested URL was not found on this server."),
                        {}, {});
        } else {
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

void WebView::showText(const std::string& content, const std::string& mimeType, const std::optional<Url>& baseURL) {
    const UrlRequest request(baseURL ? baseURL->absoluteString() : std::string(kBlankPageURL));
    if (delegate_ && !delegate_->webViewShouldStartLoadWithRequest(*this, request, NavigationType::Other)) return;
    cancelTransfer();
    const unsigned generation = ++generation_;
    request_ = request;
    loading_ = true;
    std::weak_ptr<WebView*> self = self_;
    dispatchMain([self, generation, content, mimeType] {
        if (auto view = self.lock()) (*view)->finish(generation, std::nullopt, content, mimeType);
    });
}

void WebView::finish(unsigned generation, std::optional<Error> error, std::string content, std::string mimeType) {
    if (generation != generation_ || !loading_) return;
    loading_ = false;
    transfer_.reset();
    if (error) {
        if (request_) error->userInfo[kErrorFailingURLStringKey] = request_->url;
        if (delegate_) delegate_->webViewDidFailLoadWithError(*this, *error);
        return;
    }
    pageContent_ = std::move(content);
    pageMIMEType_ = std::move(mimeType);
    if (delegate_) delegate_->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    evaluatedScripts_.push_back(script);
    return {};
}

void WebView::stopLoading() {
    if (!loading_) return;
    cancelTransfer();
    finish(generation_, Error::url(Error::Cancelled, "cancelled"), {}, {});
}

void WebView::cancelTransfer() {
    if (transfer_) transfer_->cancel();
    transfer_.reset();
}

}  // namespace host
