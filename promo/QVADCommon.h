#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/app/Error.h"

// The addresses of the in-house promotion lists, asked of the maker's ad-API endpoint.
class QVADCommon {
public:
    static constexpr const char* kAddressPath = "/ao2/u3d_adapi.php";

    // Banner list, interstitial list, fixed list (each empty when the reply gave none).
    using Success = std::function<void(const std::optional<std::string>& bannerUrl,
                                       const std::optional<std::string>& interstitialUrl,
                                       const std::optional<std::string>& fixedUrl)>;
    using Failure = std::function<void(const host::Error& error)>;

    // Sends the address request; every call sends one. A reply stores all three addresses, erasing
    // those it lacks; a failure leaves them as they were.
    static void requestApiSuccess(Success success, Failure failure);
    static std::optional<std::string> adBannerUrl();
    static std::optional<std::string> adInterstialUrl();
};
