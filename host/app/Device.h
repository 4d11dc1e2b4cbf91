#pragma once

#include <string>
#include <vector>

#include "host/views/Geometry.h"

namespace host {

enum class Idiom { Phone, Pad };

// What the device is: its screen in points, the pixels per point and the kind of device.
struct DeviceProfile {
    std::string name;   // the name it is selected by, e.g. "iphone5"
    std::string model;  // the platform's model text, e.g. "iPhone"
    Size screenPoints;
    double scale;
    Idiom idiom;
};

// The device this process pretends to be: "iphone5" (320x568 points at scale 2) unless another profile
// is selected, by `select` (the application's --device flag) or the environment variable FERN_DEVICE.
class Device {
public:
    static const DeviceProfile& current();
    // Selects the named profile; an unknown name is logged and changes nothing.
    static bool select(const std::string& name);
    static const std::vector<DeviceProfile>& profiles();

    // The operating system's version, as the platform reports it ("9.3" unless set).
    static const std::string& systemVersion();
    static void setSystemVersion(const std::string& version);
    // Whether `version` is not below `minimum`, compared the way the platform compares numbered texts:
    // number by number ("4.10" is above "4.9"), missing numbers counting as 0.
    static bool versionIsAtLeast(const std::string& version, const std::string& minimum);
    static bool systemVersionIsAtLeast(const std::string& minimum) {
        return versionIsAtLeast(systemVersion(), minimum);
    }
};

}  // namespace host
