/*
 * Turns a user's action on an ad, or a tapped local notification, into one GET request to the
 * event log. The content starts as the device record, receives the event's own members and travels
 * as JSON text in the "content" parameter. Both kinds of event end in the same helper, which logs
 * the outcome and reports nothing back to the caller.
 */
#include "promo/QVADEvent.h"

#include <nlohmann/json.hpp>

#include "host/services/LocalNotifications.h"
#include "host/app/Log.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVADDeviceHelper.h"
#include "promo/QVJson.h"
#include "promo/QVRequestForm.h"
#include "promo/QVSettings.h"

namespace {

// Copies a scalar with its JSON type, so 7 stays a number and "7" a string. A missing key, a null,
// an array, an object, or an entry that is no object gives the empty string.
nlohmann::json memberOf(const nlohmann::json& entry, const char* key) {
    if (!entry.is_object()) return "";
    auto found = entry.find(key);
    if (found == entry.end() || found->is_null() || found->is_structured()) return "";
    return *found;
}

// `logName` is captured as a bare pointer and read when the reply comes, so it must outlive the
// request; both callers pass a string literal.
void send(std::optional<std::string> code, const nlohmann::json& content, std::optional<double> timeout,
          const char* logName) {
    QVRequestForm::Parameters parameters{
        {"content", NSStringQVAD::JSONStringFromObject(content).value_or("")}};
    // Without an ad unit the parameter is left out altogether, not sent empty.
    if (code) parameters["code"] = *code;
    QVRequestForm::GET(
        QVSettings::shared().eventLogServer() + QVADEvent::kEventPath, parameters, timeout,
        [logName](const nlohmann::json& reply) {
            // The replace handler substitutes invalid UTF-8, which dump would otherwise answer
            // with an exception inside the callback.
            const std::string text = reply.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
            host::log("%s success = %s", logName, host::printable(text, 200).c_str());
        },
        [logName](const host::Error& error) {
            host::log("%s error = %s", logName, error.description().c_str());
        });
}

}  // namespace

nlohmann::json QVADEvent::eventContent(const std::string& positionCode, const std::string& adFormat,
                                       const nlohmann::json& entry, const char* adIdKey,
                                       const std::string& action) {
    nlohmann::json content = QVADDeviceHelper::deviceInfoDict();
    content["position_code"] = positionCode;
    content["ad_format"] = adFormat;
    content["ad_list_id"] = memberOf(entry, "list_id");
    // The caller names the key of the id; the interstitial passes "pop_id".
    content["ad_id"] = memberOf(entry, adIdKey);
    content["ad_version"] = memberOf(entry, "update_increase");
    content["action"] = action;
    content["event_id"] = memberOf(entry, "event_id");
    return content;
}

void QVADEvent::eventRequest(const std::string& adUnitID, const nlohmann::json& content) {
    send(adUnitID, content, kViewEventTimeout, "event");
}

void QVADEvent::eventLocalNotification(const host::LocalNotification* notification) {
    if (!notification) return;
    nlohmann::json content = QVADDeviceHelper::deviceInfoDict();
    content["position_code"] = "PUSH消息";
    content["ad_format"] = "PUSH消息";
    content["ad_list_id"] = "0";
    content["ad_id"] = "0";
    content["ad_version"] = "0";
    content["action"] = "点击";
    auto msgId = notification->userInfo.find("msg_id");
    content["msg_id"] =
        msgId == notification->userInfo.end() ? nlohmann::json("") : QVJson::fromPlist(msgId->second);
    send(std::nullopt, content, std::nullopt, "QVADEvent");
}
