/*
 * Routes each banner or interstitial request to at most one ad facade, by the QVInterface switches
 * as they stand at the call. The shared instance builds its facades in init with the ids held at
 * that moment, so the configuration must be loaded before the first use. Safe and unsafe
 * interstitials differ only in the switches they hand to showInterstitial, which starts the rests
 * that tick counts down. The encouraged, splash and button paths neither check nor start a rest.
 */
#include "promo/QVAdManager.h"

#include "base/ResetRegistry.h"
#include "host/app/SharedReference.h"
#include "promo/QVInterface.h"

namespace {
host::SharedReference<QVAdManager> s_shared;
// A new process has made no manager (nor its facades and timer): the next use makes it anew.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::QV_AD_MANAGER, [] { s_shared.reset(); });
}  // namespace

QVAdManager& QVAdManager::sharedInstance() {
    return s_shared.get([] { return new QVAdManager(); });
}

void QVAdManager::init() {
    const QVInterface& config = QVInterface::sharedInstance();
    _adMob = std::make_unique<AdMobImp>(this, AdBaseImp::Info{{"bannerID", config.ctrl_admob_banner_id()},
                                                              {"initerialID", config.ctrl_admob_pop_id()}});
    _adMob->getAd();
    _adMogo = std::make_unique<AdMogoImp>(this, AdBaseImp::Info{{"phoneID", config.ctrl_banner_iphone_id()},
                                                                {"padID", config.ctrl_banner_ipad_id()}});
    _adMogo->getAd();
    _adUnity = std::make_unique<AdUnityImp>(this, AdBaseImp::Info{{"appID", config.unityad_code()}});
    _adUnity->getAd();
    _adVungle = std::make_unique<AdVungleImp>(this, AdBaseImp::Info{{"appID", config.vungle_code()}});
    _adVungle->getAd();
    _adQV = std::make_unique<AdQVImp>(this, AdBaseImp::Info{{"bannerID", config.ctrl_left_banner_id()},
                                                            {"initerialID", config.ctrl_left_pop_id()},
                                                            {"fixIniterialID", config.ctrl_fixed_pop_id()}});
    _adQV->getAd();
    _adDummy = std::make_unique<AdDummyImp>();
    _adDummy->getAd();
    startTimer();
}

QVAdManager::QVAdManager(std::unique_ptr<AdMobImp> adMob, std::unique_ptr<AdMogoImp> adMogo,
                         std::unique_ptr<AdUnityImp> adUnity, std::unique_ptr<AdVungleImp> adVungle,
                         std::unique_ptr<AdQVImp> adQV, std::unique_ptr<AdDummyImp> adDummy)
    : _adMob(std::move(adMob)),
      _adMogo(std::move(adMogo)),
      _adUnity(std::move(adUnity)),
      _adVungle(std::move(adVungle)),
      _adDummy(std::move(adDummy)),
      _adQV(std::move(adQV)) {
    startTimer();
}

QVAdManager::~QVAdManager() {
    // The timer's closure holds a bare this and the timer is shared, so it could outlive the
    // manager; a later tick would then write to freed memory.
    if (_timer) _timer->invalidate();
}

// A cold time of zero or below means ready. The timer fires every kTickInterval, but tick
// subtracts _interval, so setInterval changes how fast rests run down, not how often tick runs:
// with 1, a rest of 30 ends after 30 ticks, about 3 s.
void QVAdManager::startTimer() {
    _admobColdTime = _unityColdTime = _mangoColdTime = _vungleColdTime = -1.0f;
    _haveTick = false;
    _interval = kTickInterval;
    _timer = host::Timer::scheduled(kTickInterval, true, [this](host::Timer&) { tick(); });
}

void QVAdManager::tick() {
    _haveTick = true;
    _admobColdTime -= _interval;
    _unityColdTime -= _interval;
    _mangoColdTime -= _interval;
    _vungleColdTime -= _interval;
}

// The first match wins. A review status of 0 gives the dummy banner whatever the switches say, and
// since an absent integer key loads as 0, this also holds before any configuration was stored.
// With both the AdMob and the Mogo switch at 1, AdMob serves.
AdBaseImp* QVAdManager::chosenBanner() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.market_reviwed_status() == 0) return _adDummy.get();
    if (config.ctrl_admob_banner_switch() == 1) return _adMob.get();
    if (config.ctrl_banner_switch() == 1) return _adMogo.get();
    if (config.ctrl_left_banner_switch() == 1) return _adQV.get();
    return nullptr;
}

void QVAdManager::showBanner() {
    if (AdBaseImp* facade = chosenBanner()) facade->showBanner();
}

host::View* QVAdManager::bannerView() {
    AdBaseImp* facade = chosenBanner();
    return facade ? facade->bannerView() : nullptr;
}

// Covers each facade chosenBanner can return, not just the present choice: the switches may have
// changed since the banner was shown, and the earlier one would be missed.
void QVAdManager::hideBanner() {
    _adMob->hideBanner();
    _adMogo->hideBanner();
    _adQV->hideBanner();
    _adDummy->hideBanner();
}

