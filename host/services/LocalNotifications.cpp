#include "host/services/LocalNotifications.h"

namespace host {

void LocalNotifications::reset() {
    *this = LocalNotifications();
}

LocalNotifications& LocalNotifications::shared() {
    static LocalNotifications notifications;
    return notifications;
}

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
