/*
 * Runs the HTTP client, image downloader, URL sessions and URL connections against a local server
 * whose routes answer normally, fail, send too much, stall or drip. Synchronous calls return their
 * result directly. Asynchronous ones report through the main queue, which runs in these tests just
 * while a helper pumps it, so a test starts a request, pumps until a flag or record changes and
 * then checks. Callbacks write to local variables by reference, so those must live until the
 * request has ended or its owner is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/net/HttpClient.h"
#include "host/net/ImageDownloader.h"
#include "host/net/UrlConnection.h"
#include "host/net/UrlSession.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/PlatformFixtures.h"

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        httplib::Server& routes = server.server();
        routes.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/html; charset=utf-8");
        });
        // A failure status with a body, to show that both reach the caller.
        routes.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"a\":1}", "text/html");
        });
        // 10 << 20 is 10,485,760 bytes, more than the client accepts.
        routes.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10 << 20, 'x'), "text/html");
        });
        // Holds the reply back far longer than the one-second time-out used against it, so the
        // client has to end the request by itself.
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            server.stall(30);
            res.set_content("late", "text/html");
        });
        routes.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            server.drip(res, "text/html");
        });
        routes.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(fern_test::pngFile(3, 2), "image/png");
        });
        server.start();
    }

    // GoogleTest builds a new fixture for each test, so the recorded requests start from none and
    // can be counted exactly.
    fern_test::LocalHttpServer server;
};

}  // namespace

TEST_F(HttpClientTest, ASynchronousRequestKeepsStatusTypeAndBody) {
    host::HttpResult ok = host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/text"), 10));
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(ok.response.statusCode, 200);
    // The route sends "text/html; charset=utf-8"; the parameter after the semicolon is not part of
    // the MIME type.
    EXPECT_EQ(ok.response.mimeType(), "text/html");
    EXPECT_EQ(ok.body, "hello");

    host::HttpResult failed =
        host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/error"), 10));
    // A 500 is still a complete reply: the error stays empty, and the caller has to look at the
    // status.
    ASSERT_FALSE(failed.error);
    EXPECT_EQ(failed.response.statusCode, 500);
    EXPECT_EQ(failed.body, "{\"a\":1}");
}

TEST_F(HttpClientTest, ABodyBeyondTheLimitFails) {
    host::HttpResult huge =
        host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/huge"), 10));
    ASSERT_TRUE(huge.error);
    EXPECT_EQ(huge.error->code, host::Error::DataLengthExceedsMaximum);
}

TEST_F(HttpClientTest, ASynchronousRequestNeverBlocksPastItsTimeOut) {
    const auto started = std::chrono::steady_clock::now();
    host::HttpResult stalled =
        host::HttpClient::sendSynchronousRequest(host::UrlRequest(server.url("/stall"), 1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(stalled.error);
    EXPECT_EQ(stalled.error->code, host::Error::TimedOut);
    // The lower bound shows that the request really waited for its one second; the upper one
    // leaves room for a slow machine.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 3.0);
}

TEST_F(HttpClientTest, AnAsynchronousRequestCompletesOnTheMainQueue) {
    bool done = false;
    host::HttpClient::sendAsynchronousRequest(host::UrlRequest(server.url("/text")),
                                              [&](const host::HttpResult& r) {
                                                  EXPECT_FALSE(r.error);
                                                  EXPECT_EQ(r.body, "hello");
                                                  done = true;
                                              });
    // Once the server has seen the request, the pause gives the reply time to come back. The flag
    // must still be false, because nothing has run the main queue yet.
    ASSERT_TRUE(server.waitForRequests(1, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);  // only the main queue delivers it
    EXPECT_TRUE(fern_test::runMainQueueUntil([&] { return done; }));
}

TEST_F(HttpClientTest, TheImageDownloaderSendsItsHeadersDecodesCachesAndGoesQuietWhenDestroyed) {
    host::UrlRequest request(server.url("/picture"));
    // The value comes first and the field name second.
    request.setValueForHTTPHeaderField("image/*", "Accept");
    std::shared_ptr<host::Image> received;
    host::ImageDownloader downloader;
    downloader.downloadImageWithRequest(request, [&](auto image, const std::optional<host::Error>& error) {
        EXPECT_FALSE(error);
        received = image;
    });
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return received != nullptr; }));
    EXPECT_EQ(received->pixelWidth(), 3u);
    EXPECT_EQ(received->pixelHeight(), 2u);
    const std::vector<fern_test::LocalHttpServer::Recorded> sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    const auto accept = sent[0].headers.find("Accept");
    ASSERT_NE(accept, sent[0].headers.end());
    EXPECT_EQ(accept->second, "image/*");

    // Cached: at once, without a request.
    bool cached = false;
    // The main queue is not run between this call and the check, so the callback has to run before
    // the call returns. Comparing the shared pointers proves that it is the same image object and
    // not a second decode.
    downloader.downloadImageWithRequest(
        request, [&](auto image, const std::optional<host::Error>&) { cached = image == received; });
    EXPECT_TRUE(cached);
    EXPECT_EQ(server.requests().size(), 1u);

    int failures = 0;
    // Unlike the plain client, which hands over a 500 as a reply, the downloader turns it into an
    // error without an image.
    downloader.downloadImageWithRequest(host::UrlRequest(server.url("/error")),
                                        [&](auto image, const auto& error) {
                                            EXPECT_FALSE(image);
                                            EXPECT_TRUE(error);
                                            ++failures;
                                        });
    EXPECT_TRUE(fern_test::runMainQueueUntil([&] { return failures == 1; }));

    bool called = false;
    {
        // The downloader is destroyed at the end of this block while its request is still stalled.
        // Its callback must not run when the main queue is pumped afterwards.
        host::ImageDownloader shortLived;
        shortLived.downloadImageWithRequest(host::UrlRequest(server.url("/stall")),
                                            [&](auto, const auto&) { called = true; });
    }
    fern_test::runMainQueueFor(0.2);
    EXPECT_FALSE(called);
}

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How one asynchronous path ended: its error and when.
struct Ending {
    std::optional<host::Error> error;
    // Negative means not ended yet; a measured time is never below zero.
    double seconds = -1;
};

// Serves both the data and the download task, since either kind reports its end through this one
// method.
struct SessionEnding : host::UrlSessionDelegate {
    explicit SessionEnding(std::function<void(const std::optional<host::Error>&)> done)
        : done(std::move(done)) {}
    void didCompleteWithError(host::UrlSession&, host::UrlSessionTask&,
                              const std::optional<host::Error>& error) override {
        done(error);
    }
    std::function<void(const std::optional<host::Error>&)> done;
};

// A connection reports failure and success through separate methods; both lead to the same
// function, with no error standing for success.
struct ConnectionEnding : host::UrlConnectionDelegate {
    explicit ConnectionEnding(std::function<void(const std::optional<host::Error>&)> done)
        : done(std::move(done)) {}
    void connectionDidFailWithError(host::UrlConnection&, const host::Error& error) override { done(error); }
    void connectionDidFinishLoading(host::UrlConnection&) override { done(std::nullopt); }
    std::function<void(const std::optional<host::Error>&)> done;
};

}  // namespace

// A reply that trickles one byte every half second is alive the whole time; the request's time-out
// still ends it, on every asynchronous path, and the error says so.
TEST_F(HttpClientTest, EveryAsynchronousRequestEndsAtItsTimeOutThoughTheServerKeepsDripping) {
    // With bytes about every 0.5 seconds, a timer restarted by each byte would never reach 1.2
    // seconds. Ending on time therefore shows that the limit covers the whole request.
    constexpr double kTimeout = 1.2;
    const host::UrlRequest request(server.url("/drip"), kTimeout);
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> paths = {"HTTP client", "image downloader", "session data task",
                                            "session download task", "connection"};
    // Sized in advance so that each path writes to its own slot, in whatever order the requests
    // end.
    std::vector<Ending> endings(paths.size());
    auto recorder = [&](size_t index) {
        // The index is copied because the outer lambda's parameter is gone when the callback runs;
        // the vector and start time outlive it and are taken by reference.
        return [&, index](const std::optional<host::Error>& error) {
            endings[index] = {error, secondsSince(started)};
        };
    };

    host::HttpClient::sendAsynchronousRequest(
        request, [done = recorder(0)](const host::HttpResult& result) { done(result.error); });
    host::ImageDownloader downloader;
    downloader.downloadImageWithRequest(
        request, [done = recorder(1)](auto, const std::optional<host::Error>& error) { done(error); });
    auto dataSession = host::UrlSession::sessionWithDelegate(std::make_shared<SessionEnding>(recorder(2)));
    // The task is created first and begins with resume().
    dataSession->dataTaskWithRequest(request)->resume();
    auto downloadSession =
        host::UrlSession::sessionWithDelegate(std::make_shared<SessionEnding>(recorder(3)));
    downloadSession->downloadTaskWithRequest(request)->resume();
    // The returned connection is not kept, yet its delegate must still hear the end.
    host::UrlConnection::connectionWithRequest(request, std::make_shared<ConnectionEnding>(recorder(4)),
                                               true);

    // Waits for all five endings, for at most 4.2 seconds, so one missing callback fails the test
    // instead of hanging it.
    ASSERT_TRUE(fern_test::runMainQueueUntil(
        [&] {
            for (const Ending& ending : endings) {
                if (ending.seconds < 0) return false;
            }
            return true;
        },
        kTimeout + 3));
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // Stops here when there is no error, since the next line reads it.
        ASSERT_TRUE(endings[i].error);
        EXPECT_EQ(endings[i].error->code, host::Error::TimedOut);
        // The accepted window runs from 1.1 to 2.2 seconds.
        EXPECT_GE(endings[i].seconds, kTimeout - 0.1);
        EXPECT_LT(endings[i].seconds, kTimeout + 1.0);
    }
    // Five paths must make five requests: although they ask for the same address, none may ride on
    // another's fetch.
    EXPECT_EQ(server.requests().size(), paths.size());
    // Cancelled after the checks, so the cancelling cannot be what ended the tasks.
    dataSession->invalidateAndCancel();
    downloadSession->invalidateAndCancel();
}
