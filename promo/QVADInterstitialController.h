#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "host/views/Button.h"
#include "host/views/Color.h"
#include "host/views/Image.h"
#include "host/views/ViewController.h"

// One entry of the interstitial list; the picture is the one for this device and screen orientation.
// Strings stay empty for absent keys; `dic` keeps the entry as received for the event log.
class QVADInterstitialModel {
public:
    explicit QVADInterstitialModel(const nlohmann::json& entry) { initWithDic(entry); }
    void initWithDic(const nlohmann::json& entry);
    // The list key of the picture for the device in use.
    static const char* imageKey();

    std::string interstitial_id;
    std::string list_id;
    std::string update_increase;
    std::string ctrl_recommend_pop_image;
    std::string ctrl_recommend_url;
    std::string event_id;
    nlohmann::json dic;
};

class QVADInterstitialControllerDelegate {
public:
    virtual ~QVADInterstitialControllerDelegate() = default;
    virtual void interstitialControllerWillDismiss() {}
    virtual void interstitialControllerDidDismiss() {}
    virtual void interstitialControllerWillLeaveApplication() {}
};

// The full-screen showing of an in-house interstitial: the picture across the width over a dimmed
// background, a close button in the corner; a tap on the picture opens the entry's link.
class QVADInterstitialController : public host::ViewController {
public:
    // The platform's over-current-context presentation: the presenter stays visible behind.
    static constexpr int kModalPresentationOverCurrentContext = 6;

    ~QVADInterstitialController() override { *_alive = false; }

    // Builds the view over `frame` (the presenter's bounds).
    void viewDidLoad(const host::Rect& frame);
    void viewDidAppear(bool animated);
    bool prefersStatusBarHidden() override { return true; }
    void onClick();
    void onCancel();

    const std::shared_ptr<QVADInterstitialModel>& model() const { return _model; }
    void setModel(std::shared_ptr<QVADInterstitialModel> model) { _model = std::move(model); }
    const std::shared_ptr<host::Image>& contentImage() const { return _contentImage; }
    void setContentImage(std::shared_ptr<host::Image> image) { _contentImage = std::move(image); }
    QVADInterstitialControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(QVADInterstitialControllerDelegate* delegate) { _delegate = delegate; }
    host::Button* button() const { return _button.get(); }
    host::Button* closeAdButon() const { return _closeAdButon.get(); }
    int modalPresentationStyle() const { return _modalPresentationStyle; }
    void setModalPresentationStyle(int style) { _modalPresentationStyle = style; }
    // What the view is filled with.
    const host::Color& backgroundColor() const { return _backgroundColor; }
    int statusBarAppearanceUpdates() const { return _statusBarAppearanceUpdates; }

private:
    std::shared_ptr<QVADInterstitialModel> _model;
    std::shared_ptr<host::Image> _contentImage;
    QVADInterstitialControllerDelegate* _delegate = nullptr;
    std::unique_ptr<host::Button> _button;
    std::unique_ptr<host::Button> _closeAdButon;
    int _modalPresentationStyle = 0;
    host::Color _backgroundColor;
    int _statusBarAppearanceUpdates = 0;
    // A dismissal that completes after the controller is gone calls nobody.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
