/*
 * Performs a GET through UrlTransfer and gathers the reply in a shared HttpResult, either blocking
 * or with the completion posted to the main queue. Both ways use the same handlers, which own the
 * result jointly, so it stays alive as long as one of them can still write to it.
 */
#include "host/net/HttpClient.h"

#include "host/app/RunLoop.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

UrlTransfer::Handlers collectInto(const std::shared_ptr<HttpResult>& result) {
    UrlTransfer::Handlers handlers;
    handlers.response = [result](const UrlResponse& response) {
        result->response = response;
        // If a transfer reports a second response, the bytes gathered for the first must not be
        // joined to its body.
        result->body.clear();
    };
    handlers.data = [result](const char* bytes, size_t length, Error& failure) {
        // The check comes before the append, so the body never grows past the limit; exactly
        // 8388608 bytes still pass.
        if (result->body.size() + length > HttpClient::kMaximumBodyBytes) {
            failure = Error::url(
                Error::DataLengthExceedsMaximum,
                "the reply is longer than " + std::to_string(HttpClient::kMaximumBodyBytes) + " bytes");
            return false;
        }
        result->body.append(bytes, length);
        return true;
    };
    return handlers;
}

}  // namespace

HttpResult HttpClient::sendSynchronousRequest(const UrlRequest& request) {
    auto result = std::make_shared<HttpResult>();
    UrlTransfer::Settings settings;
    settings.request = request;
    settings.totalTimeout = request.timeoutInterval;
    result->error = UrlTransfer::perform(std::move(settings), collectInto(result));
    return *result;
}

std::shared_ptr<UrlTransfer> HttpClient::sendAsynchronousRequest(
    const UrlRequest& request, std::function<void(HttpResult&)> completion) {
    auto result = std::make_shared<HttpResult>();
    UrlTransfer::Settings settings;
    settings.request = request;
    UrlTransfer::Handlers handlers = collectInto(result);
    handlers.complete = [result, completion = std::move(completion)](const std::optional<Error>& error) {
        result->error = error;
        // The posted closure holds its own reference, as the handlers may be gone when the main
        // queue runs it.
        dispatchMain([result, completion] {
            if (completion) completion(*result);
        });
    };
    return UrlTransfer::start(std::move(settings), std::move(handlers));
}

}  // namespace host
