/*
 * Runs the director's texture cache on small PNG files written to a temporary folder, for direct
 * and asynchronous loads. The fixture puts that folder on the search path, so a bare name such as
 * a.png resolves to the file the test wrote, and restores the shared settings afterwards.
 * Asynchronous tests send requests whose callbacks fill a shared list of deliveries, then turn the
 * director's frames until the list or the state of the scheduler shows that the work is done. A
 * test that asks whether loads are still being collected must first note the scheduler's reference
 * count, before its first request.
 */
#include "renderer/TextureCache.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ImageFixtures.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "support/RectEquality.h"
#include "support/RenderTestKit.h"
#include "support/TemporaryFolder.h"

using fern::Texture2D;
using fern::TextureCache;
using fern_test::GLRecorder;
using Bytes = std::vector<unsigned char>;

namespace {

// The value fills alpha as well as the colours, so solidPng(2, 2, 200) encodes 16 bytes of 200.
Bytes solidPng(int width, int height, unsigned char grey) {
    return image_fixtures::encodePng(
        {width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(size_t(width) * height * 4, grey)});
}

// The 10 x 10 nine-patch picture: columns 3 to 6 and rows 2 to 7 marked.
Bytes ninePatchPng() {
    Bytes rgba(10 * 10 * 4, 0);
    for (int x = 3; x <= 6; ++x) rgba[x * 4 + 3] = 255;
    // Each row takes 10 * 4 bytes, so this marks column 0, while the loop above marks row 0.
    for (int y = 2; y <= 7; ++y) rgba[y * 10 * 4 + 3] = 255;
    return image_fixtures::encodePng({10, 10, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba});
}

// What an asynchronous request's callback saw.
struct Delivery {
    // The id passed to request(). The index in the list is the order of delivery, so comparing the
    // two checks the order.
    int request;
    Texture2D* texture;
    std::thread::id thread;
};

class TextureCacheTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        director = fern::Director::getInstance();
        cache = director->getTextureCache();
        ASSERT_NE(cache, nullptr);
        fern::FileUtils* fileUtils = fern::FileUtils::getInstance();
        searchPaths = fileUtils->getSearchPaths();
        fileUtils->setSearchPaths({folder.path() + "/"});
        // Names such as a.png recur from test to test in different folders, so paths resolved
        // earlier must not be reused.
        fileUtils->purgeCachedEntries();
    }
    void TearDown() override {
        fern::FileUtils::getInstance()->setSearchPaths(searchPaths);
        fern::FileUtils::getInstance()->purgeCachedEntries();
        // Undoes the limit of the test that lowers it. The configuration is gathered again
        // afterwards, since it would otherwise keep the size it read under the limit.
        GLRecorder::limitMaxTextureSize(0);
        fern::Configuration::getInstance()->gatherGPUInfo();
        RenderTest::TearDown();
    }

    std::string write(const std::string& name, const Bytes& bytes) {
        return folder.write(name, std::string(bytes.begin(), bytes.end()));
    }
    // Frames of the director's loop until `done`, for at most ten seconds.
    void frameUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all.
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            director->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "timed out";
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) director->mainLoop();
    }
    // A request whose callback appends to `deliveries`.
    void request(const std::string& path, int id) {
        // The callback may run inside this call, for a cached or missing file, or in a later
        // frame. It captures the fixture, so it must not run after the test has ended.
        cache->addImageAsync(path, [this, id](Texture2D* texture) {
            deliveries.push_back({id, texture, std::this_thread::get_id()});
        });
    }
    // The cache retains the director's scheduler exactly while its collection of loads is scheduled.
    bool collecting() const { return director->getScheduler()->getReferenceCount() > schedulerReferences; }

    fern_test::TemporaryFolder folder;
    std::vector<std::string> searchPaths;
    fern::Director* director = nullptr;
    TextureCache* cache = nullptr;
    std::vector<Delivery> deliveries;
    // The scheduler's reference count while no collection is scheduled. A count above it makes
    // collecting() true, so a test sets it before its first request.
    unsigned int schedulerReferences = 1;
};

