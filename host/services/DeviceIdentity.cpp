/*
 * Answers each identity question from a value set by hand if there is one, and otherwise from the
 * system or from an identifier kept in the user defaults. The stored identifiers are random UUIDs,
 * made the first time they are asked for.
 */
#include "host/services/DeviceIdentity.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <random>

#include "host/app/Device.h"
#include "host/data/UserDefaults.h"

namespace host {

namespace {

// Made once per installation and kept, like the platform's identifiers.
std::string storedIdentifier(const char* key) {
    UserDefaults& defaults = UserDefaults::standard();
    std::optional<std::string> stored = defaults.stringForKey(key);
    // An empty stored text counts as missing and is replaced by a new identifier.
    if (stored && !stored->empty()) return *stored;
    std::string made = makeUUIDString();
    defaults.setObject(key, made);
    defaults.synchronize();
    return made;
}

}  // namespace

std::string makeUUIDString() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(device));
    // The high half of byte 6 becomes the version digit 4 and the low half stays random: 0xAB
    // turns into 0x4B. Byte 8 gets the top bits 10 in the same way, so 0xFF turns into 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    // 32 digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

DeviceIdentity& DeviceIdentity::current() {
    static DeviceIdentity identity;
    return identity;
}

std::string DeviceIdentity::name() const {
    if (_name) return *_name;
    // The zeroed buffer with its last byte held back keeps a cut-off name terminated.
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) return "Device";
    return host;
}

std::string DeviceIdentity::systemVersion() const {
    return Device::systemVersion();
}

std::string DeviceIdentity::machine() const {
    if (_machine) return *_machine;
    utsname info;
    if (::uname(&info) != 0) return std::string();
    return info.machine;
}

std::string DeviceIdentity::advertisingIdentifier() const {
    return _advertising ? *_advertising : storedIdentifier("host.advertisingIdentifier");
}

std::optional<std::string> DeviceIdentity::identifierForVendor() const {
    // The separate flag is needed because an empty _vendor is itself a valid answer.
    if (_vendorSet) return _vendor;
    return storedIdentifier("host.identifierForVendor");
}

const LaunchStepRegistration DeviceIdentity::s_launchStep(LaunchStep::DEVICE_IDENTITY,
                                                          [] { current() = DeviceIdentity(); });

}  // namespace host
