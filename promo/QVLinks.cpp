#include "promo/QVLinks.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

#include "host/app/Application.h"
#include "host/app/Log.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letters, digits and hyphens in dot-separated labels of 1 to 63 characters, no label starting or ending
// with a hyphen. A name whose last label is all digits is meant as an IPv4 address, and taken only as one.
bool isHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    size_t labelStart = 0;
    for (size_t at = 0; at <= host.size(); ++at) {
        if (at < host.size() && host[at] != '.') {
            const char c = host[at];
            if (!isLetterOrDigit(c) && c != '-') return false;
            continue;
        }
        const size_t length = at - labelStart;
        if (length == 0 || length > 63 || host[labelStart] == '-' || host[at - 1] == '-') return false;
        labelStart = at + 1;
    }
    const std::string last = host.substr(host.rfind('.') + 1);
    return !std::all_of(last.begin(), last.end(), isDigit);
}

// Whether the whole text (a zero byte ends the platform's reading of it) is an address of the family.
bool isAddress(int family, const std::string& text) {
    in6_addr address{};
    return text.find('\0') == std::string::npos && inet_pton(family, text.c_str(), &address) == 1;
}

// Four decimal numbers up to 255 without leading zeros, or "[" an IPv6 address "]" without a zone.
bool isIPAddress(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return isAddress(AF_INET6, host.substr(1, host.size() - 2));
    return isAddress(AF_INET, host);
}

}  // namespace

bool QVLinks::isOpenableServerLink(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool known = scheme == "http" || scheme == "https" || scheme == "itms" || scheme == "itms-apps";
    if (!known || url.compare(colon, 3, "://") != 0) return false;
    // A web or store link names its server: "https:///etc/passwd", "http://" and "http://[]/" name none.
    const size_t start = colon + 3;
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    authority.erase(0, authority.rfind('@') + 1);
    size_t hostEnd = std::min(authority.find(':'), authority.size());
    if (!authority.empty() && authority[0] == '[')
        hostEnd = std::min(authority.find(']'), authority.size() - 1) + 1;
    const std::string host = authority.substr(0, hostEnd);
    // What follows the host can only be a port.
    const std::string port = authority.substr(hostEnd);
    if (!port.empty() && (port[0] != ':' || !std::all_of(port.begin() + 1, port.end(), isDigit)))
        return false;
    return isHostName(host) || isIPAddress(host);
}

bool QVLinks::openServerLink(const std::string& url) {
    if (!isOpenableServerLink(url)) {
        host::log("link refused: \"%s\"", host::printable(url).c_str());
        return false;
    }
    return host::Application::shared().openURL(url);
}
