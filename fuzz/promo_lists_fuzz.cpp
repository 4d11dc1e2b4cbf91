// The promotion lists' replies (banner and interstitial lists, notification schedule, list addresses),
// as the request form takes them from the network: reading, storing and scheduling what they hold never
// ends the process, and whatever is accepted can be kept in the user defaults and read back.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "host/net/HttpClient.h"
#include "host/services/LocalNotifications.h"
#include "promo/QVADEvent.h"
#include "promo/QVJson.h"
#include "promo/QVListReply.h"
#include "promo/QVLocalNotificationCenter.h"
#include "promo/QVRequestForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QVLocalNotificationCenter& center = []() -> QVLocalNotificationCenter& {
        ::setenv("FERN_DATA_DIR", fern_fuzz::scratchFolder().c_str(), 1);
        return QVLocalNotificationCenter::sharedCenter();
    }();

    host::HttpResult result;
    result.response.statusCode = 200;
    result.response.allHeaderFields = {{"Content-Type", "text/html"}};
    result.body.assign(reinterpret_cast<const char*>(data), size);
    host::Error error;
    const std::optional<nlohmann::json> reply = QVRequestForm::readReply(result, error);
    if (!reply) return 0;

    const QVListReply list = QVListReply::read(*reply);
    fern_fuzz::check(!std::isnan(list.timer), "timer read");
    if (!list.statusReadable) fern_fuzz::check(!list.succeeded(), "an unreadable status fails");
    if (const nlohmann::json* entry = list.firstEntry()) {
        const nlohmann::json content = QVADEvent::eventContent("", "", *entry, "banner_id", "");
        fern_fuzz::check(content.is_object(), "event content");
    }
    if (list.list) {
        std::optional<host::PlistValue> stored = QVJson::toPlist(*list.list);
        fern_fuzz::check(stored && stored->type() == host::PlistValue::Type::Array, "list kept");
        center.setDataArray(QVJson::fromPlist(*stored));
        center.schedeuleAll();
        fern_fuzz::check(
            host::LocalNotifications::shared().scheduledLocalNotifications().size() <= list.list->size(),
            "at most one notification per entry");
    }
    return 0;
}
