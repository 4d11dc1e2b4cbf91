#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {

// One HTTP GET as the platform's URL loading takes it.
struct UrlRequest {
    // The platform's default limit, in seconds, on how long a request may go without any traffic.
    static constexpr double kDefaultTimeoutInterval = 60.0;
    // Cache policy 0: the protocol's own caching rules (the stand-in caches nothing).
    static constexpr int kUseProtocolCachePolicy = 0;

    UrlRequest() = default;
    explicit UrlRequest(std::string address, double timeout = kDefaultTimeoutInterval)
        : url(std::move(address)), timeoutInterval(timeout) {}

    std::string url;
    // Extra request header fields, in order.
    std::vector<std::pair<std::string, std::string>> headerFields;
    // Seconds without traffic after which the request fails as timed out; also the connect limit.
    double timeoutInterval = kDefaultTimeoutInterval;
    int cachePolicy = kUseProtocolCachePolicy;

    void setValueForHTTPHeaderField(const std::string& value, const std::string& field) {
        headerFields.emplace_back(field, value);
    }
};

}  // namespace host
