#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"

namespace host {

// The analytics client and its online-parameter service. On this machine events are kept in memory
// and logged, and the parameters the service serves ("the server's") come from the bundle's
// "AnalyticsParameters.plist" (a dictionary; values are read as texts) unless set here. The client and
// the service each hold what they fetched at their last update, so a reader sees a change only after
// its own update.
class Analytics {
public:
    static constexpr const char* kParametersResource = "AnalyticsParameters";

    static Analytics& shared();

    // The client.
    void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId);
    void event(const std::string& eventId);
    void updateOnlineConfig();
    // The client's own, older parameter call: what its last update fetched.
    std::optional<std::string> getConfigParams(const std::string& key) const;

    // The online-parameter service.
    void updateOnlineConfigWithAppkey(const std::string& appKey);
    std::optional<std::string> onlineConfigParams(const std::string& key) const;
    void setOnlineConfigLogEnabled(bool enabled) { _onlineConfigLogEnabled = enabled; }

    // What was asked of it.
    bool isStarted() const { return _started; }
    const std::string& appKey() const { return _appKey; }
    const std::string& channelId() const { return _channelId; }
    int reportPolicy() const { return _reportPolicy; }
    const std::vector<std::string>& events() const { return _events; }
    // The application key of the service's last update.
    const std::string& onlineConfigAppKey() const { return _onlineConfigAppKey; }
    bool isOnlineConfigLogEnabled() const { return _onlineConfigLogEnabled; }

    // The server's parameters from now on (tests); an absent value removes the parameter.
    void setServedParameter(const std::string& key, std::optional<std::string> value);

private:
    // Back to the client of a new process.
    static const LaunchStepRegistration s_launchStep;

    Analytics() = default;
    std::map<std::string, std::string>& served();

    bool _started = false;
    std::string _appKey;
    std::string _channelId;
    int _reportPolicy = 0;
    std::vector<std::string> _events;
    std::string _onlineConfigAppKey;
    bool _onlineConfigLogEnabled = true;
    std::optional<std::map<std::string, std::string>> _served;
    std::map<std::string, std::string> _clientParameters;
    std::map<std::string, std::string> _serviceParameters;
};

}  // namespace host
