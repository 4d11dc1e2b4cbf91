#pragma once

#include <string>

// Where the maker's servers are, and the values the promotion layer has built in. The hosts are
// settings: FERN_PROMO_CONFIG_SERVER, FERN_PROMO_EVENT_SERVER and FERN_PROMO_INSTALL_SERVER (a scheme
// and host, with a port where needed), else an address on this machine where nothing answers, so the
// game starts at once with its stored configuration.
//
// The built-in keys and the salt are placeholders: a release replaces them here, and nowhere else.
class QVSettings {
public:
    static constexpr const char* kUnreachableServer = "http://127.0.0.1:9";

    // Mediation application keys that stand in when the configuration gives none.
    static constexpr const char* kMogoPhoneKey = "0000000000000000000000000000000a";
    static constexpr const char* kMogoPadKey = "0000000000000000000000000000000b";
    // Mixed into the unique device identifier.
    static constexpr const char* kDeviceSalt = "PLACEHOLDERSALT0";
    // The analytics service's application key.
    static constexpr const char* kAnalyticsAppKey = "000000000000000000000000";

    // Made at the first use, once however many threads ask at once.
    static QVSettings& shared();

    const std::string& configurationServer() const { return _configurationServer; }
    const std::string& eventLogServer() const { return _eventLogServer; }
    const std::string& installTrackingServer() const { return _installTrackingServer; }
    void setConfigurationServer(std::string server) { _configurationServer = std::move(server); }
    void setEventLogServer(std::string server) { _eventLogServer = std::move(server); }
    void setInstallTrackingServer(std::string server) { _installTrackingServer = std::move(server); }

private:
    QVSettings();

    std::string _configurationServer;
    std::string _eventLogServer;
    std::string _installTrackingServer;
};
