#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
