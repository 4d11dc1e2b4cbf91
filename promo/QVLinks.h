#pragma once

#include <string>

// Links that come from the maker's servers (promotion clicks, prompt buttons) are opened only when
// they lead to a server on the web or the store: http, https, itms and itms-apps, with a host. Anything
// else (javascript:, file:, data:, custom schemes, "https:///etc/passwd") is refused with a log line.
class QVLinks {
public:
    static bool isOpenableServerLink(const std::string& url);
    // Hands an openable link to the platform; answers whether it was opened.
    static bool openServerLink(const std::string& url);
};
