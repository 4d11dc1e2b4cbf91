/*
 * Builds a GET address from parameters, sends it, and sorts the outcome into exactly one of two
 * callbacks. readReply makes that decision, and GET passes on its reply or logs and passes on its
 * error. Either callback may be empty.
 */
#include "promo/QVRequestForm.h"

#include <nlohmann/json.hpp>

#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "promo/QVJson.h"
#include "shell/ios/PercentEscape.h"

void QVRequestForm::GET(const std::string& address, const Parameters& parameters,
                        std::optional<double> timeout, Success success, Failure failure) {
    if (address.empty()) {
        // No address to ask (one the server never gave): a failure like any other, on the main queue.
        host::dispatchMain([failure] {
            if (failure) failure(host::Error::url(host::Error::BadURL, "no address to send the request to"));
        });
        return;
    }
    host::UrlRequest request(addressWithParameters(address, parameters));
    // Without a timeout the request keeps its own default.
    if (timeout) request.timeoutInterval = *timeout;
    // The query carries the device record: the log names the address without it.
    const std::string where = address.substr(0, address.find('?'));
    host::HttpClient::sendAsynchronousRequest(
        request, [success, failure, where](const host::HttpResult& result) {
            host::Error error;
            std::optional<nlohmann::json> reply = readReply(result, error);
            // This tests whether there is a reply at all, not its content: a JSON null is still a
            // success.
            if (reply) {
                if (success) success(*reply);
                return;
            }
            host::log("request to %s failed: %s", host::printable(where, 200).c_str(),
                      error.description().c_str());
            if (failure) failure(error);
        });
}

std::string QVRequestForm::addressWithParameters(const std::string& address, const Parameters& parameters) {
    if (parameters.empty()) return address;
    std::string query;
    for (const auto& [name, value] : parameters) {
        if (!query.empty()) query += '&';
        // Escaping keeps a "&" or "=" inside a value from splitting the query. The address
        // "/list?x=1" with a = "1 2" becomes "/list?x=1&a=1%202".
        query += percentEncode(name) + "=" + percentEncode(value);
    }
    return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string QVRequestForm::percentEncode(const std::string& text) {
    return percentEscape(text, "/?");
}

// The checks run from the outside in, transport, status, content type and body, so the error names
// the first thing that went wrong. The error is left untouched when a reply is returned.
std::optional<nlohmann::json> QVRequestForm::readReply(const host::HttpResult& result, host::Error& error) {
    if (result.error) {
        error = *result.error;
        return std::nullopt;
    }
    const long status = result.response.statusCode;
    if (status < 200 || status > 299) {
        error =
            host::Error::url(host::Error::BadServerResponse,
                             "Request failed: " + host::UrlResponse::localizedStringForStatusCode(status) +
                                 " (" + std::to_string(status) + ")");
        // The bare code is kept apart from the message, so a failure handler can read it without
        // parsing text.
        error.userInfo["status"] = std::to_string(status);
        return std::nullopt;
    }
    const std::string type = result.response.mimeType();
    // The comparison is exact: a JSON body sent as "application/json" is refused.
    if (type != kAcceptedContentType) {
        error = host::Error::url(host::Error::CannotDecodeContentData,
                                 "Request failed: unacceptable content-type: " + host::printable(type));
        return std::nullopt;
    }
    // This returns an optional that holds a null, not an empty one; GET reports it as success and
    // QVListReply::read takes it as status 0.
    if (result.body.empty() || result.body == " ") return nlohmann::json();
    std::optional<nlohmann::json> reply = QVJson::parse(result.body);
    if (!reply) {
        error = host::Error::url(host::Error::CannotParseResponse, "the reply is not JSON");
        return std::nullopt;
    }
    return reply;
}
