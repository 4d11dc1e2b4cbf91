/*
 * Stands in for several ad clients without contacting an ad network. Static fill flags and the
 * clients' own state decide whether an ad is available, and methods that open, close or complete
 * one drive the delegate as a real ad would. Banner and interstitial loads answer later through
 * the main queue, while the other delegate calls are made directly inside the method that causes
 * them. Flags and shared clients last for the process, so a launch step puts them back to their
 * starting state.
 */
#include "host/services/AdClients.h"

#include <algorithm>

#include "host/app/Device.h"
#include "host/app/LaunchRegistry.h"
#include "host/app/RunLoop.h"
#include "host/views/Screen.h"

namespace host::ads {

namespace {

Error noFill() {
    return Error("com.google.ads", 1, "Request Error: No ad to show.");
}

// Holds plain pointers and owns nothing: the constructor adds an interstitial and the destructor
// removes it, so an entry is valid as long as it is listed.
std::vector<Interstitial*>& liveInterstitials() {
    static std::vector<Interstitial*> all;
    return all;
}

}  // namespace

bool BannerView::fills = false;
bool Interstitial::fills = false;
int Interstitial::loadsStarted = 0;
bool MogoInterstitial::fills = false;

BannerView::BannerView(Size size, unsigned flags) : View({{0, 0}, size}) {
    // The smart flags override the size passed in: full screen width, 90 high on a pad and 50
    // otherwise.
    if (flags == kSmartBannerPortraitFlags) {
        const bool pad = Device::current().idiom == Idiom::Pad;
        setFrame({{0, 0}, {Screen::main().bounds().size.width, pad ? 90.0 : 50.0}});
    }
}

BannerView::~BannerView() {
    *_alive = false;
}

void BannerView::loadRequest(const Request&) {
    ++_loadCount;
    std::weak_ptr<bool> alive = _alive;
    // The task may run after the view is gone, so it looks at the token before touching this. The
    // delegate and the fill flag are read when the task runs, so changes made after loadRequest
    // still count.
    dispatchMain([this, alive] {
        auto token = alive.lock();
        if (!token || !*token || !_delegate) return;
        if (fills) {
            _delegate->adViewDidReceiveAd(*this);
        } else {
            _delegate->adViewDidFailToReceiveAd(*this, noFill());
        }
    });
}

void BannerView::openAndCloseFullScreen() {
    if (!_delegate) return;
    _delegate->adViewWillPresentScreen(*this);
    _delegate->adViewWillDismissScreen(*this);
    _delegate->adViewDidDismissScreen(*this);
}

const std::vector<Interstitial*>& Interstitial::live() {
    return liveInterstitials();
}

Interstitial::Interstitial(std::string adUnitID) : _adUnitID(std::move(adUnitID)) {
    liveInterstitials().push_back(this);
}

Interstitial::~Interstitial() {
    *_alive = false;
    auto& all = liveInterstitials();
    // remove() only moves the kept pointers forward; erase() then cuts off the leftover tail.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Interstitial::loadRequest(const Request&) {
    // Counted at the call, even if the interstitial is destroyed before its answer is due.
    ++loadsStarted;
    std::weak_ptr<bool> alive = _alive;
    dispatchMain([this, alive] {
        auto token = alive.lock();
        if (!token || !*token) return;
        if (fills) {
            // A fill is silent: it only marks the ad ready, and the delegate hears of a load only
            // when it fails.
            _ready = true;
        } else if (_delegate) {
            _delegate->interstitialDidFailToReceiveAd(*this, noFill());
        }
    });
}

void Interstitial::presentFromRootViewController(ViewController*) {
    // One load allows one presentation, as showing uses up _ready. An ad loaded while another is
    // on screen has to wait for close().
    if (!_ready || _shown) return;
    _shown = true;
    _ready = false;
    if (_delegate) _delegate->interstitialWillPresentScreen(*this);
}

void Interstitial::close() {
    if (!_shown) return;
    _shown = false;
    if (_delegate) _delegate->interstitialDidDismissScreen(*this);
}

MogoBannerView::MogoBannerView(std::string key, int bannerType, MogoDelegate* delegate, bool)
    : View({{0, 0}, {Device::current().idiom == Idiom::Pad ? 728.0 : 320.0, bannerType == 2 ? 90.0 : 50.0}}),
      _key(std::move(key)),
      _bannerType(bannerType),
      _delegate(delegate) {}

void MogoBannerView::deleteAd() {
    if (_delegate) _delegate->adsMoGoDeleteAd();
}

void MogoInterstitial::interstitialShow(bool) {
    // Counts every request, including those that show nothing for lack of a fill or because an ad
    // is already up.
    ++_showRequests;
    if (!fills || _shown) return;
    _shown = true;
    if (_delegate) _delegate->adsMoGoInterstitialAdWillPresent();
}

void MogoInterstitial::close() {
    if (!_shown) return;
    _shown = false;
    if (_delegate) _delegate->adsMoGoInterstitialAdDidDismiss();
}

MogoInterstitialManager& MogoInterstitialManager::shareInstance() {
    static MogoInterstitialManager manager;
    return manager;
}

MogoInterstitial* MogoInterstitialManager::adsMogoInterstitialByAppKey(const std::string& key) {
    // The first request for a key creates an empty slot, filled below; later ones get the same
    // object. The manager keeps ownership, so callers must not delete the pointer.
    std::unique_ptr<MogoInterstitial>& slot = _interstitials[key];
    if (!slot) slot = std::make_unique<MogoInterstitial>(key);
    return slot.get();
}

UnityAds& UnityAds::sharedInstance() {
    static UnityAds client;
    return client;
}

bool UnityAds::startWithGameId(const std::string& gameId, ViewController*) {
    _gameId = gameId;
    return true;
}

bool UnityAds::show() {
    // A refused show leaves the count alone and does not call the delegate.
    if (!_canShow) return false;
    ++_showCount;
    if (_delegate) _delegate->unityAdsVideoStarted();
    return true;
}

void UnityAds::completeFetch() {
    if (_delegate) _delegate->unityAdsFetchCompleted();
}

void UnityAds::failFetch() {
    if (_delegate) _delegate->unityAdsFetchFailed();
}

void UnityAds::completeVideo(bool skipped) {
    if (_delegate) _delegate->unityAdsVideoCompleted("reward", skipped);
}

void UnityAds::hideVideo() {
    if (_delegate) _delegate->unityAdsDidHide();
}

VungleSDK& VungleSDK::sharedSDK() {
    static VungleSDK client;
    return client;
}

bool VungleSDK::playAd(ViewController*, const Dictionary& options, Error* error) {
    // Stored before the check, so the options of a refused call can be seen too.
    _lastOptions = options;
    if (!_playable) {
        // The error is optional: a caller that passes null learns of the failure from the return
        // value alone.
        if (error) *error = Error("com.vungle", 1, "No ad is playable.");
        return false;
    }
    if (_delegate) _delegate->vungleSDKwillShowAd();
    return true;
}

void VungleSDK::setPlayable(bool playable) {
    _playable = playable;
    // Sent on every call, even when the value has not changed.
    if (_delegate) _delegate->vungleSDKAdPlayableChanged(playable);
}

void VungleSDK::closeAd(bool completedView, bool productSheet) {
    if (!_delegate) return;
    // Flags travel as the strings "1" and "0": closeAd(true, false) gives completedView "1" and
    // didDownload "0".
    _delegate->vungleSDKwillCloseAdWithViewInfo(
        {{"completedView", completedView ? "1" : "0"}, {"didDownload", productSheet ? "1" : "0"}},
        productSheet);
}

void VungleSDK::closeProductSheet() {
    if (_delegate) _delegate->vungleSDKwillCloseProductSheet();
}

namespace {
// A new process: no client fills, no load counted, the clients' scripts as they start.
const LaunchStepRegistration s_launchStep(LaunchStep::AD_CLIENTS, [] {
    BannerView::fills = false;
    Interstitial::fills = false;
    Interstitial::loadsStarted = 0;
    MogoInterstitial::fills = false;
    // Replacing the manager destroys the interstitials it owned, so pointers obtained from it
    // before this step must not be used afterwards.
    MogoInterstitialManager::shareInstance() = MogoInterstitialManager();
    // Assigned in place, so references to the shared client stay valid while its state starts
    // over.
    UnityAds::sharedInstance() = UnityAds();
    VungleSDK::sharedSDK() = VungleSDK();
});
}  // namespace

}  // namespace host::ads
