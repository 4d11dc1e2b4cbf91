#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/app/Error.h"
#include "host/net/UrlRequest.h"
#include "host/net/UrlResponse.h"

namespace host {

class UrlTransfer;

// The end of one HTTP exchange: the response with its whole body, or the error that stopped it. An
// HTTP error status is a response, not an error; callers judge it.
struct HttpResult {
    std::optional<Error> error;
    UrlResponse response;
    std::string body;
};

// Plain GET requests whose whole reply is kept in memory, up to kMaximumBodyBytes (a longer body fails
// with DataLengthExceedsMaximum).
class HttpClient {
public:
    static constexpr size_t kMaximumBodyBytes = 8u << 20;

    // Blocks the calling thread (never the transfer thread) until the exchange ends, and never longer
    // than the request's time-out in total.
    static HttpResult sendSynchronousRequest(const UrlRequest& request);

    // Runs on the transfer thread; `completion` is called on the main queue, with a timed-out error at
    // the latest when the request's time-out has passed. The transfer may be cancelled through the
    // answer, after which the completion gets a cancelled error. The result is the completion's own: it
    // may move the body out.
    static std::shared_ptr<UrlTransfer> sendAsynchronousRequest(const UrlRequest& request,
                                                                std::function<void(HttpResult&)> completion);
};

}  // namespace host
