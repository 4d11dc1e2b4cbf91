#pragma once

#include <optional>
#include <string>

#include "host/app/LaunchRegistry.h"

namespace host {

// Who the device is: its user-given name, the system it runs, its hardware model and the advertising
// and vendor identifiers. Real values by default (the host name, "iOS" with a fixed version, uname's
// machine, identifiers made once and kept in the user defaults; the version is the Device's); tests set
// their own.
class DeviceIdentity {
public:
    static DeviceIdentity& current();

    std::string name() const;
    std::string systemName() const { return _systemName; }
    std::string systemVersion() const;
    // The hardware model identifier ("hw.machine").
    std::string machine() const;
    // Upper-case UUID text.
    std::string advertisingIdentifier() const;
    // Nothing when the device offers none.
    std::optional<std::string> identifierForVendor() const;

    void setName(std::optional<std::string> name) { _name = std::move(name); }
    void setMachine(std::optional<std::string> machine) { _machine = std::move(machine); }
    void setAdvertisingIdentifier(std::optional<std::string> identifier) {
        _advertising = std::move(identifier);
    }
    // An empty optional means "no vendor identifier".
    void setIdentifierForVendor(std::optional<std::string> identifier) {
        _vendor = std::move(identifier);
        _vendorSet = true;
    }

private:
    // Back to a new process: the real values.
    static const LaunchStepRegistration s_launchStep;

    DeviceIdentity() = default;

    std::optional<std::string> _name;
    std::optional<std::string> _machine;
    std::optional<std::string> _advertising;
    std::optional<std::string> _vendor;
    bool _vendorSet = false;
    std::string _systemName = "iOS";
};

// A new random (version 4) UUID as upper-case text.
std::string makeUUIDString();

}  // namespace host
