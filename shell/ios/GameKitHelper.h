#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/services/GameCenter.h"
#include "host/services/GameCenterViewControllers.h"
#include "host/services/GameMatch.h"
#include "shell/ios/GameKitHelperProtocol.h"

// The game's way to the platform's game service: sign-in, friends and players, leaderboard scores,
// achievements with a retry cache kept in "CachedAchievements.archive" in the home folder, real-time
// matches, and the service's own screens. Every result goes to the delegate.
//
// When the service is unavailable, the operations that talk to it return at once and nothing follows;
// the presentation helpers and the two matchmaker screens do not ask.
class GameKitHelper : public host::LeaderboardViewControllerDelegate,
                      public host::AchievementViewControllerDelegate,
                      public host::MatchmakerViewControllerDelegate,
                      public host::GameMatch::Delegate {
public:
    static constexpr const char* kAchievementsArchiveName = "CachedAchievements.archive";

    // Made at the first use, once however many threads ask at once.
    static GameKitHelper& sharedHelper();
    ~GameKitHelper() override;

    // Not owned: the delegate lives as long as the helper (the application controller does).
    GameKitHelperProtocol* delegate() const { return _delegate; }
    void setDelegate(GameKitHelperProtocol* delegate) { _delegate = delegate; }
    bool isGameCenterAvailable() const { return _isGameCenterAvailable; }
    const std::optional<host::Error>& lastError() const { return _lastError; }
    // Absent until the first answer to loadAchievements.
    const std::optional<AchievementTable>& achievements() const { return _achievements; }
    // The achievements whose report failed, as the archive holds them.
    const AchievementTable& cachedAchievements() const { return _cachedAchievements; }
    const std::shared_ptr<host::GameMatch>& currentMatch() const { return _currentMatch; }
    bool matchStarted() const { return _matchStarted; }

    void authenticateLocalPlayer();
    void getLocalPlayerFriends();
    void getPlayerInfo(const std::vector<std::string>& playerList);

    void submitScore(int64_t score, const std::string& category);
    void retrieveScoresForPlayers(const std::vector<std::string>& players, const std::string& category,
                                  host::LeaderboardRange range, host::LeaderboardPlayerScope playerScope,
                                  host::LeaderboardTimeScope timeScope);
    void retrieveTopTenAllTimeGlobalScores();

    void loadAchievements();
    std::shared_ptr<host::GameAchievement> getAchievementByID(const std::string& identifier);
    void reportAchievementWithID(const std::string& identifier, float percentComplete);
    // Forgets every achievement, on the service, in memory and in the archive.
    void resetAchievements();
    void reportCachedAchievements();
    void cacheAchievement(const std::shared_ptr<host::GameAchievement>& achievement);
    void uncacheAchievement(const std::shared_ptr<host::GameAchievement>& achievement);

    void initMatchInvitationHandler();
    void findMatchForRequest(const host::MatchRequest& request);
    void addPlayersToMatch(const host::MatchRequest& request);
    void cancelMatchmakingRequest();
    void queryMatchmakingActivity();
    void setCurrentMatch(const std::shared_ptr<host::GameMatch>& match);
    void disconnectCurrentMatch();
    void sendDataToAllPlayers(const void* data, size_t length);

    void showLeaderboard();
    void showAchievements();
    void showMatchmakerWithInvite(const host::Invite& invite);
    void showMatchmakerWithRequest(const host::MatchRequest& request);
    // The helper keeps a presented controller until it is dismissed.
    void presentViewController(std::unique_ptr<host::ViewController> controller);
    void dismissModalViewController();
    host::ViewController* getRootViewController();

    // The achievements table an archive file holds; nothing for foreign or damaged content.
    static std::optional<AchievementTable> achievementsFromArchive(const std::string& bytes);

    // Keeps a copy of the error (none clears it) and logs it.
    void setLastError(const host::Error* error);

    void leaderboardViewControllerDidFinish(host::LeaderboardViewController& controller) override;
    void achievementViewControllerDidFinish(host::AchievementViewController& controller) override;
    void matchmakerViewControllerWasCancelled(host::MatchmakerViewController& controller) override;
    void matchmakerViewControllerDidFailWithError(host::MatchmakerViewController& controller,
                                                  const host::Error& error) override;
    void matchmakerViewControllerDidFindMatch(host::MatchmakerViewController& controller,
                                              std::shared_ptr<host::GameMatch> match) override;
    void matchPlayerDidChangeState(host::GameMatch& match, const std::string& playerID,
                                   host::GameMatch::PlayerConnectionState state) override;
    void matchDidReceiveDataFromPlayer(host::GameMatch& match, const std::string& data,
                                       const std::string& playerID) override;

private:
    GameKitHelper();
    GameKitHelper(const GameKitHelper&) = delete;
    GameKitHelper& operator=(const GameKitHelper&) = delete;

    static std::string archivePath();
    void readAchievementsArchive();
    void writeAchievementsArchive();

    GameKitHelperProtocol* _delegate = nullptr;
    bool _isGameCenterAvailable = false;
    std::optional<host::Error> _lastError;
    std::optional<AchievementTable> _achievements;
    AchievementTable _cachedAchievements;
    std::shared_ptr<host::GameMatch> _currentMatch;
    bool _matchStarted = false;
    // Nothing reads or writes it: screens are presented from the key window's root controller.
    [[maybe_unused]] host::ViewController* _rootViewController = nullptr;
    std::unique_ptr<host::ViewController> _presentedController;
    // Whether the archive file holds the cache (no file holds the empty one).
    bool _archiveMatchesCache = true;
};
