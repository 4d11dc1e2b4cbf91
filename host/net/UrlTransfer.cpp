/*
 * Runs HTTP transfers on one background thread around a libcurl multi handle. A caller's thread
 * only queues a transfer or sets its cancel flag, then wakes the loop; the loop configures the
 * easy handle, drives it, and turns libcurl's result into an Error or success. Header and body
 * callbacks run inside that loop and pass the final response and its chunks to the handlers, so a
 * handler that blocks holds up every other transfer. The map of active transfers owns each one
 * while libcurl holds its raw pointer, and a transfer leaves the multi handle before its
 * completion runs.
 */
#include "host/net/UrlTransfer.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "host/app/Log.h"
#include "host/app/RunLoop.h"

namespace host {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// libcurl's limits are whole milliseconds in a long; a limit of years is as good as none.
long milliseconds(double seconds) {
    // The cap is applied before the cast, so a huge double never reaches it. 1.5 seconds gives
    // 1500; a fraction of a millisecond is cut off.
    return static_cast<long>(std::min(seconds, 1e9) * 1000.0);
}

// Works on a range because header lines from libcurl are not null-terminated. " 12\r\n" gives
// "12"; a range of blanks alone gives an empty string.
std::string trimmed(const char* begin, const char* end) {
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n')) --end;
    return std::string(begin, end);
}

// curl takes extra trust anchors as PEM text.
bool appendPem(const UrlTransfer::Bytes& der, std::string& pem) {
    // d2i_X509 moves the pointer it is given past what it has parsed, so it gets a copy.
    const unsigned char* cursor = der.data();
    X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    if (!certificate) return false;
    BIO* out = BIO_new(BIO_s_mem());
    bool written = out && PEM_write_bio_X509(out, certificate) == 1;
    if (written) {
        char* text = nullptr;
        long length = BIO_get_mem_data(out, &text);
        // The text belongs to the BIO, so it must be copied out before BIO_free.
        pem.append(text, static_cast<size_t>(length));
    }
    BIO_free(out);
    X509_free(certificate);
    return written;
}

}  // namespace

// The one thread that runs every transfer through a libcurl multi handle.
class UrlTransferThread {
public:
    static UrlTransferThread& shared() {
        static UrlTransferThread thread;
        return thread;
    }

    // Hands the transfer to the thread, which starts with the first one; the failure when it cannot start
    // (a process limit, no address space left for a stack). The next transfer tries again.
    std::optional<Error> add(std::shared_ptr<UrlTransfer> transfer) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The thread is started under the lock, so two first callers cannot both start it. If
            // the constructor throws, _thread stays unjoinable and the next call comes back here.
            if (!_thread.joinable()) {
                try {
                    _thread = std::thread([this] { run(); });
                } catch (const std::system_error& error) {
                    log("host: cannot start the network thread (%s); the transfer of \"%s\" fails",
                        error.what(), printable(transfer->_settings.request.url).c_str());
                    return Error::url(Error::CannotConnectToHost,
                                      std::string("cannot start the network thread: ") + error.what());
                }
            }
            // Queued only once the thread exists: a transfer whose failure was returned must not
            // also be run later.
            _incoming.push_back(std::move(transfer));
        }
        wake();
        return std::nullopt;
    }

    // curl_multi_wakeup may be called from any thread. A wake-up sent while the loop is not
    // polling makes its next poll return at once, so none is lost between the swap and the poll.
    void wake() { curl_multi_wakeup(_multi); }

