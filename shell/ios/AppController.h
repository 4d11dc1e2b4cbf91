#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Application.h"
#include "host/app/Timer.h"
#include "host/views/Window.h"
#include "shell/ios/GameKitHelperProtocol.h"
#include "shell/ios/RootViewController.h"

// The application's controller on the platform side: it starts the window, the GL view, the promotion
// layer and the game service and then the engine, holds the window, the root view controller and the
// banner timer, passes the application's background and foreground changes to the engine application,
// and logs what the game service reports.
class AppController : public GameKitHelperProtocol, public host::ApplicationDelegate {
public:
    static constexpr double kBannerTimerInterval = 0.5;

    // From here on every navigation controller of the process answers as the shell wants.
    AppController();
    ~AppController() override;

    // The start-up: window and GL view, the server configuration (blocking), the ad manager, analytics,
    // the banner timer, the game service, then the engine's launch and main loop. False only when no GL
    // view can be made, and then nothing after the window has started.
    bool applicationDidFinishLaunchingWithOptions();
    // Keeps the current banner at the top centre of the screen.
    void rePosition();

    host::Window* window() const { return _window.get(); }

    // The controller the ad clients present from.
    RootViewController* viewController() const { return _viewController.get(); }
    const std::shared_ptr<host::Timer>& timer() const { return _timer; }
    void setTimer(std::shared_ptr<host::Timer> timer) { _timer = std::move(timer); }

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillResignActive() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}
    void applicationDidReceiveMemoryWarning() {}

    // The platform application's news. A launch that fails stops the run loop.
    void didFinishLaunching(host::Application& application) override;
    void didEnterBackground(host::Application& application) override;
    void willEnterForeground(host::Application& application) override;
    bool launchFailed() const { return _launchFailed; }

    void onLocalPlayerAuthenticationChanged() override;
    void onFriendListReceived(const std::optional<std::vector<std::string>>& friends) override;
    void onPlayerInfoReceived(const std::optional<std::vector<host::GamePlayer>>& players) override;
    void onScoresSubmitted(bool success) override;
    void onScoresReceived(const std::optional<std::vector<host::GameScore>>& scores) override;
    void onAchievementReported(const std::shared_ptr<host::GameAchievement>& achievement) override;
    void onAchievementsLoaded(const AchievementTable& achievements) override;
    void onResetAchievements(bool success) override;
    void onMatchFound(const std::shared_ptr<host::GameMatch>& match) override;
    void onPlayersAddedToMatch(bool success) override;
    void onReceivedMatchmakingActivity(long activity) override;
    void onPlayerConnected(const std::string& playerID) override;
    void onPlayerDisconnected(const std::string& playerID) override;
    void onStartMatch() override;
    void onReceivedData(const std::string& data, const std::string& playerID) override;
    void onMatchmakingViewDismissed() override;
    void onMatchmakingViewError() override;
    void onLeaderboardViewDismissed() override;
    void onAchievementsViewDismissed() override;

private:
    std::unique_ptr<host::Window> _window;
    std::unique_ptr<RootViewController> _viewController;
    std::shared_ptr<host::Timer> _timer;
    bool _launchFailed = false;
};