TEST_F(TextureCacheTest, AFileIsLoadedOnceUnderItsFullPath) {
    const std::string full = write("a.png", solidPng(2, 2, 200));
    Texture2D* relative = cache->addImage("a.png");
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(cache->addImage(full), relative);
    EXPECT_EQ(relative->getReferenceCount(), 1u) << "the cache holds the only reference";
    EXPECT_EQ(cache->getTextureForKey(full), relative);
    EXPECT_EQ(cache->getTextureForKey("a.png"), relative) << "found through the full path";
    EXPECT_EQ(cache->getTextureFilePath(relative), full);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");

    Texture2D* stranger = new Texture2D();
    EXPECT_EQ(cache->getTextureFilePath(stranger), "");
    stranger->release();

    write("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("broken.png"), nullptr);

    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureForKey(full), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

// With several textures cached, each names its own file, wherever it lies among the others.
TEST_F(TextureCacheTest, EachCachedTextureNamesItsOwnFile) {
    std::vector<std::pair<std::string, Texture2D*>> cached;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
        const std::string full = write(name, solidPng(2, 2, 100));
        Texture2D* texture = cache->addImage(name);
        ASSERT_NE(texture, nullptr) << name;
        cached.emplace_back(full, texture);
    }
    for (const auto& [full, texture] : cached) EXPECT_EQ(cache->getTextureFilePath(texture), full);
    for (const auto& entry : cached) cache->removeTextureForKey(entry.first);
}

TEST_F(TextureCacheTest, NinePatchFilesRecordTheirCapInsets) {
    write("button.9.png", ninePatchPng());
    // The same bytes under both names: only the .9.png ending makes the marks count as cap insets.
    write("button.png", ninePatchPng());
    Texture2D* ninePatch = cache->addImage("button.9.png");
    ASSERT_NE(ninePatch, nullptr);
    ASSERT_TRUE(ninePatch->isContain9PatchInfo());
    // Columns 3 to 6 give x 3 and width 4, rows 2 to 7 give y 2 and height 6.
    EXPECT_EQ(ninePatch->getSpriteFrameCapInset(nullptr), fern::Rect(3, 2, 4, 6));
    Texture2D* plain = cache->addImage("button.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isContain9PatchInfo());

    bool delivered = false;
    // Empties the cache so that the request below has to load the file instead of finding it
    // cached.
    cache->removeAllTextures();
    cache->addImageAsync("button.9.png", [&](Texture2D* texture) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), fern::Rect(3, 2, 4, 6));
        delivered = true;
    });
    frameUntil([&] { return delivered; });
}

TEST_F(TextureCacheTest, UnusedTexturesGoButRetainedOnesStay) {
    write("a.png", solidPng(2, 2, 1));
    write("b.png", solidPng(2, 2, 2));
    Texture2D* kept = cache->addImage("a.png");
    ASSERT_NE(cache->addImage("b.png"), nullptr);
    // Now a.png has two references and b.png only the cache's own, which is what marks b.png as
    // unused.
    kept->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), kept);
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    kept->release();

    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
}

TEST_F(TextureCacheTest, ImagesAddedUnderAKeyAreSharedAndAutoreleased) {
    fern::Image* image = new fern::Image();
    const Bytes pixels(16, 255);
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 16, 2, 2, 8));
    Texture2D* texture = cache->addImage(image, "/white");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache->addImage(nullptr, "/white"), texture) << "the cached one; the image is not used";
    // Clearing the pool drops the autoreleased reference, so the remaining one is the cache's.
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("/white"), texture);
    image->release();
}

