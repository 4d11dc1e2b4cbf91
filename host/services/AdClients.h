#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/app/NotificationCenter.h"
#include "host/views/View.h"

namespace host {
class ViewController;
}

// The four ad networks' client libraries as this machine stands them in: the operations and callbacks
// the ad facades use. Nothing is fetched: whether a load fills, whether an ad is ready or playable and
// how a showing ends are scripted (tests script them; the game runs with no fill). Load outcomes arrive
// on the main queue; what the user does with a shown ad (closing it, watching a video to the end) is
// told by the script and called back at once.
namespace host::ads {

// --- The banner-and-interstitial client ---

struct Request {
    std::vector<std::string> testDevices;
};

class BannerView;
class BannerViewDelegate {
public:
    virtual ~BannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(BannerView& view) {}
    virtual void adViewDidFailToReceiveAd(BannerView& view, const Error& error) {}
    virtual void adViewWillPresentScreen(BannerView& view) {}
    virtual void adViewWillDismissScreen(BannerView& view) {}
    virtual void adViewDidDismissScreen(BannerView& view) {}
};

class BannerView : public View {
public:
    // The full-width portrait smart size, asked for as 0 x 0 with these flags.
    static constexpr unsigned kSmartBannerPortraitFlags = 18;
    // Whether banner loads fill.
    static bool fills;

    BannerView(Size size, unsigned flags);
    ~BannerView() override;
    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::string id) { adUnitID_ = std::move(id); }
    void setDelegate(BannerViewDelegate* delegate) { delegate_ = delegate; }
    void setRootViewController(ViewController* controller) { rootViewController_ = controller; }
    ViewController* rootViewController() const { return rootViewController_; }
    void loadRequest(const Request& request);
    int loadCount() const { return loadCount_; }
    // The user opens the ad's full screen and comes back from it.
    void openAndCloseFullScreen();

private:
    std::string adUnitID_;
    BannerViewDelegate* delegate_ = nullptr;
    ViewController* rootViewController_ = nullptr;
    int loadCount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class Interstitial;
class InterstitialDelegate {
public:
    virtual ~InterstitialDelegate() = default;
    virtual void interstitialWillPresentScreen(Interstitial& ad) {}
    virtual void interstitialDidDismissScreen(Interstitial& ad) {}
    virtual void interstitialDidFailToReceiveAd(Interstitial& ad, const Error& error) {}
};

class Interstitial {
public:
    static bool fills;
    // Every interstitial alive, oldest first; and how many loads were started in all.
    static const std::vector<Interstitial*>& live();
    static int loadsStarted;

    explicit Interstitial(std::string adUnitID);
    ~Interstitial();
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;
    const std::string& adUnitID() const { return adUnitID_; }
    void setDelegate(InterstitialDelegate* delegate) { delegate_ = delegate; }
    void loadRequest(const Request& request);
    bool isReady() const { return ready_; }
    bool isShown() const { return shown_; }
    void presentFromRootViewController(ViewController* controller);
    // The user closes the shown ad.
    void close();

private:
    std::string adUnitID_;
    InterstitialDelegate* delegate_ = nullptr;
    bool ready_ = false;
    bool shown_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// --- The ad-mediation client ---

class MogoDelegate {
public:
    virtual ~MogoDelegate() = default;
    virtual ViewController* viewControllerForPresentingModalView() { return nullptr; }
    virtual void adsMoGoDeleteAd() {}
    virtual bool adsMoGoShouldShowQAView() { return false; }
    virtual void adsMoGoInterstitialAdWillPresent() {}
    virtual void adsMoGoInterstitialAdDidDismiss() {}
};

class MogoWebBrowserDelegate {
public:
    virtual ~MogoWebBrowserDelegate() = default;
    virtual void webBrowserWillAppear() {}
    virtual void webBrowserDidAppear() {}
    virtual void webBrowserWillClose() {}
    virtual void webBrowserDidClosed() {}
};

class MogoBannerView : public View {
public:
    // Placement code: the client keeps the view at the bottom centre of its superview.
    static constexpr int kPlacementBottomCenter = 128;

    MogoBannerView(std::string key, int bannerType, MogoDelegate* delegate, bool autoScale);
    const std::string& key() const { return key_; }
    int bannerType() const { return bannerType_; }
    int placementCode() const { return placementCode_; }
    void setAdsMoGoViewTypeCode(int code) { placementCode_ = code; }
    void setWebBrowserDelegate(MogoWebBrowserDelegate* delegate) { webBrowserDelegate_ = delegate; }
    // The client takes its ad down (the facade shows the banner again).
    void deleteAd();

private:
    std::string key_;
    int bannerType_;
    MogoDelegate* delegate_;
    MogoWebBrowserDelegate* webBrowserDelegate_ = nullptr;
    int placementCode_ = 0;
};

class MogoInterstitial {
public:
    // Whether a show finds an ad to show.
    static bool fills;

