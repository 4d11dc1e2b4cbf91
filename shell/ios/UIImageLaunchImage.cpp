/*
 * Works out the name of the launch image from the device's kind, screen size, scale and system
 * version, then loads that PNG from the main bundle. The naming reads nothing but its arguments,
 * so it can be run for any device profile.
 */
#include "shell/ios/UIImageLaunchImage.h"

#include <algorithm>

#include "host/data/Bundle.h"

std::shared_ptr<host::Image> UIImageLaunchImage::launchImage(bool landscape) {
    const std::string name =
        launchImageName(host::Device::current(), host::Device::systemVersion(), landscape);
    const std::string path = host::Bundle::main().pathForResource(name, "png", "");
    return path.empty() ? nullptr : host::Image::imageWithContentsOfFile(path);
}

std::string UIImageLaunchImage::launchImageName(const host::DeviceProfile& device,
                                                const std::string& systemVersion, bool landscape) {
    const bool pad = device.idiom == host::Idiom::Pad;
    const double width = device.screenPoints.width;
    const double height = device.screenPoints.height;
    // Either side may match, so the answer is the same whichever way round the profile gives the
    // screen.
    auto screenHas = [&](double points) { return height == points || width == points; };

    std::string version = host::Device::versionIsAtLeast(systemVersion, "7.0") ? "-700" : "";
    const std::string orientation = screenHas(736) || pad ? (landscape ? "-Landscape" : "-Portrait") : "";
    // A pad at scale 2 on system 7.0 in landscape gives "LaunchImage-700-Landscape@2x~ipad".
    if (pad) {
        const std::string scale = std::min(device.scale, 2.0) > 1 ? "@2x" : "";
        return "LaunchImage" + version + orientation + scale + "~ipad";
    }
    const double s = std::min(device.scale, 3.0);
    std::string scale = s <= 1 ? "" : s <= 2 ? "@2x" : "@3x";
    std::string heightPart;
    if (screenHas(568)) {
        heightPart = "-568h";
    } else if (screenHas(667)) {
        heightPart = "-667h";
        // Replaces the suffix chosen from the system version: 375 x 667 at scale 2 gives
        // "LaunchImage-800-667h@2x" on any system.
        version = "-800";
        // This height is named with @2x even when the screen reports scale 3.
        if (s > 2) scale = "@2x";
    } else if (screenHas(736)) {
        heightPart = "-736h";
        version = "-800";
    }
    return "LaunchImage" + version + orientation + heightPart + scale;
}
