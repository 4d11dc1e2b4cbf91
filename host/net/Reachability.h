#pragma once

#include <optional>

namespace host {

// The platform's reachability monitor for the general internet route. The machine's answer: reachable
// (reported as Wi-Fi) when a network interface other than loopback is up with an address, else not
// reachable; tests set the answer.
class Reachability {
public:
    enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

    static Reachability& reachabilityForInternetConnection();

    NetworkStatus currentReachabilityStatus() const;
    // Null: the machine's own status.
    void setStatus(std::optional<NetworkStatus> status) { _status = status; }

private:
    Reachability() = default;
    std::optional<NetworkStatus> _status;
};

}  // namespace host
