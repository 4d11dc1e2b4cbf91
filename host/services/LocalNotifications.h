#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"
#include "host/data/PlistValue.h"

namespace host {

// A local notification as the platform schedules it.
struct LocalNotification {
    enum class RepeatInterval { None, Day };

    // Seconds since 1970 (UTC).
    std::time_t fireDate = 0;
    RepeatInterval repeatInterval = RepeatInterval::None;
    std::string alertBody;
    // The zone the fire date is read in; "" means the device's local zone.
    std::string timeZone;
    // The platform's default sound when set.
    std::string soundName;
    PlistValue::Dictionary userInfo;
};

// The application's scheduled local notifications. This machine shows none: the schedule is kept for
// whoever asks (tests, a later host that shows them), as is the permission request.
class LocalNotifications {
public:
    static constexpr const char* kDefaultSoundName = "UILocalNotificationDefaultSoundName";
    // Where a notification about a tapped local notification carries it (a LocalNotification).
    static constexpr const char* kLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
    enum Type : unsigned { Badge = 1, Sound = 2, Alert = 4 };

    static LocalNotifications& shared();

    void scheduleLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return _scheduled; }

    void registerUserNotificationSettings(unsigned types);
    unsigned registeredTypes() const { return _registeredTypes; }
    int registrationCount() const { return _registrations; }

private:
    // Back to a new process: nothing scheduled or registered.
    static const LaunchStepRegistration s_launchStep;

    LocalNotifications() = default;
    std::vector<LocalNotification> _scheduled;
    unsigned _registeredTypes = 0;
    int _registrations = 0;
};

}  // namespace host
