#pragma once

#include <map>
#include <string>

namespace host {
class View;
class ViewController;
}  // namespace host

class QVAdManager;

// The facade notifications, posted with no sender and the user info {"AdType": network word}.
constexpr const char* kQVInterstitialPresentNotification = "QVInterstitialPresentNotification";
constexpr const char* kQVInterstitialFinishNotification = "QVInterstitialFinishNotification";
constexpr const char* kQVInterstitialFailureNotification = "QVInterstitialFailureNotification";
constexpr const char* kQVAdTypeKey = "AdType";

// One ad source behind the few operations the ad manager uses. The defaults do nothing: no banner,
// nothing loaded.
class AdBaseImp {
public:
    using Info = std::map<std::string, std::string>;

    AdBaseImp() = default;
    AdBaseImp(QVAdManager* adManager, Info infoDic) { initWithAdManager(adManager, std::move(infoDic)); }
    virtual ~AdBaseImp() = default;
    AdBaseImp(const AdBaseImp&) = delete;
    AdBaseImp& operator=(const AdBaseImp&) = delete;

    virtual host::View* bannerView() { return nullptr; }
    virtual void getAd() {}
    virtual void hideBanner() {}
    virtual void showBanner() {}
    virtual void showInterstitial() {}
    virtual bool isInterstitialLoaded() { return false; }
    // The application's root view controller, asked afresh each time.
    static host::ViewController* viewControllerForPresentAd();

    QVAdManager* adManager() const { return _adManager; }
    void setAdManager(QVAdManager* manager) { _adManager = manager; }
    const Info& infoDic() const { return _infoDic; }
    void setInfoDic(Info info) { _infoDic = std::move(info); }

protected:
    void initWithAdManager(QVAdManager* adManager, Info infoDic);
    // The dictionary's value, or the empty string.
    std::string infoValue(const std::string& key) const;
    static void postNotification(const char* name, const char* adType);
    // Centres `banner` on the bottom edge of the root view and adds it there.
    static void placeAtBottomCenter(host::View& banner);

private:
    QVAdManager* _adManager = nullptr;
    Info _infoDic;
};
