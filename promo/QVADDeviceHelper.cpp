#include "promo/QVADDeviceHelper.h"

#include <nlohmann/json.hpp>

#include "host/data/Bundle.h"
#include "host/app/Device.h"
#include "host/services/DeviceIdentity.h"
#include "host/net/Reachability.h"
#include "host/net/TelephonyNetworkInfo.h"
#include "host/data/UserDefaults.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVSettings.h"
#include "shell/ios/PercentEscape.h"

nlohmann::json QVADDeviceHelper::deviceInfoDict() {
    host::DeviceIdentity& identity = host::DeviceIdentity::current();
    host::Bundle& bundle = host::Bundle::main();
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
    static const std::string identifier = NSStringQVAD::MD5Hash(
        idfa() + "," + macAddress().value_or(std::string()) + "," + QVSettings::kDeviceSalt);
    return identifier;
}

std::optional<std::string> QVADDeviceHelper::macAddress() {
    static std::optional<std::string> found;
    if (!found) {
        static const MacAddressFailureTexts texts{"Error: if_nametoindex error\n", "Error: sysctl, take 1\n",
                                                  "Could not allocate memory. error!\n",
                                                  "Error: sysctl, take 2\n"};
        found = primaryMacAddress("%02x:%02x:%02x:%02x:%02x:%02x", texts);
    }
    return found;
}

std::string QVADDeviceHelper::idfa() {
    return host::DeviceIdentity::current().advertisingIdentifier();
}

std::optional<std::string> QVADDeviceHelper::systemLanguage() {
    static std::optional<std::string> found;
    if (!found) {
        const std::optional<host::PlistValue::Array> languages =
            host::UserDefaults::standard().arrayForKey("AppleLanguages");
        if (languages && !languages->empty() && languages->front().isString())
            found = languages->front().string();
    }
    return found;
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
    if (host::Device::current().idiom == host::Idiom::Pad) return std::string();
    static host::TelephonyNetworkInfo& info = host::TelephonyNetworkInfo::shared();
    const std::optional<host::TelephonyNetworkInfo::Carrier> provider = info.subscriberCellularProvider();
    return provider && provider->carrierName ? *provider->carrierName : std::string();
}

std::string QVADDeviceHelper::deviceModel() {
    static const std::string model = host::DeviceIdentity::current().machine();
    return model;
}

std::string QVADDeviceHelper::bundleName() {
    return host::Bundle::main().identifier();
}

std::string QVADDeviceHelper::bundleShortVersion() {
    return host::Bundle::main().shortVersion();
}
