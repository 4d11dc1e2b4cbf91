#pragma once

#include <memory>
#include <string>

#include "host/app/Timer.h"
#include "promo/AdDummyImp.h"
#include "promo/AdMobImp.h"
#include "promo/AdMogoImp.h"
#include "promo/AdQVImp.h"
#include "promo/AdUnityImp.h"
#include "promo/AdVungleImp.h"

namespace host {
class View;
}

// Decides, for every banner and interstitial request, which ad facade serves it: the configuration's
// switches are read afresh each time, and each interstitial network rests for its configured time after
// showing, counted down by a 0.1 s tick.
class QVAdManager {
public:
    static constexpr float kTickInterval = 0.1f;

    static QVAdManager& sharedInstance();

    void showBanner();
    // The chosen facade's banner view (possibly none), or none when no facade is chosen.
    host::View* bannerView();
    void hideBanner();
    void showSafeInterstitial();
    void showUnsafeInterstitial();
    bool isEncourageInterstitialLoaded();
    void showEncourageInterstitial();
    bool isSplashInterstitialLoaded();
    void showSplashInterstitial();
    void showButtonInterstitial(const std::string& positionTag);
    void tick();

    float admobColdTime() const { return admobColdTime_; }
    float unityColdTime() const { return unityColdTime_; }
    float mangoColdTime() const { return mangoColdTime_; }
    float vungleColdTime() const { return vungleColdTime_; }
    bool haveTick() const { return haveTick_; }
    float interval() const { return interval_; }
    void setInterval(float interval) { interval_ = interval; }
    AdMobImp* adMob() const { return adMob_.get(); }
    AdMogoImp* adMogo() const { return adMogo_.get(); }
    AdUnityImp* adUnity() const { return adUnity_.get(); }
    AdVungleImp* adVungle() const { return adVungle_.get(); }
    AdDummyImp* adDummy() const { return adDummy_.get(); }
    AdQVImp* adQV() const { return adQV_.get(); }
    const std::shared_ptr<host::Timer>& timer() const { return timer_; }

    // A manager over the given facades (tests pass scripted ones); `init` builds the real ones.
    QVAdManager(std::unique_ptr<AdMobImp> adMob, std::unique_ptr<AdMogoImp> adMogo,
                std::unique_ptr<AdUnityImp> adUnity, std::unique_ptr<AdVungleImp> adVungle,
                std::unique_ptr<AdQVImp> adQV, std::unique_ptr<AdDummyImp> adDummy);
    ~QVAdManager();
    QVAdManager(const QVAdManager&) = delete;
    QVAdManager& operator=(const QVAdManager&) = delete;

private:
    QVAdManager() { init(); }
    void init();
    void startTimer();
    AdBaseImp* chosenBanner();
    struct InterstitialSwitches {
        int admob, unity, mango, vungle, left;
    };
    void showInterstitial(const InterstitialSwitches& switches);

    float admobColdTime_ = -1.0f;
    float unityColdTime_ = -1.0f;
    float mangoColdTime_ = -1.0f;
    float vungleColdTime_ = -1.0f;
    bool haveTick_ = false;
    float interval_ = kTickInterval;
    std::unique_ptr<AdMobImp> adMob_;
    std::unique_ptr<AdMogoImp> adMogo_;
    std::unique_ptr<AdUnityImp> adUnity_;
    std::unique_ptr<AdVungleImp> adVungle_;
    std::unique_ptr<AdDummyImp> adDummy_;
    std::unique_ptr<AdQVImp> adQV_;
    std::shared_ptr<host::Timer> timer_;
};
