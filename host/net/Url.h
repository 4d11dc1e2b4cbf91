#pragma once

#include <optional>
#include <string>

namespace host {

// The platform's URL object, made only from well-formed text: an optional scheme (a letter, then
// letters, digits, "+", "-" or "."), then characters a URL may hold, with every "%" starting a
// two-digit escape and at most one "#".
class Url {
public:
    // None for malformed text (blanks, characters a URL may not hold, broken escapes, empty text).
    static std::optional<Url> URLWithString(const std::string& text);
    // "file://" and the path, made absolute against the working folder and percent-escaped.
    static Url fileURLWithPath(const std::string& path);

    const std::string& absoluteString() const { return _text; }
    // Without the ":"; empty when the text has none.
    const std::string& scheme() const { return _scheme; }
    bool isFileURL() const { return _scheme == "file"; }
    // A file URL's path with its escapes decoded; empty for other URLs.
    std::string path() const;

private:
    Url(std::string text, std::string scheme) : _text(std::move(text)), _scheme(std::move(scheme)) {}

    std::string _text;
    std::string _scheme;
};

}  // namespace host
