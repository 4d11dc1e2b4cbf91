/*
 * The selected device is a pointer into a fixed table of profiles, settled lazily: the first
 * `current` takes the default and then lets FERN_DEVICE replace it, while an earlier successful
 * `select` means the environment is not read. The system version is a separate stored text, which
 * the version checks compare number by number. The launch step puts both back to their starting
 * state.
 */
#include "host/app/Device.h"

#include <cstdlib>

#include "host/app/LaunchRegistry.h"
#include "host/app/Log.h"

namespace host {

namespace {

const DeviceProfile* findProfile(const std::string& name) {
    for (const DeviceProfile& profile : Device::profiles()) {
        if (profile.name == name) return &profile;
    }
    return nullptr;
}

const DeviceProfile& defaultProfile() {
    // Index 1 is "iphone5", so reordering the table changes the default.
    return Device::profiles()[1];
}

const DeviceProfile* selected = nullptr;

constexpr const char* kFirstSystemVersion = "9.3";

std::string& storedSystemVersion() {
    static std::string version = kFirstSystemVersion;
    return version;
}

}  // namespace

const std::vector<DeviceProfile>& Device::profiles() {
    static const std::vector<DeviceProfile> all = {
        {"iphone4", "iPhone", {320, 480}, 2, Idiom::Phone},
        {"iphone5", "iPhone", {320, 568}, 2, Idiom::Phone},
        {"iphone6", "iPhone", {375, 667}, 2, Idiom::Phone},
        {"iphone6plus", "iPhone", {414, 736}, 3, Idiom::Phone},
        {"ipad", "iPad", {768, 1024}, 2, Idiom::Pad},
        {"ipadpro", "iPad", {1024, 1366}, 2, Idiom::Pad},
    };
    return all;
}

const DeviceProfile& Device::current() {
    if (!selected) {
        // Set before `select` is called: for an unknown name `select` logs `current().name`, which
        // would otherwise come back into this branch and recurse without end.
        selected = &defaultProfile();
        const char* fromEnvironment = std::getenv("FERN_DEVICE");
        if (fromEnvironment && *fromEnvironment) select(fromEnvironment);
    }
    return *selected;
}

bool Device::select(const std::string& name) {
    const DeviceProfile* profile = findProfile(name);
    if (!profile) {
        log("host: unknown device \"%s\"; keeping \"%s\"", name.c_str(), current().name.c_str());
        return false;
    }
    selected = profile;
    return true;
}

const std::string& Device::systemVersion() {
    return storedSystemVersion();
}

void Device::setSystemVersion(const std::string& version) {
    storedSystemVersion() = version;
}

namespace {
// Back to a new process: no profile selected yet (the next `current` reads FERN_DEVICE again) and the
// first system version.
const LaunchStepRegistration s_launchStep(LaunchStep::DEVICE, [] {
    selected = nullptr;
    storedSystemVersion() = kFirstSystemVersion;
});
}  // namespace

bool Device::versionIsAtLeast(const std::string& version, const std::string& minimum) {
    size_t i = 0;
    size_t j = 0;
    while (i < version.size() || j < minimum.size()) {
        // One number of each text; a text that has run out gives 0.
        auto next = [](const std::string& text, size_t& at) {
            // Each call takes the digits at `at` and then the separators after them, so it moves
            // forward unless the text has ended, and the outer loop finishes.
            unsigned long long number = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                number = number * 10 + unsigned(text[at++] - '0');
            while (at < text.size() && (text[at] < '0' || text[at] > '9')) ++at;
            return number;
        };
        const unsigned long long a = next(version, i);
        const unsigned long long b = next(minimum, j);
        // The first difference decides: "4.10" against "4.9" reads 4 and 4, then 10 and 9, and
        // answers true. "9" against "9.0" reads 9 and 9, then 0 and 0, and falls through to true
        // as equal.
        if (a != b) return a > b;
    }
    return true;
}

}  // namespace host
