#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/app/LaunchRegistry.h"
#include "host/net/ImageDownloader.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/PlatformFixtures.h"

namespace {

class ImageDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(fern_test::pngFile(64, 32), "image/png");
        });
        server.server().Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not a picture", "image/png");
        });
        server.start();
    }

    size_t requestsFor(const std::string& path) const {
        size_t count = 0;
        for (const auto& request : server.requests()) count += request.path == path;
        return count;
    }

    // The "Accept" header of each request for `path` that reached the server, "" where there was none.
    std::vector<std::string> acceptHeadersFor(const std::string& path) const {
        std::vector<std::string> accepts;
        for (const auto& request : server.requests()) {
            if (request.path != path) continue;
            auto accept = request.headers.find("Accept");
            accepts.push_back(accept == request.headers.end() ? "" : accept->second);
        }
        return accepts;
    }

    fern_test::LocalHttpServer server;
};

}  // namespace

// Three owners ask for one address before it has come: one fetch, one decode, the same image for each;
// one that goes away meanwhile hears nothing, and the others still get the picture.
TEST_F(ImageDownloaderTest, OwnersAskingForOneAddressMeanwhileShareOneFetchAndOneImage) {
    const host::UrlRequest request(server.url("/picture.png"));
    std::vector<std::shared_ptr<host::Image>> images(3);
    bool goneHeard = false;
    host::ImageDownloader first;
    host::ImageDownloader second;
    first.downloadImageWithRequest(request, [&](auto image, const auto&) { images[0] = image; });
    second.downloadImageWithRequest(request, [&](auto image, const auto&) { images[1] = image; });
    {
        host::ImageDownloader gone;
        gone.downloadImageWithRequest(request, [&](auto, const auto&) { goneHeard = true; });
    }
    second.downloadImageWithRequest(request, [&](auto image, const auto&) { images[2] = image; });

    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return images[0] && images[1] && images[2]; }));
    EXPECT_EQ(images[0]->pixelWidth(), 64u);
    EXPECT_EQ(images[1], images[0]);
    EXPECT_EQ(images[2], images[0]);
    EXPECT_FALSE(goneHeard);
    EXPECT_EQ(requestsFor("/picture.png"), 1u);
    EXPECT_EQ(host::ImageDownloader::cachedImageForURL(request.url), images[0]);
}

// Bytes that are no picture come as no image and no error, and are not kept: the next ask fetches again.
TEST_F(ImageDownloaderTest, BytesThatAreNoPictureComeAsNoImageAndAreNotKept) {
    const host::UrlRequest request(server.url("/text"));
    host::ImageDownloader downloader;
    int answers = 0;
    for (int ask = 1; ask <= 2; ++ask) {
        downloader.downloadImageWithRequest(request,
                                            [&](auto image, const std::optional<host::Error>& error) {
                                                EXPECT_FALSE(image);
                                                EXPECT_FALSE(error);
                                                ++answers;
                                            });
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return answers == ask; }));
    }
    EXPECT_EQ(requestsFor("/text"), 2u);
}

// Whatever happens to the fetch, its owner hears of it on the main thread, and hears what happened: a
// picture, or an error for a connection that was refused or a reply that is no success.
TEST_F(ImageDownloaderTest, EachOutcomeCompletesOnTheMainThreadWithWhatHappened) {
    server.server().Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content(fern_test::pngFile(8, 8), "image/png");
    });
    const struct {
        std::string url;
        bool image;
        std::optional<long> errorCode;
    } cases[] = {
        {server.url("/picture.png"), true, std::nullopt},
        {"http://127.0.0.1:" + std::to_string(fern_test::refusedPort()) + "/picture.png", false,
         host::Error::CannotConnectToHost},
        {server.url("/missing.png"), false, host::Error::BadServerResponse},
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const auto& c : cases) {
        host::ImageDownloader downloader;
        bool done = false;
        std::thread::id completedOn;
        std::shared_ptr<host::Image> image;
        std::optional<host::Error> error;
        downloader.downloadImageWithRequest(host::UrlRequest(c.url), [&](auto got, const auto& failure) {
            completedOn = std::this_thread::get_id();
            image = got;
            error = failure;
            done = true;
        });
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return done; })) << c.url;
        EXPECT_EQ(completedOn, mainThread) << c.url;
        EXPECT_EQ(image != nullptr, c.image) << c.url;
        EXPECT_EQ(error ? std::optional<long>(error->code) : std::nullopt, c.errorCode) << c.url;
    }
}

