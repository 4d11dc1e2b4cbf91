/*
 * Declares the interface through which game-service results come back, and the table type that
 * carries achievements. No callback names the request it answers, so an implementer cannot tell
 * two overlapping requests of one kind apart by the call alone. All but the destructor are pure
 * virtual, so a concrete delegate must define even those it has no use for.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/services/GameCenter.h"
#include "host/services/GameMatch.h"

// Achievements by identifier.
using AchievementTable = std::map<std::string, std::shared_ptr<host::GameAchievement>>;

// Where the game-service helper sends every result. An absent list ("none") stands for an answer that
// carried none, as after an error.
class GameKitHelperProtocol {
public:
    virtual ~GameKitHelperProtocol() = default;
    virtual void onLocalPlayerAuthenticationChanged() = 0;
    // An empty list is an answer too and differs from none, so test the optional before reading
    // it.
    virtual void onFriendListReceived(const std::optional<std::vector<std::string>>& friends) = 0;
    virtual void onPlayerInfoReceived(const std::optional<std::vector<host::GamePlayer>>& players) = 0;
    virtual void onScoresSubmitted(bool success) = 0;
    virtual void onScoresReceived(const std::optional<std::vector<host::GameScore>>& scores) = 0;
    virtual void onAchievementReported(const std::shared_ptr<host::GameAchievement>& achievement) = 0;
    virtual void onAchievementsLoaded(const AchievementTable& achievements) = 0;
    virtual void onResetAchievements(bool success) = 0;
    virtual void onMatchFound(const std::shared_ptr<host::GameMatch>& match) = 0;
    virtual void onPlayersAddedToMatch(bool success) = 0;
    virtual void onReceivedMatchmakingActivity(long activity) = 0;
    virtual void onPlayerConnected(const std::string& playerID) = 0;
    virtual void onPlayerDisconnected(const std::string& playerID) = 0;
    virtual void onStartMatch() = 0;
    // The string holds raw bytes and may contain zeros: take its length from size().
    virtual void onReceivedData(const std::string& data, const std::string& playerID) = 0;
    virtual void onMatchmakingViewDismissed() = 0;
    virtual void onMatchmakingViewError() = 0;
    virtual void onLeaderboardViewDismissed() = 0;
    virtual void onAchievementsViewDismissed() = 0;
};