private:
    UrlTransferThread() {
        // Completions post to the main queue: the run loop must outlive this thread's shutdown at exit.
        RunLoop::main();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        _multi = curl_multi_init();
    }

    // The order matters: the loop must have ended before _active is touched without a lock, and
    // easy handles must leave the multi handle before clearing the map destroys them.
    ~UrlTransferThread() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        wake();
        if (_thread.joinable()) _thread.join();
        // Transfers still running at exit are dropped without being reported.
        for (auto& [raw, transfer] : _active) curl_multi_remove_handle(_multi, transfer->_easy);
        _active.clear();
        _incoming.clear();
        curl_multi_cleanup(_multi);
        curl_global_cleanup();
    }

    void run() {
        std::vector<std::shared_ptr<UrlTransfer>> arrived;
        while (true) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                // Checked on each pass before new work is taken; transfers still queued at that
                // point are left for the destructor.
                if (_stopping) return;
                // Swapping keeps the lock short. A completion handler run from begin() may start
                // another transfer, which takes this same mutex, so the lock must not be held
                // there.
                arrived.swap(_incoming);
            }
            for (auto& transfer : arrived) begin(std::move(transfer));
            // Drops the moved-from pointers, so that the next swap hands an empty vector to
            // _incoming.
            arrived.clear();

            int running = 0;
            curl_multi_perform(_multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                void* raw = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
                // The message is not valid once its handle leaves the multi handle, so the result
                // is passed by value before end() removes it.
                endWithCode(static_cast<UrlTransfer*>(raw), message->data.result);
            }
            // The check runs before the poll and sets its time-out; socket activity or wake() ends
            // the wait earlier.
            curl_multi_poll(_multi, nullptr, 0, checkStalledTransfers(), nullptr);
        }
    }

    void begin(std::shared_ptr<UrlTransfer> transfer) {
        // Cancelled while still queued: it completes without a handle being created or a
        // connection made.
        if (transfer->_cancelled) {
            transfer->finish(Error::url(Error::Cancelled, "cancelled"));
            return;
        }
        Error failure;
        if (!transfer->open(failure)) {
            transfer->finish(failure);
            return;
        }
        // The deadline counts from here, so time spent in the queue is not part of it.
        transfer->_startedAt = steadySeconds();
        curl_multi_add_handle(_multi, transfer->_easy);
        // This reference keeps the transfer alive while libcurl holds raw pointers to it, even
        // when the caller has dropped its own.
        _active.emplace(transfer.get(), std::move(transfer));
    }

    // Takes the transfer out of the map and the multi handle before its completion runs. The local
    // reference keeps it alive through finish(); if it is the last one, the easy handle is freed
    // on return, when the multi handle no longer knows it. An unknown pointer is ignored.
    void end(UrlTransfer* raw, std::optional<Error> error) {
        auto found = _active.find(raw);
        if (found == _active.end()) return;
        std::shared_ptr<UrlTransfer> transfer = std::move(found->second);
        _active.erase(found);
        curl_multi_remove_handle(_multi, transfer->_easy);
        transfer->finish(std::move(error));
    }

    void endWithCode(UrlTransfer* raw, CURLcode code) {
        auto found = _active.find(raw);
        if (found == _active.end()) return;
        // The error is worked out first, while the map entry still exists; end() erases it.
        end(raw, found->second->errorFor(code));
    }

    // Ends cancelled transfers and those past their deadline (libcurl keeps the same limit; this is
    // the guarantee should it not); answers how long the thread may sleep before the next look, in
    // milliseconds.
    int checkStalledTransfers() {
        // With nothing running there is no deadline to watch; add() wakes the thread when work
        // arrives.
        if (_active.empty()) return 1000;
        const double now = steadySeconds();
        double sleep = 0.25;
        // Collected first and ended after the loop, because end() erases from _active and would
        // invalidate the iterator in use.
        std::vector<std::pair<UrlTransfer*, Error>> ended;
        for (auto& [raw, transfer] : _active) {
            const double elapsed = now - transfer->_startedAt;
            const double limit = transfer->deadline();
            if (transfer->_cancelled) {
                ended.emplace_back(raw, Error::url(Error::Cancelled, "cancelled"));
            } else if (limit > 0 && elapsed >= limit) {
                ended.emplace_back(raw, Error::url(Error::TimedOut, "The request timed out."));
            } else if (limit > 0) {
                // The nearest deadline shortens the sleep: a limit of 10 s with 9.9 s elapsed
                // leaves 0.1 s, so the poll waits at most 100 ms instead of 250.
                sleep = std::min(sleep, limit - elapsed);
            }
        }
        for (auto& [raw, error] : ended) end(raw, std::move(error));
        // Rounded to the nearest millisecond and at least 1, so a deadline a fraction away does
        // not turn the loop into a busy spin.
        return std::max(1, static_cast<int>(sleep * 1000.0 + 0.5));
    }

    // Guards _incoming, _stopping and the starting of _thread. _active has no lock: only the
    // transfer thread uses it, and the destructor once that thread has been joined.
    std::mutex _mutex;
    std::vector<std::shared_ptr<UrlTransfer>> _incoming;
    bool _stopping = false;
    CURLM* _multi = nullptr;
    // Keyed by the raw pointer libcurl stores as private data, so a finished handle leads back to
    // its owner.
    std::unordered_map<UrlTransfer*, std::shared_ptr<UrlTransfer>> _active;
    std::thread _thread;
};

