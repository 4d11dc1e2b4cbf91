/*
 * Records scheduled notifications in order, and the last registered types with a count of
 * registrations; nothing here delivers a notification. At its launch step the shared instance is
 * overwritten with a new one, which drops what was recorded.
 */
#include "host/services/LocalNotifications.h"

namespace host {

LocalNotifications& LocalNotifications::shared() {
    static LocalNotifications notifications;
    return notifications;
}

const LaunchStepRegistration LocalNotifications::s_launchStep(LaunchStep::LOCAL_NOTIFICATIONS,
                                                              [] { shared() = LocalNotifications(); });

void LocalNotifications::scheduleLocalNotification(const LocalNotification& notification) {
    _scheduled.push_back(notification);
}

void LocalNotifications::cancelAllLocalNotifications() {
    _scheduled.clear();
}

void LocalNotifications::registerUserNotificationSettings(unsigned types) {
    _registeredTypes = types;
    ++_registrations;
}

}  // namespace host
