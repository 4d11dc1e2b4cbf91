#include "promo/QVADInterstitial.h"

#include "host/app/Log.h"
#include "host/views/Screen.h"
#include "promo/NSStringQVAD.h"
#include "promo/QVADCommon.h"
#include "promo/QVADDeviceHelper.h"
#include "promo/QVADEvent.h"
#include "promo/QVADPictures.h"
#include "promo/QVJson.h"
#include "promo/QVListReply.h"
#include "promo/QVRequestForm.h"

void QVADInterstitial::initWithAdUnitID(const std::string& adUnitID, const std::string& typeName) {
    adUnitID_ = adUnitID;
    typeName_ = typeName;
    imageDownloader_ = std::make_unique<host::ImageDownloader>();
    isReady_ = false;
    hasBeenUsed_ = false;
    row_ = 0;
}

QVADInterstitial::~QVADInterstitial() {
    *alive_ = false;
    if (interstitialController_ && interstitialController_->presentingViewController()) {
        interstitialController_->onCancel();
    }
}

host::Error QVADInterstitial::refusal(const char* reason) {
    host::Error error = host::Error::url(host::Error::Cancelled, reason);
    error.userInfo[kFailureReasonKey] = reason;
    return error;
}

void QVADInterstitial::fail(const host::Error& error) {
    if (delegate_) delegate_->interstitialDidFailToReceiveAdWithError(*this, error);
}

