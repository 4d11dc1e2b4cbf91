/*
 * Turns a server's JSON answer into a QVListReply by checking the kind of each value before taking
 * it, so an unexpected shape ends in a default or a failure flag. Numbers written as text go
 * through two prefix readers, which take what the text starts with and ignore the rest. Callers
 * are meant to ask succeeded first and then use the list or firstEntry. The values are copied out,
 * so the result does not need the parsed reply to stay alive.
 */
#include "promo/QVListReply.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "host/app/Log.h"

namespace {

constexpr long long kLargest = std::numeric_limits<long long>::max();
constexpr long long kSmallest = std::numeric_limits<long long>::min();

const char* skipBlanks(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

// The whole number a text starts with (after blanks and a sign), held to the range of long long; 0
// when it starts with none.
long long leadingInteger(const std::string& text) {
    const char* cursor = skipBlanks(text.c_str());
    bool negative = false;
    if (*cursor == '+' || *cursor == '-') negative = *cursor++ == '-';
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; std::isdigit(static_cast<unsigned char>(*cursor)); ++cursor) {
        const unsigned digit = static_cast<unsigned>(*cursor - '0');
        // The limit is 2^63, one above kLargest, so that the magnitude of kSmallest still fits.
        // After 922337203685477580 a digit 8 passes and gives exactly 2^63, while a 9 lowers the
        // quotient to 922337203685477579 and counts as overflow.
        if (magnitude > (static_cast<unsigned long long>(kLargest) + 1 - digit) / 10) {
            overflow = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // A magnitude of 2^63 cannot be negated as a long long, so it is answered here; "-12abc"
        // goes on to the next line and gives -12.
        if (overflow || magnitude > static_cast<unsigned long long>(kLargest)) return kSmallest;
        return -static_cast<long long>(magnitude);
    }
    if (overflow || magnitude > static_cast<unsigned long long>(kLargest)) return kLargest;
    return static_cast<long long>(magnitude);
}

// The decimal number a text starts with (blanks, sign, digits, a fraction, an exponent); 0 when it
// starts with none. Only decimal notation counts: no hexadecimal, no "inf" or "nan".
double leadingNumber(const std::string& text) {
    const char* start = skipBlanks(text.c_str());
    const char* cursor = start;
    if (*cursor == '+' || *cursor == '-') ++cursor;
    const char* digits = cursor;
    while (std::isdigit(static_cast<unsigned char>(*cursor))) ++cursor;
    bool any = cursor > digits;
    if (*cursor == '.') {
        const char* fraction = ++cursor;
        while (std::isdigit(static_cast<unsigned char>(*cursor))) ++cursor;
        any = any || cursor > fraction;
    }
    // A digit on either side of the point is enough: ".5" reads as 0.5 and "5." as 5, but "."
    // gives 0.
    if (!any) return 0;
    if (*cursor == 'e' || *cursor == 'E') {
        const char* exponent = cursor + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        // An "e" belongs to the number only when a digit follows: "2e3s" reads as 2000, "2em" as
        // 2.
        if (std::isdigit(static_cast<unsigned char>(*exponent))) {
            cursor = exponent;
            while (std::isdigit(static_cast<unsigned char>(*cursor))) ++cursor;
        }
    }
    // Too large comes back as infinity, too small as zero: both are judged by the reader.
    return std::strtod(std::string(start, cursor).c_str(), nullptr);
}

// A number without its fraction, held to the range of long long.
long long integerOf(double number) {
    if (std::isnan(number)) return 0;
    // 2^63 is exact as a double while kLargest is not, hence ">=" here and a plain "<" below,
    // where -2^63 still fits. Casting a value outside these bounds would be undefined.
    if (number >= 0x1p63) return kLargest;
    if (number < -0x1p63) return kSmallest;
    return static_cast<long long>(number);
}

}  // namespace

QVListReply QVListReply::read(const nlohmann::json& reply) {
    QVListReply result;
    // A reply without content keeps the defaults: it succeeds with status 0 and has no list.
    if (reply.is_null()) return result;
    if (!reply.is_object()) {
        host::log("list reply: not an object");
        result.statusReadable = false;
        return result;
    }
    if (auto status = reply.find("status"); status != reply.end()) {
        result.statusValue = *status;
        if (status->is_number_integer()) {
            // is_number_integer also holds for unsigned values, and one above kLargest would not
            // survive the signed read.
            result.status = status->is_number_unsigned() && status->get<unsigned long long>() > kLargest
                                ? kLargest
                                : status->get<long long>();
        } else if (status->is_number()) {
            result.status = integerOf(status->get<double>());
        } else if (status->is_string()) {
            result.status = leadingInteger(status->get_ref<const std::string&>());
        } else if (status->is_boolean()) {
            result.status = status->get<bool>() ? 1 : 0;
        } else {
            host::log("list reply: a status of the wrong kind");
            result.statusReadable = false;
        }
    }
    if (auto timer = reply.find("timer"); timer != reply.end()) {
        if (timer->is_number()) {
            result.timer = timer->get<double>();
        } else if (timer->is_string()) {
            result.timer = leadingNumber(timer->get_ref<const std::string&>());
        }
    }
    if (auto data = reply.find("data"); data != reply.end() && data->is_object()) {
        if (auto list = data->find("list"); list != data->end() && list->is_array()) result.list = *list;
    }
    return result;
}

std::string QVListReply::statusText() const {
    if (statusValue.is_string()) return host::printable(statusValue.get_ref<const std::string&>(), 200);
    // By default dump throws on invalid UTF-8; the replace handler keeps an error report from
    // failing on the very text it reports.
    return host::printable(statusValue.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace), 200);
}

// The pointer leads into this object's list, so it is good only while the reply lives and its list
// is unchanged. Later entries are not tried when the first is not an object.
const nlohmann::json* QVListReply::firstEntry() const {
    if (!list || list->empty() || !list->front().is_object()) return nullptr;
    return &list->front();
}
