#include "host/services/AdClients.h"

#include <algorithm>

#include "host/app/Device.h"
#include "host/app/RunLoop.h"
#include "host/views/Screen.h"

namespace host::ads {

namespace {

Error noFill() {
    return Error("com.google.ads", 1, "Request Error: No ad to show.");
}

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
    if (flags == kSmartBannerPortraitFlags) {
        const bool pad = Device::current().idiom == Idiom::Pad;
        setFrame({{0, 0}, {Screen::main().bounds().size.width, pad ? 90.0 : 50.0}});
    }
}

BannerView::~BannerView() {
    *alive_ = false;
}

void BannerView::loadRequest(const Request&) {
    ++loadCount_;
    std::weak_ptr<bool> alive = alive_;
    dispatchMain([this, alive] {
        auto token = alive.lock();
        if (!token || !*token || !delegate_) return;
        if (fills) {
            delegate_->adViewDidReceiveAd(*this);
        } else {
            delegate_->adViewDidFailToReceiveAd(*this, noFill());
        }
    });
}

void BannerView::openAndCloseFullScreen() {
    if (!delegate_) return;
    delegate_->adViewWillPresentScreen(*this);
    delegate_->adViewWillDismissScreen(*this);
    delegate_->adViewDidDismissScreen(*this);
}

const std::vector<Interstitial*>& Interstitial::live() {
    return liveInterstitials();
}

Interstitial::Interstitial(std::string adUnitID) : adUnitID_(std::move(adUnitID)) {
    liveInterstitials().push_back(this);
}

Interstitial::~Interstitial() {
    *alive_ = false;
    auto& all = liveInterstitials();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Interstitial::loadRequest(const Request&) {
    ++loadsStarted;
    std::weak_ptr<bool> alive = alive_;
    dispatchMain([this, alive] {
        auto token = alive.lock();
        if (!token || !*token) return;
        if (fills) {
            ready_ = true;
        } else if (delegate_) {
            delegate_->interstitialDidFailToReceiveAd(*this, noFill());
        }
    });
}

void Interstitial::presentFromRootViewController(ViewController*) {
    if (!ready_ || shown_) return;
    shown_ = true;
    ready_ = false;
    if (delegate_) delegate_->interstitialWillPresentScreen(*this);
}

void Interstitial::close() {
    if (!shown_) return;
    shown_ = false;
    if (delegate_) delegate_->interstitialDidDismissScreen(*this);
}

MogoBannerView::MogoBannerView(std::string key, int bannerType, MogoDelegate* delegate, bool)
    : View({{0, 0}, {Device::current().idiom == Idiom::Pad ? 728.0 : 320.0, bannerType == 2 ? 90.0 : 50.0}}),
      key_(std::move(key)),
      bannerType_(bannerType),
      delegate_(delegate) {}

void MogoBannerView::deleteAd() {
    if (delegate_) delegate_->adsMoGoDeleteAd();
}

void MogoInterstitial::interstitialShow(bool) {
    ++showRequests_;
    if (!fills || shown_) return;
    shown_ = true;
    if (delegate_) delegate_->adsMoGoInterstitialAdWillPresent();
}

void MogoInterstitial::close() {
    if (!shown_) return;
    shown_ = false;
    if (delegate_) delegate_->adsMoGoInterstitialAdDidDismiss();
}

MogoInterstitialManager& MogoInterstitialManager::shareInstance() {
    static MogoInterstitialManager manager;
    return manager;
}

MogoInterstitial* MogoInterstitialManager::adsMogoInterstitialByAppKey(const std::string& key) {
    std::unique_ptr<MogoInterstitial>& slot = interstitials_[key];
    if (!slot) slot = std::make_unique<MogoInterstitial>(key);
    return slot.get();
}

UnityAds& UnityAds::sharedInstance() {
    static UnityAds client;
    return client;
}

bool UnityAds::startWithGameId(const std::string& gameId, ViewController*) {
    gameId_ = gameId;
    return true;
}

bool UnityAds::show() {
    if (!canShow_) return false;
    ++showCount_;
    if (delegate_) delegate_->unityAdsVideoStarted();
    return true;
}

void UnityAds::completeFetch() {
    if (delegate_) delegate_->unityAdsFetchCompleted();
}

void UnityAds::failFetch() {
    if (delegate_) delegate_->unityAdsFetchFailed();
}

void UnityAds::completeVideo(bool skipped) {
    if (delegate_) delegate_->unityAdsVideoCompleted("reward", skipped);
}

void UnityAds::hideVideo() {
    if (delegate_) delegate_->unityAdsDidHide();
}

void UnityAds::reset() {
    *this = UnityAds();
}

VungleSDK& VungleSDK::sharedSDK() {
    static VungleSDK client;
    return client;
}

bool VungleSDK::playAd(ViewController*, const Dictionary& options, Error* error) {
    lastOptions_ = options;
    if (!playable_) {
        if (error) *error = Error("com.vungle", 1, "No ad is playable.");
        return false;
    }
    if (delegate_) delegate_->vungleSDKwillShowAd();
    return true;
}

void VungleSDK::setPlayable(bool playable) {
    playable_ = playable;
    if (delegate_) delegate_->vungleSDKAdPlayableChanged(playable);
}

void VungleSDK::closeAd(bool completedView, bool productSheet) {
    if (!delegate_) return;
    delegate_->vungleSDKwillCloseAdWithViewInfo(
        {{"completedView", completedView ? "1" : "0"}, {"didDownload", productSheet ? "1" : "0"}}, productSheet);
}

void VungleSDK::closeProductSheet() {
    if (delegate_) delegate_->vungleSDKwillCloseProductSheet();
}

void VungleSDK::reset() {
    *this = VungleSDK();
}

}  // namespace host::ads
