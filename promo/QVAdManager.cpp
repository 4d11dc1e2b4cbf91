#include "promo/QVAdManager.h"

#include <mutex>

#include "promo/QVInterface.h"

QVAdManager& QVAdManager::sharedInstance() {
    static std::mutex lock;
    static QVAdManager* shared = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!shared) shared = new QVAdManager();
    return *shared;
}

void QVAdManager::init() {
    const QVInterface& config = QVInterface::sharedInstance();
    adMob_ = std::make_unique<AdMobImp>(
        this, AdBaseImp::Info{{"bannerID", config.ctrl_admob_banner_id()}, {"initerialID", config.ctrl_admob_pop_id()}});
    adMob_->getAd();
    adMogo_ = std::make_unique<AdMogoImp>(
        this, AdBaseImp::Info{{"phoneID", config.ctrl_banner_iphone_id()}, {"padID", config.ctrl_banner_ipad_id()}});
    adMogo_->getAd();
    adUnity_ = std::make_unique<AdUnityImp>(this, AdBaseImp::Info{{"appID", config.unityad_code()}});
    adUnity_->getAd();
    adVungle_ = std::make_unique<AdVungleImp>(this, AdBaseImp::Info{{"appID", config.vungle_code()}});
    adVungle_->getAd();
    adQV_ = std::make_unique<AdQVImp>(this, AdBaseImp::Info{{"bannerID", config.ctrl_left_banner_id()},
                                                            {"initerialID", config.ctrl_left_pop_id()},
                                                            {"fixIniterialID", config.ctrl_fixed_pop_id()}});
    adQV_->getAd();
    adDummy_ = std::make_unique<AdDummyImp>();
    adDummy_->getAd();
    startTimer();
}

QVAdManager::QVAdManager(std::unique_ptr<AdMobImp> adMob, std::unique_ptr<AdMogoImp> adMogo,
                         std::unique_ptr<AdUnityImp> adUnity, std::unique_ptr<AdVungleImp> adVungle,
                         std::unique_ptr<AdQVImp> adQV, std::unique_ptr<AdDummyImp> adDummy)
    : adMob_(std::move(adMob)),
      adMogo_(std::move(adMogo)),
      adUnity_(std::move(adUnity)),
      adVungle_(std::move(adVungle)),
      adDummy_(std::move(adDummy)),
      adQV_(std::move(adQV)) {
    startTimer();
}

QVAdManager::~QVAdManager() {
    if (timer_) timer_->invalidate();
}

void QVAdManager::startTimer() {
    admobColdTime_ = unityColdTime_ = mangoColdTime_ = vungleColdTime_ = -1.0f;
    haveTick_ = false;
    interval_ = kTickInterval;
    timer_ = host::Timer::scheduled(kTickInterval, true, [this](host::Timer&) { tick(); });
}

void QVAdManager::tick() {
    haveTick_ = true;
    admobColdTime_ -= interval_;
    unityColdTime_ -= interval_;
    mangoColdTime_ -= interval_;
    vungleColdTime_ -= interval_;
}

AdBaseImp* QVAdManager::chosenBanner() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.market_reviwed_status() == 0) return adDummy_.get();
    if (config.ctrl_admob_banner_switch() == 1) return adMob_.get();
    if (config.ctrl_banner_switch() == 1) return adMogo_.get();
    if (config.ctrl_left_banner_switch() == 1) return adQV_.get();
    return nullptr;
}

void QVAdManager::showBanner() {
    if (AdBaseImp* facade = chosenBanner()) facade->showBanner();
}

host::View* QVAdManager::bannerView() {
    AdBaseImp* facade = chosenBanner();
    return facade ? facade->bannerView() : nullptr;
}

void QVAdManager::hideBanner() {
    adMob_->hideBanner();
    adMogo_->hideBanner();
    adQV_->hideBanner();
    adDummy_->hideBanner();
}

