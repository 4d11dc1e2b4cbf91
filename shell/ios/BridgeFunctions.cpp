#include "shell/ios/BridgeFunctions.h"

#include "host/Analytics.h"

void logAnalyticsEvent(const char* eventId) {
    host::Analytics::shared().event(eventId ? eventId : "(null)");
}
