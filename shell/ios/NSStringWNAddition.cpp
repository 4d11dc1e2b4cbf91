/*
 * Gives text the forms the shell passes on: JSON, percent escapes, a MAC address, a time token,
 * digit padding and the pieces of a URL. Escaping and the address lookup are left to the functions
 * of PercentEscape. The padding pair works on UTF-16 units, going in through toUtf16 and out
 * through utf16ToUtf8, so its steps are counted in units and not in bytes. The methods share no
 * state of their own; the encoder draws on the process-wide std::rand sequence.
 */
#include "shell/ios/NSStringWNAddition.h"

#include <nlohmann/json.hpp>

#include <sys/time.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/StringUtils.h"
#include "host/app/Log.h"
#include "shell/ios/PercentEscape.h"

namespace {

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins both halves of a pair, and ++i consumes the second so that the loop does not
            // meet it again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;  // a surrogate standing alone has no UTF-8 form
        }
        // The first byte's high bits tell the length and each later byte carries six bits: 0x20AC
        // takes the three-byte branch and becomes E2 82 AC.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::u16string toUtf16(const std::string& text) {
    std::u16string out;
    // A failed conversion drops whatever was written so far; the encoder and the decoder then work
    // on an empty text and return an empty string.
    if (!fern::utf8ToUtf16(text, out)) out.clear();
    return out;
}

int leadingDigit(const std::u16string& text) {
    return !text.empty() && text[0] >= u'0' && text[0] <= u'9' ? text[0] - u'0' : 0;
}

// Empty parts are kept and there is at least one part: "a&&b" gives "a", "" and "b", and an empty
// text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t found; (found = text.find(separator, start)) != std::string::npos; start = found + 1) {
        parts.push_back(text.substr(start, found - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::optional<std::string> NSStringWNAddition::stringFromJasonDict(const nlohmann::json& object) {
    if (object.is_discarded()) {
        host::log("stringFromJasonDict error = %s", "the object is not JSON");
        return std::nullopt;
    }
    // Text that is not UTF-8 cannot be written: it becomes the replacement character.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string NSStringWNAddition::encodeNetData(const std::string& receiver) {
    // The text itself may be an identifier: the log tells only how long it is.
    host::log("url encode begin encypt = %zu bytes", receiver.size());
    const std::string out = percentEscape(receiver);
    host::log("url encode  encypt = %zu bytes", out.size());
    return out;
}

std::optional<std::string> NSStringWNAddition::decodeNetData(const std::string&) {
    return std::nullopt;
}

std::optional<std::string> NSStringWNAddition::macAddress() {
    static const MacAddressFailureTexts texts{"Error: if_nametoindex error/n", "Error: sysctl, take 1/n",
                                              "Could not allocate memory. error!/n", "Error: sysctl, take 2"};
    // The lower-case %02x does not settle the case of the result: primaryMacAddress turns the
    // finished text to upper case.
    return primaryMacAddress("%02x:%02x:%02x:%02x:%02x:%02x", texts);
}

std::string NSStringWNAddition::timeToken() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // Both fields are widened before the arithmetic, so the product cannot overflow a narrower
    // time type. 12 s and 345678 µs give 12345.
    const unsigned long long milliseconds = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                                            static_cast<unsigned long long>(now.tv_usec) / 1000ULL;
    // The largest 64-bit value has 20 digits, which fits with the terminating zero.
    char text[24];
    std::snprintf(text, sizeof text, "%llu", milliseconds);
    return text;
}

std::string NSStringWNAddition::SDKEncodeString(const std::string& receiver) {
    const std::u16string units = toUtf16(receiver);
    // The count comes from the first unit, which is also written first and unchanged, so the
    // decoder can read the same count from the padded text. "2ab" becomes 2, two digits, a, two
    // digits, b, two digits: nine units.
    const int digits = leadingDigit(units);
    std::u16string out;
    out.reserve(units.size() * static_cast<size_t>(digits + 1));
    for (char16_t unit : units) {
        out += unit;
        for (int i = 0; i < digits; ++i) out += static_cast<char16_t>(u'0' + std::rand() % 10);
    }
    return utf16ToUtf8(out);
}

std::string NSStringWNAddition::SDKDecodeString(const std::string& receiver) {
    const std::u16string units = toUtf16(receiver);
    // Each kept unit is followed by its filler, hence the extra one. Nine units starting with "2"
    // give step 3, and units 0, 3 and 6 are kept. A first character that is no digit gives step 1,
    // a plain copy; units left over after the last full step are dropped.
    const size_t step = static_cast<size_t>(leadingDigit(units)) + 1;
    std::u16string out;
    for (size_t i = 0; i < units.size() / step; ++i) out += units[i * step];
    return utf16ToUtf8(out);
}

nlohmann::json NSStringWNAddition::parseUrlAndPar(const std::string& receiver) {
    const size_t question = receiver.find('?');
    nlohmann::json result = nlohmann::json::array();
    // Without a question mark the position is npos, and substr then takes the whole text.
    result.push_back(receiver.substr(0, question));
    if (question == std::string::npos) return result;
    // Pieces are not unescaped, and a pair has as many entries as its piece has parts: "x" gives
    // ["x"], "x=1=2" gives ["x", "1", "2"], and a URL ending in "?" adds [""].
    for (const std::string& piece : split(receiver.substr(question + 1), '&')) {
        nlohmann::json pair = nlohmann::json::array();
        for (const std::string& part : split(piece, '=')) pair.push_back(part);
        result.push_back(pair);
    }
    return result;
}
