#include "host/services/LocalNotifications.h"

namespace host {

LocalNotifications& LocalNotifications::shared() {
    static LocalNotifications notifications;
    return notifications;
}

void LocalNotifications::scheduleLocalNotification(const LocalNotification& notification) {
    scheduled_.push_back(notification);
}

void LocalNotifications::cancelAllLocalNotifications() {
    scheduled_.clear();
}

void LocalNotifications::registerUserNotificationSettings(unsigned types) {
    registeredTypes_ = types;
    ++registrations_;
}

}  // namespace host