void QVADInterstitial::loadRequest(std::shared_ptr<QVADRequest> request) {
    request_ = std::move(request);
    if (QVADCommon::adInterstialUrl()) {
        requestAd();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    QVADCommon::requestApiSuccess(
        [this, alive](const auto&, const auto&, const auto&) {
            if (auto token = alive.lock(); token && *token) requestAd();
        },
        [this, alive](const host::Error& error) {
            if (auto token = alive.lock(); token && *token) fail(error);
        });
}

void QVADInterstitial::requestAd() {
    const std::optional<std::string> address = QVADCommon::adInterstialUrl();
    if (!address) {
        fail(host::Error::url(host::Error::BadURL, "no interstitial list address"));
        return;
    }
    nlohmann::json content = QVADDeviceHelper::deviceInfoDict();
    content["position_code"] = "";
    content["ad_format"] = typeName_;
    const QVRequestForm::Parameters parameters{
        {"code", adUnitID_}, {"content", NSStringQVAD::JSONStringFromObject(content).value_or(std::string())}};
    host::log("url = %s",
              QVJson::printable(QVRequestForm::addressWithParameters(*address, parameters), 200).c_str());
    std::weak_ptr<bool> alive = alive_;
    QVRequestForm::GET(
        *address, parameters, kListTimeout,
        [this, alive](const nlohmann::json& reply) {
            if (auto token = alive.lock(); token && *token) receiveList(reply);
        },
        [this, alive](const host::Error& error) {
            if (auto token = alive.lock(); token && *token) fail(error);
        });
}

void QVADInterstitial::receiveList(const nlohmann::json& reply) {
    const QVListReply list = QVListReply::read(reply);
    if (!list.succeeded()) {
        host::Error error = host::Error::url(host::Error::Cancelled, "list refused");
        error.userInfo["status"] = list.statusText();
        fail(error);
        return;
    }
    std::vector<std::shared_ptr<QVADInterstitialModel>> models;
    if (list.list) {
        for (const nlohmann::json& entry : *list.list) models.push_back(std::make_shared<QVADInterstitialModel>(entry));
    }
    dataArray_ = std::move(models);
    const QVADInterstitialModel* model = currentModel();
    if (!model) {
        host::log("interstitial list of \"%s\" is empty", QVJson::printable(adUnitID_).c_str());
        return;
    }
    if (model->ctrl_recommend_pop_image.empty()) return;
    if (!QVADPictures::isFetchableAddress(model->ctrl_recommend_pop_image)) {
        fail(host::Error::url(host::Error::UnsupportedURL, "picture address refused"));
        return;
    }
    imageURL_ = host::UrlRequest(model->ctrl_recommend_pop_image, kImageTimeout);
    host::log("imageURL = %s", QVJson::printable(imageURL_.url, 200).c_str());
    std::weak_ptr<bool> alive = alive_;
    imageDownloader_->downloadImageWithRequest(
        imageURL_, [this, alive](std::shared_ptr<const host::ImageDownloader::Bytes> bytes,
                                 const std::optional<host::Error>& error) {
            if (auto token = alive.lock(); token && *token) receiveImage(std::move(bytes), error);
        });
}

void QVADInterstitial::receiveImage(std::shared_ptr<const host::ImageDownloader::Bytes> bytes,
                                    const std::optional<host::Error>& error) {
    if (error) {
        fail(*error);
        return;
    }
    image_ = bytes ? host::Image::imageWithData(std::string(bytes->begin(), bytes->end())) : nullptr;
    if (!image_) {
        fail(refusal(kEmptyImage));
        return;
    }
    isReady_ = true;
    if (delegate_) delegate_->interstitialDidReceiveAd(*this);
}

const QVADInterstitialModel* QVADInterstitial::currentModel() const {
    if (row_ < 0 || static_cast<size_t>(row_) >= dataArray_.size()) return nullptr;
    return dataArray_[static_cast<size_t>(row_)].get();
}

void QVADInterstitial::presentFromRootViewController(host::ViewController* controller) {
    presentWithTag(controller, "补余");
}

void QVADInterstitial::presentFromRootViewControllerAsSplash(host::ViewController* controller) {
    presentWithTag(controller, "开始");
}

void QVADInterstitial::presentFromRootViewControllerAsButton(host::ViewController* controller,
                                                             const std::string& positionTag) {
    presentWithTag(controller, positionTag);
}

void QVADInterstitial::presentWithTag(host::ViewController* controller, const std::string& positionTag) {
    positionTag_ = positionTag;
    rootViewController_ = controller;
    present();
}

void QVADInterstitial::present() {
    if (!isReady_) {
        fail(refusal(kNotReady));
        return;
    }
    // A showing under way counts as used: a second call before it completes is refused too.
    if (hasBeenUsed_ || presenting_) {
        fail(refusal(kAlreadyUsed));
        return;
    }
    if (!rootViewController_) {
        host::log("未指定根视图控制器，无法继续");
        return;
    }
    if (!interstitialController_) {
        interstitialController_ = std::make_unique<QVADInterstitialController>();
        interstitialController_->setContentImage(image_);
        interstitialController_->setModel(dataArray_[static_cast<size_t>(row_)]);
        interstitialController_->setDelegate(this);
        interstitialController_->setModalPresentationStyle(
            QVADInterstitialController::kModalPresentationOverCurrentContext);
        const host::View* rootView = rootViewController_->view();
        interstitialController_->viewDidLoad(rootView ? rootView->bounds() : host::Screen::main().bounds());
    }
    presenting_ = true;
    eventRequest("展示");
    if (delegate_) delegate_->interstitialWillPresentScreen(*this);
    std::weak_ptr<bool> alive = alive_;
    rootViewController_->presentViewController(*interstitialController_, true, [this, alive] {
        auto token = alive.lock();
        if (!token || !*token) return;
        hasBeenUsed_ = true;
        if (interstitialController_) interstitialController_->viewDidAppear(true);
    });
}

void QVADInterstitial::eventRequest(const std::string& action) {
    const QVADInterstitialModel* model = currentModel();
    if (!model) return;
    QVADEvent::eventRequest(adUnitID_, QVADEvent::eventContent(positionTag_, typeName_, model->dic, "pop_id", action));
}

void QVADInterstitial::interstitialControllerWillLeaveApplication() {
    eventRequest("点击");
    if (delegate_) delegate_->interstitialWillLeaveApplication(*this);
}

void QVADInterstitial::interstitialControllerWillDismiss() {
    if (delegate_) delegate_->interstitialWillDismissScreen(*this);
}

void QVADInterstitial::interstitialControllerDidDismiss() {
    eventRequest("关闭");
    if (delegate_) delegate_->interstitialDidDismissScreen(*this);
}
