/*
 * Names the carrier from the provider that was set, else from FERN_CARRIER_NAME, else gives none;
 * the launch step replaces the shared state with a fresh object.
 */
#include "host/net/TelephonyNetworkInfo.h"

#include <cstdlib>

namespace host {

TelephonyNetworkInfo& TelephonyNetworkInfo::shared() {
    static TelephonyNetworkInfo info;
    return info;
}

const LaunchStepRegistration TelephonyNetworkInfo::s_launchStep(LaunchStep::TELEPHONY_NETWORK_INFO,
                                                                [] { shared() = TelephonyNetworkInfo(); });

std::optional<TelephonyNetworkInfo::Carrier> TelephonyNetworkInfo::subscriberCellularProvider() const {
    // A provider set to null also ends here, hiding the variable.
    if (_providerSet) return _provider;
    if (const char* name = std::getenv("FERN_CARRIER_NAME"); name && *name) return Carrier{std::string(name)};
    return std::nullopt;
}

}  // namespace host
