#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace host {
struct LocalNotification;
}

// The cross-promotion event log: what the user saw and did with an in-house ad, sent fire-and-forget
// to the maker's event-log server; the reply is only logged.
class QVADEvent {
public:
    static constexpr const char* kEventPath = "/ao2/u3d_useradlog.php";
    // The views' events wait this long; the tapped-notification event the platform's default.
    static constexpr double kViewEventTimeout = 60.0;

    // A fresh device record with the event's members. List values go back as they came (a number stays
    // a number); a missing one is sent as the empty string.
    static nlohmann::json eventContent(const std::string& positionCode, const std::string& adFormat,
                                       const nlohmann::json& entry, const char* adIdKey,
                                       const std::string& action);
    // One view event ("code" is the view's ad unit), logged "event success/error = ...".
    static void eventRequest(const std::string& adUnitID, const nlohmann::json& content);
    // The tapped-notification event; nothing without a notification.
    static void eventLocalNotification(const host::LocalNotification* notification);
};
