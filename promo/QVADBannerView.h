#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/views/Button.h"
#include "host/app/Error.h"
#include "host/views/Geometry.h"
#include "host/views/Image.h"
#include "host/net/ImageDownloader.h"
#include "host/views/ImageView.h"
#include "host/app/Timer.h"
#include "host/views/View.h"
#include "promo/QVADCommon.h"
#include "promo/QVADListLoader.h"
#include "promo/QVADRequest.h"

namespace host {
class ViewController;
}

// The size a banner is made with: `size` when `flags` is 0; 1 or 2 ask for a full-width banner (screen
// width by 50 on phones, 90 on tablets); anything else gives an empty view.
struct QVADAdSize {
    host::Size size;
    std::uint64_t flags = 0;
};

// One entry of the banner list. Identifiers are kept as they came (string or number); an absent key
// is null.
class QVADBannerModel {
public:
    explicit QVADBannerModel(const nlohmann::json& dic) { initWithDic(dic); }
    void initWithDic(const nlohmann::json& dic);

    nlohmann::json banner_id;
    nlohmann::json update_increase;
    std::string ctrl_recommend_banner_image;
    std::string ctrl_recommend_url;
    nlohmann::json list_id;
    nlohmann::json event_id;
    // The entry as received, for the event log.
    nlohmann::json dic;
};

class QVADBannerView;
class QVADBannerViewDelegate {
public:
    virtual ~QVADBannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(QVADBannerView& view) {}
    virtual void adViewDidFailToReceiveAdWithError(QVADBannerView& view, const host::Error& error) {}
    virtual void adViewWillPresentScreen(QVADBannerView& view) {}
    virtual void adViewWillDismissScreen(QVADBannerView& view) {}
    virtual void adViewDidDismissScreen(QVADBannerView& view) {}
    virtual void adViewWillLeaveApplication(QVADBannerView& view) {}
};

// The maker's own cross-promotion banner: fetches the banner list, shows the first entry's picture on a
// button, fetches again every `refreshTime` seconds (the server may change the period), opens the
// entry's link on a tap and logs show and click events.
class QVADBannerView : public host::View {
public:
    static constexpr const char* kPositionCode = "补余";
    static constexpr const char* kAdFormat = "横幅广告";
    static constexpr double kListTimeout = 8.0;
    static constexpr float kDefaultRefreshTime = 30.0f;

    explicit QVADBannerView(const QVADAdSize& adSize) { initWithAdSize(adSize); }
    ~QVADBannerView() override;

    // The refresh period a list reply's "timer" sets (seconds, 0 when it had none).
    static float refreshPeriodFor(double timer);

    void loadRequest(std::shared_ptr<QVADRequest> request);
    void requestAd();
    void refreshAd();
    void resetTimer();
    // The shown entry; null before the first list with entries.
    const QVADBannerModel* currentModel() const;
    void lazyCreateUI();
    void refreshUI();
    void onClick();
    void eventRequest(const std::string& action);

    QVADBannerViewDelegate* delegate() const { return _delegate; }
    void setDelegate(QVADBannerViewDelegate* delegate) { _delegate = delegate; }
    host::ImageView* bgImageView() const { return _bgImageView.get(); }
    const QVADAdSize& adSize() const { return _adSize; }
    host::Button* button() const { return _button.get(); }
    const std::string& adUnitID() const { return _adUnitID; }
    void setAdUnitID(const std::string& id) { _adUnitID = id; }
    host::ViewController* rootViewController() const { return _rootViewController; }
    void setRootViewController(host::ViewController* controller) { _rootViewController = controller; }
    const std::string& imageRequest() const { return _imageRequest; }
    const std::vector<QVADBannerModel>& dataArray() const { return _dataArray; }
    std::int32_t row() const { return _row; }
    float refreshTime() const { return _refreshTime; }
    void setRefreshTime(float seconds) { _refreshTime = seconds; }
    const std::shared_ptr<host::Timer>& refreshTimer() const { return _refreshTimer; }
    const std::shared_ptr<QVADRequest>& request() const { return _request; }
    const std::string& redictURL() const { return _redictURL; }
    const std::shared_ptr<host::Image>& image() const { return _image; }
    host::ImageDownloader& imageDownloader() { return *_imageDownloader; }

private:
    void initWithAdSize(const QVADAdSize& adSize);
    void commonInit();
    void receiveList(const nlohmann::json& reply);

    QVADBannerViewDelegate* _delegate = nullptr;
    std::unique_ptr<host::ImageView> _bgImageView;
    QVADAdSize _adSize;
    std::unique_ptr<host::Button> _button;
    std::string _adUnitID;
    host::ViewController* _rootViewController = nullptr;
    std::string _imageRequest;
    std::vector<QVADBannerModel> _dataArray;
    std::int32_t _row = 0;
    float _refreshTime = kDefaultRefreshTime;
    std::shared_ptr<host::Timer> _refreshTimer;
    std::shared_ptr<QVADRequest> _request;
    std::string _redictURL;
    std::shared_ptr<host::Image> _image;
    std::unique_ptr<host::ImageDownloader> _imageDownloader;
    QVADListLoader _listLoader{&QVADCommon::adBannerUrl, kListTimeout, true};
    // The picture address being downloaded; empty when none is.
    std::string _pictureLoading;
    // Replies and downloads that come back after the view is gone find it expired.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
