/*
 * Builds the JSON record that describes the device, the app and the connection, and supplies its
 * single values. Four values sit in one process-wide struct and are filled on first request, while
 * the advertising identifier, the connection and the carrier are read anew on each call. The
 * unique identifier is hashed from the advertising identifier and the MAC address, so asking for
 * it can fill the MAC address too. The launch step empties the struct, and the next call then
 * works the values out again.
 */
#include "promo/QVADDeviceHelper.h"

#include <nlohmann/json.hpp>

#include "base/ResetRegistry.h"
#include "host/data/Bundle.h"
#include "host/app/Device.h"
#include "host/services/DeviceIdentity.h"
#include "host/net/Reachability.h"
#include "host/net/TelephonyNetworkInfo.h"
#include "host/data/UserDefaults.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVSettings.h"
#include "shell/ios/PercentEscape.h"

namespace {

// The values worked out once per process.
struct Found {
    std::optional<std::string> uniqueIdentifier;
    // Empty means not worked out yet, or that the last lookup gave nothing; for this value and the
    // language the next call then tries again.
    std::optional<std::string> macAddress;
    std::optional<std::string> systemLanguage;
    std::optional<std::string> deviceModel;
};

// A function-local static is built on first use, so it is ready however early in static
// initialisation a caller comes.
Found& found() {
    static Found values;
    return values;
}

// A new process has worked none of them out yet.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::QV_AD_DEVICE_HELPER,
                                                [] { found() = Found(); });

}  // namespace

nlohmann::json QVADDeviceHelper::deviceInfoDict() {
    host::DeviceIdentity& identity = host::DeviceIdentity::current();
    host::Bundle& bundle = host::Bundle::main();
    // Each element is a pair that starts with a string, which is what makes nlohmann::json read
    // the braces as an object and not as an array.
    return nlohmann::json{
        {"device_type", deviceModel()},
        {"device_name", identity.name()},
        {"device_idfa", idfa()},
        {"device_mac", macAddress().value_or(std::string())},
        {"unique_id", uniqueIdentifier()},
        {"os_platform", identity.systemName() + " " + identity.systemVersion()},
        {"os_language", systemLanguage().value_or(std::string())},
        {"connection_type", connectionInfo()},
        {"carrier_name", carrier()},
        {"app_name", bundle.infoString("CFBundleName")},
        {"app_bundle_id", bundleName()},
        {"app_version", bundleShortVersion()},
    };
}

std::string QVADDeviceHelper::uniqueIdentifier() {
    std::optional<std::string>& identifier = found().uniqueIdentifier;
    if (!identifier) {
        // Without a MAC address both commas remain, so the hashed text is "idfa,,salt". The result
        // is kept, so an advertising identifier that changes later does not alter it within the
        // process.
        identifier = NSStringQVAD::MD5Hash(idfa() + "," + macAddress().value_or(std::string()) + "," +
                                           QVSettings::kDeviceSalt);
    }
    return *identifier;
}

std::optional<std::string> QVADDeviceHelper::macAddress() {
    std::optional<std::string>& address = found().macAddress;
    if (!address) {
        static const MacAddressFailureTexts texts{"Error: if_nametoindex error\n", "Error: sysctl, take 1\n",
                                                  "Could not allocate memory. error!\n",
                                                  "Error: sysctl, take 2\n"};
        // The pattern pads a byte to two lower-case hex digits, so 10 becomes "0a". This text goes
        // into the hash of the unique identifier, and another spelling would change that too.
        address = primaryMacAddress("%02x:%02x:%02x:%02x:%02x:%02x", texts);
    }
    return address;
}

std::string QVADDeviceHelper::idfa() {
    return host::DeviceIdentity::current().advertisingIdentifier();
}

std::optional<std::string> QVADDeviceHelper::systemLanguage() {
    std::optional<std::string>& language = found().systemLanguage;
    if (!language) {
        const std::optional<host::PlistValue::Array> languages =
            host::UserDefaults::standard().arrayForKey("AppleLanguages");
        // Only the first entry counts: "fr-FR" and "en-US" in that order give "fr-FR". A missing
        // or empty list, or a first entry that is not a string, leaves the value unset.
        if (languages && !languages->empty() && languages->front().isString())
            language = languages->front().string();
    }
    return language;
}

std::string QVADDeviceHelper::connectionInfo() {
    using Status = host::Reachability::NetworkStatus;
    switch (host::Reachability::reachabilityForInternetConnection().currentReachabilityStatus()) {
        case Status::ReachableViaWiFi:
            return "Wifi";
        case Status::ReachableViaWWAN:
            return "Carrier";
        default:
            return "NotReachable";
    }
}

std::string QVADDeviceHelper::carrier() {
    // Tablets leave before the static below is initialised, so this method does not ask for the
    // telephony object there.
    if (host::Device::current().idiom == host::Idiom::Pad) return std::string();
    static host::TelephonyNetworkInfo& info = host::TelephonyNetworkInfo::shared();
    const std::optional<host::TelephonyNetworkInfo::Carrier> provider = info.subscriberCellularProvider();
    // Two things can be absent, the provider itself and its name; both end as the empty string.
    return provider && provider->carrierName ? *provider->carrierName : std::string();
}

std::string QVADDeviceHelper::deviceModel() {
    std::optional<std::string>& model = found().deviceModel;
    if (!model) model = host::DeviceIdentity::current().machine();
    return *model;
}

std::string QVADDeviceHelper::bundleName() {
    return host::Bundle::main().identifier();
}

std::string QVADDeviceHelper::bundleShortVersion() {
    return host::Bundle::main().shortVersion();
}
