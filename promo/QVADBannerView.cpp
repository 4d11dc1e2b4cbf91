/*
 * Keeps a banner supplied with entries from a remote list. loadRequest remembers the request, lets
 * the loader provide the list address and continues in requestAd; receiveList then adjusts the
 * refresh period, replaces the entries, builds the views on first need and starts the picture
 * download. A repeating timer runs the same path again through refreshAd. Taps and show events
 * read the entry at _row, so they always concern the latest stored list. Callbacks of the timer
 * and the downloader check the _alive token before touching the view.
 */
#include "promo/QVADBannerView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/views/Screen.h"
#include "promo/QVADEvent.h"
#include "promo/QVADPictures.h"
#include "promo/QVLinks.h"
#include "promo/QVListReply.h"

namespace {

bool isPad() {
    return host::Device::current().idiom == host::Idiom::Pad;
}

// These two values take the width from the screen; every other value but 0 leaves the size at its
// default.
bool isFullWidth(std::uint64_t flags) {
    return flags == 1 || flags == 2;
}

// A missing key and a value of another type both give an empty string, so a malformed entry does
// not throw.
std::string stringIn(const nlohmann::json& dic, const char* key) {
    auto found = dic.find(key);
    return found != dic.end() && found->is_string() ? found->get<std::string>() : std::string();
}

nlohmann::json valueIn(const nlohmann::json& dic, const char* key) {
    auto found = dic.find(key);
    return found != dic.end() ? *found : nlohmann::json();
}

// Non-ASCII characters are escaped and invalid UTF-8 is replaced, so dumping a server's text for
// the log cannot throw on bad bytes.
std::string logText(const nlohmann::json& value) {
    return host::printable(value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace), 200);
}

}  // namespace

void QVADBannerModel::initWithDic(const nlohmann::json& entry) {
    // An entry that is not an object leaves the strings empty and the JSON fields null.
    if (!entry.is_object()) return;
    dic = entry;
    banner_id = valueIn(entry, "banner_id");
    update_increase = valueIn(entry, "update_increase");
    // Tablets and phones read different keys, and neither falls back to the other.
    ctrl_recommend_banner_image =
        stringIn(entry, isPad() ? "ctrl_recommend_banner_1456x180" : "ctrl_recommend_banner_640x100");
    ctrl_recommend_url = stringIn(entry, "ctrl_recommend_url");
    list_id = valueIn(entry, "list_id");
    event_id = valueIn(entry, "event_id");
}

void QVADBannerView::initWithAdSize(const QVADAdSize& adSize) {
    _adSize = adSize;
    host::Size size;
    if (adSize.flags == 0) {
        size = adSize.size;
    } else if (isFullWidth(adSize.flags)) {
        // On a tablet with a screen 768 wide this gives 768 by 90; on a phone 375 wide, 375 by 50.
        size = {host::Screen::main().bounds().size.width, isPad() ? 90.0 : 50.0};
    }
    setFrame({{0, 0}, size});
    commonInit();
}

void QVADBannerView::commonInit() {
    _imageDownloader = std::make_unique<host::ImageDownloader>();
    _refreshTime = kDefaultRefreshTime;
    resetTimer();
}

QVADBannerView::~QVADBannerView() {
    *_alive = false;
    if (_refreshTimer) _refreshTimer->invalidate();
}

void QVADBannerView::resetTimer() {
    // The old timer must stop first, or both would go on requesting lists. Call this after
    // changing _refreshTime, since a running timer keeps its old period.
    if (_refreshTimer) _refreshTimer->invalidate();
    std::weak_ptr<bool> alive = _alive;
    _refreshTimer = host::Timer::scheduled(_refreshTime, true, [this, alive](host::Timer&) {
        if (auto token = alive.lock(); token && *token) refreshAd();
    });
}

void QVADBannerView::refreshAd() {
    // Timer ticks before the first loadRequest do nothing.
    if (_request) loadRequest(_request);
}

void QVADBannerView::loadRequest(std::shared_ptr<QVADRequest> request) {
    _request = std::move(request);
    // One load at a time: a refresh that comes while the last one is still under way (the server may be
    // slow, or trickle its reply until the time-out) is skipped, not piled on.
    if (_listLoader.isLoading()) {
        host::log("banner: the last list request is still under way");
        return;
    }
    // The list request needs its address first, so requestAd runs as the continuation. A failure
    // to get the address goes straight to the delegate.
    _listLoader.withListAddress([this] { requestAd(); },
                                [this](const host::Error& error) {
                                    if (_delegate) _delegate->adViewDidFailToReceiveAdWithError(*this, error);
                                });
}

void QVADBannerView::requestAd() {
    // requestAd is public and can be called without loadRequest, so it repeats the check.
    if (_listLoader.isLoading()) return;
    _listLoader.requestList(
        _adUnitID, kPositionCode, kAdFormat, [this](const nlohmann::json& reply) { receiveList(reply); },
        [this](const host::Error& error) {
            host::log("banner error = %s", error.description().c_str());
            if (_delegate) _delegate->adViewDidFailToReceiveAdWithError(*this, error);
        });
}

float QVADBannerView::refreshPeriodFor(double timer) {
    // Missing, zero or negative takes the default; a positive period is used as sent, as far as a
    // float holds it and never rounded to zero.
    if (!(timer > 0)) return kDefaultRefreshTime;
    // The clamp comes before the narrowing: 1e-60 would become 0 as a float and is raised to the
    // smallest positive one, while 1e300 is lowered to the largest.
    return static_cast<float>(std::clamp(timer, double(std::numeric_limits<float>::denorm_min()),
                                         double(std::numeric_limits<float>::max())));
}

