#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {

// One HTTP GET as the platform's URL loading takes it.
struct UrlRequest {
    // The platform's default limit on a request, in seconds.
    static constexpr double kDefaultTimeoutInterval = 60.0;
    // Cache policy 0: the protocol's own caching rules (the stand-in caches nothing).
    static constexpr int kUseProtocolCachePolicy = 0;

    UrlRequest() = default;
    explicit UrlRequest(std::string address, double timeout = kDefaultTimeoutInterval)
        : url(std::move(address)), timeoutInterval(timeout) {}

    std::string url;
    // Extra request header fields, in order.
    std::vector<std::pair<std::string, std::string>> headerFields;
    // Seconds the whole exchange may take, connecting included, before it fails as timed out.
    double timeoutInterval = kDefaultTimeoutInterval;
    int cachePolicy = kUseProtocolCachePolicy;

    void setValueForHTTPHeaderField(const std::string& value, const std::string& field) {
        headerFields.emplace_back(field, value);
    }
};

}  // namespace host
