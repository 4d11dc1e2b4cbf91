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

    // Made at the first use, once however many threads ask at once.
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

    float admobColdTime() const { return _admobColdTime; }
    float unityColdTime() const { return _unityColdTime; }
    float mangoColdTime() const { return _mangoColdTime; }
    float vungleColdTime() const { return _vungleColdTime; }
    bool haveTick() const { return _haveTick; }
    float interval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    AdMobImp* adMob() const { return _adMob.get(); }
    AdMogoImp* adMogo() const { return _adMogo.get(); }
    AdUnityImp* adUnity() const { return _adUnity.get(); }
    AdVungleImp* adVungle() const { return _adVungle.get(); }
    AdDummyImp* adDummy() const { return _adDummy.get(); }
    AdQVImp* adQV() const { return _adQV.get(); }
    const std::shared_ptr<host::Timer>& timer() const { return _timer; }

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

    float _admobColdTime = -1.0f;
    float _unityColdTime = -1.0f;
    float _mangoColdTime = -1.0f;
    float _vungleColdTime = -1.0f;
    bool _haveTick = false;
    float _interval = kTickInterval;
    std::unique_ptr<AdMobImp> _adMob;
    std::unique_ptr<AdMogoImp> _adMogo;
    std::unique_ptr<AdUnityImp> _adUnity;
    std::unique_ptr<AdVungleImp> _adVungle;
    std::unique_ptr<AdDummyImp> _adDummy;
    std::unique_ptr<AdQVImp> _adQV;
    std::shared_ptr<host::Timer> _timer;
};
