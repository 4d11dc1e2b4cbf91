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
    void setStatus(std::optional<NetworkStatus> status) { _status = status; }
    // Back to the state of a fresh process (for tests): the machine's own status.
    void reset() { _status.reset(); }

private:
    Reachability() = default;
    std::optional<NetworkStatus> _status;
};

}  // namespace host
