/*
 * Carries one full-screen ad from its request to its closing. A load finds the list address,
 * requests the list, takes the entry at the current row and downloads its picture; only then is
 * the ad ready and the delegate told. Presenting tests that state, builds the controller once and
 * shows it. The controller's callbacks come back here, where clicks and closes are logged and
 * passed on to the delegate.
 */
#include "promo/QVADInterstitial.h"

#include <nlohmann/json.hpp>

#include "host/app/Log.h"
#include "host/views/Screen.h"
#include "promo/QVADEvent.h"
#include "promo/QVADPictures.h"
#include "promo/QVListReply.h"

void QVADInterstitial::initWithAdUnitID(const std::string& adUnitID, const std::string& typeName) {
    _adUnitID = adUnitID;
    _typeName = typeName;
    _imageDownloader = std::make_unique<host::ImageDownloader>();
    _isReady = false;
    _hasBeenUsed = false;
    _row = 0;
}

// The token is cleared first, so a picture or presentation completion that arrives later leaves
// without touching this object. A controller that is still presented is then asked to close
// through its own cancel path.
QVADInterstitial::~QVADInterstitial() {
    *_alive = false;
    if (_interstitialController && _interstitialController->presentingViewController()) {
        _interstitialController->onCancel();
    }
}

// The reason is also stored in the user info, where a delegate can tell one refusal from another
// although they share the cancelled code.
host::Error QVADInterstitial::refusal(const char* reason) {
    host::Error error = host::Error::url(host::Error::Cancelled, reason);
    error.userInfo[kFailureReasonKey] = reason;
    return error;
}

void QVADInterstitial::fail(const host::Error& error) {
    if (_delegate) _delegate->interstitialDidFailToReceiveAdWithError(*this, error);
}

void QVADInterstitial::loadRequest(std::shared_ptr<QVADRequest> request) {
    _request = std::move(request);
    // These callbacks may capture `this` without a token, because the list loader is a member and
    // drops replies once it is gone. With a known address the list request starts within this
    // call.
    _listLoader.withListAddress([this] { requestAd(); }, [this](const host::Error& error) { fail(error); });
}

void QVADInterstitial::requestAd() {
    // The position code goes out empty, since the position tag is set only when the ad is
    // presented.
    _listLoader.requestList(
        _adUnitID, "", _typeName, [this](const nlohmann::json& reply) { receiveList(reply); },
        [this](const host::Error& error) { fail(error); });
}

void QVADInterstitial::receiveList(const nlohmann::json& reply) {
    const QVListReply list = QVListReply::read(reply);
    if (!list.succeeded()) {
        host::Error error = host::Error::url(host::Error::Cancelled, "list refused");
        // The server's status text goes along in the user info, so the delegate can see why the
        // list was turned down.
        error.userInfo["status"] = list.statusText();
        fail(error);
        return;
    }
    // Built aside and moved in whole, so a new list replaces the old entries instead of adding to
    // them. A successful reply without a list leaves no entries.
    std::vector<std::shared_ptr<QVADInterstitialModel>> models;
    if (list.list) {
        for (const nlohmann::json& entry : *list.list)
            models.push_back(std::make_shared<QVADInterstitialModel>(entry));
    }
    _dataArray = std::move(models);
    const QVADInterstitialModel* model = currentModel();
    // An empty list does not count as a failure: it is logged, and the delegate is not called.
    if (!model) {
        host::log("interstitial list of \"%s\" is empty", host::printable(_adUnitID).c_str());
        return;
    }
    // The same holds for an entry that has no picture for this device and orientation.
    if (model->ctrl_recommend_pop_image.empty()) return;
    if (!QVADPictures::isFetchableAddress(model->ctrl_recommend_pop_image)) {
        fail(host::Error::url(host::Error::UnsupportedURL, "picture address refused"));
        return;
    }
    _imageURL = host::UrlRequest(model->ctrl_recommend_pop_image, kImageTimeout);
    host::log("imageURL = %s", host::printable(_imageURL.url, 200).c_str());
    // The callback may run after the ad is gone, so it holds only a weak token and tests it before
    // using `this`.
    std::weak_ptr<bool> alive = _alive;
    _imageDownloader->downloadImageWithRequest(
        _imageURL,
        [this, alive](std::shared_ptr<host::Image> image, const std::optional<host::Error>& error) {
            if (auto token = alive.lock(); token && *token) receiveImage(std::move(image), error);
        });
}

