/*
 * Makes thread creation fail on demand, by running operations in a child process under a limit on
 * its tasks, and checks that they wait and still run. The child sets the limit before it adds the
 * operation that is to find no thread, then raises the limit, frees a thread or waits for the
 * queue. Its body returns its failures as text, while the parent counts the lines about a missing
 * thread in the log it gets back. The counts are exact, so a line too many fails a test as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/app/OperationQueue.h"
#include "host/app/RunLoop.h"
#include "host/net/ImageDownloader.h"
#include "support/ChildProcess.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/Occurrences.h"
#include "support/PlatformFixtures.h"
#include "support/ProcessThreads.h"
#include "support/TaskLimit.h"

namespace {

// The words in brackets are the system's text for EAGAIN, the error of a thread that cannot start
// because of a limit.
const std::string kNoThread =
    "host: no thread for a background operation (Resource temporarily unavailable); it waits for one";

// Passes of the main run loop's queue and timers (the loop's retries) until `done` or `seconds` pass.
bool runLoopUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        host::RunLoop::main().drainMainQueue();
        host::RunLoop::main().fireTimers();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so a condition met in the last pass counts even if the time
    // is up.
    return done();
}

}  // namespace

// With no thread to be had, an operation is logged and waits; the game goes on, and the run loop starts a
// thread for it once one can start.
TEST(OperationQueue, AnOperationThatFindsNoThreadIsLoggedAndRunsOnAThreadOnceOneCanStart) {
    if (!fern_test::canLimitTasks()) GTEST_SKIP() << "needs root, to give its child a user id of its own";
    if (!fern_test::inAProcessOfItsOwn()) return;
    const std::string log = fern_test::logOfAChildUnderATaskLimit([] {
        if (!fern_test::limitTasksAsAUserOfItsOwn(0, 1)) return std::string("cannot set the process limit\n");
        std::string failures;
        std::atomic<bool> ran{false};
        std::thread::id ranOn;
        host::OperationQueue::addOperationToNewQueue([&] {
            // The id is stored before the atomic flag: whoever sees ran as true may then read
            // ranOn without a lock.
            ranOn = std::this_thread::get_id();
            ran = true;
        });
        // The run loop's retries find no thread either.
        runLoopUntil([&] { return ran.load(); }, 1);
        if (ran) failures += "it ran with no thread to run on\n";

        // With room for one more task, the next retry from the run loop can start the thread.
        if (!fern_test::allowSpareTasks(1)) return failures + "cannot raise the process limit\n";
        if (!runLoopUntil([&] { return ran.load(); }))
            return failures + "it did not run once a thread could\n";
        if (ranOn == std::this_thread::get_id()) failures += "it ran on the main thread\n";
        return failures;
    });
    // The retries in the one-second wait fail too, yet the line is expected once for the
    // operation, not once for each try.
    EXPECT_EQ(fern_test::occurrences(log, kNoThread), 1u) << log;
}

// Operations that found no thread wait in turn, and the thread that ends an operation takes them.
TEST(OperationQueue, OperationsThatFindNoThreadRunInTurnOnTheNextThreadFree) {
    if (!fern_test::canLimitTasks()) GTEST_SKIP() << "needs root, to give its child a user id of its own";
    if (!fern_test::inAProcessOfItsOwn()) return;
    const std::string log = fern_test::logOfAChildUnderATaskLimit([] {
        if (!fern_test::limitTasksAsAUserOfItsOwn(1, 1)) return std::string("cannot set the process limit\n");
        std::string failures;
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        // Both entries are added under one lock, so threads[i] is the thread that ran order[i].
        const auto record = [&](int operation) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(operation);
            threads.push_back(std::this_thread::get_id());
        };
        const auto recorded = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return order;
        };
        // A shared_future can be copied, so the operation's lambda can be copied too and keeps its
        // own handle on the release.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // The first takes the one thread the limit allows, and holds it until released.
        host::OperationQueue::addOperationToNewQueue([&, released] {
            record(1);
            released.wait();
        });
        // The number is captured by value: these operations run after the loop has moved on and
        // ended.
        for (int operation = 2; operation <= 3; ++operation)
            host::OperationQueue::addOperationToNewQueue([&, operation] { record(operation); });
        // Gives operations 2 and 3 time to run if they wrongly could. The first may or may not
        // have recorded itself by then, so only a count above one is a failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (recorded().size() > 1) failures += "an operation ran past the limit\n";

        release.set_value();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // This wait makes no pass of the run loop, unlike runLoopUntil: nothing here drives its
        // retries, so operations 2 and 3 depend on the thread that ends the first.
        while (recorded().size() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Held until the return, so that an operation that comes late cannot change the vectors
        // while they are compared.
        std::lock_guard<std::mutex> lock(mutex);
        if (order != std::vector<int>{1, 2, 3}) return failures + "they did not run in turn\n";
        // The order just checked shows that there are three entries, so these indexes are in
        // range.
        if (threads[1] != threads[0] || threads[2] != threads[0])
            failures += "they did not run on the thread that ran the first\n";
        return failures;
    });
    // One line each for operations 2 and 3; the first found its thread.
    EXPECT_EQ(fern_test::occurrences(log, kNoThread), 2u) << log;
}

// Waiting for every operation runs one that still finds no thread on the waiting thread.
TEST(OperationQueue, WaitingForTheOperationsRunsOneThatStillFindsNoThreadOnTheWaitingThread) {
    if (!fern_test::canLimitTasks()) GTEST_SKIP() << "needs root, to give its child a user id of its own";
    if (!fern_test::inAProcessOfItsOwn()) return;
    const std::string log = fern_test::logOfAChildUnderATaskLimit([] {
        if (!fern_test::limitTasksAsAUserOfItsOwn(0, 0)) return std::string("cannot set the process limit\n");
        // Empty until the operation runs, which tells one that never ran from one that ran on
        // another thread.
        std::optional<std::thread::id> ranOn;
        host::OperationQueue::addOperationToNewQueue([&] { ranOn = std::this_thread::get_id(); });
        // The limit is not raised in this test and the run loop makes no pass, so the operation
        // has to run within this call.
        host::OperationQueue::waitUntilAllOperationsAreFinished();
        if (!ranOn) return std::string("it had not run when the wait ended\n");
        return std::string(*ranOn == std::this_thread::get_id() ? "" : "it ran elsewhere\n");
    });
    EXPECT_EQ(fern_test::occurrences(log, kNoThread), 1u) << log;
}

// At the launch, a picture's decoding found no thread: the picture comes once one can start.
TEST(OperationQueue, APictureWhoseDecodingFindsNoThreadComesOnceOneCanStart) {
    if (!fern_test::canLimitTasks()) GTEST_SKIP() << "needs root, to give its child a user id of its own";
    if (!fern_test::inAProcessOfItsOwn()) return;
    const std::string log = fern_test::logOfAChildUnderATaskLimit([] {
        fern_test::LocalHttpServer server;
        for (const char* path : {"/first.png", "/second.png"}) {
            server.server().Get(path, [](const httplib::Request&, httplib::Response& response) {
                response.set_content(fern_test::pngFile(64, 32), "image/png");
            });
        }
        server.start();
        // A request answered shows that the server's threads have all started, before the limit counts them.
        httplib::Client("127.0.0.1", server.port()).Get("/first.png");
        // The count before the downloader starts anything: the main thread and those of the
        // server.
        const long serving = fern_test::taskCount();

        host::ImageDownloader downloader;
        // An answer may bring an error or no image, so came alone says whether the callback has
        // run.
        struct Answer {
            bool came = false;
            std::shared_ptr<host::Image> image;
            std::optional<host::Error> error;
        };
        const auto download = [&downloader, &server](const char* path, Answer& answer) {
            downloader.downloadImageWithRequest(host::UrlRequest(server.url(path)),
                                                [&answer](auto image, const auto& error) {
                                                    answer = {true, image, error};
                                                });
        };
        // The first picture starts the transfer thread; its decoding's thread then ends.
        Answer first;
        download("/first.png", first);
        // One task above serving is the transfer thread. Waiting for the decoding's thread to end
        // matters: if it still ran when the limit was set, it could take the second decoding, or
        // leave room for a new thread by ending.
        if (!fern_test::runMainQueueUntil(
                [&] { return first.came && fern_test::taskCount() == serving + 1; }))
            return std::string("the first picture did not come, or its decoding's thread did not end\n");
        if (!fern_test::limitTasksAsAUserOfItsOwn(0, 1)) return std::string("cannot set the process limit\n");

        std::string failures;
        Answer second;
        download("/second.png", second);
        // The logged line shows that the second picture has reached its decoding. Without this
        // wait, a slow transfer would look just like a decoding that waits for a thread.
        if (!runLoopUntil([] { return fern_test::waitForTheChildsLog(kNoThread, 0); }))
            return failures + "its decoding found a thread, or was not logged\n";
        // A second of passes lets the retries run under the limit, where they must not bring the
        // picture.
        runLoopUntil([&] { return second.came; }, 1);
        if (second.came) failures += "the second picture came with no thread to decode it\n";
        if (!fern_test::allowSpareTasks(1)) return failures + "cannot raise the process limit\n";
        if (!runLoopUntil([&] { return second.came; })) return failures + "the second picture did not come\n";
        // 64 is the width given to pngFile above, so the waiting operation must have decoded the
        // real picture.
        if (!second.image || second.image->pixelWidth() != 64 || second.error)
            failures += "the second picture came wrong\n";
        return failures;
    });
    EXPECT_EQ(fern_test::occurrences(log, kNoThread), 1u) << log;
}