TEST_F(TextureCacheTest, ATextureGLCannotTakeIsNeitherHandedOutNorCached) {
    write("a.png", solidPng(4, 4, 9));
    // The 4 x 4 file exceeds this limit of 2, but the configuration knows of the limit only once
    // it is gathered again.
    GLRecorder::limitMaxTextureSize(2);
    fern::Configuration::getInstance()->gatherGPUInfo();

    EXPECT_EQ(cache->addImage("a.png"), nullptr);
    fern::Image* image = new fern::Image();
    // Decoding does not depend on the GL limit, so the image loads and only making its texture
    // fails.
    ASSERT_TRUE(image->initWithImageFile("a.png"));
    EXPECT_EQ(cache->addImage(image, "/large"), nullptr);
    image->release();
    request("a.png", 0);
    frameUntil([&] { return !deliveries.empty(); });
    EXPECT_EQ(deliveries[0].texture, nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, TheInfoListsEveryTextureAndTheTotal) {
    const std::string big = write("big.png", solidPng(64, 32, 7));
    const std::string small = write("small.png", solidPng(3, 1, 7));
    ASSERT_NE(cache->addImage("big.png"), nullptr);
    const Texture2D::PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D* smallTexture = cache->addImage("small.png");
    // Put back before the assertion, which would leave the test and keep the changed default for
    // later ones.
    Texture2D::setDefaultAlphaPixelFormat(previous);
    ASSERT_NE(smallTexture, nullptr);
    smallTexture->retain();

    const std::string info = cache->getCachedTextureInfo();
    // 64 x 32 pixels at 4 bytes are 8192 bytes, exactly 8 KB. The one reference is the cache's.
    const std::string bigLine = "\"" + big +
                                "\" rc=1 id=" + std::to_string(cache->getTextureForKey(big)->getName()) +
                                " 64 x 32 @ 32 bpp => 8 KB\n";
    // 3 x 1 pixels at 2 bytes are 6 bytes, which round down to 0 KB. The retain above adds the
    // second reference.
    const std::string smallLine =
        "\"" + small + "\" rc=2 id=" + std::to_string(smallTexture->getName()) + " 3 x 1 @ 16 bpp => 0 KB\n";
    EXPECT_NE(info.find(bigLine), std::string::npos) << info;
    EXPECT_NE(info.find(smallLine), std::string::npos) << info;
    // The two texture lines may come in either order, so the total is cut out by their combined
    // length. 8198 bytes are about 0.0078 MB, printed as 0.01.
    EXPECT_EQ(info.substr(bigLine.size() + smallLine.size()),
              "TextureCache dumpDebugInfo: 2 textures, for 8 KB (0.01 MB)\n");
    smallTexture->release();
}

TEST_F(TextureCacheTest, AsynchronousLoadsAreDeliveredOnTheMainThreadInRequestOrder) {
    constexpr int kImages = 20;
    for (int i = 0; i < kImages; ++i) write("img" + std::to_string(i) + ".png", solidPng(8 + i, 8, 10 * i));
    schedulerReferences = director->getScheduler()->getReferenceCount();
    for (int i = 0; i < kImages; ++i) request("img" + std::to_string(i) + ".png", i);
    EXPECT_TRUE(collecting());
    frameUntil([&] { return deliveries.size() == kImages; });

    for (int i = 0; i < kImages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(deliveries[i].request, i);
        EXPECT_EQ(deliveries[i].thread, std::this_thread::get_id());
        ASSERT_NE(deliveries[i].texture, nullptr);
        EXPECT_EQ(deliveries[i].texture->getPixelsWide(), 8 + i);
        EXPECT_EQ(cache->getTextureForKey("img" + std::to_string(i) + ".png"), deliveries[i].texture);
    }
    EXPECT_FALSE(collecting()) << "the collection stops once every request is delivered";
    frames(1);
    EXPECT_EQ(deliveries[0].texture->getReferenceCount(), 1u) << "after the frame only the cache holds it";
}

TEST_F(TextureCacheTest, CachedAndMissingFilesAreAnsweredBeforeTheRequestReturns) {
    write("a.png", solidPng(2, 2, 3));
    Texture2D* cached = cache->addImage("a.png");
    schedulerReferences = director->getScheduler()->getReferenceCount();
    request("a.png", 0);
    request("missing.png", 1);
    // No frame has run, so both callbacks must have been called inside request().
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].texture, cached);
    EXPECT_EQ(deliveries[1].texture, nullptr);
    EXPECT_FALSE(collecting()) << "nothing to collect";
    cache->addImageAsync("a.png", nullptr);
}

TEST_F(TextureCacheTest, TwoRequestsForOneFileShareTheTexture) {
    write("a.png", solidPng(2, 2, 3));
    write("broken.png", {1, 2, 3, 4, 5, 6, 7, 8});
    request("a.png", 0);
    request("broken.png", 1);
    // Sent before any frame, so the first request has not cached the file yet and this one is
    // pending too.
    request("a.png", 2);
    frameUntil([&] { return deliveries.size() == 3; });
    ASSERT_NE(deliveries[0].texture, nullptr);
    EXPECT_EQ(deliveries[1].texture, nullptr) << "a file that does not decode";
    EXPECT_EQ(deliveries[2].texture, deliveries[0].texture);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
}

