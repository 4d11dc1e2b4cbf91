/*
 * Answers queries for an interface's name, index and link-level address, with two process-wide
 * overrides in front of the kernel: a primary name and a single test interface. A caller turns a
 * name into an index, then passes the index to the list query, first for the size and then for the
 * data. The overrides are statics without a lock, and the launch step clears both.
 */
#include "host/net/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/app/LaunchRegistry.h"

namespace host {

namespace {

// Test interfaces live above the kernel's indexes.
constexpr unsigned kTestIndex = 0x7fff0001;

struct TestInterface {
    std::string name;
    unsigned char address[6];
};

std::optional<std::string>& primaryName() {
    static std::optional<std::string> name;
    return name;
}

std::optional<TestInterface>& testInterface() {
    static std::optional<TestInterface> interface;
    return interface;
}

// A new process looks for the platform's name and has no interface of a test's.
const LaunchStepRegistration s_launchStep(LaunchStep::NETWORK_INTERFACES, [] {
    primaryName().reset();
    testInterface().reset();
});

// Resolves the index to a name first, because getifaddrs lists entries by name; `record` is
// written only when a match is found.
bool kernelAddress(unsigned index, NetworkInterfaces::LinkLevelRecord& record) {
    char name[IF_NAMESIZE] = {};
    if (!::if_indextoname(index, name)) return false;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // An entry may have no address at all, so the null check must come before the family is
        // read. The same interface also appears with its IP addresses; only the AF_PACKET entry
        // carries the hardware address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        if (std::strcmp(entry->ifa_name, name) != 0) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // The record has room for exactly six bytes, so addresses of other lengths are passed
        // over.
        if (link->sll_halen != 6) continue;
        std::memset(&record, 0, sizeof record);
        std::snprintf(record.name, sizeof record.name, "%s", name);
        std::memcpy(record.address, link->sll_addr, 6);
        found = true;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace

std::string NetworkInterfaces::primaryInterfaceName() {
    // Only the presence of a name is tested here: an empty string that was set still wins over the
    // environment, while an empty variable counts as unset.
    if (primaryName()) return *primaryName();
    if (const char* name = std::getenv("FERN_PRIMARY_INTERFACE"); name && *name) return name;
    return "en0";
}

void NetworkInterfaces::setPrimaryInterfaceName(std::optional<std::string> name) {
    primaryName() = std::move(name);
}

unsigned NetworkInterfaces::indexForName(const std::string& name) {
    // Looked up first, so a test interface hides a kernel interface of the same name.
    if (testInterface() && testInterface()->name == name) return kTestIndex;
    return ::if_nametoindex(name.c_str());
}

bool NetworkInterfaces::interfaceListQuery(unsigned index, void* buffer, size_t* length) {
    LinkLevelRecord record{};
    if (index == kTestIndex && testInterface()) {
        // A name of 16 or more characters is cut to 15 and a terminator.
        std::snprintf(record.name, sizeof record.name, "%s", testInterface()->name.c_str());
        std::memcpy(record.address, testInterface()->address, 6);
    } else if (index == 0 || !kernelAddress(index, record)) {
        return false;
    }
    if (!length) return false;
    // The record takes 22 bytes (16 + 6). A call without a buffer sets `*length` to 22; a
    // following call with 21 fails, and one with 64 copies 22 bytes and sets `*length` to 22.
    if (!buffer) {
        *length = sizeof record;
        return true;
    }
    if (*length < sizeof record) return false;
    std::memcpy(buffer, &record, sizeof record);
    *length = sizeof record;
    return true;
}

void NetworkInterfaces::setTestInterface(std::optional<std::string> name, const unsigned char address[6]) {
    // Leaving out either the name or the address removes the test interface; a further call with
    // both replaces the earlier one.
    if (!name || !address) {
        testInterface().reset();
        return;
    }
    TestInterface interface {
        *name, {}
    };
    std::memcpy(interface.address, address, 6);
    testInterface() = interface;
}

}  // namespace host
