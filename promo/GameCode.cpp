/*
 * Builds an install ping from the device's name and identifiers and sends it as one request.
 * makeCode takes the address from pingAddress, which joins the tracking server, the app key and
 * the query values, and no state is kept between calls.
 */
#include "promo/GameCode.h"

#include "host/services/DeviceIdentity.h"
#include "host/net/UrlConnection.h"
#include "promo/QVSettings.h"
#include "shell/ios/PercentEscape.h"

std::shared_ptr<GameCode> GameCode::initCode() {
    return std::make_shared<GameCode>();
}

std::string GameCode::pingAddress() {
    // The device name is escaped as one query value: "&", "=", "?" and "#" in it cannot break the query.
    const std::string name = percentEscape(host::DeviceIdentity::current().name());
    // An address that cannot be read leaves its parameter empty, as in "&mac=&idfa=...", so the
    // query keeps the same keys.
    return QVSettings::shared().installTrackingServer() + "/ping/" + QVSettings::kAnalyticsAppKey +
           "/?devicename=" + name + "&mac=" + macString().value_or(std::string()) + "&idfa=" + idfaString() +
           "&idfv=" + idfvString();
}

void GameCode::makeCode() {
    host::UrlConnection::connectionWithRequest(host::UrlRequest(pingAddress()), nullptr, true);
}

std::optional<std::string> GameCode::macString() {
    static const MacAddressFailureTexts texts{"Error: if_nametoindex error\n", "Error: sysctl, take 1\n",
                                              "Could not allocate memory. error!\n",
                                              "Error: sysctl, take 2\n"};
    // Each byte takes two upper-case digits: 0x0A prints as "0A", and six bytes give 17 characters
    // with the colons.
    return primaryMacAddress("%02X:%02X:%02X:%02X:%02X:%02X", texts);
}

std::string GameCode::idfaString() {
    return host::DeviceIdentity::current().advertisingIdentifier();
}

std::string GameCode::idfvString() {
    return host::DeviceIdentity::current().identifierForVendor().value_or(std::string());
}
