#pragma once

#include <nlohmann/json.hpp>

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
#include "promo/QVADRequest.h"

class QVADInterstitial;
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
    static constexpr double kListTimeout = 15.0;
    static constexpr double kImageTimeout = 15.0;
    static constexpr const char* kNotReady = "广告未准备好";
    static constexpr const char* kAlreadyUsed = "广告已使用";
    static constexpr const char* kEmptyImage = "展示图片为空";
    static constexpr const char* kFailureReasonKey = "NSLocalizedFailureReason";

    QVADInterstitial(const std::string& adUnitID, const std::string& typeName) {
        initWithAdUnitID(adUnitID, typeName);
    }
    ~QVADInterstitial() override;
    QVADInterstitial(const QVADInterstitial&) = delete;
    QVADInterstitial& operator=(const QVADInterstitial&) = delete;

    void loadRequest(std::shared_ptr<QVADRequest> request);
    void presentFromRootViewController(host::ViewController* controller);
    void presentFromRootViewControllerAsSplash(host::ViewController* controller);
    void presentFromRootViewControllerAsButton(host::ViewController* controller, const std::string& positionTag);
    void present();
    void requestAd();
    void eventRequest(const std::string& action);
    // The shown entry; null before a list with entries.
    const QVADInterstitialModel* currentModel() const;

    void interstitialControllerWillDismiss() override;
    void interstitialControllerDidDismiss() override;
    void interstitialControllerWillLeaveApplication() override;

    bool isReady() const { return isReady_; }
    bool hasBeenUsed() const { return hasBeenUsed_; }
    std::int32_t row() const { return row_; }
    const std::string& adUnitID() const { return adUnitID_; }
    QVADInterstitialDelegate* delegate() const { return delegate_; }
    void setDelegate(QVADInterstitialDelegate* delegate) { delegate_ = delegate; }
    const std::vector<std::shared_ptr<QVADInterstitialModel>>& dataArray() const { return dataArray_; }
    const std::shared_ptr<host::Image>& image() const { return image_; }
    host::ImageDownloader& imageDownloader() { return *imageDownloader_; }
    const host::UrlRequest& imageURL() const { return imageURL_; }
    host::ViewController* rootViewController() const { return rootViewController_; }
    QVADInterstitialController* interstitialController() const { return interstitialController_.get(); }
    const std::shared_ptr<QVADRequest>& request() const { return request_; }
    const std::string& positionTag() const { return positionTag_; }
    const std::string& typeName() const { return typeName_; }

private:
    void initWithAdUnitID(const std::string& adUnitID, const std::string& typeName);
    void presentWithTag(host::ViewController* controller, const std::string& positionTag);
    void receiveList(const nlohmann::json& reply);
    void receiveImage(std::shared_ptr<const host::ImageDownloader::Bytes> bytes,
                      const std::optional<host::Error>& error);
    void fail(const host::Error& error);
    static host::Error refusal(const char* reason);

    bool isReady_ = false;
    bool hasBeenUsed_ = false;
    std::int32_t row_ = 0;
    std::string adUnitID_;
    QVADInterstitialDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<QVADInterstitialModel>> dataArray_;
    std::shared_ptr<host::Image> image_;
    std::unique_ptr<host::ImageDownloader> imageDownloader_;
    host::UrlRequest imageURL_;
    host::ViewController* rootViewController_ = nullptr;
    std::unique_ptr<QVADInterstitialController> interstitialController_;
    std::shared_ptr<QVADRequest> request_;
    std::string positionTag_;
    std::string typeName_;
    // Set from `present` until the showing ends, so a second call in the same turn is refused.
    bool presenting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
