/*
 * Drives a web view through page loads, history, failures, refusal, cancelling and loading from
 * text, and checks which texts are accepted as URLs. A recording delegate turns each callback into
 * a line of text, and the tests run the main queue until the last line reports an end. The
 * recorded lines have to be cleared before another load is awaited, because an older end would
 * stop the wait at once. Pages come from a local server, a temporary folder or a string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/views/WebView.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/TemporaryFolder.h"

namespace {

// Records the delegate traffic as lines; refuses URLs that contain `refuse`.
class WebDelegate : public host::WebViewDelegate {
public:
    std::vector<std::string> calls;
    // A control byte that no URL in these tests contains, so nothing is refused until a test sets
    // another text.
    std::string refuse = "\x01";

    bool webViewShouldStartLoadWithRequest(host::WebView&, const host::UrlRequest& request,
                                           NavigationType type) override {
        // Recorded before the decision is made, so a refused request leaves a line too.
        calls.push_back("start " + request.url + " " + std::to_string(static_cast<int>(type)));
        return request.url.find(refuse) == std::string::npos;
    }
    void webViewDidFinishLoad(host::WebView& view) override {
        // Reads through the optional without a check, so the view must still hold its request when
        // it reports the finish.
        calls.push_back("finish " + view.request()->url);
    }
    void webViewDidFailLoadWithError(host::WebView&, const host::Error& error) override {
        const auto failing = error.userInfo.find(host::WebView::kErrorFailingURLStringKey);
        // A dash stands in for a missing URL, so an error without the key gives a line that
        // differs instead of reading past the map's end.
        calls.push_back("fail " + std::to_string(error.code) + " " +
                        (failing == error.userInfo.end() ? std::string("-") : failing->second));
    }
    // Looks at the last line only. rfind with position 0 can match nowhere but at the start, which
    // makes it a prefix test.
    bool ended() const {
        return !calls.empty() && (calls.back().rfind("finish", 0) == 0 || calls.back().rfind("fail", 0) == 0);
    }
};

class WebViewTest : public ::testing::Test {
protected:
    WebViewTest() {
        // The route is set up before the server starts, so it is there for the first request.
        server.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>hello</p>", "text/html; charset=utf-8");
        });
        server.start();
        view.setDelegate(&delegate);
    }

    bool waitForEnd() {
        return fern_test::runMainQueueUntil([this] { return delegate.ended(); });
    }

    // The view is declared last and so destroyed first, while its delegate and the server still
    // exist.
    fern_test::LocalHttpServer server;
    WebDelegate delegate;
    host::WebView view;
};

TEST_F(WebViewTest, LoadsAPageOverHttpAndKeepsHistory) {
    const std::string page = server.url("/page");
    view.loadRequest(host::UrlRequest(page));
    // The queue has not run yet, so the loading state must be set by the call itself.
    EXPECT_TRUE(view.isLoading());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(view.pageContent(), "<p>hello</p>");
    // The charset parameter sent by the server is left out of the type.
    EXPECT_EQ(view.pageMIMEType(), "text/html");
    EXPECT_FALSE(view.isLoading());

    delegate.calls.clear();
    // The query makes a different URL, and so a second history entry, though the same route
    // answers it.
    view.navigate(page + "?second");
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(view.canGoBack());
    EXPECT_FALSE(view.canGoForward());
    delegate.calls.clear();
    view.goBack();
    ASSERT_TRUE(waitForEnd());
    // Going back is a full load that asks the delegate again, with 2 as its navigation type.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"start " + page + " 2", "finish " + page}));
    EXPECT_TRUE(view.canGoForward());
}

TEST_F(WebViewTest, FailuresCarryTheFailingUrl) {
    struct Case {
        std::string url;
        long code;
    };
    fern_test::TemporaryFolder folder;
    // Each entry fails for its own reason: a port that refuses, a file that is not there, a space
    // in the host, and a scheme that is not supported.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(fern_test::refusedPort()) + "/x",
         host::Error::CannotConnectToHost},
        {"file://" + folder.file("missing.html"), host::Error::FileDoesNotExist},
        {"http://bad host/", host::Error::BadURL},
        {"gopher://127.0.0.1/", host::Error::UnsupportedURL},
    };
    for (const Case& c : cases) {
        delegate.calls.clear();
        view.loadRequest(host::UrlRequest(c.url));
        ASSERT_TRUE(waitForEnd()) << c.url;
        // Only the last line is compared, so the lines recorded before the failure do not matter
        // here.
        EXPECT_EQ(delegate.calls.back(), "fail " + std::to_string(c.code) + " " + c.url);
    }
}

TEST_F(WebViewTest, ARefusedNavigationLoadsNothingAndStopCancels) {
    delegate.refuse = "refuse";
    view.navigate(server.url("/refuse"));
    // A refusal reports no end that could be waited for, so the queue just runs for a short time.
    fern_test::runMainQueueFor(0.05);
    EXPECT_FALSE(view.request().has_value());
    // The one line is the question to the delegate; a refusal is not reported as a failure.
    EXPECT_EQ(delegate.calls.size(), 1u);

    view.loadRequest(host::UrlRequest(server.url("/page")));
    view.stopLoading();
    // The cancellation is reported from inside stopLoading, before the queue runs again.
    EXPECT_EQ(delegate.calls.back(), "fail -999 " + server.url("/page"));
    // Gives a late answer from the server time to arrive; it must not add a finish after the
    // cancellation.
    fern_test::runMainQueueFor(0.2);
    EXPECT_EQ(delegate.calls.back(), "fail -999 " + server.url("/page"));
}

TEST_F(WebViewTest, TextLoadsAndScriptsAreRecorded) {
    fern_test::TemporaryFolder folder;
    // The space in the name has to be escaped in the URL and come back unescaped in the path.
    const std::string file = folder.write("local page.html", "<b>local</b>");
    const host::Url fileUrl = host::Url::fileURLWithPath(file);
    EXPECT_EQ(fileUrl.path(), file);
    view.loadRequest(host::UrlRequest(fileUrl.absoluteString()));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(view.pageContent(), "<b>local</b>");

    delegate.calls.clear();
    view.loadHTMLString("<i>text</i>", host::Url::URLWithString("file:///base/"));
    ASSERT_TRUE(waitForEnd());
    // The base URL serves as the request's URL, and the delegate is asked with type 5 although the
    // content comes from the string.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"start file:///base/ 5", "finish file:///base/"}));
    EXPECT_EQ(view.pageContent(), "<i>text</i>");

    EXPECT_EQ(view.stringByEvaluatingJavaScriptFromString("document.title"), "");
    EXPECT_EQ(view.evaluatedScripts(), (std::vector<std::string>{"document.title"}));
}

TEST(Url, OnlyWellFormedTextMakesAUrl) {
    for (const char* good : {"http://a/b?c=1#d", "fern://call?x=1", "mailto:x@y", "relative/path", "a%20b"}) {
        EXPECT_TRUE(host::Url::URLWithString(good).has_value()) << good;
    }
    // In order: no text, a space, a cut-off escape, an escape without hex digits, a second '#', a
    // scheme starting with a digit, a tab, angle brackets, and bytes outside ASCII.
    for (const char* bad :
         {"", "http://a b/", "x%2", "x%zz", "a#b#c", "1abc:x", "tab\there", "<x>", "caf\xC3\xA9"}) {
        EXPECT_FALSE(host::Url::URLWithString(bad).has_value()) << bad;
    }
    // The scheme keeps its case, so a caller comparing schemes must allow for that.
    EXPECT_EQ(host::Url::URLWithString("Fern://x")->scheme(), "Fern");
    EXPECT_EQ(host::Url::URLWithString("relative:x/y")->scheme(), "relative");
    // A colon after a slash belongs to the path and ends no scheme.
    EXPECT_EQ(host::Url::URLWithString("a/b:c")->scheme(), "");
    // The percent sign itself becomes %25; otherwise path() would read it as the start of an
    // escape.
    EXPECT_EQ(host::Url::fileURLWithPath("/a b/c%d").absoluteString(), "file:///a%20b/c%25d");
    EXPECT_EQ(host::Url::fileURLWithPath("/a b/c%d").path(), "/a b/c%d");
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end.
    EXPECT_EQ(host::Url::fileURLWithPath(std::string("/a\0b", 4)).absoluteString(), "file:///a%00b");
}

}  // namespace