UrlTransfer::UrlTransfer(Settings settings, Handlers handlers)
    : _settings(std::move(settings)), _handlers(std::move(handlers)) {}

// libcurl does not copy the header list, so the easy handle that refers to it goes first. Freeing
// a null list does nothing.
UrlTransfer::~UrlTransfer() {
    if (_easy) curl_easy_cleanup(_easy);
    curl_slist_free_all(_headerList);
}

// The queue takes its own reference, so the transfer runs on even if the caller discards the
// result. On a failed start the posted task holds it until the completion has run.
std::shared_ptr<UrlTransfer> UrlTransfer::start(Settings settings, Handlers handlers) {
    auto transfer = std::make_shared<UrlTransfer>(std::move(settings), std::move(handlers));
    if (std::optional<Error> failure = UrlTransferThread::shared().add(transfer)) {
        // It ends as a connection that failed would: later, never inside the caller.
        dispatchMain([transfer, failure = std::move(failure)] { transfer->finish(failure); });
    }
    return transfer;
}

std::optional<Error> UrlTransfer::perform(Settings settings, Handlers handlers) {
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto promise = std::make_shared<std::promise<std::optional<Error>>>();
    std::future<std::optional<Error>> result = promise->get_future();
    auto complete = std::move(handlers.complete);
    handlers.complete = [promise, complete](const std::optional<Error>& error) {
        // The caller's handler runs before the promise is set, so it has returned by the time
        // perform() does.
        if (complete) complete(error);
        promise->set_value(error);
    };
    // Read now, since the settings are moved away on the next line.
    const double total = settings.totalTimeout;
    auto transfer = std::make_shared<UrlTransfer>(std::move(settings), std::move(handlers));
    // The caller waits for it, maybe on the main thread: a transfer that cannot start ends here.
    if (std::optional<Error> failure = UrlTransferThread::shared().add(transfer)) transfer->finish(failure);
    // The extra half second lets the transfer thread report its own time-out first: with a total
    // of 10, cancel() comes after 10.5 s. The get() below still waits for the completion. Calling
    // perform() from a handler would block the very thread that has to finish the transfer.
    if (total > 0 &&
        result.wait_for(std::chrono::duration<double>(total + 0.5)) != std::future_status::ready) {
        transfer->cancel();
    }
    return result.get();
}

// Only sets the flag and wakes the loop; the transfer thread does the ending, since handles and
// _active belong to it. The flag comes first so that the woken loop sees it.
void UrlTransfer::cancel() {
    _cancelled = true;
    UrlTransferThread::shared().wake();
}

