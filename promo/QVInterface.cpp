/*
 * Downloads the server configuration, keeps it in the user defaults and serves it from memory as
 * typed properties. startGet drives the whole path: BeginData, the request, storeReply, then
 * LoadData, which ends in FixData. The properties change only through their setters, LoadData and
 * FixData, so a stored value is not seen until LoadData runs. The key list macro yields the names,
 * the loading and the properties alike, which keeps them in step.
 */
#include "promo/QVInterface.h"

#include <nlohmann/json.hpp>

#include <set>

#include "base/ResetRegistry.h"
#include "host/app/SharedReference.h"
#include "host/data/Bundle.h"
#include "host/net/HttpClient.h"
#include "host/app/Log.h"
#include "host/data/UserDefaults.h"
#include "promo/QVJson.h"
#include "promo/QVSettings.h"
#include "shell/ios/NSStringWNAddition.h"

namespace {

const std::set<std::string>& configurationKeys() {
#define QV_KEY_NAME(key, Key) #key,
    static const std::set<std::string> keys{QV_CONFIGURATION_KEYS(QV_KEY_NAME, QV_KEY_NAME)};
#undef QV_KEY_NAME
    return keys;
}

// Accepts a number or a text, so both 1 and "1" in a reply load as 1; an absent key or another
// kind of value gives 0.
int32_t storedInteger(const host::UserDefaults& defaults, const char* key) {
    const std::optional<host::PlistValue> value = defaults.objectForKey(key);
    return value && (value->isNumber() || value->isString()) ? value->intValue() : 0;
}

std::string storedString(const host::UserDefaults& defaults, const char* key) {
    return defaults.stringForKey(key).value_or(std::string());
}

}  // namespace

namespace {
host::SharedReference<QVInterface> s_interface;
// A new process has made no configuration object: the next use makes it anew.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::QV_INTERFACE, [] { s_interface.reset(); });
}  // namespace

QVInterface& QVInterface::sharedInstance() {
    return s_interface.get([] { return new QVInterface(); });
}

bool QVInterface::isConfigurationKey(const std::string& key) {
    return configurationKeys().count(key) != 0;
}

// Blocks the calling thread while the request runs. BeginData must come before it, so that a
// switch sent in the reply replaces the "0" written there.
void QVInterface::startGet() {
    BeginData();
    host::Bundle& bundle = host::Bundle::main();
    const nlohmann::json request{{"app_bundle_id", bundle.identifier()},
                                 {"app_version", bundle.shortVersion()}};
    const std::string content = NSStringWNAddition::encodeNetData(
        NSStringWNAddition::stringFromJasonDict(request).value_or(std::string()));
    const std::string address =
        QVSettings::shared().configurationServer() + kConfigurationPath + "?content=" + content;
    host::log("%s", address.c_str());

    const host::HttpResult result =
        host::HttpClient::sendSynchronousRequest(host::UrlRequest(address, kTimeout));
    if (result.error) {
        host::log("configuration request failed: %s", result.error->description().c_str());
    } else if (result.response.statusCode < 200 || result.response.statusCode > 299) {
        // An error page is not a configuration, whatever it holds.
        host::log("configuration request failed: HTTP %ld", result.response.statusCode);
    } else {
        storeReply(result.body);
    }
    // Runs after a failure too: the properties then come from what earlier launches stored.
    LoadData();
    host::UserDefaults::standard().synchronize();
}

bool QVInterface::storeReply(const std::string& body) {
    const std::optional<nlohmann::json> reply = QVJson::parse(body);
    if (!reply || !reply->is_object()) {
        host::log("base data = (not a JSON object, %zu bytes)", body.size());
        return false;
    }
    // The values may carry keys: the log names how many came.
    host::log("base data = (%zu keys)", reply->size());
    host::UserDefaults& defaults = host::UserDefaults::standard();
    // Keys missing from the reply keep their stored values. So does a key sent as null, since
    // toPlist gives nothing for it.
    for (const auto& [key, value] : reply->items()) {
        if (!isConfigurationKey(key)) {
            host::log("configuration key ignored: \"%s\"", host::printable(key).c_str());
            continue;
        }
        if (std::optional<host::PlistValue> stored = QVJson::toPlist(value)) defaults.setObject(key, *stored);
    }
    return true;
}

// Each key expands to one setter call, such as setCtrl_pop_switch(storedInteger(defaults,
// "ctrl_pop_switch")). Properties without a stored value are reset to 0 or an empty text, so
// FixData has to come last or its fallbacks would be overwritten.
void QVInterface::LoadData() {
    const host::UserDefaults& defaults = host::UserDefaults::standard();
#define QV_LOAD_INT(key, Key) set##Key(storedInteger(defaults, #key));
#define QV_LOAD_STR(key, Key) set##Key(storedString(defaults, #key));
    QV_CONFIGURATION_KEYS(QV_LOAD_INT, QV_LOAD_STR)
#undef QV_LOAD_INT
#undef QV_LOAD_STR
    FixData();
}

// Clears the switch left by an earlier launch, so it can be on after startGet only if this
// launch's reply turns it on.
void QVInterface::BeginData() {
    host::UserDefaults::standard().setObject("itunes_update_ctrl_switch", "0");
}

// Fills the gaps in memory only; the user defaults are left as they are, so a key stored later
// takes over at the next load.
void QVInterface::FixData() {
    if (_ctrl_banner_iphone_id.empty()) _ctrl_banner_iphone_id = QVSettings::kMogoPhoneKey;
    if (_ctrl_banner_ipad_id.empty()) _ctrl_banner_ipad_id = QVSettings::kMogoPadKey;
}