void QVADBannerView::receiveList(const nlohmann::json& reply) {
    const QVListReply list = QVListReply::read(reply);
    if (!list.succeeded()) {
        // A refusal is a readable reply, so it is wrapped as an error here, with the server's
        // status text in userInfo.
        host::Error error = host::Error::url(host::Error::Cancelled, "list refused");
        error.userInfo["status"] = list.statusText();
        if (_delegate) _delegate->adViewDidFailToReceiveAdWithError(*this, error);
        return;
    }
    const float period = refreshPeriodFor(list.timer);
    // Restarting only on a change leaves the running timer's rhythm alone. With the default of 30,
    // a reply with 45 restarts it once, and further replies with 45 do not.
    if (period != _refreshTime) {
        _refreshTime = period;
        resetTimer();
    }
    // The old entries remain usable for taps, and the delegate is not told of a new ad.
    if (!list.list || list.list->empty()) {
        host::log("banner list empty; the shown entry stays");
    } else {
        std::vector<QVADBannerModel> models;
        for (const nlohmann::json& entry : *list.list) models.emplace_back(entry);
        _dataArray = std::move(models);
        _row = 0;
        if (!_dataArray.front().ctrl_recommend_banner_image.empty()) {
            lazyCreateUI();
            refreshUI();
            if (_delegate) _delegate->adViewDidReceiveAd(*this);
            // A show is counted only for a banner that has a parent and is not hidden.
            if (superview() && !isHidden()) eventRequest("展示");
        }
    }
    host::log("banner success = %s", logText(reply).c_str());
}

const QVADBannerModel* QVADBannerView::currentModel() const {
    // The sign is tested before the cast, which would turn -1 into a huge index. An empty list
    // fails the second test.
    if (_row < 0 || static_cast<size_t>(_row) >= _dataArray.size()) return nullptr;
    return &_dataArray[static_cast<size_t>(_row)];
}

void QVADBannerView::lazyCreateUI() {
    const host::Size size = bounds().size;
    // Each view is made once and reused by later lists. The background is added before the button
    // so that it lies beneath it.
    if (!_bgImageView && isFullWidth(_adSize.flags)) {
        _bgImageView = std::make_unique<host::ImageView>(host::Rect{{0, 0}, size});
        _bgImageView->setImage(QVADPictures::bundlePicture("QVAD_bg"));
        addSubview(*_bgImageView);
    }
    if (!_button) {
        host::Size buttonSize = size;
        if (isFullWidth(_adSize.flags)) buttonSize = isPad() ? host::Size{728, 90} : host::Size{320, 50};
        // The button is centred: a screen 375 wide leaves (375 - 320) / 2 = 27.5 on each side.
        // With an explicit size the button fills the view and starts at 0.
        _button = std::make_unique<host::Button>(
            host::Button::Type::Custom, host::Rect{{(size.width - buttonSize.width) / 2, 0}, buttonSize});
        _button->setTouchUpInsideAction([this] { onClick(); });
        addSubview(*_button);
    }
}

void QVADBannerView::refreshUI() {
    const QVADBannerModel* model = currentModel();
    if (!model || !_button) return;
    // Stored before the early returns, so that a download still under way for an older picture no
    // longer matches when it ends.
    _imageRequest = model->ctrl_recommend_banner_image;
    if (!QVADPictures::isFetchableAddress(_imageRequest)) return;
    // One picture download at a time: the same picture still on its way is not asked for again, and
    // one that is no longer wanted is dropped.
    if (_imageRequest == _pictureLoading) return;
    _imageDownloader->cancelAll();
    _pictureLoading = _imageRequest;
    host::UrlRequest request(_imageRequest);
    request.setValueForHTTPHeaderField("image/*", "Accept");
    std::weak_ptr<bool> alive = _alive;
    // The callback needs the address it was started for, as _imageRequest may have changed by
    // then.
    const std::string address = _imageRequest;
    _imageDownloader->downloadImageWithRequest(
        request, [this, alive, address](std::shared_ptr<host::Image> picture,
                                        const std::optional<host::Error>& error) {
            auto token = alive.lock();
            if (!token || !*token) return;
            // Cleared on errors as well, so the next refresh can ask for the same picture again. A
            // newer download's mark is left alone.
            if (address == _pictureLoading) _pictureLoading.clear();
            if (error) return;
            // A later list may have asked for another picture meanwhile.
            if (address != _imageRequest) return;
            if (!picture) {
                host::log("banner picture unreadable: %s", host::printable(address).c_str());
                return;
            }
            // The same picture serves all three states, so pressing or disabling the button does
            // not change it.
            for (host::ControlState state : {host::ControlState::Normal, host::ControlState::Highlighted,
                                             host::ControlState::Disabled}) {
                _button->setBackgroundImage(picture, state);
            }
        });
}

void QVADBannerView::onClick() {
    const QVADBannerModel* model = currentModel();
    if (!model) return;
    host::log("url = %s", host::printable(model->ctrl_recommend_url).c_str());
    // A link that was not opened counts as no click, and the delegate hears nothing.
    if (!QVLinks::openServerLink(model->ctrl_recommend_url)) return;
    eventRequest("点击");
    if (_delegate) _delegate->adViewWillLeaveApplication(*this);
}

void QVADBannerView::eventRequest(const std::string& action) {
    const QVADBannerModel* model = currentModel();
    if (!model) return;
    // The whole received entry goes along, so the event can carry fields the model does not read.
    QVADEvent::eventRequest(
        _adUnitID, QVADEvent::eventContent(kPositionCode, kAdFormat, model->dic, "banner_id", action));
}