// Sets up the whole easy handle before it joins the multi handle. On failure, whatever was already
// allocated stays in the members for the destructor to free.
bool UrlTransfer::open(Error& failure) {
    _easy = curl_easy_init();
    if (!_easy) {
        failure = Error::url(Error::Unknown, "cannot create a transfer");
        return false;
    }
    const UrlRequest& request = _settings.request;
    for (const auto& [field, value] : request.headerFields) {
        // A field that would smuggle a line break into the request is dropped.
        if (field.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos) {
            log("host: header field \"%s\" dropped: not a single line", field.c_str());
            continue;
        }
        _headerList = curl_slist_append(_headerList, (field + ": " + value).c_str());
    }
    if (_settings.resumeOffset > 0) {
        // An offset of 500 sends "bytes=500-", everything from byte 500 on. Whether the server
        // honoured it shows in the status: 206 for a part, 200 for the whole.
        _headerList = curl_slist_append(
            _headerList, ("Range: bytes=" + std::to_string(_settings.resumeOffset) + "-").c_str());
    }
    // One unreadable certificate fails the transfer rather than leaving it to run with fewer
    // anchors than the caller asked for.
    for (const Bytes& der : _settings.anchorCertificates) {
        if (!appendPem(der, _anchorsPem)) {
            failure = Error::url(Error::SecureConnectionFailed, "an anchor certificate is not valid DER");
            return false;
        }
    }

    CURL* easy = _easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // libcurl writes here until the handle is cleaned up, so the buffer is a member; it must hold
    // CURL_ERROR_SIZE bytes, which is 256.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, _errorText);
    // Keeps libcurl from using signals for time-outs, which would not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets have a list of their own, so a server cannot send the transfer on to
    // another scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Fern");
    if (_headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, _headerList);
    if (request.timeoutInterval > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.timeoutInterval));
    }
    if (deadline() > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(deadline()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_anchorsPem.empty()) {
        // Only the anchors: the system's store must not widen a pinned trust.
        curl_blob blob{_anchorsPem.data(), _anchorsPem.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    if (_settings.connectOnly) {
        // No request is sent in this mode, so there is no head or body to report and the callbacks
        // are left unset.
        curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &UrlTransfer::headerCallback);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &UrlTransfer::writeCallback);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    }
    return true;
}

void UrlTransfer::finish(std::optional<Error> error) {
    // Once cancelled, whatever error came out of it is reported as the cancellation; a success
    // stays a success.
    if (_cancelled && error) error = Error::url(Error::Cancelled, "cancelled");
    // The handlers may hold the objects that hold this transfer: let go of them once done.
    Handlers handlers = std::move(_handlers);
    // A moved-from std::function has an unspecified value. Resetting them makes sure a second
    // finish() would find no completion to call.
    _handlers = Handlers();
    if (handlers.complete) handlers.complete(error);
}

// The total time-out wins when it is positive. A total of 0 with a request time-out of 60 gives
// 60; a total of 5 gives 5; neither positive gives 0.
double UrlTransfer::deadline() const {
    const double limit =
        _settings.totalTimeout > 0 ? _settings.totalTimeout : _settings.request.timeoutInterval;
    return limit > 0 ? limit : 0;
}

std::optional<Error> UrlTransfer::errorFor(int curlCode) const {
    const auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) return std::nullopt;
    if (_cancelled) return Error::url(Error::Cancelled, "cancelled");
    // A data handler that refuses a chunk shows up in libcurl only as a write error; the handler's
    // own error says more, so it comes before the mapping below.
    if (_failure) return _failure;
    const std::string text = _errorText[0] ? _errorText : curl_easy_strerror(code);
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Error::url(Error::UnsupportedURL, text);
        case CURLE_URL_MALFORMAT:
            return Error::url(Error::BadURL, text);
        case CURLE_COULDNT_RESOLVE_HOST:
            return Error::url(Error::CannotFindHost, text);
        case CURLE_COULDNT_CONNECT:
            return Error::url(Error::CannotConnectToHost, text);
        case CURLE_OPERATION_TIMEDOUT:
            return Error::url(Error::TimedOut, "The request timed out.");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return Error::url(Error::ServerCertificateUntrusted, text);
        case CURLE_SSL_CONNECT_ERROR:
            return Error::url(Error::SecureConnectionFailed, text);
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return Error::url(Error::NetworkConnectionLost, text);
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_BAD_CONTENT_ENCODING:
            return Error::url(Error::BadServerResponse, text);
        case CURLE_WRITE_ERROR:
            return Error::url(Error::CannotWriteToFile, text);
        case CURLE_ABORTED_BY_CALLBACK:
            return Error::url(Error::Cancelled, "cancelled");
        default:
            return Error::url(Error::Unknown, text);
    }
}

