/*
 * Fetches a list of daily reminders, keeps it in memory and in the user defaults, and turns it
 * into repeating local notifications. Construction starts the request, and the answer replaces the
 * list or, on failure, brings back the stored one. Fetching does not schedule anything:
 * schedeuleAll works on whatever list is there when it is called, so it has to come after the
 * answer to use the new entries. A tapped notification returns through the notification centre, is
 * logged, and may open the splash interstitial.
 */
#include "promo/QVLocalNotificationCenter.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "base/ResetRegistry.h"
#include "host/app/SharedReference.h"
#include "host/data/Bundle.h"
#include "host/app/Log.h"
#include "host/app/NotificationCenter.h"
#include "host/data/UserDefaults.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVADDeviceHelper.h"
#include "promo/QVADEvent.h"
#include "promo/QVAdManager.h"
#include "promo/QVJson.h"
#include "promo/QVListReply.h"
#include "promo/QVRequestForm.h"
#include "promo/QVSettings.h"

namespace {

// "HH:mm:ss" exactly, within a day.
bool readTimeOfDay(const std::string& text, int& hours, int& minutes, int& seconds) {
    // The length is checked first, so the fixed positions below exist. "9:30:00" has seven
    // characters and is refused.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    hours = (text[0] - '0') * 10 + (text[1] - '0');
    minutes = (text[3] - '0') * 10 + (text[4] - '0');
    seconds = (text[6] - '0') * 10 + (text[7] - '0');
    // The outputs are already written when the range check fails, so they mean something only
    // after true; "24:00:00" leaves 24 in hours and answers false.
    return hours < 24 && minutes < 60 && seconds < 60;
}

// A missing key and a value that is not a string both read as empty text. For the time that means
// the entry is skipped, for the message an empty alert body.
std::string textOf(const nlohmann::json& entry, const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

namespace {
host::SharedReference<QVLocalNotificationCenter> s_center;
// A new process has made no centre: the next use makes it anew.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::QV_LOCAL_NOTIFICATION_CENTER,
                                                [] { s_center.reset(); });
}  // namespace

QVLocalNotificationCenter& QVLocalNotificationCenter::sharedCenter() {
    return s_center.get([] { return new QVLocalNotificationCenter(); });
}

// The two splash functions and the clock are plain function members, so each can be replaced after
// construction.
QVLocalNotificationCenter::QVLocalNotificationCenter()
    : isSplashInterstitialLoaded([] { return QVAdManager::sharedInstance().isSplashInterstitialLoaded(); }),
      showSplashInterstitial([] { QVAdManager::sharedInstance().showSplashInterstitial(); }),
      _now([] { return std::time(nullptr); }) {
    requestData();
    host::NotificationCenter::defaultCenter().addObserver(
        this, kDidReceiveLocalNotification,
        [this](const host::Notification& notification) { handle_NotificationEvent(notification); });
}

QVLocalNotificationCenter::~QVLocalNotificationCenter() {
    // The observer's handler holds this object's address, so it must be gone before the object is.
    host::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVLocalNotificationCenter::requestData() {
    const nlohmann::json content{{"app_bundle_id", QVADDeviceHelper::bundleName()},
                                 {"app_version", QVADDeviceHelper::bundleShortVersion()}};
    const std::string address = QVSettings::shared().configurationServer() + kSchedulePath;
    const QVRequestForm::Parameters parameters{
        {"content", NSStringQVAD::JSONStringFromObject(content).value_or(std::string())}};
    host::log("task = %s", QVRequestForm::addressWithParameters(address, parameters).c_str());
    QVRequestForm::GET(
        address, parameters, std::nullopt,
        [this](const nlohmann::json& reply) {
            const QVListReply list = QVListReply::read(reply);
            // A reply that arrives but reports a failure is treated like a failed request: the
            // stored list stays as it is and is used again.
            if (!list.succeeded()) {
                useStoredList();
                return;
            }
            // A successful reply without a list is taken at its word: the list in memory is
            // cleared and the stored one removed, so old reminders do not come back with the next
            // failure.
            _dataArray = list.list;
            host::UserDefaults& defaults = host::UserDefaults::standard();
            if (list.list) {
                // The dereference relies on toPlist being empty only for a null, and the list is
                // known to be an array here. Nulls inside the entries are lost in the stored copy
                // but stay in _dataArray.
                defaults.setObject(kStoredListKey, *QVJson::toPlist(*list.list));
            } else {
                defaults.removeObject(kStoredListKey);
            }
            defaults.synchronize();
        },
        [this](const host::Error& error) {
            host::log("notification schedule request failed: %s", error.description().c_str());
            useStoredList();
        });
}

void QVLocalNotificationCenter::useStoredList() {
    const std::optional<host::PlistValue> stored =
        host::UserDefaults::standard().objectForKey(kStoredListKey);
    // Stored data of another type counts as no list, and the list in memory is then dropped too.
    if (stored && stored->type() == host::PlistValue::Type::Array) {
        _dataArray = QVJson::fromPlist(*stored);
    } else {
        _dataArray.reset();
    }
}

void QVLocalNotificationCenter::schedeuleAll() {
    // Cancelling comes first because the notifications repeat daily: without it a second call
    // would add every reminder again. It also happens when there is no list, which leaves nothing
    // scheduled.
    cancelALL();
    // setDataArray accepts any JSON value, so the kind is checked again before the loop.
    if (!_dataArray || !_dataArray->is_array()) return;
    for (const nlohmann::json& entry : *_dataArray) {
        if (!entry.is_object()) {
            host::log("notification schedule: an entry that is not an object is skipped");
            continue;
        }
        scheduleNotificationWithTargetTime(textOf(entry, "msg_sending_time"), textOf(entry, "msg_content"),
                                           entry);
    }
}

void QVLocalNotificationCenter::cancelALL() {
    host::LocalNotifications::shared().cancelAllLocalNotifications();
}

void QVLocalNotificationCenter::scheduleNotificationWithTargetTime(const std::string& time,
                                                                   const std::string& message,
                                                                   const nlohmann::json& userInfo) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!readTimeOfDay(time, hours, minutes, seconds)) {
        host::log("notification schedule: \"%s\" is not a time of day; entry skipped",
                  host::printable(time).c_str());
        return;
    }
    const std::time_t now = _now();
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hours;
    local.tm_min = minutes;
    local.tm_sec = seconds;
    // -1 lets mktime work out whether daylight saving time applies at the new time of day, instead
    // of keeping the flag that belonged to the present moment.
    local.tm_isdst = -1;
    std::time_t target = std::mktime(&local);
    // A time already past today moves on by 86400 seconds. At 18:00:00, "09:30:00" lies 30600
    // seconds back and so ends up 55800 seconds ahead, while "20:00:00" stays today, as does a
    // time equal to now.
    if (now > target) target += 86400;

