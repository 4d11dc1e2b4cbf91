/*
 * Runs the downloader against a local HTTP server and checks what its owner is told and which
 * files are left on disk. A test builds an Owner, starts a task on one of the fixture's routes,
 * then pumps the main queue, where the callbacks arrive, until a finish is recorded or the wait
 * runs out. An empty storage path makes a data task, whose bytes come through the transfer
 * function; any other path makes a file task. Tests of resume data and of the task table also
 * create an implementation object directly. The last tests cover destination URLs and the chunk
 * buffer without a server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/data/Paths.h"
#include "network/DownloadTaskWrapper.h"
#include "network/DownloaderApple.h"
#include "network/DownloaderAppleImpl.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/TemporaryFolder.h"

using fern::network::DownloaderApple;
using fern::network::DownloaderAppleImpl;
using fern::network::DownloaderHints;
using fern::network::DownloadTask;
using fern::network::DownloadTaskWrapper;

namespace {

// Gives the same bytes for the same size, so a route and a test can each build the body on their
// own. i * 131 alone would repeat every 256 bytes; adding i / 7 stretches the period to 1792. As
// 150000 is not a multiple of 1792, a second half that was swapped with the first or repeated it
// would show. Byte 7 is (917 + 1) & 0xff = 150.
std::string patternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return bytes;
}

// The arguments of one onTaskFinish call, copied so that a test can look at them after the
// callback has returned.
struct Finish {
    int errorCode;
    int internalCode;
    std::string text;
};

// Records what a downloader tells its owner; a data task's bytes are taken through the transfer
// function as they come.
struct Owner {
    // The callbacks capture this, so an Owner has to stay at one address for as long as its
    // downloader may call back.
    explicit Owner(DownloaderHints hints = DownloaderHints())
        : downloader(std::make_unique<DownloaderApple>(hints)) {
        downloader->onTaskProgress = [this](const DownloadTask& task, int64_t received, int64_t total,
                                            int64_t expected,
                                            DownloaderApple::TransferDataToBuffer& transfer) {
            ++progressCalls;
            lastTotal = total;
            lastExpected = expected;
            // The transfer function is empty for a file task, whose bytes go to disk, so there
            // only the count is added up. For a data task received is the size of the new part,
            // which is enough room to take everything that is waiting.
            if (transfer) {
                std::vector<char> buffer(static_cast<size_t>(received));
                const int64_t copied = transfer(buffer.data(), received);
                data.append(buffer.data(), static_cast<size_t>(copied));
            } else {
                written += received;
            }
        };
        downloader->onTaskFinish = [this](const DownloadTask& task, int errorCode, int internalCode,
                                          const std::string& text, std::vector<unsigned char>& bytes) {
            // A data task's bytes have to be taken during progress; the finish callback does not
            // carry them.
            EXPECT_TRUE(bytes.empty());
            finishes.push_back({errorCode, internalCode, text});
        };
    }

    // Keeps the task as well as starting it, so that a test can later ask for the resume path that
    // belongs to it.
    void start(const std::string& url, const std::string& storagePath) {
        task = std::make_shared<DownloadTask>("t", url, storagePath);
        downloader->createCoTask(task);
    }

    // Returns false if nothing has finished within the given seconds. A data task that succeeds
    // reports no finish, so this would wait out the full time for one.
    bool waitForFinish(double seconds = 10.0) {
        return fern_test::runMainQueueUntil([this] { return !finishes.empty(); }, seconds);
    }

    std::unique_ptr<DownloaderApple> downloader;
    std::shared_ptr<const DownloadTask> task;
    int progressCalls = 0;
    int64_t lastTotal = 0;
    int64_t lastExpected = 0;
    int64_t written = 0;
    std::string data;
    std::vector<Finish> finishes;
};

class Downloader : public ::testing::Test {
protected:
    // Sets the data folder before a test creates its downloader, and adds the routes before the
    // server starts to take requests.
    void SetUp() override {
        ::setenv("FERN_DATA_DIR", (folder.path() + "/data").c_str(), 1);
        httplib::Server& routes = server.server();
        routes.Get("/data", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(patternBytes(50000), "application/octet-stream");
        });
        routes.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(patternBytes(300000), "application/octet-stream");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
        });
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Far longer than the one second timeout used with this route, so the late reply does
            // not decide the result.
            server.stall(30);
            res.set_content("late", "text/plain");
        });
        routes.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            server.drip(res, "application/octet-stream");
        });
        // Sends the first half, then hangs; a request for a range is served whole.
        routes.Get("/interrupted", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string body = patternBytes(300000);
            if (req.has_header("Range")) {
                // The whole body is set even for a range, because the server library cuts out the
                // requested part itself and answers with 206.
                res.set_content(body, "application/octet-stream");
                return;
            }
            // The full 300000 bytes are announced as the length, so the client knows that the
            // 150000 it gets are not the end.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // The first call writes 150000 bytes, so the next one
                                         // comes with offset 150000 and goes on to the stall.
                                         // Returning false then breaks off the reply.
                                         if (offset == 0) return sink.write(body.data(), body.size() / 2);
                                         server.stall(30);
                                         return false;
                                     });
        });
        server.start();
    }

    void TearDown() override {
        // Every downloader has ended; what its session still posts drains here.
        fern_test::runMainQueueFor(0.05);
    }

    fern_test::TemporaryFolder folder;
    fern_test::LocalHttpServer server;
};

}  // namespace

TEST_F(Downloader, ADataTaskHandsOverEveryByteAndItsSuccessIsNotReported) {
    Owner owner;
    // The owner's callbacks on an implementation of the test's own, whose task table shows the end.
    auto impl = std::make_shared<DownloaderAppleImpl>();
    impl->init(owner.downloader.get(), DownloaderHints());
    owner.task = std::make_shared<DownloadTask>("t", server.url("/data"), "");
    impl->createDataTask(owner.task);
    ASSERT_EQ(impl->taskDict().size(), 1u);
    // Success of a data task reaches no callback, so the task leaving the table is the only sign
    // here that it has ended.
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return impl->taskDict().empty(); }));
    // Comparing inside EXPECT_TRUE keeps 50000 raw bytes out of a failure message.
    EXPECT_TRUE(owner.data == patternBytes(50000));
    EXPECT_EQ(owner.lastTotal, 50000);
    EXPECT_EQ(owner.lastExpected, 50000);
    EXPECT_TRUE(owner.finishes.empty());
    // An implementation made by a test has no downloader that ends it, so the test does so itself.
    impl->doDestory();
}

TEST_F(Downloader, AFileTaskToARelativePathLandsInDocumentsWithProgress) {
    Owner owner;
    owner.start(server.url("/file"), "file.bin");
    ASSERT_TRUE(owner.waitForFinish());
    ASSERT_EQ(owner.finishes.size(), 1u);
    EXPECT_EQ(owner.finishes[0].errorCode, DownloadTask::ERROR_NO_ERROR) << owner.finishes[0].text;
    EXPECT_TRUE(fern_test::readFile(host::Paths::documents() + "/file.bin") == patternBytes(300000));
    EXPECT_GT(owner.progressCalls, 0);
    // The sum of the parts must equal the whole, so no progress call may repeat or leave out
    // bytes. lastTotal below is the running total, not a part.
    EXPECT_EQ(owner.written, 300000);
    EXPECT_EQ(owner.lastTotal, 300000);
    EXPECT_EQ(owner.lastExpected, 300000);
    // The session's temporary file is gone once copied.
    EXPECT_TRUE(std::filesystem::is_empty(host::Paths::temporary()));
}

TEST_F(Downloader, AFileTaskToAnAbsolutePathReplacesWhatIsThere) {
    // Writing the old content also creates the out folder, so the copy finds its parent folder in
    // place.
    const std::string target = folder.write("out/file.bin", "old content");
    Owner owner;
    owner.start(server.url("/file"), target);
    ASSERT_TRUE(owner.waitForFinish());
    EXPECT_EQ(owner.finishes[0].errorCode, DownloadTask::ERROR_NO_ERROR) << owner.finishes[0].text;
    EXPECT_TRUE(fern_test::readFile(target) == patternBytes(300000));
}

TEST_F(Downloader, FailuresReachTheOwnerWithTheirCodes) {
    // The outer code tells a transfer failure from a file failure. The inner code then gives the
    // detail: a host error for the transfer, errno for a failed copy, or 0 when the storage path
    // itself was turned down.
    struct Case {
        std::string url;
        std::string storagePath;
        int errorCode;
        int internalCode;
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(fern_test::refusedPort()) + "/file";
    const std::vector<Case> cases = {
        {server.url("/missing"), "", DownloadTask::ERROR_IMPL_INTERNAL, host::Error::BadServerResponse},
        {server.url("/missing"), "missing.bin", DownloadTask::ERROR_IMPL_INTERNAL,
         host::Error::BadServerResponse},
        {refused, "", DownloadTask::ERROR_IMPL_INTERNAL, host::Error::CannotConnectToHost},
        {refused, "refused.bin", DownloadTask::ERROR_IMPL_INTERNAL, host::Error::CannotConnectToHost},
        {server.url("/file"), "file://" + folder.file("x.bin"), DownloadTask::ERROR_FILE_OP_FAILED, 0},
        {server.url("/file"), folder.file("no/such/folder/x.bin"), DownloadTask::ERROR_FILE_OP_FAILED,
         ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " -> " + c.storagePath);
        // A new Owner for each case starts with empty records, so the count of one finish belongs
        // to this case alone.
        Owner owner;
        owner.start(c.url, c.storagePath);
        ASSERT_TRUE(owner.waitForFinish());
        ASSERT_EQ(owner.finishes.size(), 1u);
        EXPECT_EQ(owner.finishes[0].errorCode, c.errorCode);
        EXPECT_EQ(owner.finishes[0].internalCode, c.internalCode);
        EXPECT_FALSE(owner.finishes[0].text.empty());
        // The text body of the 404 reply must not be handed over as data, nor be saved as the
        // requested file, which the last check covers.
        EXPECT_TRUE(owner.data.empty());
        EXPECT_FALSE(fern_test::exists(host::Paths::documents() + "/missing.bin"));
    }
}

// A silent server and one that keeps its reply alive with a byte every half second both end at the
// hinted time, for data and file tasks alike.
TEST_F(Downloader, StalledAndDrippingServersTimeOutAtTheHintedTime) {
    struct Case {
        const char* path;
        const char* storagePath;
    };
    const Case cases[] = {{"/stall", "stalled.bin"}, {"/drip", ""}, {"/drip", "dripped.bin"}};
    DownloaderHints hints;
    hints.timeoutInSeconds = 1;
    // Held by pointer so that a growing vector does not move an Owner whose callbacks have
    // captured its address.
    std::vector<std::unique_ptr<Owner>> owners;
    // Taken before the first start, so the measured time covers all three tasks, which run side by
    // side.
    const auto started = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        owners.push_back(std::make_unique<Owner>(hints));
        owners.back()->start(server.url(c.path), c.storagePath);
    }
    ASSERT_TRUE(fern_test::runMainQueueUntil(
        [&] {
            for (const auto& owner : owners) {
                if (owner->finishes.empty()) return false;
            }
            return true;
        },
        5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The lower bound leaves a tenth of a second for timer slack. The upper bound is below the 3
    // seconds that three timeouts in a row would take, and far below the 30 second stall.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 2.5);
    for (size_t i = 0; i < owners.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].path) + " -> " + cases[i].storagePath);
        ASSERT_EQ(owners[i]->finishes.size(), 1u);
        EXPECT_EQ(owners[i]->finishes[0].errorCode, DownloadTask::ERROR_IMPL_INTERNAL);
        EXPECT_EQ(owners[i]->finishes[0].internalCode, host::Error::TimedOut);
    }
}

TEST_F(Downloader, AnInterruptedFileTaskGoesOnFromItsResumeData) {
    const std::string storage = "resumed.bin";
    std::string resumePath;
    {
        Owner first;
        first.start(server.url("/interrupted"), storage);
        // Half of the file is all the server sends at first, so the task is now stuck midway with
        // 150000 bytes to keep.
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return first.written >= 150000; }));
        EXPECT_TRUE(first.finishes.empty());
        // This second implementation only works out the path. The name depends on the task and the
        // hints, so the hints must equal those of the first downloader.
        std::shared_ptr<DownloaderAppleImpl> impl = std::make_shared<DownloaderAppleImpl>();
        impl->init(nullptr, DownloaderHints());
        resumePath = impl->resumeDataPath(*first.task);
        impl->doDestory();
        // Ending the downloader stops the task and keeps its resume data, without telling the owner.
    }
    // The resume data is written some time after the downloader has ended. A second task started
    // before the file exists would begin from byte 0.
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return fern_test::exists(resumePath); }));
    EXPECT_EQ(resumePath.rfind(host::Paths::temporary() + "/", 0), 0u);

    Owner second;
    // URL and storage path must both be the same as before, or the name of the resume data would
    // not match.
    second.start(server.url("/interrupted"), storage);
    ASSERT_TRUE(second.waitForFinish());
    EXPECT_EQ(second.finishes[0].errorCode, DownloadTask::ERROR_NO_ERROR) << second.finishes[0].text;
    EXPECT_TRUE(fern_test::readFile(host::Paths::documents() + "/" + storage) == patternBytes(300000));
    EXPECT_EQ(second.lastTotal, 300000);
    EXPECT_EQ(second.lastExpected, 300000);
    // Only the missing half is counted as received, while the running total includes the kept
    // part: 150000 + 150000 = 300000.
    EXPECT_EQ(second.written, 150000);
    // Once the download has succeeded the resume data is used up and must be gone.
    EXPECT_FALSE(fern_test::exists(resumePath));

    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // The last request must ask for the rest of the file only. Right file content alone would not
    // prove that, since a full second download gives it too.
    EXPECT_EQ(std::string(httplib::detail::get_header_value(requests.back().headers, "Range", 0, "")),
              "bytes=150000-");
}

TEST_F(Downloader, ResumeDataIsKeptWhenItIsReadAndTheTaskFails) {
    Owner owner;
    // The task is made by hand instead of through start, because its resume path must be known and
    // filled before the download begins.
    owner.task = std::make_shared<DownloadTask>("t", server.url("/file"), "kept.bin");
    auto impl = std::make_shared<DownloaderAppleImpl>();
    impl->init(nullptr, DownloaderHints());
    const std::string resumePath = impl->resumeDataPath(*owner.task);
    impl->doDestory();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // task looks for it.
    std::ofstream(resumePath) << "not a property list";

    owner.downloader->createCoTask(owner.task);
    // Checked twice: reading the file must not delete it, and neither must the failure that
    // follows.
    EXPECT_TRUE(fern_test::exists(resumePath));
    ASSERT_TRUE(owner.waitForFinish());
    EXPECT_EQ(owner.finishes[0].errorCode, DownloadTask::ERROR_IMPL_INTERNAL);
    EXPECT_EQ(owner.finishes[0].internalCode, host::Error::CannotResumeDownload);
    EXPECT_TRUE(fern_test::exists(resumePath));
    EXPECT_FALSE(fern_test::exists(host::Paths::documents() + "/kept.bin"));
}

TEST_F(Downloader, ResumeDataNamesStayInTheTemporaryFolderAndDifferPerTask) {
    auto impl = std::make_shared<DownloaderAppleImpl>();
    DownloaderHints hints;
    // A suffix with slashes would lead out of the temporary folder if it were put into the name
    // unchanged.
    hints.tempFileNameSuffix = "/../../escaped";
    impl->init(nullptr, hints);
    const std::string temporary = host::Paths::temporary() + "/";
    const DownloadTask a("a", "http://h/1", "same.bin");
    const DownloadTask b("b", "http://h/2", "same.bin");
    const DownloadTask c("c", "http://h/1", host::Paths::documents() + "/same.bin");
    const DownloadTask d("d", "http://h/1", "other.bin");
    for (const DownloadTask* task : {&a, &b, &c, &d}) {
        const std::string path = impl->resumeDataPath(*task);
        EXPECT_EQ(path.rfind(temporary, 0), 0u) << path;
        // No slash after the folder prefix means that the file lies directly in the folder, not
        // below it or outside it.
        EXPECT_EQ(path.find('/', temporary.size()), std::string::npos) << path;
    }
    EXPECT_NE(impl->resumeDataPath(a), impl->resumeDataPath(b));
    EXPECT_EQ(impl->resumeDataPath(a), impl->resumeDataPath(c));  // one file, two spellings
    // URL and destination both count: a and b differ only in the URL, a and d only in the file.
    EXPECT_NE(impl->resumeDataPath(a), impl->resumeDataPath(d));
    impl->doDestory();
}

TEST(DownloaderAppleImplDestination, StoragePathsBecomeFileURLs) {
    fern_test::TemporaryFolder folder;
    ::setenv("FERN_DATA_DIR", folder.path().c_str(), 1);
    // The third slash is the leading one of the absolute path.
    EXPECT_EQ(DownloaderAppleImpl::destinationURL("/abs/f.bin"), "file:///abs/f.bin");
    EXPECT_EQ(DownloaderAppleImpl::destinationURL("rel/f.bin"),
              "file://" + host::Paths::documents() + "/rel/f.bin");
    // A path that is already a URL is turned down with an empty string; as a task's storage path
    // it ends in ERROR_FILE_OP_FAILED with inner code 0.
    EXPECT_EQ(DownloaderAppleImpl::destinationURL("file:///abs/f.bin"), "");
}

TEST(DownloadTaskWrapper, TransferCopiesWholeChunksInOrderAndStopsAtTheFirstThatDoesNotFit) {
    auto task = std::make_shared<DownloadTask>();
    DownloadTaskWrapper wrapper(task);
    EXPECT_EQ(wrapper.get(), task);
    wrapper.addData({'a', 'b'});
    wrapper.addData({'c', 'd', 'e'});
    wrapper.addData({'f'});
    EXPECT_EQ(wrapper.bytesReceived(), 6);
    // Both counts are 2 + 3 + 1 = 6 so far. Later bytesReceived drops with each transfer, as it
    // counts what is still waiting, while totalBytesReceived stays at 6.
    EXPECT_EQ(wrapper.totalBytesReceived(), 6);

    char buffer[8] = {};
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 1), 0);  // the oldest chunk does not fit
    EXPECT_EQ(wrapper.bytesReceived(), 6);
    // "ab" fits, "cde" does not, and "f" waits behind it though it would fit.
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(wrapper.bytesReceived(), 4);
    // The two chunks left are 3 + 1 = 4 bytes and fit together, so one call can empty several
    // chunks.
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(wrapper.bytesReceived(), 0);
    EXPECT_EQ(wrapper.totalBytesReceived(), 6);
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 8), 0);
}
