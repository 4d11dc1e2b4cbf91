/*
 * Runs a small HTTP or HTTPS server on a thread of its own, for tests that need a real peer. Each
 * request is recorded under `_mutex` before its handler runs, and `_changed` wakes both the tests
 * waiting for requests and the handlers held in stall(). stop() raises `_stopping` under the same
 * mutex, so held handlers return and the server thread can be joined. An HTTPS server makes its
 * own certificate, which a test can fetch as DER.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

namespace fern_test {

namespace {

// The context names the certificate as both issuer and subject, as it is self-signed. X509_add_ext
// stores a copy, at the end of the list for -1, so the extension made here is freed.
void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

}  // namespace

TestCertificate::TestCertificate() {
    key = EVP_EC_gen("P-256");
    certificate = X509_new();
    if (!key || !certificate) throw std::runtime_error("cannot make a test certificate");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    // The mask keeps the low 31 bits, so the serial number is not negative and fits a long on any
    // platform.
    ASN1_INTEGER_set(
        X509_get_serialNumber(certificate),
        static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff));
    // Valid from an hour ago until a day ahead, so a small difference between clocks does not
    // matter.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    // Clients match the host against these names; the IP entry is needed because url() uses
    // 127.0.0.1.
    addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Signing comes last because the signature covers the fields and extensions set above.
    if (X509_sign(certificate, key, EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the test certificate");
}

TestCertificate::~TestCertificate() {
    X509_free(certificate);
    EVP_PKEY_free(key);
}

// Given a null pointer, i2d_X509 allocates the buffer itself, so it is copied and then freed here.
// A failed encoding gives an empty vector.
std::vector<unsigned char> TestCertificate::der() const {
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(certificate, &bytes);
    if (length <= 0) return {};
    std::vector<unsigned char> out(bytes, bytes + length);
    OPENSSL_free(bytes);
    return out;
}

LocalHttpServer::LocalHttpServer() : LocalHttpServer(nullptr) {}

LocalHttpServer::LocalHttpServer(std::unique_ptr<TestCertificate> certificate)
    : _certificate(std::move(certificate)) {
    // A client that hangs up in the middle of a reply must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (_certificate) {
        _server = std::make_unique<httplib::SSLServer>(_certificate->certificate, _certificate->key);
    } else {
        _server = std::make_unique<httplib::Server>();
    }
    // One request per connection: a kept-alive connection would hold the server's stop for seconds.
    _server->set_keep_alive_max_count(1);
    // Recorded before the answer goes out, so a client that has its answer finds its request here.
    _server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back({request.method, request.target, request.path, request.headers});
        _changed.notify_all();
        // Unhandled lets the request go on to the handlers registered on server().
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

std::unique_ptr<LocalHttpServer> LocalHttpServer::https() {
    return std::unique_ptr<LocalHttpServer>(new LocalHttpServer(std::make_unique<TestCertificate>()));
}

LocalHttpServer::~LocalHttpServer() {
    stop();
}

// Binding happens on the calling thread, so the port is known before the server thread starts. The
// loop then waits for the server to run, for at most 500 sleeps of 2 ms, about a second. A second
// call while started does nothing.
void LocalHttpServer::start() {
    if (_started) return;
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("cannot bind the local test server");
    _started = true;
    _thread = std::thread([this] { _server->listen_after_bind(); });
    for (int i = 0; i < 500 && !_server->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void LocalHttpServer::stop() {
    {
        // The flag goes up before the server is stopped: the join below waits for running
        // handlers, and one in stall() would otherwise hold it for its full time.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _changed.notify_all();
    }
    if (!_started) return;
    _server->stop();
    if (_thread.joinable()) _thread.join();
    _started = false;
}

std::string LocalHttpServer::url(const std::string& path) const {
    return std::string(_certificate ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<unsigned char> LocalHttpServer::certificateDer() const {
    return _certificate ? _certificate->der() : std::vector<unsigned char>();
}

// The wait gives up the mutex, so other requests can be recorded meanwhile. Their notifications
// wake it too, but only `_stopping` or the timeout ends it.
void LocalHttpServer::stall(double seconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _stopping; });
}

void LocalHttpServer::drip(httplib::Response& response, const char* contentType, double interval) {
    response.set_chunked_content_provider(contentType,
                                          [this, interval](size_t offset, httplib::DataSink& sink) {
                                              // `offset` counts the bytes sent so far: at 0 the
                                              // first blank goes out at once, and from 1 on each
                                              // waits `interval` first.
                                              if (offset > 0) stall(interval);
                                              {
                                                  std::lock_guard<std::mutex> lock(_mutex);
                                                  // False ends the reply; the flag is checked after
                                                  // the stall, which a stop may have cut short.
                                                  if (_stopping) return false;
                                              }
                                              return sink.is_writable() && sink.write(" ", 1);
                                          });
}

std::vector<LocalHttpServer::Recorded> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

// Counts requests since construction, so those that came before the call count too.
bool LocalHttpServer::waitForRequests(size_t count, double seconds) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return _requests.size() >= count; });
}

// The port is left at zero, so bind picks a free one and getsockname reads it back. The socket
// never listens and is closed before returning; 0 means that no port was found.
int refusedPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(socket);
    return port;
}

}  // namespace fern_test
