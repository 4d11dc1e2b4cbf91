#pragma once

#include <string>

// Links that come from the maker's servers (promotion clicks, prompt buttons) are opened only when
// they lead to a server on the web or the store: http, https, itms and itms-apps, with a host that is a
// host name, an IPv4 address or a bracketed IPv6 address, and at most a port after it. Anything else
// (javascript:, file:, data:, custom schemes, "https:///etc/passwd", "http://[]/") is refused with a
// log line.
class QVLinks {
public:
    static bool isOpenableServerLink(const std::string& url);
    // Hands an openable link to the platform; answers whether it was opened.
    static bool openServerLink(const std::string& url);
};
