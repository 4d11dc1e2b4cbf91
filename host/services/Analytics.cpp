#include "host/services/Analytics.h"

#include "host/data/Bundle.h"
#include "host/app/Log.h"
#include "host/data/PropertyList.h"

namespace host {

namespace {

std::optional<std::string> find(const std::map<std::string, std::string>& parameters,
                                const std::string& key) {
    auto found = parameters.find(key);
    if (found == parameters.end()) return std::nullopt;
    return found->second;
}

}  // namespace

Analytics& Analytics::shared() {
    static Analytics analytics;
    return analytics;
}

void Analytics::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
    started_ = true;
    appKey_ = appKey;
    reportPolicy_ = reportPolicy;
    channelId_ = channelId;
}

void Analytics::event(const std::string& eventId) {
    events_.push_back(eventId);
    log("analytics: event \"%s\"", eventId.c_str());
}

void Analytics::updateOnlineConfig() {
    clientParameters_ = served();
}

std::optional<std::string> Analytics::getConfigParams(const std::string& key) const {
    return find(clientParameters_, key);
}

void Analytics::updateOnlineConfigWithAppkey(const std::string& appKey) {
    onlineConfigAppKey_ = appKey;
    serviceParameters_ = served();
    if (onlineConfigLogEnabled_) log("analytics: %zu online parameters", serviceParameters_.size());
}

std::optional<std::string> Analytics::onlineConfigParams(const std::string& key) const {
    return find(serviceParameters_, key);
}

void Analytics::setServedParameter(const std::string& key, std::optional<std::string> value) {
    std::map<std::string, std::string>& parameters = served();
    if (value) {
        parameters[key] = std::move(*value);
    } else {
        parameters.erase(key);
    }
}

std::map<std::string, std::string>& Analytics::served() {
    if (served_) return *served_;
    served_.emplace();
    const std::string path = Bundle::main().pathForResource(kParametersResource, "plist", "");
    if (path.empty()) return *served_;
    std::optional<PlistValue> file = PropertyList::readFile(path);
    if (!file || file->type() != PlistValue::Type::Dictionary) {
        log("analytics: %s holds no parameters", path.c_str());
        return *served_;
    }
    for (const auto& [key, value] : file->dictionary()) {
        if (value.isString() || value.isNumber()) (*served_)[key] = value.stringValue();
    }
    return *served_;
}

}  // namespace host
