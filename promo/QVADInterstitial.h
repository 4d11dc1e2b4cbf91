/*
 * Declares a full-screen ad and the interface through which its owner follows it. The owner sets a
 * delegate, loads, waits for the received call and then presents over a view controller of its
 * own. The ad is in turn the delegate of the controller it creates, so dismiss and leave calls
 * travel from controller to ad to the owner's delegate. Delegate and root controller are plain
 * pointers that the ad does not own, while controller, downloader and list loader are destroyed
 * with it.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/views/Image.h"
#include "host/net/ImageDownloader.h"
#include "host/net/UrlRequest.h"
#include "host/views/ViewController.h"
#include "promo/QVADInterstitialController.h"
#include "promo/QVADCommon.h"
#include "promo/QVADListLoader.h"
#include "promo/QVADRequest.h"

class QVADInterstitial;
// The methods have empty bodies, so a receiver overrides only those it needs. The ad comes along
// as an argument, which lets one delegate serve several ads.
class QVADInterstitialDelegate {
public:
    virtual ~QVADInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(QVADInterstitial& ad) {}
    virtual void interstitialDidFailToReceiveAdWithError(QVADInterstitial& ad, const host::Error& error) {}
    virtual void interstitialWillPresentScreen(QVADInterstitial& ad) {}
    virtual void interstitialWillDismissScreen(QVADInterstitial& ad) {}
    virtual void interstitialDidDismissScreen(QVADInterstitial& ad) {}
    virtual void interstitialWillLeaveApplication(QVADInterstitial& ad) {}
};

// The maker's own full-screen ad for one ad unit and kind: fetches the list, downloads the first
// entry's picture ahead, and shows it once. Progress goes to the delegate; shows, clicks and closes go
// to the event log.
class QVADInterstitial : public QVADInterstitialControllerDelegate {
public:
    // The two time-outs apply to separate requests, first the list and then the picture, so a load
    // can take longer than either.
    static constexpr double kListTimeout = 15.0;
    static constexpr double kImageTimeout = 15.0;
    static constexpr const char* kNotReady = "广告未准备好";
    static constexpr const char* kAlreadyUsed = "广告已使用";
    static constexpr const char* kEmptyImage = "展示图片为空";
    // User-info key under which a refusal carries one of the three texts above; a refused list
    // carries "status" instead.
    static constexpr const char* kFailureReasonKey = "NSLocalizedFailureReason";

    QVADInterstitial(const std::string& adUnitID, const std::string& typeName) {
        initWithAdUnitID(adUnitID, typeName);
    }
    ~QVADInterstitial() override;
    // Callbacks and the controller hold this object's address, so it must not be copied; deleting
    // the copies also rules out moves.
    QVADInterstitial(const QVADInterstitial&) = delete;
    QVADInterstitial& operator=(const QVADInterstitial&) = delete;

    void loadRequest(std::shared_ptr<QVADRequest> request);
    void presentFromRootViewController(host::ViewController* controller);
    void presentFromRootViewControllerAsSplash(host::ViewController* controller);
    void presentFromRootViewControllerAsButton(host::ViewController* controller,
                                               const std::string& positionTag);
    // Uses the root controller and tag from the last presentFrom call. An ad that is ready and
    // unused but has no root controller only logs a line, with no call to the delegate.
    void present();
    // Requests the list straight away; `loadRequest` is the way in that first obtains an unknown
    // list address.
    void requestAd();
    // Does nothing without a current entry, because the event's content is made from it.
    void eventRequest(const std::string& action);
    // The shown entry; null before a list with entries.
    const QVADInterstitialModel* currentModel() const;

    void interstitialControllerWillDismiss() override;
    void interstitialControllerDidDismiss() override;
    void interstitialControllerWillLeaveApplication() override;

    // Stays true after the ad was shown, so `hasBeenUsed` must be asked as well before presenting.
    bool isReady() const { return _isReady; }
    bool hasBeenUsed() const { return _hasBeenUsed; }
    std::int32_t row() const { return _row; }
    const std::string& adUnitID() const { return _adUnitID; }
    QVADInterstitialDelegate* delegate() const { return _delegate; }
    void setDelegate(QVADInterstitialDelegate* delegate) { _delegate = delegate; }
    const std::vector<std::shared_ptr<QVADInterstitialModel>>& dataArray() const { return _dataArray; }
    const std::shared_ptr<host::Image>& image() const { return _image; }
    // The downloader is made during construction and not replaced afterwards, so the reference
    // holds as long as the ad.
    host::ImageDownloader& imageDownloader() { return *_imageDownloader; }
    const host::UrlRequest& imageURL() const { return _imageURL; }
    host::ViewController* rootViewController() const { return _rootViewController; }
    // Null until the first presentation that passes the checks; kept after the dismissal.
    QVADInterstitialController* interstitialController() const { return _interstitialController.get(); }
    const std::shared_ptr<QVADRequest>& request() const { return _request; }
    const std::string& positionTag() const { return _positionTag; }
    const std::string& typeName() const { return _typeName; }

private:
    void initWithAdUnitID(const std::string& adUnitID, const std::string& typeName);
    void presentWithTag(host::ViewController* controller, const std::string& positionTag);
    void receiveList(const nlohmann::json& reply);
    void receiveImage(std::shared_ptr<host::Image> image, const std::optional<host::Error>& error);
    void fail(const host::Error& error);
    static host::Error refusal(const char* reason);

    bool _isReady = false;
    bool _hasBeenUsed = false;
    std::int32_t _row = 0;
    std::string _adUnitID;
    // May be null. It must outlive the ad or be reset first, since destroying an ad that is still
    // presented announces the dismissal to it.
    QVADInterstitialDelegate* _delegate = nullptr;
    std::vector<std::shared_ptr<QVADInterstitialModel>> _dataArray;
    std::shared_ptr<host::Image> _image;
    std::unique_ptr<host::ImageDownloader> _imageDownloader;
    host::UrlRequest _imageURL;
    host::ViewController* _rootViewController = nullptr;
    std::unique_ptr<QVADInterstitialController> _interstitialController;
    std::shared_ptr<QVADRequest> _request;
    std::string _positionTag;
    std::string _typeName;
    // Set from `present` until the showing ends, so a second call in the same turn is refused.
    bool _presenting = false;
    // Takes the function, not the address, so an address learned after construction is found when
    // the list is requested.
    QVADListLoader _listLoader{&QVADCommon::adInterstialUrl, kListTimeout};
    // Completions hold this weakly: a false value and an expired token both mean that the ad is
    // gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
