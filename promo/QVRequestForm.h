#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/app/Error.h"
#include "host/net/HttpClient.h"

// The one way the promotion client asks the maker's servers: a GET whose sorted, escaped parameters
// ride in the query, answered on the main thread. A reply counts only with a 2xx status, the content
// type "text/html" and a JSON body; an empty (or one-blank) body is a reply without content.
class QVRequestForm {
public:
    // Sorted by name, as they are sent.
    using Parameters = std::map<std::string, std::string>;
    // The reply; null when it had no content.
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const host::Error& error)>;

    static constexpr const char* kAcceptedContentType = "text/html";

    static void GET(const std::string& address, const Parameters& parameters, std::optional<double> timeout,
                    Success success, Failure failure);

    // The address with the parameters after "?", or after "&" when it already has a query.
    static std::string addressWithParameters(const std::string& address, const Parameters& parameters);
    // UTF-8 percent-escaping that keeps letters, digits and "-._~/?".
    static std::string percentEncode(const std::string& text);
    // The verdict on a finished exchange: the reply, or the error that makes it a failure.
    static std::optional<nlohmann::json> readReply(const host::HttpResult& result, host::Error& error);
};
