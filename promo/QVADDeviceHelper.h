#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// The device information record that every promotion request carries, and the values it is made of.
// The unique identifier, the MAC address and the language (once found) and the model are worked out
// once per process.
class QVADDeviceHelper {
public:
    // Twelve string members; a value the device cannot give is the empty string.
    static nlohmann::json deviceInfoDict();
    // Upper-case MD5 of "advertising identifier,MAC address,salt".
    static std::string uniqueIdentifier();
    static std::optional<std::string> macAddress();
    static std::string idfa();
    static std::optional<std::string> systemLanguage();
    // "Wifi", "Carrier" or "NotReachable".
    static std::string connectionInfo();
    // Empty on tablets and when there is no carrier.
    static std::string carrier();
    static std::string deviceModel();
    // The bundle identifier (despite the name).
    static std::string bundleName();
    static std::string bundleShortVersion();
};
