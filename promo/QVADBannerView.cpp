#include "promo/QVADBannerView.h"

#include <algorithm>
#include <limits>

#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/views/Screen.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVADCommon.h"
#include "promo/QVADDeviceHelper.h"
#include "promo/QVADEvent.h"
#include "promo/QVADPictures.h"
#include "promo/QVJson.h"
#include "promo/QVLinks.h"
#include "promo/QVListReply.h"
#include "promo/QVRequestForm.h"

namespace {

bool isPad() {
    return host::Device::current().idiom == host::Idiom::Pad;
}

bool isFullWidth(std::uint64_t flags) {
    return flags == 1 || flags == 2;
}

std::string stringIn(const nlohmann::json& dic, const char* key) {
    auto found = dic.find(key);
    return found != dic.end() && found->is_string() ? found->get<std::string>() : std::string();
}

nlohmann::json valueIn(const nlohmann::json& dic, const char* key) {
    auto found = dic.find(key);
    return found != dic.end() ? *found : nlohmann::json();
}

std::string logText(const nlohmann::json& value) {
    return QVJson::printable(value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace), 200);
}

}  // namespace

void QVADBannerModel::initWithDic(const nlohmann::json& entry) {
    if (!entry.is_object()) return;
    dic = entry;
    banner_id = valueIn(entry, "banner_id");
    update_increase = valueIn(entry, "update_increase");
    ctrl_recommend_banner_image =
        stringIn(entry, isPad() ? "ctrl_recommend_banner_1456x180" : "ctrl_recommend_banner_640x100");
    ctrl_recommend_url = stringIn(entry, "ctrl_recommend_url");
    list_id = valueIn(entry, "list_id");
    event_id = valueIn(entry, "event_id");
}

void QVADBannerView::initWithAdSize(const QVADAdSize& adSize) {
    adSize_ = adSize;
    host::Size size;
    if (adSize.flags == 0) {
        size = adSize.size;
    } else if (isFullWidth(adSize.flags)) {
        size = {host::Screen::main().bounds().size.width, isPad() ? 90.0 : 50.0};
    }
    setFrame({{0, 0}, size});
    commonInit();
}

void QVADBannerView::commonInit() {
    imageDownloader_ = std::make_unique<host::ImageDownloader>();
    refreshTime_ = kDefaultRefreshTime;
    resetTimer();
}

QVADBannerView::~QVADBannerView() {
    *alive_ = false;
    if (refreshTimer_) refreshTimer_->invalidate();
}

void QVADBannerView::resetTimer() {
    if (refreshTimer_) refreshTimer_->invalidate();
    std::weak_ptr<bool> alive = alive_;
    refreshTimer_ = host::Timer::scheduled(refreshTime_, true, [this, alive](host::Timer&) {
        if (auto token = alive.lock(); token && *token) refreshAd();
    });
}

void QVADBannerView::refreshAd() {
    if (request_) loadRequest(request_);
}

void QVADBannerView::loadRequest(std::shared_ptr<QVADRequest> request) {
    request_ = std::move(request);
    // One load at a time: a refresh that comes while the last one is still under way (the server may be
    // slow, or trickle its reply until the time-out) is skipped, not piled on.
    if (loading_) {
        host::log("banner: the last list request is still under way");
        return;
    }
    if (QVADCommon::adBannerUrl()) {
        requestAd();
        return;
    }
    loading_ = true;
    std::weak_ptr<bool> alive = alive_;
    QVADCommon::requestApiSuccess(
        [this, alive](const auto&, const auto&, const auto&) {
            if (auto token = alive.lock(); !token || !*token) return;
            loading_ = false;
            requestAd();
        },
        [this, alive](const host::Error& error) {
            if (auto token = alive.lock(); !token || !*token) return;
            loading_ = false;
            if (delegate_) delegate_->adViewDidFailToReceiveAdWithError(*this, error);
        });
}

void QVADBannerView::requestAd() {
    if (loading_) return;
    // An address the server did not name fails in the request form, on the failure path below.
    const std::string address = QVADCommon::adBannerUrl().value_or(std::string());
    nlohmann::json content = QVADDeviceHelper::deviceInfoDict();
    content["position_code"] = kPositionCode;
    content["ad_format"] = kAdFormat;
    const std::string text = NSStringQVAD::JSONStringFromObject(content).value_or(std::string());
    host::log("dict = %s", logText(content).c_str());
    host::log("des = %s", QVJson::printable(text, 200).c_str());
    const QVRequestForm::Parameters parameters{{"code", adUnitID_}, {"content", text}};
    host::log("url = %s",
              QVJson::printable(QVRequestForm::addressWithParameters(address, parameters), 200).c_str());
    loading_ = true;
    std::weak_ptr<bool> alive = alive_;
    QVRequestForm::GET(
        address, parameters, kListTimeout,
        [this, alive](const nlohmann::json& reply) {
            if (auto token = alive.lock(); !token || !*token) return;
            loading_ = false;
            receiveList(reply);
        },
        [this, alive](const host::Error& error) {
            if (auto token = alive.lock(); !token || !*token) return;
            loading_ = false;
            host::log("banner error = %s", error.description().c_str());
            if (delegate_) delegate_->adViewDidFailToReceiveAdWithError(*this, error);
        });
}