void QVAdManager::showSafeInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    showInterstitial({config.ctrl_admob_pop_switch(), config.ctrl_unityad_pop_switch(),
                      config.ctrl_mango_pop_switch(), config.ctrl_vungle_pop_switch(),
                      config.ctrl_left_pop_switch()});
}

void QVAdManager::showUnsafeInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    showInterstitial({config.ctrl_unsafe_admob_pop_switch(), config.ctrl_unsafe_unityad_pop_switch(),
                      config.ctrl_unsafe_mango_pop_switch(), config.ctrl_unsafe_vungle_pop_switch(),
                      config.ctrl_unsafe_left_pop_switch()});
}

// Takes the first network that is switched on and rested, then returns, so one request goes to one
// facade at most. With all switches at 1, an AdMob time of 30 and a Unity time of 60, the first
// request goes to AdMob, one 5 s later to Unity if it is loaded, and one at 40 s to AdMob again.
void QVAdManager::showInterstitial(const InterstitialSwitches& switches) {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.ctrl_pop_switch() != 1) return;
    // The network chosen is not asked whether it has anything ready (but for the video network): its
    // rest starts all the same. Before the first tick no rest is started.
    if (switches.admob == 1 && _admobColdTime <= 0) {
        if (_haveTick) _admobColdTime = static_cast<float>(config.ctrl_admob_pop_time());
        _adMob->showInterstitial();
        return;
    }
    // When nothing is loaded, Unity is passed over and its rest is not started.
    if (switches.unity == 1 && _adUnity->isInterstitialLoaded() && _unityColdTime <= 0) {
        if (_haveTick) _unityColdTime = static_cast<float>(config.ctrl_unityad_pop_time());
        _adUnity->showInterstitial();
        return;
    }
    if (switches.mango == 1 && _mangoColdTime <= 0) {
        if (_haveTick) _mangoColdTime = static_cast<float>(config.ctrl_mango_pop_time());
        _adMogo->showInterstitial();
        return;
    }
    if (switches.vungle == 1 && _vungleColdTime <= 0) {
        if (_haveTick) _vungleColdTime = static_cast<float>(config.ctrl_vungle_pop_time());
        _adVungle->showInterstitial();
        return;
    }
    // The last choice has no cold time, so it can serve request after request while the others
    // rest.
    if (switches.left == 1) _adQV->showInterstitial();
}

// Tests in the same order as showEncourageInterstitial, so true means that call would find a
// facade to show. The two must be changed together.
bool QVAdManager::isEncourageInterstitialLoaded() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.encouraged_ad_strategy_unityad_switch() == 1 && _adUnity->isInterstitialLoaded()) return true;
    if (config.encouraged_ad_strategy_vungle_switch() == 1) return _adVungle->isInterstitialLoaded();
    return false;
}

void QVAdManager::showEncourageInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.encouraged_ad_strategy_unityad_switch() == 1 && _adUnity->isInterstitialLoaded()) {
        _adUnity->showInterstitial();
    } else if (config.encouraged_ad_strategy_vungle_switch() == 1 && _adVungle->isInterstitialLoaded()) {
        _adVungle->showInterstitial();
    }
}

// Any switch value but 0 counts as on here and in showButtonInterstitial, where the banner and
// timed interstitial choices ask for exactly 1.
bool QVAdManager::isSplashInterstitialLoaded() {
    const QVInterface& config = QVInterface::sharedInstance();
    return (config.loading_left_pop_switch() != 0 && _adQV->isInterstitialSplashLoaded()) ||
           (config.loading_admob_pop_switch() != 0 && _adMob->isInterstitialLoaded()) ||
           (config.loading_mango_pop_switch() != 0 && _adMogo->isInterstitialLoaded());
}

void QVAdManager::showSplashInterstitial() {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.loading_left_pop_switch() != 0 && _adQV->isInterstitialSplashLoaded()) {
        _adQV->showInterstitialSplash();
    } else if (config.loading_admob_pop_switch() != 0 && _adMob->isInterstitialLoaded()) {
        _adMob->showInterstitial();
    } else if (config.loading_mango_pop_switch() != 0 && _adMogo->isInterstitialLoaded()) {
        _adMogo->showInterstitial();
    }
}

// Only the QV facade receives positionTag. Unity and then Vungle stand in when it is off or not
// loaded; with none ready nothing happens.
void QVAdManager::showButtonInterstitial(const std::string& positionTag) {
    const QVInterface& config = QVInterface::sharedInstance();
    if (config.button_left_pop_switch() != 0 && _adQV->isInterstitialButtonLoaded()) {
        _adQV->showInterstitialButton(positionTag);
    } else if (config.button_unityad_pop_switch() != 0 && _adUnity->isInterstitialLoaded()) {
        _adUnity->showInterstitial();
    } else if (config.button_vungle_pop_switch() != 0 && _adVungle->isInterstitialLoaded()) {
        _adVungle->showInterstitial();
    }
}
