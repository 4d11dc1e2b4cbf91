#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fern_test {

// A self-signed certificate for 127.0.0.1 and localhost, made fresh for each use.
struct TestCertificate {
    TestCertificate();
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    std::vector<unsigned char> der() const;

    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
};

// An HTTP or HTTPS server on 127.0.0.1 at a free port, running on its own threads. Register handlers
// on server() before start(). Every request is recorded (path and query as sent). Handlers that must
// hang call stall(), which gives way when the server stops.
class LocalHttpServer {
public:
    struct Recorded {
        std::string method;
        std::string target;
        std::string path;
        httplib::Headers headers;
    };

    // Plain HTTP.
    LocalHttpServer();
    // HTTPS with a new self-signed certificate.
    static std::unique_ptr<LocalHttpServer> https();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return *_server; }
    void start();
    void stop();

    int port() const { return _port; }
    // "http://127.0.0.1:PORT" followed by `path` (https for an HTTPS server).
    std::string url(const std::string& path) const;
    // DER of the HTTPS server's certificate; empty for plain HTTP.
    std::vector<unsigned char> certificateDer() const;

    // Blocks the calling handler until the server stops or `seconds` pass.
    void stall(double seconds);
    // Answers with a body that never ends: one blank at once, then one every `interval` seconds, until
    // the client hangs up or the server stops. Each byte shows the client that the reply is alive.
    void drip(httplib::Response& response, const char* contentType, double interval = 0.5);

    std::vector<Recorded> requests() const;
    // Waits until at least `count` requests have arrived or `seconds` pass; answers whether they did.
    bool waitForRequests(size_t count, double seconds) const;

private:
    explicit LocalHttpServer(std::unique_ptr<TestCertificate> certificate);

    std::unique_ptr<TestCertificate> _certificate;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    bool _started = false;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _stopping = false;
    std::vector<Recorded> _requests;
};

// A port on 127.0.0.1 where nothing listens, so connections to it are refused.
int refusedPort();

}  // namespace fern_test
