#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/net/UrlRequest.h"
#include "host/net/UrlResponse.h"

struct curl_slist;

namespace host {

// One HTTP(S) GET run by libcurl on the process's one transfer thread. Every platform piece that talks
// HTTP (URL sessions and connections, the HTTP client, the image downloader, trust evaluation) runs its
// requests through here. Only http and https are spoken; redirects are followed; server certificates
// are always verified, against the system's trust store or against the anchors given.
//
// Handlers run on the transfer thread, in order: the final response's head (redirects and interim
// responses are not reported), its body in chunks, then the completion exactly once. An HTTP error
// status is not a failure here; callers judge the status. When the transfer thread cannot start (a
// process limit, no address space left for a stack), that is logged and the transfer fails as a refused
// connection: the completion alone runs, on the main queue (for `perform`, before it returns); the next
// transfer tries to start the thread again.
//
// The request's time-out bounds the whole exchange, from its start to its last byte: a server that
// keeps a reply alive by trickling bytes cannot hold a transfer open past it.
class UrlTransfer {
public:
    using Bytes = std::vector<unsigned char>;

    struct Settings {
        UrlRequest request;
        // Bytes of the resource already held: the request asks for the rest with a Range header.
        long long resumeOffset = 0;
        // DER certificates the server's chain must lead to; empty means the system's trust store.
        std::vector<Bytes> anchorCertificates;
        // Only connect (for HTTPS: shake hands and verify the server), then complete.
        bool connectOnly = false;
        // A limit in seconds on the whole exchange when it is to differ from the request's time-out;
        // 0 means the request's time-out.
        double totalTimeout = 0;
    };

    struct Handlers {
        std::function<void(const UrlResponse& response)> response;
        // Returns false to stop the transfer; it then fails with the error filled in.
        std::function<bool(const char* bytes, size_t length, Error& failure)> data;
        std::function<void(const std::optional<Error>& error)> complete;
    };

    static std::shared_ptr<UrlTransfer> start(Settings settings, Handlers handlers);
    // Runs a transfer and waits for its completion; never longer than the total time-out (when given)
    // and a moment for the transfer thread to notice it.
    static std::optional<Error> perform(Settings settings, Handlers handlers);

    // Callable from any thread: the transfer completes with a cancelled error unless it has already
    // completed; nothing is reported for it after that error.
    void cancel();

    UrlTransfer(Settings settings, Handlers handlers);
    ~UrlTransfer();
    UrlTransfer(const UrlTransfer&) = delete;
    UrlTransfer& operator=(const UrlTransfer&) = delete;

private:
    friend class UrlTransferThread;

    // libcurl's easy handle; false with `failure` set when the settings cannot be applied.
    bool open(Error& failure);
    void finish(std::optional<Error> error);
    std::optional<Error> errorFor(int curlCode) const;
    // Seconds the whole exchange may take; 0 for no limit.
    double deadline() const;
    size_t onHeaderLine(const char* line, size_t length);
    size_t onBody(const char* bytes, size_t length);
    static size_t headerCallback(char* line, size_t size, size_t count, void* transfer);
    static size_t writeCallback(char* bytes, size_t size, size_t count, void* transfer);

    Settings _settings;
    Handlers _handlers;
    void* _easy = nullptr;
    curl_slist* _headerList = nullptr;
    std::string _anchorsPem;
    char _errorText[256] = {};

    UrlResponse _pending;
    bool _hasStatusLine = false;
    std::optional<Error> _failure;
    double _startedAt = 0;
    std::atomic<bool> _cancelled{false};
};

}  // namespace host
