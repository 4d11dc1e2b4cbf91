/*
 * Loads pictures from files in the SDK's resource bundle, and tests whether a picture address
 * begins with a web scheme.
 */
#include "promo/QVADPictures.h"

#include "host/data/Bundle.h"
#include "host/app/Log.h"

std::shared_ptr<host::Image> QVADPictures::bundlePicture(const std::string& name) {
    const std::string bundle = host::Bundle::main().pathForResource(kBundleName, "bundle", "");
    if (bundle.empty()) {
        host::log("no %s.bundle", kBundleName);
        return nullptr;
    }
    return host::Image::imageWithContentsOfFile(bundle + "/" + name + ".png");
}

bool QVADPictures::isFetchableAddress(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) host::log("picture address refused: \"%s\"", host::printable(url).c_str());
    return web;
}
