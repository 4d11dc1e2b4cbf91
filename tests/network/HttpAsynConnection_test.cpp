/*
 * Runs single HTTP and HTTPS requests against a local server and checks what the connection object
 * holds once it is finished. The exchange helper sets up the connection, starts it and pumps the
 * main queue until finish() turns true; after that the tests only read results. A bad status ends
 * in responseError and a failed transfer in connError. The HTTPS tests add certificate files that
 * a connection can be told to pin.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/data/Bundle.h"
#include "host/app/RunLoop.h"
#include "network/HttpAsynConnection.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/TemporaryFolder.h"

using fern::HttpAsynConnection;

namespace {

// Must be called before the server starts. The stall route keeps a reference to the server, so the
// server has to outlive its routes.
void routeTo(fern_test::LocalHttpServer& server) {
    httplib::Server& routes = server.server();
    routes.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Note", "first");
        res.set_content("hello", "text/plain");
    });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    routes.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/ok", 302);
        // The redirect carries a body of its own, so that mixing it into the final response would
        // show.
        res.set_content("redirect body", "text/plain");
    });
    routes.Get("/stall", [&server](const httplib::Request&, httplib::Response& res) {
        server.stall(30);
        res.set_content("late", "text/plain");
    });
}

// Starts a request and runs the main queue until the connection is finished.
std::shared_ptr<HttpAsynConnection> exchange(const std::string& url, std::optional<std::string> sslFile = {},
                                             double timeout = host::UrlRequest::kDefaultTimeoutInterval) {
    auto connection = std::make_shared<HttpAsynConnection>();
    connection->setSrcURL(url);
    // Without a file name no certificate is pinned, and the usual check of the server decides.
    connection->setSslFile(std::move(sslFile));
    connection->startRequest(host::UrlRequest(url, timeout));
    // Not finished yet even for a refused port: the outcome arrives through the main queue, which
    // has not run since the start.
    EXPECT_FALSE(connection->finish());
    // The 15 seconds only limit the wait. A request that is meant to time out needs a shorter
    // timeout of its own, as the stalled one does.
    EXPECT_TRUE(fern_test::runMainQueueUntil([&] { return connection->finish(); }, 15));
    return connection;
}

std::string body(const HttpAsynConnection& connection) {
    return std::string(connection.responseData().begin(), connection.responseData().end());
}

}  // namespace

TEST(HttpAsynConnection, StatusHeadersAndBodyOfPlainExchanges) {
    fern_test::LocalHttpServer server;
    routeTo(server);
    server.start();

    auto ok = exchange(server.url("/ok"));
    EXPECT_EQ(ok->responseCode(), 200);
    EXPECT_EQ(ok->statusString(), "OK");
    EXPECT_FALSE(ok->responseError());
    EXPECT_FALSE(ok->connError());
    EXPECT_EQ(body(*ok), "hello");
    // Counts deliveries of data, not bytes. How the body is split is up to the network, so at
    // least one is all that can be expected; an empty reply gives 0.
    EXPECT_GE(ok->getDataTime(), 1);
    EXPECT_EQ(ok->responseHeader().at("X-Note"), "first");
    EXPECT_EQ(ok->responseHeader().at("Content-Type"), "text/plain");

    auto missing = exchange(server.url("/missing"));
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->statusString(), "not found");
    // The exchange itself worked, so the bad status is reported here and connError stays empty.
    ASSERT_TRUE(missing->responseError());
    EXPECT_EQ(missing->responseError()->domain, "FernBackendDomain");
    EXPECT_EQ(missing->responseError()->code, 404);
    EXPECT_EQ(missing->responseError()->localizedDescription, "Bad HTTP Response Code");
    EXPECT_FALSE(missing->connError());
    EXPECT_EQ(body(*missing), "not here");  // a bad status still delivers the body

    auto empty = exchange(server.url("/empty"));
    EXPECT_EQ(empty->responseCode(), 204);
    EXPECT_EQ(empty->statusString(), "no content");
    EXPECT_FALSE(empty->responseError());
    EXPECT_EQ(empty->getDataTime(), 0);

    // Only the final response's body is kept.
    auto moved = exchange(server.url("/moved"));
    EXPECT_EQ(moved->responseCode(), 200);
    EXPECT_EQ(body(*moved), "hello");
}

TEST(HttpAsynConnection, ARefusedConnectionAndAStalledServerEndInConnError) {
    auto refused = exchange("http://127.0.0.1:" + std::to_string(fern_test::refusedPort()) + "/");
    ASSERT_TRUE(refused->connError());
    EXPECT_EQ(refused->connError()->domain, host::Error::kUrlDomain);
    EXPECT_EQ(refused->connError()->code, host::Error::CannotConnectToHost);

    fern_test::LocalHttpServer server;
    routeTo(server);
    server.start();
    // One second against a stall of 30, so the timeout comes first.
    auto stalled = exchange(server.url("/stall"), {}, 1.0);
    ASSERT_TRUE(stalled->connError());
    EXPECT_EQ(stalled->connError()->code, host::Error::TimedOut);
    EXPECT_TRUE(stalled->responseData().empty());
}

// Gives each test an HTTPS server with its own certificate and a resource folder with three
// candidates for pinning: the server's certificate, a valid one of another identity, and a file
// that is no certificate.
class HttpsConnection : public ::testing::Test {
protected:
    void SetUp() override {
        routeTo(*server);
        server->start();
        // The main bundle is shared by the whole process, so it is pointed at the new folder
        // before every test.
        host::Bundle::main().setResourcePath(resources.path());
        const auto der = server->certificateDer();
        // Tests name the pin without its extension: "server" stands for server.der.
        resources.write("server.der", std::string(der.begin(), der.end()));
        const auto otherDer = other.der();
        resources.write("other.der", std::string(otherDer.begin(), otherDer.end()));
        resources.write("garbage.der", "not a certificate");
    }

    fern_test::TemporaryFolder resources;
    std::unique_ptr<fern_test::LocalHttpServer> server = fern_test::LocalHttpServer::https();
    fern_test::TestCertificate other;
};

TEST_F(HttpsConnection, AnUntrustedServerFailsWithoutAPinnedCertificate) {
    auto connection = exchange(server->url("/ok"));
    ASSERT_TRUE(connection->connError());
    EXPECT_EQ(connection->connError()->code, host::Error::ServerCertificateUntrusted);
    EXPECT_TRUE(connection->responseData().empty());
    // The handshake fails before a request is sent, so the server has none on record.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(HttpsConnection, TheBundledCertificateMakesTheServerTrusted) {
    auto connection = exchange(server->url("/ok"), "server");
    // The text after << is evaluated only if the check fails, so an empty connError is not read on
    // success.
    EXPECT_FALSE(connection->connError()) << connection->connError()->description();
    EXPECT_EQ(connection->responseCode(), 200);
    EXPECT_EQ(body(*connection), "hello");
}

TEST_F(HttpsConnection, APinThatTheServerDoesNotMatchRefusesIt) {
    // A different certificate, an unreadable one and a missing file must all end alike. The error
    // code also differs from the unpinned case, which shows that the pin made the decision and
    // that a missing file does not fall back to the usual check.
    for (const char* pin : {"other", "garbage", "absent"}) {
        SCOPED_TRACE(pin);
        auto connection = exchange(server->url("/ok"), std::string(pin));
        ASSERT_TRUE(connection->connError());
        EXPECT_EQ(connection->connError()->code, host::Error::UserCancelledAuthentication);
        EXPECT_TRUE(connection->responseData().empty());
    }
    EXPECT_TRUE(server->requests().empty());
}
