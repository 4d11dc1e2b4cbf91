/*
 * Reads three server addresses from the environment once, when the shared settings are first used,
 * and keeps them until the launch step resets the object.
 */
#include "promo/QVSettings.h"

#include <cstdlib>

#include "base/ResetRegistry.h"
#include "host/app/SharedReference.h"

namespace {

std::string serverSetting(const char* variable) {
    const char* value = std::getenv(variable);
    // An unset and an empty variable both fall back to the same server.
    std::string server = value && *value ? value : QVSettings::kUnreachableServer;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server;
}

}  // namespace

namespace {
host::SharedReference<QVSettings> s_settings;
// A new process has read no settings: the next use reads them again.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::QV_SETTINGS, [] { s_settings.reset(); });
}  // namespace

QVSettings& QVSettings::shared() {
    return s_settings.get([] { return new QVSettings(); });
}

QVSettings::QVSettings()
    : _configurationServer(serverSetting("FERN_PROMO_CONFIG_SERVER")),
      _eventLogServer(serverSetting("FERN_PROMO_EVENT_SERVER")),
      _installTrackingServer(serverSetting("FERN_PROMO_INSTALL_SERVER")) {}
