/*
 * Brings the game up in one fixed sequence and then relays events. The launch callback runs the
 * start-up method, which makes the window and GL view, loads the configuration, starts the ad,
 * analytics and game services, and hands over to the engine last. Afterwards a repeating timer
 * keeps the ad banner in place, and GameKitHelper calls back into this delegate. Most of those
 * callbacks only log, but signing in leads on to the friend list, the friend list to the player
 * details, and received scores to the achievements screen.
 */
#include "shell/ios/AppController.h"

#include <cstdio>
#include <cstdlib>

#include "base/Director.h"
#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/views/Screen.h"
#include "host/views/Window.h"
#include "platform/ios/Application.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "promo/QVAdManager.h"
#include "promo/QVAnalyst.h"
#include "promo/QVInterface.h"
#include "shell/ios/GameKitHelper.h"
#include "shell/ios/UINavigationControllerKeyboardDismiss.h"

namespace {

const char* flag(bool value) {
    return value ? "YES" : "NO";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A list the way the platform prints one: "(null)" for none, else its items one per line.
template <class Item, class Describe>
std::string describeList(const std::optional<std::vector<Item>>& list, Describe describe) {
    if (!list) return "(null)";
    std::string out = "(";
    // An empty list differs from an absent one: it prints as an opening and a closing bracket on
    // two lines.
    for (size_t i = 0; i < list->size(); ++i) out += (i ? ",\n    " : "\n    ") + describe((*list)[i]);
    return out + "\n)";
}

// Bytes the way the platform prints data: hexadecimal, in groups of four bytes.
std::string describeData(const std::string& data) {
    std::string out = "<";
    for (size_t i = 0; i < data.size(); ++i) {
        char hex[3];
        // The cast keeps a byte above 0x7f from being widened as a negative number where char is
        // signed: 0x80 would become ffffff80 and be cut to "ff" by the three-character buffer.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(data[i]));
        // The bytes 01 02 03 04 05 come out as <01020304 05>; testing i first keeps a space from
        // following the opening bracket.
        if (i && i % 4 == 0) out += ' ';
        out += hex;
    }
    return out + ">";
}

}  // namespace

AppController::AppController() {
    UINavigationControllerKeyboardDismiss::install();
}

AppController::~AppController() {
    // The helper may outlive this object, so its pointer is cleared, but only while it still
    // points here: a delegate set since then is left alone.
    if (GameKitHelper::sharedHelper().delegate() == this) GameKitHelper::sharedHelper().setDelegate(nullptr);
}

bool AppController::applicationDidFinishLaunchingWithOptions() {
    fern::Application* app = fern::Application::getInstance();
    // Both calls precede the view, which is made from the pixel and depth formats held by
    // GLViewImpl.
    app->initGLContextAttrs();
    fern::GLViewImpl::convertAttrs();

    _window = std::make_unique<host::Window>(host::Screen::main().bounds());
    std::unique_ptr<FernEAGLView> eaglView = FernEAGLView::viewWithFrame(
        _window->bounds(), fern::GLViewImpl::_pixelFormat, fern::GLViewImpl::_depthFormat, false, false, 0);
    if (!eaglView) {
        host::log("AppController: no OpenGL ES 2 view can be made; the game cannot start");
        return false;
    }
    eaglView->setMultipleTouchEnabled(false);
    // Kept as a plain pointer because ownership moves to the view controller below, while the
    // engine's GL view still needs the surface at the end.
    FernEAGLView* glSurface = eaglView.get();

    _viewController = std::make_unique<RootViewController>();
    _viewController->setWantsFullScreenLayout(true);
    _viewController->setView(std::move(eaglView));

    // strtod reads the leading number only, so "5.1.1" gives 5.1 and takes the first branch, while
    // "6.0" takes the second.
    if (std::strtod(host::Device::systemVersion().c_str(), nullptr) < 6.0) {
        _window->addSubview(*_viewController->view());
    } else {
        _window->setRootViewController(_viewController.get());
    }
    _window->makeKeyAndVisible();

    // The configuration is stored before anything below reads it: the ad manager's facades take their
    // identifiers from it, analytics its key, and the game its review flag.
    QVInterface::sharedInstance().startGet();
    QVAdManager::sharedInstance();
    QVAnalyst::start();

    // The timer repeats, so a banner that appears or is resized later is placed at the next tick,
    // about half a second away at most.
    setTimer(host::Timer::scheduled(kBannerTimerInterval, true, [this](host::Timer&) { rePosition(); }));

    // Set before authenticating, so that a change of sign-in state during that call already finds
    // its delegate.
    GameKitHelper::sharedHelper().setDelegate(this);
    GameKitHelper::sharedHelper().authenticateLocalPlayer();

    host::Application::shared().setStatusBarHidden(true);

    fern::GLViewImpl* glview = fern::GLViewImpl::createWithEAGLView(glSurface);
    fern::Director::getInstance()->setOpenGLView(glview);
    app->run();
    return true;
}

void AppController::rePosition() {
    host::View* banner = QVAdManager::sharedInstance().bannerView();
    if (!banner) return;
    const double h = banner->frame().size.height;
    const double W = host::Screen::main().bounds().size.width;
    // The position is that of the centre, so half the banner's own height puts its top edge at 0:
    // a banner 50 high on a screen 320 wide is centred at (160, 25).
    banner->setCenter({W / 2, h / 2});
}

void AppController::didFinishLaunching(host::Application&) {
    if (applicationDidFinishLaunchingWithOptions()) return;
    _launchFailed = true;
    // The loop has not begun yet: stop it at its first pass.
    host::dispatchMain([] { host::RunLoop::main().stop(); });
}

void AppController::didEnterBackground(host::Application&) {
    applicationDidEnterBackground();
}

void AppController::willEnterForeground(host::Application&) {
    applicationWillEnterForeground();
}

void AppController::applicationDidEnterBackground() {
    fern::Application::getInstance()->applicationDidEnterBackground();
}

void AppController::applicationWillEnterForeground() {
    fern::Application::getInstance()->applicationWillEnterForeground();
}

void AppController::onLocalPlayerAuthenticationChanged() {
    const bool authenticated = host::GameCenter::shared().isAuthenticated();
    host::log("LocalPlayer isAuthenticated changed to: %s", flag(authenticated));
    // Signing in starts the chain of friend list and player details; signing out is only logged.
    if (authenticated) GameKitHelper::sharedHelper().getLocalPlayerFriends();
}

void AppController::onFriendListReceived(const std::optional<std::vector<std::string>>& friends) {
    host::log("onFriendListReceived: %s", describeList(friends, quoted).c_str());
    // An absent list becomes an empty one, for which getPlayerInfo returns without a request, so
    // the chain ends here.
    GameKitHelper::sharedHelper().getPlayerInfo(friends.value_or(std::vector<std::string>{}));
}

void AppController::onPlayerInfoReceived(const std::optional<std::vector<host::GamePlayer>>& players) {
    host::log("onPlayerInfoReceived: %s", describeList(players, [](const host::GamePlayer& player) {
                                              return player.description();
                                          }).c_str());
}

void AppController::onScoresSubmitted(bool success) {
    host::log("onScoresSubmitted: %s", flag(success));
}

void AppController::onScoresReceived(const std::optional<std::vector<host::GameScore>>& scores) {
    host::log("onScoresReceived: %s",
              describeList(scores, [](const host::GameScore& score) { return score.description(); }).c_str());
    GameKitHelper::sharedHelper().showAchievements();
}

void AppController::onAchievementReported(const std::shared_ptr<host::GameAchievement>& achievement) {
    host::log("onAchievementReported: %s", achievement ? achievement->description().c_str() : "(null)");
}

void AppController::onAchievementsLoaded(const AchievementTable& achievements) {
    std::string table = "{";
    // The achievements are dereferenced without a null test: GameKitHelper fills the table it
    // passes with objects it has made itself.
    for (const auto& [identifier, achievement] : achievements) {
        table += "\n    " + quoted(identifier) + " = " + achievement->description() + ";";
    }
    host::log("onLocalPlayerAchievementsLoaded: %s", (table + (achievements.empty() ? "}" : "\n}")).c_str());
}

void AppController::onResetAchievements(bool success) {
    host::log("onResetAchievements: %s", flag(success));
}

void AppController::onMatchFound(const std::shared_ptr<host::GameMatch>& match) {
    host::log("onMatchFound: %s", match ? match->description().c_str() : "(null)");
}

void AppController::onPlayersAddedToMatch(bool success) {
    host::log("onPlayersAddedToMatch: %s", flag(success));
}

void AppController::onReceivedMatchmakingActivity(long activity) {
    host::log("receivedMatchmakingActivity: %li", activity);
}

void AppController::onPlayerConnected(const std::string& playerID) {
    host::log("onPlayerConnected: %s", playerID.c_str());
}

void AppController::onPlayerDisconnected(const std::string& playerID) {
    host::log("onPlayerDisconnected: %s", playerID.c_str());
}

void AppController::onStartMatch() {
    host::log("onStartMatch");
}

void AppController::onReceivedData(const std::string& data, const std::string& playerID) {
    // The data may hold zero bytes, at which %s would stop, so it is printed as hexadecimal.
    host::log("onReceivedData: %s fromPlayer: %s", describeData(data).c_str(), playerID.c_str());
}

void AppController::onMatchmakingViewDismissed() {
    host::log("onMatchmakingViewDismissed");
}

void AppController::onMatchmakingViewError() {
    host::log("onMatchmakingViewError");
}

void AppController::onLeaderboardViewDismissed() {
    host::log("onLeaderboardViewDismissed");
}

void AppController::onAchievementsViewDismissed() {
    host::log("onAchievementsViewDismissed");
}
