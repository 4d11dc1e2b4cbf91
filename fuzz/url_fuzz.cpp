// URL text as pages and owners hand it over, and typed text as the edit box limits it: a URL is made
// only of text it keeps unchanged, with a scheme that starts it; whole-character ranges cover every
// unit, stay inside the text and never begin inside a surrogate pair.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "host/input/TextUnits.h"
#include "host/net/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<host::Url> url = host::Url::URLWithString(text)) {
        fern_fuzz::check(url->absoluteString() == text, "a URL keeps its text");
        fern_fuzz::check(
            url->scheme().empty() || text.compare(0, url->scheme().size() + 1, url->scheme() + ":") == 0,
            "the scheme starts the text");
        const std::string path = url->path();
        fern_fuzz::check(url->isFileURL() || path.empty(), "only file URLs have paths");
    }
    const host::Url file = host::Url::fileURLWithPath(text);
    fern_fuzz::check(host::Url::URLWithString(file.absoluteString()).has_value(),
                     "a file URL is well formed");

    // Each look-up walks the text: a bounded prefix keeps runs quick.
    std::u16string units = host::toUtf16(text);
    if (units.size() > 512) units.resize(512);
    for (std::size_t index = 0; index < units.size(); ++index) {
        const host::Range range = host::rangeOfComposedCharacterSequenceAtIndex(units, index);
        fern_fuzz::check(range.location <= index && index < range.end() && range.end() <= units.size(),
                         "a character range holds its unit");
        fern_fuzz::check((units[range.location] & 0xFC00) != 0xDC00, "no range starts inside a pair");
    }
    return 0;
}
