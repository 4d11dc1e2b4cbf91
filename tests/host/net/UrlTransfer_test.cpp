#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/net/HttpClient.h"
#include "host/net/ImageDownloader.h"
#include "host/net/UrlConnection.h"
#include "host/net/UrlSession.h"
#include "host/net/UrlTransfer.h"
#include "support/ChildProcess.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/TaskLimit.h"

namespace {

// What the caller heard: nothing yet, or the end of its request with the error, if any.
struct Heard {
    bool ended = false;
    std::optional<host::Error> error;
    void end(const std::optional<host::Error>& failure) {
        ended = true;
        error = failure;
    }
};

class SessionListener : public host::UrlSessionDelegate {
public:
    explicit SessionListener(Heard& heard) : _heard(heard) {}
    void didCompleteWithError(host::UrlSession&, host::UrlSessionTask&,
                              const std::optional<host::Error>& error) override {
        _heard.end(error);
    }

private:
    Heard& _heard;
};

class ConnectionListener : public host::UrlConnectionDelegate {
public:
    explicit ConnectionListener(Heard& heard) : _heard(heard) {}
    void connectionDidFailWithError(host::UrlConnection&, const host::Error& error) override {
        _heard.end(error);
    }
    void connectionDidFinishLoading(host::UrlConnection&) override { _heard.end(std::nullopt); }

private:
    Heard& _heard;
};

// One way the platform's pieces ask for an address: starts the request and answers what keeps it going.
struct Caller {
    const char* name;
    std::function<std::shared_ptr<void>(const std::string& url, Heard& heard)> ask;
};

const std::vector<Caller>& callers() {
    static const std::vector<Caller> all = {
        {"a transfer",
         [](const std::string& url, Heard& heard) {
             host::UrlTransfer::Settings settings;
             settings.request = host::UrlRequest(url, 10);
             host::UrlTransfer::Handlers handlers;
             handlers.complete = [&heard](const std::optional<host::Error>& error) { heard.end(error); };
             return std::shared_ptr<void>(host::UrlTransfer::start(std::move(settings), std::move(handlers)));
         }},
        {"an asynchronous request",
         [](const std::string& url, Heard& heard) {
             return std::shared_ptr<void>(host::HttpClient::sendAsynchronousRequest(
                 host::UrlRequest(url, 10), [&heard](host::HttpResult& result) { heard.end(result.error); }));
         }},
        {"a synchronous request",
         [](const std::string& url, Heard& heard) {
             heard.end(host::HttpClient::sendSynchronousRequest(host::UrlRequest(url, 10)).error);
             return std::shared_ptr<void>();
         }},
        {"a picture",
         [](const std::string& url, Heard& heard) {
             auto downloader = std::make_shared<host::ImageDownloader>();
             downloader->downloadImageWithRequest(host::UrlRequest(url, 10),
                                                  [&heard](auto, const auto& error) { heard.end(error); });
             return std::shared_ptr<void>(downloader);
         }},
        {"a session's data task",
         [](const std::string& url, Heard& heard) {
             auto session = host::UrlSession::sessionWithDelegate(std::make_shared<SessionListener>(heard));
             session->dataTaskWithRequest(host::UrlRequest(url, 10))->resume();
             return std::shared_ptr<void>(session);
         }},
        {"a connection",
         [](const std::string& url, Heard& heard) {
             return std::shared_ptr<void>(host::UrlConnection::connectionWithRequest(
                 host::UrlRequest(url, 10), std::make_shared<ConnectionListener>(heard), true));
         }},
    };
    return all;
}

}  // namespace

// When the transfer thread cannot start, each request fails as a refused connection would: logged, later
// than the asking (a synchronous one before it returns) and on the main queue, and the game goes on. Once a
// thread can start, the next request starts it and goes through.
TEST(UrlTransfer, UnderAProcessLimitARequestThatFindsNoTransferThreadFailsAsARefusedConnection) {
    if (!fern_test::canLimitTasks()) GTEST_SKIP() << "needs root, to give its child a user id of its own";
    // The child's transfer thread must be its own: a process of its own has none before the fork.
    if (!fern_test::inAProcessOfItsOwn()) return;
    const std::string log = fern_test::logOfAChildUnderATaskLimit([] {
        fern_test::LocalHttpServer server;
        server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello", "text/plain");
        });
        server.start();
        // A request answered shows that the server's threads have all started, before the limit counts them.
        httplib::Client("127.0.0.1", server.port()).Get("/hello");
        const std::string url = server.url("/hello");
        if (!fern_test::limitTasksAsAUserOfItsOwn(0, 1)) return std::string("cannot set the process limit\n");
        std::string failures;
        for (const Caller& caller : callers()) {
            Heard heard;
            const std::shared_ptr<void> request = caller.ask(url, heard);
            const bool synchronous = std::string(caller.name) == "a synchronous request";
            if (heard.ended != synchronous)
                failures += std::string(caller.name) + (synchronous ? ": not ended\n" : ": ended at once\n");
            if (!fern_test::runMainQueueUntil([&heard] { return heard.ended; })) {
                failures += std::string(caller.name) + ": never ended\n";
            } else if (!heard.error || heard.error->code != host::Error::CannotConnectToHost) {
                failures += std::string(caller.name) + ": not a refused connection\n";
            }
        }
        if (!fern_test::allowSpareTasks(1)) return failures + "cannot raise the process limit\n";
        const host::HttpResult result = host::HttpClient::sendSynchronousRequest(host::UrlRequest(url, 10));
        if (result.error || result.body != "hello")
            failures += "the request once a thread can start failed\n";
        return failures;
    });
    const std::string line =
        "host: cannot start the network thread (Resource temporarily unavailable); "
        "the transfer of \"http://127.0.0.1:";
    size_t lines = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        lines += log.compare(log.find('/', at + line.size()), 14, "/hello\" fails\n") == 0;
    EXPECT_EQ(lines, callers().size()) << log;
}
