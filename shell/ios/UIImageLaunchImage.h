#pragma once

#include <memory>
#include <string>

#include "host/app/Device.h"
#include "host/views/Image.h"

// The launch image of the main bundle for the device.
class UIImageLaunchImage {
public:
    // Null when the bundle has no such file.
    static std::shared_ptr<host::Image> launchImage(bool landscape);
    // The file's name (without ".png") for a device of that screen and kind on that system.
    static std::string launchImageName(const host::DeviceProfile& device, const std::string& systemVersion,
                                       bool landscape);
};
