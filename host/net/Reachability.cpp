/*
 * Reports reachability by scanning the machine's interfaces afresh on each call, unless a set
 * status takes precedence. A single shared instance holds that status, and the launch step clears
 * it. Nothing is sent to the network, so the answer does not prove that a remote host responds.
 */
#include "host/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "host/app/LaunchRegistry.h"

namespace host {

Reachability& Reachability::reachabilityForInternetConnection() {
    static Reachability reachability;
    return reachability;
}

namespace {
// A new process answers with the machine's own status.
const LaunchStepRegistration s_launchStep(LaunchStep::REACHABILITY, [] {
    Reachability::reachabilityForInternetConnection().setStatus({});
});
}  // namespace

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const {
    if (_status) return *_status;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkStatus::NotReachable;
    bool reachable = false;
    for (ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP)) continue;
        const int family = entry->ifa_addr->sa_family;
        // Link-level entries do not count: an interface that is up but has no IPv4 or IPv6 address
        // leaves the answer unchanged.
        reachable = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return reachable ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
}

}  // namespace host
