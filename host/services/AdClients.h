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
    const std::string& adUnitID() const { return _adUnitID; }
    void setAdUnitID(std::string id) { _adUnitID = std::move(id); }
    void setDelegate(BannerViewDelegate* delegate) { _delegate = delegate; }
    void setRootViewController(ViewController* controller) { _rootViewController = controller; }
    ViewController* rootViewController() const { return _rootViewController; }
    void loadRequest(const Request& request);
    int loadCount() const { return _loadCount; }
    // The user opens the ad's full screen and comes back from it.
    void openAndCloseFullScreen();

private:
    std::string _adUnitID;
    BannerViewDelegate* _delegate = nullptr;
    ViewController* _rootViewController = nullptr;
    int _loadCount = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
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
    const std::string& adUnitID() const { return _adUnitID; }
    void setDelegate(InterstitialDelegate* delegate) { _delegate = delegate; }
    void loadRequest(const Request& request);
    bool isReady() const { return _ready; }
    bool isShown() const { return _shown; }
    void presentFromRootViewController(ViewController* controller);
    // The user closes the shown ad.
    void close();

private:
    std::string _adUnitID;
    InterstitialDelegate* _delegate = nullptr;
    bool _ready = false;
    bool _shown = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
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
    const std::string& key() const { return _key; }
    int bannerType() const { return _bannerType; }
    int placementCode() const { return _placementCode; }
    void setAdsMoGoViewTypeCode(int code) { _placementCode = code; }
    void setWebBrowserDelegate(MogoWebBrowserDelegate* delegate) { _webBrowserDelegate = delegate; }
    // The client takes its ad down (the facade shows the banner again).
    void deleteAd();

private:
    std::string _key;
    int _bannerType;
    MogoDelegate* _delegate;
    MogoWebBrowserDelegate* _webBrowserDelegate = nullptr;
    int _placementCode = 0;
};

class MogoInterstitial {
public:
    // Whether a show finds an ad to show.
    static bool fills;

    explicit MogoInterstitial(std::string key) : _key(std::move(key)) {}
    void setDelegate(MogoDelegate* delegate) { _delegate = delegate; }
    void setWebBrowserDelegate(MogoWebBrowserDelegate* delegate) { _webBrowserDelegate = delegate; }
    // Whether the client holds an ad it can show now.
    bool isReady() const { return fills && !_shown; }
    void interstitialShow(bool isLoad);
    int showRequests() const { return _showRequests; }
    bool isShown() const { return _shown; }
    // The user closes the shown ad.
    void close();

private:
    std::string _key;
    MogoDelegate* _delegate = nullptr;
    MogoWebBrowserDelegate* _webBrowserDelegate = nullptr;
    int _showRequests = 0;
    bool _shown = false;
};

class MogoInterstitialManager {
public:
    static MogoInterstitialManager& shareInstance();
    // One interstitial per key, kept by the manager.
    MogoInterstitial* adsMogoInterstitialByAppKey(const std::string& key);

private:
    std::map<std::string, std::unique_ptr<MogoInterstitial>> _interstitials;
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
    void setDelegate(UnityAdsDelegate* delegate) { _delegate = delegate; }
    void setDebugMode(bool on) { _debugMode = on; }
    void setTestMode(bool on) { _testMode = on; }
    bool startWithGameId(const std::string& gameId, ViewController* controller);
    bool canShow() const { return _canShow; }
    // Starts the video (told at once) when one can be shown.
    bool show();

    // The script: the first fetch ends, the answer to canShow, and how a started video ends.
    void completeFetch();
    void failFetch();
    void setCanShow(bool can) { _canShow = can; }
    void completeVideo(bool skipped);
    void hideVideo();
    const std::string& gameId() const { return _gameId; }
    bool debugMode() const { return _debugMode; }
    bool testMode() const { return _testMode; }
    int showCount() const { return _showCount; }

private:
    UnityAdsDelegate* _delegate = nullptr;
    std::string _gameId;
    bool _debugMode = true;
    bool _testMode = true;
    bool _canShow = false;
    int _showCount = 0;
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
    virtual void vungleSDKwillCloseAdWithViewInfo(
        const std::vector<std::pair<std::string, std::string>>& viewInfo, bool willPresentProductSheet) {}
    virtual void vungleSDKwillCloseProductSheet() {}
};

class VungleSDK {
public:
    static VungleSDK& sharedSDK();
    void setDelegate(VungleSDKDelegate* delegate) { _delegate = delegate; }
    void startWithAppId(const std::string& appId) { _appId = appId; }
    bool isAdPlayable() const { return _playable; }
    // False with an error when nothing is playable; else the ad starts (told at once).
    bool playAd(ViewController* controller, const Dictionary& options, Error* error);

    // The script.
    void setPlayable(bool playable);
    void closeAd(bool completedView, bool productSheet);
    void closeProductSheet();
    const std::string& appId() const { return _appId; }
    const Dictionary& lastOptions() const { return _lastOptions; }

private:
    VungleSDKDelegate* _delegate = nullptr;
    std::string _appId;
    bool _playable = false;
    Dictionary _lastOptions;
};

}  // namespace host::ads