// Called by libcurl with one header line at a time, for every response in a redirect chain.
// Collects a head in _pending and reports it at the blank line that ends it. Returning anything
// but the length makes libcurl abort the transfer.
size_t UrlTransfer::onHeaderLine(const char* line, size_t length) {
    if (_cancelled) return 0;
    const char* end = line + length;
    if (length >= 5 && std::strncmp(line, "HTTP/", 5) == 0) {
        // Each status line starts a new head, so fields of a redirect or interim response do not
        // leak into the next one.
        _pending = UrlResponse();
        _hasStatusLine = true;
        const char* space = std::find(line, end, ' ');
        _pending.statusCode = space < end ? std::strtol(space + 1, nullptr, 10) : 0;
        return length;
    }
    // Lines after a head has ended, such as the trailers of a chunked body, are ignored.
    if (!_hasStatusLine) return length;
    if (trimmed(line, end).empty()) {
        _hasStatusLine = false;
        const long status = _pending.statusCode;
        // Interim responses and the redirects libcurl follows are not the answer.
        if (status < 200) return length;
        // Without a Location there is nothing to follow, so a 304, for example, is reported as the
        // answer.
        if (status >= 300 && status < 400 && !_pending.valueForHTTPHeaderField("Location").empty())
            return length;
        char* effective = nullptr;
        curl_easy_getinfo(_easy, CURLINFO_EFFECTIVE_URL, &effective);
        _pending.url = effective ? effective : _settings.request.url;
        const std::string declared = _pending.valueForHTTPHeaderField("Content-Length");
        const auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
        // At most 18 digits, which always fits a long long, so stoll cannot throw. A missing or
        // malformed length leaves the response's default.
        if (!declared.empty() && declared.size() < 19 &&
            std::all_of(declared.begin(), declared.end(), isDigit)) {
            _pending.expectedContentLength = std::stoll(declared);
        }
        if (_handlers.response) _handlers.response(_pending);
        return length;
    }
    const char* colon = std::find(line, end, ':');
    // Split at the first colon only: "Date: 10:30" gives "Date" and "10:30". Repeated fields are
    // kept as separate entries, and a line with no colon is skipped.
    if (colon < end) _pending.allHeaderFields.emplace_back(trimmed(line, colon), trimmed(colon + 1, end));
    return length;
}

size_t UrlTransfer::onBody(const char* bytes, size_t length) {
    if (_cancelled) return 0;
    if (!_handlers.data) return length;
    // The default error, used when the handler returns false without filling in its own.
    Error failure = Error::url(Error::CannotWriteToFile, "the data could not be kept");
    if (_handlers.data(bytes, length, failure)) return length;
    _failure = failure;
    return 0;
}

size_t UrlTransfer::headerCallback(char* line, size_t size, size_t count, void* transfer) {
    return static_cast<UrlTransfer*>(transfer)->onHeaderLine(line, size * count);
}

size_t UrlTransfer::writeCallback(char* bytes, size_t size, size_t count, void* transfer) {
    return static_cast<UrlTransfer*>(transfer)->onBody(bytes, size * count);
}

}  // namespace host
