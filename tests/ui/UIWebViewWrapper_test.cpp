/*
 * Runs the iOS web view wrapper against a local HTTP server, temporary files and text given
 * directly. Four callbacks append to one log, so a test can check both which of them fired and in
 * what order. Loads finish on the main queue, and tests run that queue until the newest log entry
 * has the expected beginning. The web view itself is made on first need, so some tests also check
 * which calls create it and that it goes away with the wrapper.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/data/Bundle.h"
#include "platform/ios/FernEAGLView.h"
#include "support/GLTestFixture.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/TemporaryFolder.h"
#include "ui/ios/UIWebViewWrapper.h"

namespace {

// A wrapper whose four callbacks write to one log; navigation is allowed unless the URL holds "deny".
class WebViewWrapperTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so the log is shared by everything a test does. The route
    // is registered before the server starts, so the page is there from the first request.
    WebViewWrapperTest() {
        wrapper = UIWebViewWrapper::webViewWrapper();
        wrapper->setShouldStartLoading([this](const std::string& url) {
            log.push_back("should " + url);
            return url.find("deny") == std::string::npos;
        });
        wrapper->setDidFinishLoading([this](const std::string& url) { log.push_back("finished " + url); });
        wrapper->setDidFailLoading([this](const std::string& url) { log.push_back("failed " + url); });
        wrapper->setOnJsCallback([this](const std::string& url) { log.push_back("js " + url); });
        server.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>page</html>", "text/html");
        });
        server.start();
    }

    // Looks at the newest entry only, and rfind at position 0 makes it a test of the beginning. A
    // matching entry left at the end by an earlier load satisfies it at once, so clear the log or
    // have a newer entry first.
    bool waitFor(const std::string& prefix) {
        return fern_test::runMainQueueUntil([&] { return !log.empty() && log.back().rfind(prefix, 0) == 0; });
    }

    fern_test::LocalHttpServer server;
    std::unique_ptr<UIWebViewWrapper> wrapper;
    std::vector<std::string> log;
};

TEST_F(WebViewWrapperTest, LoadsAPageFromTheServerAndHandsItScripts) {
    const std::string page = server.url("/page");
    wrapper->loadUrl(page);
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_EQ(log, (std::vector<std::string>{"should " + page, "finished " + page}));
    EXPECT_EQ(wrapper->uiWebView()->pageContent(), "<html>page</html>");

    wrapper->evaluateJS("window.score = 3;");
    EXPECT_EQ(wrapper->uiWebView()->evaluatedScripts(), (std::vector<std::string>{"window.score = 3;"}));
    EXPECT_FALSE(wrapper->canGoBack());
    // The query makes a different URL for the same route, so a second page enters the history and
    // going back becomes possible.
    wrapper->loadUrl(page + "?next");
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_TRUE(wrapper->canGoBack());
}

TEST_F(WebViewWrapperTest, TheScriptSchemeCallsBackInsteadOfLoading) {
    wrapper->setJavascriptInterfaceScheme("fern");
    wrapper->loadHTMLString("<a href='fern://call?x=1'>go</a>", "/pages");
    ASSERT_TRUE(waitFor("finished"));
    // Drops the entries of the first load, so that the comparison below is exact.
    log.clear();

    host::WebView& view = *wrapper->uiWebView();
    // Acts as a followed link would. The script callback gets the URL during the call, the
    // "should" callback is not asked, and the current request stays at the base URL, which gained
    // a closing slash.
    view.navigate("fern://call?x=1");
    EXPECT_EQ(log, (std::vector<std::string>{"js fern://call?x=1"}));
    EXPECT_EQ(view.request()->url, "/pages/");

    // Another case of the scheme is another scheme; a refused one loads nothing either.
    log.clear();
    // The scheme is compared with its case, so this one is put to the "should" callback like any
    // other URL. It is allowed, then fails to load.
    view.navigate("FERN://x");
    // A refused URL logs its question but no failure, which is why the last entry below still
    // names the other URL.
    view.navigate(server.url("/deny"));
    EXPECT_EQ(log, (std::vector<std::string>{"should FERN://x", "should " + server.url("/deny")}));
    ASSERT_TRUE(waitFor("failed"));
    EXPECT_EQ(log.back(), "failed FERN://x");
}

TEST_F(WebViewWrapperTest, MalformedUrlsAreRefusedWithALogLine) {
    wrapper->setJavascriptInterfaceScheme("fern");
    testing::internal::CaptureStderr();
    wrapper->loadUrl("http://bad host/page");
    // The scheme is the registered one, but angle brackets may not stand in a URL, so the script
    // callback is not reached. Unlike loadUrl above, this refusal adds nothing to the callback
    // log.
    wrapper->uiWebView()->navigate("fern://call?x=<1>");
    // A URL scheme cannot contain a space, so this one is turned down with a message.
    wrapper->setJavascriptInterfaceScheme("fe rn");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("not loading the malformed URL \"http://bad host/page\""), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("refusing navigation to the malformed URL \"fern://call?x=<1>\""),
              std::string::npos);
    EXPECT_NE(logged.find("\"fe rn\" is no URL scheme"), std::string::npos);
    EXPECT_EQ(log, (std::vector<std::string>{"failed http://bad host/page"}));
    EXPECT_FALSE(wrapper->uiWebView()->request().has_value());
}

TEST_F(WebViewWrapperTest, FailedLoadsAreReported) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(fern_test::refusedPort()) + "/page";
    wrapper->loadUrl(refused);
    ASSERT_TRUE(waitFor("failed"));
    EXPECT_EQ(log.back(), "failed " + refused);

    fern_test::TemporaryFolder folder;
    // Builds the expected text by the same route from path to URL, so escaping cannot make the two
    // differ.
    const host::Url missing = host::Url::fileURLWithPath(folder.file("none.html"));
    wrapper->loadFile(folder.file("none.html"));
    ASSERT_TRUE(waitFor("failed"));
    EXPECT_EQ(log.back(), "failed " + missing.absoluteString());
}

TEST_F(WebViewWrapperTest, LoadsAFileAndText) {
    fern_test::TemporaryFolder folder;
    // The space in the name checks that a path is escaped on its way to becoming a URL.
    const std::string path = folder.write("help page.html", "<p>help</p>");
    wrapper->loadFile(path);
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_EQ(wrapper->uiWebView()->pageContent(), "<p>help</p>");

    wrapper->loadData("plain words", "text/plain", "utf-8", "/data");
    ASSERT_TRUE(waitFor("finished"));
    EXPECT_EQ(log.back(), "finished /data/");
    EXPECT_EQ(wrapper->uiWebView()->pageMIMEType(), "text/plain");
}

TEST_F(WebViewWrapperTest, TheBaseUrlIsFixedInsideTheResources) {
    const std::string resources = host::Bundle::main().resourcePath();
    // A relative path is placed under the resources, its space becomes %20 and a closing slash is
    // added. Absolute paths stay outside the resources, and a slash already there is not doubled.
    EXPECT_EQ(wrapper->fixedBaseURL("res dir")->absoluteString(), resources + "/res%20dir/");
    EXPECT_EQ(wrapper->fixedBaseURL("/abs")->absoluteString(), "/abs/");
    EXPECT_EQ(wrapper->fixedBaseURL("/abs/")->absoluteString(), "/abs/");
    EXPECT_EQ(wrapper->fixedBaseURL("")->absoluteString(), resources + "/");
    testing::internal::CaptureStderr();
    // A percent sign must be followed by two hex digits, so this path gives no URL at all and the
    // result is empty.
    EXPECT_FALSE(wrapper->fixedBaseURL("/100%").has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("makes no well-formed URL"), std::string::npos);
}

TEST_F(WebViewWrapperTest, OnlySomeOperationsMakeTheWebView) {
    // None of the calls in this group may create the web view; each has to cope with its absence.
    wrapper->setVisible(false);
    wrapper->loadData("x", "text/plain", "utf-8", "");
    wrapper->stopLoading();
    wrapper->reload();
    wrapper->goBack();
    wrapper->goForward();
    EXPECT_FALSE(wrapper->canGoForward());
    EXPECT_EQ(wrapper->uiWebView(), nullptr);

    wrapper->setScalesPageToFit(true);
    ASSERT_NE(wrapper->uiWebView(), nullptr);
    EXPECT_TRUE(wrapper->uiWebView()->scalesPageToFit());
    // The earlier setVisible(false) came before there was a view and was not remembered, so the
    // new view starts visible.
    EXPECT_FALSE(wrapper->uiWebView()->isHidden());
    EXPECT_EQ(wrapper->uiWebView()->delegate(), wrapper.get());
    wrapper->setFrameWithX(10, 20, 300, 200);
    EXPECT_EQ(wrapper->uiWebView()->frame().size, (host::Size{300, 200}));
    wrapper->setVisible(false);
    EXPECT_TRUE(wrapper->uiWebView()->isHidden());
}

class WebViewOnSurfaceTest : public GLTestFixture {};

TEST_F(WebViewOnSurfaceTest, TheWebViewLiesOverTheSurfaceUntilTheWrapperGoes) {
    auto wrapper = UIWebViewWrapper::webViewWrapper();
    // Running a script is one of the operations that create the view, so no page has to be loaded
    // here.
    wrapper->evaluateJS("1");
    ASSERT_EQ(wrapper->uiWebView()->superview(), &eaglView());
    // Destroying the wrapper must also take its view off the surface, or the view would stay there
    // with no wrapper behind it.
    wrapper.reset();
    EXPECT_TRUE(eaglView().subviews().empty());
}

}  // namespace
