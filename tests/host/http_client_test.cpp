/*
 * Exercises the HTTP client and the image downloader against a local server that each test starts
 * afresh with canned routes. Synchronous requests return a result whose error is set on failure.
 * Asynchronous requests and downloads report through callbacks run from the main queue, except for
 * a cached image, which arrives during the call. Tests therefore have to run that queue
 * themselves, and the locals their callbacks capture must live until it has done so.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/HttpClient.h"
#include "host/ImageDownloader.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        httplib::Server& routes = server.server();
        routes.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/html; charset=utf-8");
        });
        routes.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"a\":1}", "text/html");
        });
        routes.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // 10 << 20 is 10,485,760 bytes, which must stay above the client's body limit for the
            // test that uses it.
            res.set_content(std::string(10 << 20, 'x'), "text/html");
        });
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Has to outlast the one-second time-out of the synchronous test by a wide margin.
            server.stall(30);
            res.set_content("late", "text/html");
        });
        routes.Get("/picture", [](const httplib::Request& req, httplib::Response& res) {
            // Echoes the Accept header in the body, so a test can tell from the bytes which header
            // was sent.
            res.set_content("PNG:" + req.get_header_value("Accept"), "image/png");
        });
        server.start();
    }

    fern_test::LocalHttpServer server;
};

}  // namespace

TEST_F(HttpClientTest, ASynchronousRequestKeepsStatusTypeAndBody) {
    host::HttpResult ok = host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/text"), 10));
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(ok.response.statusCode, 200);
    // The charset parameter is dropped from the content type.
    EXPECT_EQ(ok.response.mimeType(), "text/html");
    EXPECT_EQ(ok.body, "hello");

    host::HttpResult failed = host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/error"), 10));
    // A 500 reply is still a completed exchange: no error is set, and the status and body are
    // kept.
    ASSERT_FALSE(failed.error);
    EXPECT_EQ(failed.response.statusCode, 500);
    EXPECT_EQ(failed.body, "{\"a\":1}");
}

TEST_F(HttpClientTest, ABodyBeyondTheLimitFails) {
    host::HttpResult huge = host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/huge"), 10));
    // Fatal, because the next line dereferences the error.
    ASSERT_TRUE(huge.error);
    EXPECT_EQ(huge.error->code, host::Error::DataLengthExceedsMaximum);
}

TEST_F(HttpClientTest, ASynchronousRequestNeverBlocksPastItsTimeOut) {
    const auto started = std::chrono::steady_clock::now();
    host::HttpResult stalled = host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/stall"), 1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(stalled.error);
    EXPECT_EQ(stalled.error->code, host::Error::TimedOut);
    // The lower bound shows that the request really waited, with a little room for timer rounding;
    // the upper one leaves slack for a busy machine.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 3.0);
}

TEST_F(HttpClientTest, AnAsynchronousRequestCompletesOnTheMainQueue) {
    bool done = false;
    host::HttpClient::sendAsynchronousRequest(host::UrlRequest(server.url("/text")), [&](const host::HttpResult& r) {
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.body, "hello");
        done = true;
    });
    // Once the server has seen the request, the pause gives the reply time to come back while
    // nothing runs the main queue. A callback made straight from a worker thread would set the
    // flag by then.
    ASSERT_TRUE(server.waitForRequests(1, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);  // only the main queue delivers it
    EXPECT_TRUE(fern_test::runMainQueueUntil([&] { return done; }));
}

TEST_F(HttpClientTest, TheImageDownloaderSendsItsHeadersCachesAndGoesQuietWhenDestroyed) {
    // The cache is shared between downloaders, so a leftover entry could answer the first download
    // and upset the request count.
    host::ImageDownloader::clearCache();
    host::UrlRequest request(server.url("/picture"));
    // The value comes first, then the field name.
    request.setValueForHTTPHeaderField("image/*", "Accept");
    std::shared_ptr<const host::ImageDownloader::Bytes> received;
    host::ImageDownloader downloader;
    downloader.downloadImageWithRequest(request, [&](auto image, const std::optional<host::Error>& error) {
        EXPECT_FALSE(error);
        received = image;
    });
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return received != nullptr; }));
    EXPECT_EQ(std::string(received->begin(), received->end()), "PNG:image/*");

    // Cached: at once, without a request.
    bool cached = false;
    downloader.downloadImageWithRequest(request, [&](auto image, const std::optional<host::Error>&) {
        // Compares pointers, so the cache must hand out the same bytes object and not an equal
        // copy. The flag is checked without running the queue, which proves the callback ran
        // inside the call.
        cached = image == received;
    });
    EXPECT_TRUE(cached);
    EXPECT_EQ(server.requests().size(), 1u);

    int failures = 0;
    // The downloader reports a 500 reply as an error with no image, unlike HttpClient, which
    // leaves that to the caller.
    downloader.downloadImageWithRequest(host::UrlRequest(server.url("/error")), [&](auto image, const auto& error) {
        EXPECT_FALSE(image);
        EXPECT_TRUE(error);
        ++failures;
    });
    EXPECT_TRUE(fern_test::runMainQueueUntil([&] { return failures == 1; }));

    bool called = false;
    {
        // Destroyed at the end of this block with its request still stalled.
        host::ImageDownloader shortLived;
        shortLived.downloadImageWithRequest(host::UrlRequest(server.url("/stall")), [&](auto, const auto&) {
            called = true;
        });
    }
    // Gives a late callback, such as one reporting a cancelled request, the chance to be delivered
    // before the flag is checked.
    fern_test::runMainQueueFor(0.2);
    EXPECT_FALSE(called);
}
