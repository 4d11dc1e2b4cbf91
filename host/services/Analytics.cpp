/*
 * Logs and keeps events, and answers parameter lookups from two snapshots, one for the client and
 * one for the online service. Both are copied by their own update call from a single served map,
 * which is filled from the bundle on first use and can be overridden key by key. Until its side
 * has updated, a getter finds nothing.
 */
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

// Assigning a fresh object drops the served map along with the overrides in it, so the next use
// reads the plist again.
const LaunchStepRegistration Analytics::s_launchStep(LaunchStep::ANALYTICS, [] { shared() = Analytics(); });

Analytics& Analytics::shared() {
    static Analytics analytics;
    return analytics;
}

void Analytics::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
    _started = true;
    _appKey = appKey;
    _reportPolicy = reportPolicy;
    _channelId = channelId;
}

void Analytics::event(const std::string& eventId) {
    _events.push_back(eventId);
    log("analytics: event \"%s\"", eventId.c_str());
}

void Analytics::updateOnlineConfig() {
    _clientParameters = served();
}

std::optional<std::string> Analytics::getConfigParams(const std::string& key) const {
    return find(_clientParameters, key);
}

void Analytics::updateOnlineConfigWithAppkey(const std::string& appKey) {
    _onlineConfigAppKey = appKey;
    _serviceParameters = served();
    if (_onlineConfigLogEnabled) log("analytics: %zu online parameters", _serviceParameters.size());
}

std::optional<std::string> Analytics::onlineConfigParams(const std::string& key) const {
    return find(_serviceParameters, key);
}

void Analytics::setServedParameter(const std::string& key, std::optional<std::string> value) {
    // Going through served() loads the plist first, so the change lands on top of the file's
    // values and no later load can undo it.
    std::map<std::string, std::string>& parameters = served();
    if (value) {
        parameters[key] = std::move(*value);
    } else {
        parameters.erase(key);
    }
}

std::map<std::string, std::string>& Analytics::served() {
    if (_served) return *_served;
    // The empty map is put in place before the file is read, so a missing or unusable file counts
    // as "no parameters" and is not tried again until the reset.
    _served.emplace();
    const std::string path = Bundle::main().pathForResource(kParametersResource, "plist", "");
    if (path.empty()) return *_served;
    std::optional<PlistValue> file = PropertyList::readFile(path);
    if (!file || file->type() != PlistValue::Type::Dictionary) {
        log("analytics: %s holds no parameters", path.c_str());
        return *_served;
    }
    for (const auto& [key, value] : file->dictionary()) {
        if (value.isString() || value.isNumber()) (*_served)[key] = value.stringValue();
    }
    return *_served;
}

}  // namespace host