    std::tm shown{};
    localtime_r(&target, &shown);
    // The format fills 19 characters and a closing zero, well within the buffer. This text is only
    // for the log; target itself is what gets scheduled.
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &shown);
    host::log("targetDate = %s", text);
    scheduleNotification(target, message, true, "", 1, host::LocalNotification::RepeatInterval::Day,
                         userInfo);
}

void QVLocalNotificationCenter::scheduleNotification(std::time_t fireDate, const std::string& message,
                                                     bool sound, const std::string&, int,
                                                     host::LocalNotification::RepeatInterval repeatInterval,
                                                     const nlohmann::json& userInfo) {
    host::LocalNotification notification;
    notification.repeatInterval = repeatInterval;
    notification.fireDate = fireDate;
    notification.alertBody = message;
    if (sound) notification.soundName = host::LocalNotifications::kDefaultSoundName;
    // The whole server entry travels with the notification, so a tap can be matched to it. A value
    // that does not convert to a dictionary is left off, and the notification is still scheduled.
    std::optional<host::PlistValue> info = QVJson::toPlist(userInfo);
    if (info && info->type() == host::PlistValue::Type::Dictionary)
        notification.userInfo = info->dictionary();
    // Registered before each scheduling, since the platform shows alerts and plays sounds only for
    // kinds the app has registered.
    registerUserNotification();
    host::LocalNotifications::shared().scheduleLocalNotification(notification);
}

void QVLocalNotificationCenter::registerUserNotification() {
    host::LocalNotifications::shared().registerUserNotificationSettings(
        host::LocalNotifications::Alert | host::LocalNotifications::Badge | host::LocalNotifications::Sound);
}

void QVLocalNotificationCenter::handle_NotificationEvent(const host::Notification& notification) {
    const host::LocalNotification* tapped = nullptr;
    auto entry = notification.userInfo.find(host::LocalNotifications::kLocalNotificationKey);
    // The pointer form of any_cast gives null for a value of another type instead of throwing. The
    // event is logged with null then, as it is when the key is missing.
    if (entry != notification.userInfo.end()) tapped = std::any_cast<host::LocalNotification>(&entry->second);
    QVADEvent::eventLocalNotification(tapped);
    // Calling an empty std::function throws, so both are tested before use. The splash does not
    // depend on a tapped notification having been found.
    if (isSplashInterstitialLoaded && isSplashInterstitialLoaded() && showSplashInterstitial)
        showSplashInterstitial();
}
