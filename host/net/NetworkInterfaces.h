#pragma once

#include <map>
#include <optional>
#include <string>

namespace host {

// The kernel's view of the network interfaces, as the platform's interface lookup and routing-table
// query give it. The platform's primary interface is named "en0", which Linux has not: the name looked
// for can be set (FERN_PRIMARY_INTERFACE, or setPrimaryInterfaceName), and tests can give an
// interface a link-level address of their own.
class NetworkInterfaces {
public:
    // What the routing-table query answers for one interface.
    struct LinkLevelRecord {
        char name[16];
        unsigned char address[6];
    };

    // "en0" unless set otherwise.
    static std::string primaryInterfaceName();
    static void setPrimaryInterfaceName(std::optional<std::string> name);

    // The interface's index; 0 when there is no such interface.
    static unsigned indexForName(const std::string& name);
    // The routing-table query for one interface, sysctl-style: with no buffer it writes the size the
    // answer needs; with a buffer of at least that size it fills it. False when the interface has no
    // link-level address or the buffer is too small.
    static bool interfaceListQuery(unsigned index, void* buffer, size_t* length);

    // Makes the named interface exist with this address (tests); nothing removes every such one.
    static void setTestInterface(std::optional<std::string> name, const unsigned char address[6] = nullptr);
};

}  // namespace host