void QVAdManager::showSafeInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    showInterstitial({config.ctrl_admob_pop_switch(), config.ctrl_unityad_pop_switch(), config.ctrl_mango_pop_switch(),
                      config.ctrl_vungle_pop_switch(), config.ctrl_left_pop_switch()});
}

void QVAdManager::showUnsafeInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    showInterstitial({config.ctrl_unsafe_admob_pop_switch(), config.ctrl_unsafe_unityad_pop_switch(),
                      config.ctrl_unsafe_mango_pop_switch(), config.ctrl_unsafe_vungle_pop_switch(),
                      config.ctrl_unsafe_left_pop_switch()});
}

void QVAdManager::showInterstitial(const InterstitialSwitches& switches) {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.ctrl_pop_switch() != 1) return;
    // The network chosen is not asked whether it has anything ready (but for the video network): its
    // rest starts all the same. Before the first tick no rest is started.
    if (switches.admob == 1 && admobColdTime_ <= 0) {
        if (haveTick_) admobColdTime_ = static_cast<float>(config.ctrl_admob_pop_time());
        adMob_->showInterstitial();
        return;
    }
    if (switches.unity == 1 && adUnity_->isInterstitialLoaded() && unityColdTime_ <= 0) {
        if (haveTick_) unityColdTime_ = static_cast<float>(config.ctrl_unityad_pop_time());
        adUnity_->showInterstitial();
        return;
    }
    if (switches.mango == 1 && mangoColdTime_ <= 0) {
        if (haveTick_) mangoColdTime_ = static_cast<float>(config.ctrl_mango_pop_time());
        adMogo_->showInterstitial();
        return;
    }
    if (switches.vungle == 1 && vungleColdTime_ <= 0) {
        if (haveTick_) vungleColdTime_ = static_cast<float>(config.ctrl_vungle_pop_time());
        adVungle_->showInterstitial();
        return;
    }
    if (switches.left == 1) adQV_->showInterstitial();
}

bool QVAdManager::isEncourageInterstitialLoaded() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.encouraged_ad_strategy_unityad_switch() == 1 && adUnity_->isInterstitialLoaded()) return true;
    if (config.encouraged_ad_strategy_vungle_switch() == 1) return adVungle_->isInterstitialLoaded();
    return false;
}

void QVAdManager::showEncourageInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.encouraged_ad_strategy_unityad_switch() == 1 && adUnity_->isInterstitialLoaded()) {
        adUnity_->showInterstitial();
    } else if (config.encouraged_ad_strategy_vungle_switch() == 1 && adVungle_->isInterstitialLoaded()) {
        adVungle_->showInterstitial();
    }
}

bool QVAdManager::isSplashInterstitialLoaded() {
    const QVInterface& config = QVInterface::sharedInstance();
    return (config.loading_left_pop_switch() != 0 && adQV_->isInterstitialSplashLoaded()) ||
           (config.loading_admob_pop_switch() != 0 && adMob_->isInterstitialLoaded()) ||
           (config.loading_mango_pop_switch() != 0 && adMogo_->isInterstitialLoaded());
}

void QVAdManager::showSplashInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.loading_left_pop_switch() != 0 && adQV_->isInterstitialSplashLoaded()) {
        adQV_->showInterstitialSplash();
    } else if (config.loading_admob_pop_switch() != 0 && adMob_->isInterstitialLoaded()) {
        adMob_->showInterstitial();
    } else if (config.loading_mango_pop_switch() != 0 && adMogo_->isInterstitialLoaded()) {
        adMogo_->showInterstitial();
    }
}

void QVAdManager::showButtonInterstitial(const std::string& positionTag) {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.button_left_pop_switch() != 0 && adQV_->isInterstitialButtonLoaded()) {
        adQV_->showInterstitialButton(positionTag);
    } else if (config.button_unityad_pop_switch() != 0 && adUnity_->isInterstitialLoaded()) {
        adUnity_->showInterstitial();
    } else if (config.button_vungle_pop_switch() != 0 && adVungle_->isInterstitialLoaded()) {
        adVungle_->showInterstitial();
    }
}
