#include "promo/QVSettings.h"

#include <cstdlib>

namespace {

std::string serverSetting(const char* variable) {
    const char* value = std::getenv(variable);
    std::string server = value && *value ? value : QVSettings::kUnreachableServer;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server;
}

}  // namespace

namespace {
QVSettings* s_settings = nullptr;
}  // namespace

QVSettings& QVSettings::shared() {
    if (!s_settings) s_settings = new QVSettings();
    return *s_settings;
}

void QVSettings::resetProcessState() {
    delete s_settings;
    s_settings = nullptr;
}

QVSettings::QVSettings()
    : _configurationServer(serverSetting("FERN_PROMO_CONFIG_SERVER")),
      _eventLogServer(serverSetting("FERN_PROMO_EVENT_SERVER")),
      _installTrackingServer(serverSetting("FERN_PROMO_INSTALL_SERVER")) {}
