// The in-house ad lists (banner and interstitial), as the request form takes them from the network:
// every entry becomes a banner and an interstitial model and an event record without ending the
// process, and the refresh period a reply sets stays positive.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "FuzzSupport.h"
#include "host/net/HttpClient.h"
#include "promo/QVADBannerView.h"
#include "promo/QVADEvent.h"
#include "promo/QVADInterstitialController.h"
#include "promo/QVListReply.h"
#include "promo/QVRequestForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::HttpResult result;
    result.response.statusCode = 200;
    result.response.allHeaderFields = {{"Content-Type", "text/html"}};
    result.body.assign(reinterpret_cast<const char*>(data), size);
    host::Error error;
    const std::optional<nlohmann::json> reply = QVRequestForm::readReply(result, error);
    if (!reply) return 0;

    const QVListReply list = QVListReply::read(*reply);
    const float period = QVADBannerView::refreshPeriodFor(list.timer);
    fern_fuzz::check(period > 0.0f && period <= std::numeric_limits<float>::max(), "refresh period positive");
    fern_fuzz::check(list.succeeded() == (list.statusReadable && list.status == 0), "status read");
    if (!list.list) return 0;
    for (const nlohmann::json& entry : *list.list) {
        const QVADBannerModel banner(entry);
        const QVADInterstitialModel interstitial(entry);
        const nlohmann::json shown = QVADEvent::eventContent("", "", banner.dic, "banner_id", "展示");
        const nlohmann::json closed = QVADEvent::eventContent("", "", interstitial.dic, "pop_id", "关闭");
        fern_fuzz::check(shown.is_object() && closed.is_object(), "event records");
        fern_fuzz::check(!shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).empty(),
                         "sendable");
    }
    return 0;
}
