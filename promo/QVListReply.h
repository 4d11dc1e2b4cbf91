#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// What the promotion lists answer (banner list, interstitial list, notification schedule): a status,
// for the banner a refresh period, and the entries in "data"."list". Anything of another shape reads as
// absent or as a failure, never as a crash.
struct QVListReply {
    // "status" read as an integer: a number without its fraction, or the whole number a string starts
    // with (0 when it starts with none). A missing status, or a reply without content, reads as 0.
    long long status = 0;
    // False when the status is a value no integer can be read from (null, an array, an object), or
    // the reply is not an object: a failure like any status other than 0.
    bool statusReadable = true;
    // The status as it came, for error reports; null when there was none.
    nlohmann::json statusValue;
    // "timer" read as seconds, a number or the number a string starts with; 0 when missing or
    // unreadable. Whether it can serve as a period is the reader's judgement.
    double timer = 0;
    // "data"."list" when it is an array (possibly empty).
    std::optional<nlohmann::json> list;

    static QVListReply read(const nlohmann::json& reply);
    bool succeeded() const { return statusReadable && status == 0; }
    // The status for an error's user information: its text, or the JSON of what stood there.
    std::string statusText() const;
    // The first entry when there is one and it is an object.
    const nlohmann::json* firstEntry() const;
};
