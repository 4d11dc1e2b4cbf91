#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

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
    void setOnlineConfigLogEnabled(bool enabled) { onlineConfigLogEnabled_ = enabled; }

    // What was asked of it.
    bool isStarted() const { return started_; }
    const std::string& appKey() const { return appKey_; }
    const std::string& channelId() const { return channelId_; }
    int reportPolicy() const { return reportPolicy_; }
    const std::vector<std::string>& events() const { return events_; }
    // The application key of the service's last update.
    const std::string& onlineConfigAppKey() const { return onlineConfigAppKey_; }
    bool isOnlineConfigLogEnabled() const { return onlineConfigLogEnabled_; }

    // The server's parameters from now on (tests); an absent value removes the parameter.
    void setServedParameter(const std::string& key, std::optional<std::string> value);

private:
    Analytics() = default;
    std::map<std::string, std::string>& served();

    bool started_ = false;
    std::string appKey_;
    std::string channelId_;
    int reportPolicy_ = 0;
    std::vector<std::string> events_;
    std::string onlineConfigAppKey_;
    bool onlineConfigLogEnabled_ = true;
    std::optional<std::map<std::string, std::string>> served_;
    std::map<std::string, std::string> clientParameters_;
    std::map<std::string, std::string> serviceParameters_;
};

}  // namespace host
