// Links from the maker's servers, as the gate before the platform's opener meets them: any text gets an
// answer, the same each time, and only a web or store link with a host gets through.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "promo/QVLinks.h"

namespace {

bool startsWithKnownScheme(const std::string& link) {
    std::string lower = link.substr(0, 12);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const char* scheme : {"http://", "https://", "itms://", "itms-apps://"}) {
        if (lower.compare(0, std::char_traits<char>::length(scheme), scheme) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string link(reinterpret_cast<const char*>(data), size);
    const bool openable = QVLinks::isOpenableServerLink(link);
    fern_fuzz::check(QVLinks::isOpenableServerLink(link) == openable, "the same answer again");
    if (!openable) return 0;
    fern_fuzz::check(startsWithKnownScheme(link), "a web or store scheme");
    const size_t start = link.find("://") + 3;
    std::string server = link.substr(start, link.find_first_of("/?#", start) - start);
    server.erase(0, server.rfind('@') + 1);
    fern_fuzz::check(!server.empty() && server.find_first_of(std::string(" %\\_\0", 5)) == std::string::npos,
                     "a host, without blanks, escapes, underscores or zero bytes");
    return 0;
}
