#pragma once

#include <optional>
#include <string>

#include "host/app/LaunchRegistry.h"

namespace host {

// The mobile carrier the device subscribes to. This machine has none unless FERN_CARRIER_NAME or a test
// names one.
class TelephonyNetworkInfo {
public:
    struct Carrier {
        std::optional<std::string> carrierName;
    };

    static TelephonyNetworkInfo& shared();

    std::optional<Carrier> subscriberCellularProvider() const;
    void setProvider(std::optional<Carrier> carrier) {
        _provider = std::move(carrier);
        _providerSet = true;
    }

private:
    // Back to a new process: the machine's own answer.
    static const LaunchStepRegistration s_launchStep;

    TelephonyNetworkInfo() = default;
    std::optional<Carrier> _provider;
    bool _providerSet = false;
};

}  // namespace host
