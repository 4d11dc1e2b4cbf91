#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/app/Error.h"

// How an in-house ad gets its list, in two steps: the list's address, asked of the ad API while it is not
// known, then the list itself in the request form. Each view holds one; replies that come back after it
// is gone are dropped.
class QVADListLoader {
public:
    // The stored address of one kind of list (`QVADCommon::adBannerUrl` or `QVADCommon::adInterstialUrl`).
    using Address = std::optional<std::string> (*)();
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const host::Error& error)>;

    // `logsContent` also logs the content of each list request before it is sent.
    QVADListLoader(Address listAddress, double listTimeout, bool logsContent = false)
        : _listAddress(listAddress), _listTimeout(listTimeout), _logsContent(logsContent) {}
    ~QVADListLoader() { *_alive = false; }
    QVADListLoader(const QVADListLoader&) = delete;
    QVADListLoader& operator=(const QVADListLoader&) = delete;

    // Runs `then` at once when the list address is known, otherwise when the ad API has named the
    // addresses; when the API fails, `failure` hears of it instead. Both callbacks are required.
    void withListAddress(std::function<void()> then, Failure failure);
    // Sends the list request for the ad unit: the device information record with "position_code" and
    // "ad_format" as content, the loader's time-out. An address the server never gave fails like any
    // other request, on the failure path.
    void requestList(const std::string& adUnitID, const std::string& positionCode,
                     const std::string& adFormat, Success success, Failure failure);
    // An address or list request is under way.
    bool isLoading() const { return _loading; }

private:
    // `step` for a reply callback: it runs only while the loader lives, after the request is marked done.
    template <class Step>
    auto finishing(Step step);

    Address _listAddress;
    double _listTimeout;
    bool _logsContent;
    bool _loading = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