    explicit MogoInterstitial(std::string key) : key_(std::move(key)) {}
    void setDelegate(MogoDelegate* delegate) { delegate_ = delegate; }
    void setWebBrowserDelegate(MogoWebBrowserDelegate* delegate) { webBrowserDelegate_ = delegate; }
    // Whether the client holds an ad it can show now.
    bool isReady() const { return fills && !shown_; }
    void interstitialShow(bool isLoad);
    int showRequests() const { return showRequests_; }
    bool isShown() const { return shown_; }
    // The user closes the shown ad.
    void close();

private:
    std::string key_;
    MogoDelegate* delegate_ = nullptr;
    MogoWebBrowserDelegate* webBrowserDelegate_ = nullptr;
    int showRequests_ = 0;
    bool shown_ = false;
};

class MogoInterstitialManager {
public:
    static MogoInterstitialManager& shareInstance();
    // One interstitial per key, kept by the manager.
    MogoInterstitial* adsMogoInterstitialByAppKey(const std::string& key);

private:
    std::map<std::string, std::unique_ptr<MogoInterstitial>> interstitials_;
};

// --- The first rewarded-video client ---

class UnityAdsDelegate {
public:
    virtual ~UnityAdsDelegate() = default;
    virtual void unityAdsFetchCompleted() {}
    virtual void unityAdsFetchFailed() {}
    virtual void unityAdsVideoStarted() {}
    virtual void unityAdsVideoCompleted(const std::string& rewardItemKey, bool skipped) {}
    virtual void unityAdsDidHide() {}
};

class UnityAds {
public:
    static UnityAds& sharedInstance();
    void setDelegate(UnityAdsDelegate* delegate) { delegate_ = delegate; }
    void setDebugMode(bool on) { debugMode_ = on; }
    void setTestMode(bool on) { testMode_ = on; }
    bool startWithGameId(const std::string& gameId, ViewController* controller);
    bool canShow() const { return canShow_; }
    // Starts the video (told at once) when one can be shown.
    bool show();

    // The script: the first fetch ends, the answer to canShow, and how a started video ends.
    void completeFetch();
    void failFetch();
    void setCanShow(bool can) { canShow_ = can; }
    void completeVideo(bool skipped);
    void hideVideo();
    const std::string& gameId() const { return gameId_; }
    bool debugMode() const { return debugMode_; }
    bool testMode() const { return testMode_; }
    int showCount() const { return showCount_; }
    // Back to a fresh client.
    void reset();

private:
    UnityAdsDelegate* delegate_ = nullptr;
    std::string gameId_;
    bool debugMode_ = true;
    bool testMode_ = true;
    bool canShow_ = false;
    int showCount_ = 0;
};

// --- The second rewarded-video client ---

// The play options' keys.
constexpr const char* kVunglePlayAdOptionKeyIncentivized = "incentivized";
constexpr const char* kVunglePlayAdOptionKeyIncentivizedAlertTitleText = "alertTitle";
constexpr const char* kVunglePlayAdOptionKeyIncentivizedAlertBodyText = "alertText";
constexpr const char* kVunglePlayAdOptionKeyIncentivizedAlertCloseButtonText = "closeButtonText";
constexpr const char* kVunglePlayAdOptionKeyIncentivizedAlertContinueButtonText = "continueButtonText";

class VungleSDKDelegate {
public:
    virtual ~VungleSDKDelegate() = default;
    virtual void vungleSDKAdPlayableChanged(bool isAdPlayable) {}
    virtual void vungleSDKwillShowAd() {}
    // The view information in the order the client reports it ("completedView", ...).
    virtual void vungleSDKwillCloseAdWithViewInfo(const std::vector<std::pair<std::string, std::string>>& viewInfo,
                                                  bool willPresentProductSheet) {}
    virtual void vungleSDKwillCloseProductSheet() {}
};

class VungleSDK {
public:
    static VungleSDK& sharedSDK();
    void setDelegate(VungleSDKDelegate* delegate) { delegate_ = delegate; }
    void startWithAppId(const std::string& appId) { appId_ = appId; }
    bool isAdPlayable() const { return playable_; }
    // False with an error when nothing is playable; else the ad starts (told at once).
    bool playAd(ViewController* controller, const Dictionary& options, Error* error);

    // The script.
    void setPlayable(bool playable);
    void closeAd(bool completedView, bool productSheet);
    void closeProductSheet();
    const std::string& appId() const { return appId_; }
    const Dictionary& lastOptions() const { return lastOptions_; }
    void reset();

private:
    VungleSDKDelegate* delegate_ = nullptr;
    std::string appId_;
    bool playable_ = false;
    Dictionary lastOptions_;
};

}  // namespace host::ads