void QVADInterstitial::receiveImage(std::shared_ptr<host::Image> image,
                                    const std::optional<host::Error>& error) {
    if (error) {
        fail(*error);
        return;
    }
    _image = std::move(image);
    // A download that reports no error but brings no picture still fails, so the ad becomes ready
    // only with something to show.
    if (!_image) {
        fail(refusal(kEmptyImage));
        return;
    }
    _isReady = true;
    if (_delegate) _delegate->interstitialDidReceiveAd(*this);
}

const QVADInterstitialModel* QVADInterstitial::currentModel() const {
    // The negative test must come first, because the cast would turn -1 into a huge index. With no
    // entries, row 0 fails the second test (0 >= 0) and gives null.
    if (_row < 0 || static_cast<size_t>(_row) >= _dataArray.size()) return nullptr;
    return _dataArray[static_cast<size_t>(_row)].get();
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

// The presentFrom methods differ only in the tag, which becomes "position_code" in the show, click
// and close events. It has to be stored before `present`, which sends the show event.
void QVADInterstitial::presentWithTag(host::ViewController* controller, const std::string& positionTag) {
    _positionTag = positionTag;
    _rootViewController = controller;
    present();
}

void QVADInterstitial::present() {
    if (!_isReady) {
        fail(refusal(kNotReady));
        return;
    }
    // A showing under way counts as used: a second call before it completes is refused too.
    if (_hasBeenUsed || _presenting) {
        fail(refusal(kAlreadyUsed));
        return;
    }
    if (!_rootViewController) {
        host::log("未指定根视图控制器，无法继续");
        return;
    }
    // Built on the first showing that passes the checks. The picture must be set before
    // viewDidLoad, which takes the button's shape and background from it.
    if (!_interstitialController) {
        _interstitialController = std::make_unique<QVADInterstitialController>();
        _interstitialController->setContentImage(_image);
        _interstitialController->setModel(_dataArray[static_cast<size_t>(_row)]);
        _interstitialController->setDelegate(this);
        _interstitialController->setModalPresentationStyle(
            QVADInterstitialController::kModalPresentationOverCurrentContext);
        // A root controller without a view falls back to the bounds of the whole screen.
        const host::View* rootView = _rootViewController->view();
        _interstitialController->viewDidLoad(rootView ? rootView->bounds() : host::Screen::main().bounds());
    }
    _presenting = true;
    // Sent before the presentation starts, so the event records that a showing began, not that it
    // completed.
    eventRequest("展示");
    if (_delegate) _delegate->interstitialWillPresentScreen(*this);
    std::weak_ptr<bool> alive = _alive;
    _rootViewController->presentViewController(*_interstitialController, true, [this, alive] {
        auto token = alive.lock();
        if (!token || !*token) return;
        // The ad counts as used only from here, when the presentation has completed.
        _hasBeenUsed = true;
        if (_interstitialController) _interstitialController->viewDidAppear(true);
    });
}

void QVADInterstitial::eventRequest(const std::string& action) {
    const QVADInterstitialModel* model = currentModel();
    if (!model) return;
    // The entry goes in as received, not as the model's string copies, so numeric ids keep their
    // type in the log.
    QVADEvent::eventRequest(_adUnitID,
                            QVADEvent::eventContent(_positionTag, _typeName, model->dic, "pop_id", action));
}

void QVADInterstitial::interstitialControllerWillLeaveApplication() {
    eventRequest("点击");
    if (_delegate) _delegate->interstitialWillLeaveApplication(*this);
}

void QVADInterstitial::interstitialControllerWillDismiss() {
    if (_delegate) _delegate->interstitialWillDismissScreen(*this);
}

// The close event waits for the dismissal to complete; the call that announces the dismissal logs
// nothing.
void QVADInterstitial::interstitialControllerDidDismiss() {
    eventRequest("关闭");
    if (_delegate) _delegate->interstitialDidDismissScreen(*this);
}