float QVADBannerView::refreshPeriodFor(double timer) {
    // Missing, zero or negative takes the default; a positive period is used as sent, as far as a
    // float holds it and never rounded to zero.
    if (!(timer > 0)) return kDefaultRefreshTime;
    return static_cast<float>(std::clamp(timer, double(std::numeric_limits<float>::denorm_min()),
                                         double(std::numeric_limits<float>::max())));
}

void QVADBannerView::receiveList(const nlohmann::json& reply) {
    const QVListReply list = QVListReply::read(reply);
    if (!list.succeeded()) {
        host::Error error = host::Error::url(host::Error::Cancelled, "list refused");
        error.userInfo["status"] = list.statusText();
        if (delegate_) delegate_->adViewDidFailToReceiveAdWithError(*this, error);
        return;
    }
    const float period = refreshPeriodFor(list.timer);
    if (period != refreshTime_) {
        refreshTime_ = period;
        resetTimer();
    }
    if (!list.list || list.list->empty()) {
        host::log("banner list empty; the shown entry stays");
    } else {
        std::vector<QVADBannerModel> models;
        for (const nlohmann::json& entry : *list.list) models.emplace_back(entry);
        dataArray_ = std::move(models);
        row_ = 0;
        if (!dataArray_.front().ctrl_recommend_banner_image.empty()) {
            lazyCreateUI();
            refreshUI();
            if (delegate_) delegate_->adViewDidReceiveAd(*this);
            if (superview() && !isHidden()) eventRequest("展示");
        }
    }
    host::log("banner success = %s", logText(reply).c_str());
}

const QVADBannerModel* QVADBannerView::currentModel() const {
    if (row_ < 0 || static_cast<size_t>(row_) >= dataArray_.size()) return nullptr;
    return &dataArray_[static_cast<size_t>(row_)];
}

void QVADBannerView::lazyCreateUI() {
    const host::Size size = bounds().size;
    if (!bgImageView_ && isFullWidth(adSize_.flags)) {
        bgImageView_ = std::make_unique<host::ImageView>(host::Rect{{0, 0}, size});
        bgImageView_->setImage(QVADPictures::bundlePicture("QVAD_bg"));
        addSubview(*bgImageView_);
    }
    if (!button_) {
        host::Size buttonSize = size;
        if (isFullWidth(adSize_.flags)) buttonSize = isPad() ? host::Size{728, 90} : host::Size{320, 50};
        button_ = std::make_unique<host::Button>(host::Button::Type::Custom,
                                                 host::Rect{{(size.width - buttonSize.width) / 2, 0}, buttonSize});
        button_->setTouchUpInsideAction([this] { onClick(); });
        addSubview(*button_);
    }
}

void QVADBannerView::refreshUI() {
    const QVADBannerModel* model = currentModel();
    if (!model || !button_) return;
    imageRequest_ = model->ctrl_recommend_banner_image;
    if (!QVADPictures::isFetchableAddress(imageRequest_)) return;
    // One picture download at a time: the same picture still on its way is not asked for again, and
    // one that is no longer wanted is dropped.
    if (imageRequest_ == pictureLoading_) return;
    imageDownloader_->cancelAll();
    pictureLoading_ = imageRequest_;
    host::UrlRequest request(imageRequest_);
    request.setValueForHTTPHeaderField("image/*", "Accept");
    std::weak_ptr<bool> alive = alive_;
    const std::string address = imageRequest_;
    imageDownloader_->downloadImageWithRequest(
        request, [this, alive, address](std::shared_ptr<const host::ImageDownloader::Bytes> bytes,
                                        const std::optional<host::Error>& error) {
            auto token = alive.lock();
            if (!token || !*token) return;
            if (address == pictureLoading_) pictureLoading_.clear();
            if (!bytes || error) return;
            // A later list may have asked for another picture meanwhile.
            if (address != imageRequest_) return;
            std::shared_ptr<host::Image> picture =
                host::Image::imageWithData(std::string(bytes->begin(), bytes->end()));
            if (!picture) {
                host::log("banner picture unreadable: %s", QVJson::printable(address).c_str());
                return;
            }
            for (host::ControlState state :
                 {host::ControlState::Normal, host::ControlState::Highlighted, host::ControlState::Disabled}) {
                button_->setBackgroundImage(picture, state);
            }
        });
}

void QVADBannerView::onClick() {
    const QVADBannerModel* model = currentModel();
    if (!model) return;
    host::log("url = %s", QVJson::printable(model->ctrl_recommend_url).c_str());
    if (!QVLinks::openServerLink(model->ctrl_recommend_url)) return;
    eventRequest("点击");
    if (delegate_) delegate_->adViewWillLeaveApplication(*this);
}

void QVADBannerView::eventRequest(const std::string& action) {
    const QVADBannerModel* model = currentModel();
    if (!model) return;
    QVADEvent::eventRequest(adUnitID_,
                            QVADEvent::eventContent(kPositionCode, kAdFormat, model->dic, "banner_id", action));
}
