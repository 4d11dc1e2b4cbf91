/*
 * Fetches an ad list, first asking for the list's address when none is stored. Both steps wrap
 * their callbacks in one guard that drops late replies and clears the loading flag. The list
 * request is meant to start from the first step's callback.
 */
#include "promo/QVADListLoader.h"

#include <nlohmann/json.hpp>

#include "host/app/Log.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVADCommon.h"
#include "promo/QVADDeviceHelper.h"
#include "promo/QVRequestForm.h"

// Forwards whatever arguments a reply brings, so it fits success and failure callbacks alike. The
// flag is cleared before the step runs, because the step may start the next request and set it
// again.
template <class Step>
auto QVADListLoader::finishing(Step step) {
    return [this, alive = std::weak_ptr<bool>(_alive), step](const auto&... reply) {
        if (auto token = alive.lock(); !token || !*token) return;
        _loading = false;
        step(reply...);
    };
}

void QVADListLoader::withListAddress(std::function<void()> then, Failure failure) {
    if (_listAddress()) {
        then();
        return;
    }
    _loading = true;
    // The reply's values are ignored, since `requestList` reads the stored address itself.
    QVADCommon::requestApiSuccess(finishing([then](const auto&, const auto&, const auto&) { then(); }),
                                  finishing(std::move(failure)));
}

void QVADListLoader::requestList(const std::string& adUnitID, const std::string& positionCode,
                                 const std::string& adFormat, Success success, Failure failure) {
    const std::string address = _listAddress().value_or(std::string());
    nlohmann::json content = QVADDeviceHelper::deviceInfoDict();
    content["position_code"] = positionCode;
    content["ad_format"] = adFormat;
    // A record that cannot be serialised goes out as empty content; the request is still sent.
    const std::string text = NSStringQVAD::JSONStringFromObject(content).value_or(std::string());
    if (_logsContent) {
        const std::string dump = content.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
        host::log("dict = %s", host::printable(dump, 200).c_str());
        host::log("des = %s", host::printable(text, 200).c_str());
    }
    const QVRequestForm::Parameters parameters{{"code", adUnitID}, {"content", text}};
    host::log("url = %s",
              host::printable(QVRequestForm::addressWithParameters(address, parameters), 200).c_str());
    _loading = true;
    QVRequestForm::GET(address, parameters, _listTimeout, finishing(std::move(success)),
                       finishing(std::move(failure)));
}
