#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Timer.h"
#include "host/Window.h"
#include "shell/ios/GameKitHelperProtocol.h"
#include "shell/ios/RootViewController.h"

// The application's controller on the platform side: it holds the window, the root view controller and
// the banner timer, passes the application's background and foreground changes to the engine
// application, and logs what the game service reports.
class AppController : public GameKitHelperProtocol {
public:
    // From here on every navigation controller of the process answers as the shell wants.
    AppController();

    // The controller the ad clients present from.
    RootViewController* viewController() const { return viewController_.get(); }
    const std::shared_ptr<host::Timer>& timer() const { return timer_; }
    void setTimer(std::shared_ptr<host::Timer> timer) { timer_ = std::move(timer); }

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillResignActive() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}
    void applicationDidReceiveMemoryWarning() {}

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
    std::unique_ptr<host::Window> window_;
    std::unique_ptr<RootViewController> viewController_;
    std::shared_ptr<host::Timer> timer_;
};