TEST_F(TextureCacheTest, UnboundRequestsStillCacheTheirTextureButCallNobody) {
    write("a.png", solidPng(2, 2, 3));
    write("b.png", solidPng(2, 2, 4));
    write("c.png", solidPng(2, 2, 5));
    schedulerReferences = director->getScheduler()->getReferenceCount();
    cache->unbindImageAsync("a.png");
    request("a.png", 0);
    request("b.png", 1);
    request("a.png", 2);
    // Drops the callbacks of requests 0 and 2 together, since both name this file. Request 1 keeps
    // its own.
    cache->unbindImageAsync("a.png");
    // Unbound requests add nothing to the list, so the wait watches the scheduler instead of
    // counting deliveries.
    frameUntil([&] { return !collecting(); });
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].request, 1);
    EXPECT_NE(cache->getTextureForKey("a.png"), nullptr);

    request("c.png", 3);
    cache->unbindAllImageAsync();
    frameUntil([&] { return !collecting(); });
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_NE(cache->getTextureForKey("c.png"), nullptr);
}

TEST_F(TextureCacheTest, ClearingOrDestroyingTheCacheWhileLoadsRunIsSafe) {
    constexpr int kImages = 20;
    for (int i = 0; i < kImages; ++i) write("img" + std::to_string(i) + ".png", solidPng(16, 16, i));
    schedulerReferences = director->getScheduler()->getReferenceCount();

    for (int i = 0; i < kImages; ++i) request("img" + std::to_string(i) + ".png", i);
    cache->removeAllTextures();
    frameUntil([&] { return deliveries.size() >= kImages / 2; });
    cache->removeAllTextures();
    frameUntil([&] { return deliveries.size() == kImages; });
    // Only compared with null: the second clearing may have freed textures delivered before it.
    for (const Delivery& delivery : deliveries) EXPECT_NE(delivery.texture, nullptr);
    EXPECT_FALSE(collecting());

    // Undelivered requests go with the cache, callbacks uncalled; the frames that follow do not reach it.
    cache->removeAllTextures();
    deliveries.clear();
    for (int i = 0; i < kImages; ++i) request("img" + std::to_string(i) + ".png", i);
    frames(1);
    // The fixture's cache pointer is stale from here on, so the rest goes through the director.
    director->destroyTextureCache();
    EXPECT_EQ(director->getTextureCache(), nullptr);
    EXPECT_FALSE(collecting());
    // How many loads one frame delivers depends on the threads, so the number is noted and only
    // has to stay the same.
    const size_t delivered = deliveries.size();
    frames(3);
    EXPECT_EQ(deliveries.size(), delivered);
    director->initTextureCache();
}

TEST_F(TextureCacheTest, TheConsoleListsAndFlushesTheCache) {
    write("a.png", solidPng(2, 2, 3));
    ASSERT_NE(cache->addImage("a.png"), nullptr);
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    // The handler writes to sockets[0] and this reads the other end. MSG_DONTWAIT makes recv fail
    // when nothing is waiting, which ends the loop; a blocking read would hang where no output is
    // expected.
    auto received = [&] {
        std::string bytes;
        char buffer[4096];
        ssize_t count;
        while ((count = recv(sockets[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            bytes.append(buffer, count);
        return bytes;
    };
    const auto& texture = director->getConsole()->getCommands().at("texture");

    texture.handler(sockets[0], "");
    EXPECT_EQ(received(), "") << "the listing waits for the main thread";
    // Runs the work the handler queued for the main thread, without advancing time.
    director->getScheduler()->update(0);
    EXPECT_EQ(received(), cache->getCachedTextureInfo() + "> ");

    // Flushing is queued as well: the texture is still cached until the next update, and nothing
    // is written back.
    texture.handler(sockets[0], "flush");
    EXPECT_NE(cache->getTextureForKey("a.png"), nullptr);
    director->getScheduler()->update(0);
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(received(), "");
    close(sockets[0]);
    close(sockets[1]);
}

}  // namespace
