/*
 * Starts the analytics client and reads its remote parameters as typed values. Each reader goes
 * through parameter, which turns an empty text into an absent one, so that defaults are applied
 * alike for both.
 */
#include "promo/QVAnalyst.h"

#include "host/services/Analytics.h"
#include "host/data/PlistValue.h"
#include "promo/QVInterface.h"

namespace {

// The remote parameter when it is there and not empty.
std::optional<std::string> parameter(const std::string& key) {
    std::optional<std::string> value = host::Analytics::shared().onlineConfigParams(key);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

// The key and channel come from QVInterface, whose strings are empty until LoadData has run, so
// the configuration must be loaded first.
void QVAnalyst::start() {
    const QVInterface& configuration = QVInterface::sharedInstance();
    host::Analytics& analytics = host::Analytics::shared();
    analytics.startWithAppkey(configuration.umeng_code(), 0, configuration.umeng_Channel());
    analytics.updateOnlineConfigWithAppkey(configuration.umeng_code());
    analytics.setOnlineConfigLogEnabled(false);
}

void QVAnalyst::event(const std::string& eventId) {
    host::Analytics::shared().event(eventId);
}

std::string QVAnalyst::stringValue(const std::string& key, const std::string& defaultValue) {
    return parameter(key).value_or(defaultValue);
}

std::optional<std::string> QVAnalyst::stringValue(const std::string& key) {
    return parameter(key);
}

// The default serves only for an absent or empty parameter: "12ab" gives 12, and "ab" gives 0 even
// when the default is 5.
int32_t QVAnalyst::intValue(const std::string& key, int32_t defaultValue) {
    const std::optional<std::string> value = parameter(key);
    return value ? host::PlistValue(*value).intValue() : defaultValue;
}

int32_t QVAnalyst::intValue(const std::string& key) {
    return intValue(key, 0);
}

// A present value other than "1" is false even when the default is true, so "0" can switch off a
// flag that is on by default.
bool QVAnalyst::boolValue(const std::string& key, bool defaultValue) {
    const std::optional<std::string> value = parameter(key);
    return value ? *value == "1" : defaultValue;
}

bool QVAnalyst::boolValue(const std::string& key) {
    return boolValue(key, false);
}

float QVAnalyst::floatValue(const std::string& key, float defaultValue) {
    const std::optional<std::string> value = parameter(key);
    return value ? host::PlistValue(*value).floatValue() : defaultValue;
}

float QVAnalyst::floatValue(const std::string& key) {
    return floatValue(key, 0);
}
