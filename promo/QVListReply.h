#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// What the promotion lists answer (banner list, interstitial list, notification schedule): a status,
// for the banner a refresh period, and the entries in "data"."list". Anything of another shape reads as
// absent, never as a crash.
struct QVListReply {
    // A refresh period is held within these bounds (seconds): a server cannot make a timer spin.
    static constexpr double kMinimumTimer = 5.0;
    static constexpr double kMaximumTimer = 86400.0;

    // A number, or a string holding a whole number.
    std::optional<long long> status;
    std::optional<double> timer;
    // "data"."list" when it is an array (possibly empty).
    std::optional<nlohmann::json> list;

    static QVListReply read(const nlohmann::json& reply);
    bool succeeded() const { return status && *status == 0; }
    // The first entry when there is one and it is an object.
    const nlohmann::json* firstEntry() const;
};
