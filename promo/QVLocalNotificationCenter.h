#pragma once

#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "host/services/LocalNotifications.h"

namespace host {
struct Notification;
}

// Daily reminder notifications scheduled by the maker's server: the list is fetched (the last good one
// is kept in the user defaults), turned into repeating local notifications on request, and a tapped
// one is logged to the event log. Nothing in the game starts it.
class QVLocalNotificationCenter {
public:
    static constexpr const char* kSchedulePath = "/ao2/u3d_pc.php";
    static constexpr const char* kStoredListKey = "QV_LocalNotifications";
    static constexpr const char* kDidReceiveLocalNotification = "kUnityDidReceiveLocalNotification";

    // Made at the first use, once however many threads ask at once.
    static QVLocalNotificationCenter& sharedCenter();

    void requestData();
    void schedeuleAll();
    void cancelALL();
    // An entry whose time does not read as "HH:mm:ss" is skipped with a log line.
    void scheduleNotificationWithTargetTime(const std::string& time, const std::string& message,
                                            const nlohmann::json& userInfo);
    void scheduleNotification(std::time_t fireDate, const std::string& message, bool sound,
                              const std::string& alarmID, int badges,
                              host::LocalNotification::RepeatInterval repeatInterval,
                              const nlohmann::json& userInfo);
    void registerUserNotification();
    // The tapped local notification rides in the user info under LocalNotifications::kLocalNotificationKey.
    void handle_NotificationEvent(const host::Notification& notification);

    const std::optional<nlohmann::json>& dataArray() const { return _dataArray; }
    void setDataArray(std::optional<nlohmann::json> list) { _dataArray = std::move(list); }

    // "Now" for the schedule (tests set their own).
    void setCurrentTime(std::function<std::time_t()> now) { _now = std::move(now); }
    // The splash interstitial a tapped reminder opens with: the ad manager's unless replaced.
    std::function<bool()> isSplashInterstitialLoaded;
    std::function<void()> showSplashInterstitial;

    QVLocalNotificationCenter(const QVLocalNotificationCenter&) = delete;
    QVLocalNotificationCenter& operator=(const QVLocalNotificationCenter&) = delete;
    ~QVLocalNotificationCenter();

private:
    QVLocalNotificationCenter();
    void useStoredList();

    std::optional<nlohmann::json> _dataArray;
    std::function<std::time_t()> _now;
};
