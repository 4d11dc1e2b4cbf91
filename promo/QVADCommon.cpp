/*
 * Fetches the addresses of the promotion lists from the configuration server and keeps them for
 * the whole process. requestApiSuccess sends the app's bundle name and version, stores what the
 * reply holds and then calls the caller back; the getters read the stored values without any
 * request. They return nothing until a reply has supplied the address.
 */
#include "promo/QVADCommon.h"

#include <nlohmann/json.hpp>

#include "base/ResetRegistry.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVADDeviceHelper.h"
#include "promo/QVRequestForm.h"
#include "promo/QVSettings.h"

namespace {

struct ListAddresses {
    std::optional<std::string> banner;
    std::optional<std::string> interstitial;
    std::optional<std::string> fixed;
};

// A local static is built on first use, so the order in which files initialise their globals does
// not matter.
ListAddresses& addresses() {
    static ListAddresses stored;
    return stored;
}

// A new process has received no addresses.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::QV_AD_COMMON,
                                                [] { addresses() = ListAddresses(); });

// A reply that is not an object, a missing key and a value that is not a string all count as no
// address. An empty string is kept as it came.
std::optional<std::string> addressIn(const nlohmann::json& reply, const char* key) {
    if (!reply.is_object()) return std::nullopt;
    auto found = reply.find(key);
    if (found == reply.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

void QVADCommon::requestApiSuccess(Success success, Failure failure) {
    const nlohmann::json content{{"app_bundle_id", QVADDeviceHelper::bundleName()},
                                 {"app_version", QVADDeviceHelper::bundleShortVersion()}};
    // The JSON text travels as the single query field "content".
    QVRequestForm::GET(
        QVSettings::shared().configurationServer() + kAddressPath,
        {{"content", NSStringQVAD::JSONStringFromObject(content).value_or(std::string())}}, std::nullopt,
        [success](const nlohmann::json& reply) {
            ListAddresses& stored = addresses();
            // All three are assigned before the callback, so it can already use the getters. A
            // reply with only "ctrl_left_banner_list_url" sets the banner address and clears the
            // other two.
            stored.fixed = addressIn(reply, "ctrl_fixed_pop_list_url");
            stored.banner = addressIn(reply, "ctrl_left_banner_list_url");
            stored.interstitial = addressIn(reply, "ctrl_left_pop_list_url");
            if (success) success(stored.banner, stored.interstitial, stored.fixed);
        },
        [failure](const host::Error& error) {
            if (failure) failure(error);
        });
}

std::optional<std::string> QVADCommon::adBannerUrl() {
    return addresses().banner;
}

std::optional<std::string> QVADCommon::adInterstialUrl() {
    return addresses().interstitial;
}