// A second owner asks for an address while a fetch of it is under way. It shares that fetch only when it
// asks the same way; a request with other header fields, another time-out or another cache policy is
// fetched as it asks.
TEST_F(ImageDownloaderTest, OnlyRequestsAskingTheSameWayShareAFetch) {
    const struct {
        const char* name;
        std::function<void(host::UrlRequest&)> change;
        size_t fetches;
    } cases[] = {
        {"the same request", [](host::UrlRequest&) {}, 1},
        {"another header value",
         [](host::UrlRequest& r) { r.setValueForHTTPHeaderField("image/png", "Accept"); }, 2},
        {"one more header",
         [](host::UrlRequest& r) {
             r.setValueForHTTPHeaderField("image/*", "Accept");
             r.setValueForHTTPHeaderField("1", "X-More");
         },
         2},
        {"another time-out", [](host::UrlRequest& r) { r.timeoutInterval = 8; }, 2},
        {"another cache policy", [](host::UrlRequest& r) { r.cachePolicy = 1; }, 2},
    };
    for (const auto& c : cases) {
        host::LaunchRegistry::run(host::LaunchStep::IMAGE_CACHE);
        const std::string path = std::string("/picture.png");
        const size_t before = requestsFor(path);
        host::UrlRequest first(server.url(path), 10);
        first.setValueForHTTPHeaderField("image/*", "Accept");
        host::UrlRequest second = first;
        c.change(second);
        host::ImageDownloader downloader;
        int answers = 0;
        std::shared_ptr<host::Image> images[2];
        downloader.downloadImageWithRequest(first,
                                            [&](auto image, const auto&) { images[answers++] = image; });
        downloader.downloadImageWithRequest(second,
                                            [&](auto image, const auto&) { images[answers++] = image; });
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return answers == 2; })) << c.name;
        EXPECT_TRUE(images[0] && images[1]) << c.name;
        EXPECT_EQ(requestsFor(path) - before, c.fetches) << c.name;
    }
}

// The banner asks with "Accept: image/*" and a short time-out while another owner's plain fetch of the
// same address hangs: its own request reaches the server with its header, and it ends at its own time-out.
TEST_F(ImageDownloaderTest, ARequestAskedDifferentlyWhileAFetchHangsKeepsItsHeaderAndItsTimeOut) {
    server.server().Get("/hanging.png", [this](const httplib::Request&, httplib::Response& res) {
        server.stall(30);
        res.set_content(fern_test::pngFile(8, 8), "image/png");
    });
    const std::string url = server.url("/hanging.png");
    host::ImageDownloader plain;
    bool plainHeard = false;
    plain.downloadImageWithRequest(host::UrlRequest(url), [&](auto, const auto&) { plainHeard = true; });

    constexpr double kTimeout = 1.0;
    host::UrlRequest banner(url, kTimeout);
    banner.setValueForHTTPHeaderField("image/*", "Accept");
    host::ImageDownloader downloader;
    std::optional<host::Error> error;
    bool done = false;
    const auto started = std::chrono::steady_clock::now();
    downloader.downloadImageWithRequest(banner, [&](auto image, const std::optional<host::Error>& failure) {
        EXPECT_FALSE(image);
        error = failure;
        done = true;
    });
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return done; }, kTimeout + 5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, host::Error::TimedOut);
    EXPECT_LT(seconds, kTimeout + 1.5);
    EXPECT_FALSE(plainHeard);
    ASSERT_TRUE(server.waitForRequests(2, 5));
    std::vector<std::string> accepts = acceptHeadersFor("/hanging.png");
    std::sort(accepts.begin(), accepts.end());
    EXPECT_EQ(accepts, (std::vector<std::string>{"*/*", "image/*"}));
}
