#pragma once

#include <memory>
#include <string>

#include "host/views/Image.h"

// Pictures of the in-house ads: the SDK bundle's own files, and which server picture addresses are
// fetched at all (plain web addresses only; anything else is refused with a log line).
class QVADPictures {
public:
    static constexpr const char* kBundleName = "QuorvaneAdsSDK";
    static std::shared_ptr<host::Image> bundlePicture(const std::string& name);
    static bool isFetchableAddress(const std::string& url);
};
