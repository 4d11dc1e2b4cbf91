#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {

// The head of an HTTP response: status, header fields in arrival order and what they tell of the body.
struct UrlResponse {
    std::string url;
    long statusCode = 0;
    std::vector<std::pair<std::string, std::string>> allHeaderFields;
    // The Content-Length of this response's body, or -1 when the server gave none.
    long long expectedContentLength = -1;

    // The first field of that name, compared without regard to case; empty when there is none.
    std::string valueForHTTPHeaderField(const std::string& field) const;
    // The Content-Type's type and subtype in lower case, without parameters ("text/html").
    std::string mimeType() const;

    // The platform's text for an HTTP status code ("not found" for 404).
    static std::string localizedStringForStatusCode(long statusCode);
};

}  // namespace host
