#include "promo/QVLinks.h"

#include <algorithm>
#include <cctype>

#include "host/app/Application.h"
#include "host/app/Log.h"
#include "promo/QVJson.h"

bool QVLinks::isOpenableServerLink(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool known = scheme == "http" || scheme == "https" || scheme == "itms" || scheme == "itms-apps";
    if (!known || url.compare(colon, 3, "://") != 0) return false;
    // A web or store link names its server: "https:///etc/passwd" and "http://" name none.
    const size_t start = colon + 3;
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    authority.erase(0, authority.rfind('@') + 1);
    const size_t port = authority.rfind(':');
    if (port != std::string::npos && authority.find(']', port) == std::string::npos) authority.erase(port);
    return !authority.empty();
}

bool QVLinks::openServerLink(const std::string& url) {
    if (!isOpenableServerLink(url)) {
        host::log("link refused: \"%s\"", QVJson::printable(url).c_str());
        return false;
    }
    return host::Application::shared().openURL(url);
}
