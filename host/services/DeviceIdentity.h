#pragma once

#include <optional>
#include <string>

namespace host {

// Who the device is: its user-given name, the system it runs, its hardware model and the advertising
// and vendor identifiers. Real values by default (the host name, "iOS" with a fixed version, uname's
// machine, identifiers made once and kept in the user defaults; the version is the Device's); tests set
// their own.
class DeviceIdentity {
public:
    static DeviceIdentity& current();

    std::string name() const;
    std::string systemName() const { return systemName_; }
    std::string systemVersion() const;
    // The hardware model identifier ("hw.machine").
    std::string machine() const;
    // Upper-case UUID text.
    std::string advertisingIdentifier() const;
    // Nothing when the device offers none.
    std::optional<std::string> identifierForVendor() const;

    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    void setMachine(std::optional<std::string> machine) { machine_ = std::move(machine); }
    void setAdvertisingIdentifier(std::optional<std::string> identifier) { advertising_ = std::move(identifier); }
    // An empty optional means "no vendor identifier"; reset() goes back to the real values.
    void setIdentifierForVendor(std::optional<std::string> identifier) {
        vendor_ = std::move(identifier);
        vendorSet_ = true;
    }
    void reset();

private:
    DeviceIdentity() = default;

    std::optional<std::string> name_;
    std::optional<std::string> machine_;
    std::optional<std::string> advertising_;
    std::optional<std::string> vendor_;
    bool vendorSet_ = false;
    std::string systemName_ = "iOS";
};

// A new random (version 4) UUID as upper-case text.
std::string makeUUIDString();

}  // namespace host
