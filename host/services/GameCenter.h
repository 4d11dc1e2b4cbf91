#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/app/LaunchRegistry.h"
#include "host/data/PlistValue.h"

namespace host {

class ViewController;

struct GamePlayer {
    std::string playerID;
    std::string alias;
    std::string description() const;
};

struct GameScore {
    // The leaderboard.
    std::string category;
    std::int64_t value = 0;
    std::string playerID;
    // 1 for the best in the answered query; 0 for a score not yet reported.
    long rank = 0;
    std::string description() const;
};

// The platform's achievement object; the game service's answers and the game share it by reference.
struct GameAchievement {
    std::string identifier;
    double percentComplete = 0;
    bool completed() const { return percentComplete >= 100; }
    std::string description() const;
};

// Which places of a leaderboard a query asks for: the first one's place and how many.
struct LeaderboardRange {
    long location = 0;
    long length = 0;
};

enum class LeaderboardPlayerScope { Global = 0, FriendsOnly = 1 };
enum class LeaderboardTimeScope { Today = 0, Week = 1, AllTime = 2 };

// Which scores a leaderboard query asks for: the listed players' or, when none are listed, everyone's
// in the player scope; set in the time scope; ranked best first and cut to the range (location from 1).
struct LeaderboardQuery {
    std::vector<std::string> playerIDs;
    LeaderboardPlayerScope playerScope = LeaderboardPlayerScope::Global;
    LeaderboardTimeScope timeScope = LeaderboardTimeScope::AllTime;
    // Empty: the game's default leaderboard.
    std::string category;
    LeaderboardRange range{1, 25};
};

// The platform's game service for the local player: sign-in, friends, player records, leaderboards
// and achievements. Here it is kept on the machine: scores (the best per player and leaderboard, with
// its date) and achievements are stored in "GameCenter.plist" in the data folder. Whether the service
// exists, who is signed in on the device and who their friends are is set on it (tests do), and any
// operation's next answer can be made an error. Answers come through the main queue.
class GameCenter {
public:
    static constexpr const char* kErrorDomain = "GKErrorDomain";
    enum ErrorCode : long {
        Unknown = 1,
        Cancelled = 2,
        CommunicationsFailure = 3,
        NotAuthenticated = 6,
        InvalidPlayer = 8,
        MatchRequestInvalid = 13,
        NotSupported = 16,
    };
    // Posted on the notification centre when the local player signs in or out.
    static constexpr const char* kAuthenticationDidChangeNotification =
        "GKPlayerAuthenticationDidChangeNotificationName";

    enum class Operation {
        Authenticate,
        LoadFriends,
        LoadPlayers,
        ReportScore,
        LoadScores,
        LoadAchievements,
        ReportAchievement,
        ResetAchievements,
        FindMatch,
        AddPlayers,
        QueryActivity,
    };

    static GameCenter& shared();
    // An error of the service's domain, its text also under the user information's description key.
    static Error error(long code, const std::string& description);

    // Whether the service's classes exist on this system (yes unless set).
    bool isSupported() const { return _supported; }
    void setSupported(bool supported) { _supported = supported; }
    // The player signed in on the device (nobody: the sign-in screen is offered). Changing it while an
    // authentication handler is installed authenticates again.
    void setDevicePlayer(std::optional<GamePlayer> player);
    void setFriends(std::vector<GamePlayer> friends);
    void setDefaultLeaderboard(std::string category) { _defaultLeaderboard = std::move(category); }
    // The leaderboard of scores reported or asked for without one: the one set, else the game's first
    // leaderboard that holds scores (a game with one leaderboard has it as its default).
    std::string defaultLeaderboard();
    // The next answer of `operation` is `error` instead of its result.
    void failNext(Operation operation, Error error);
    // Takes the scripted error of `operation`, if any.
    std::optional<Error> takeScriptedError(Operation operation);

    // The local player: empty until signed in.
    const GamePlayer& localPlayer() const { return _localPlayer; }
    bool isAuthenticated() const { return _authenticated; }

    // Called on every authentication: with a sign-in controller when nobody is signed in on the device,
    // with an error when it failed, with neither when the player is signed in.
    using AuthenticateHandler = std::function<void(ViewController* signInController, const Error* error)>;
    void setAuthenticateHandler(AuthenticateHandler handler);

    template <class Result>
    using Completion = std::function<void(std::optional<Result> result, const Error* error)>;
    using ErrorCompletion = std::function<void(const Error* error)>;

    void loadFriends(Completion<std::vector<std::string>> completion);
    void loadPlayers(const std::vector<std::string>& playerIDs,
                     Completion<std::vector<GamePlayer>> completion);
    void reportScore(const GameScore& score, ErrorCompletion completion);
    void loadScores(const LeaderboardQuery& query, Completion<std::vector<GameScore>> completion);
    void loadAchievements(Completion<std::vector<GameAchievement>> completion);
    void reportAchievement(const GameAchievement& achievement, ErrorCompletion completion);
    void resetAchievements(ErrorCompletion completion);

private:
    // Back to a new process: the script as it starts, nobody signed in, and the store read again from
    // the data folder at its next use.
    static const LaunchStepRegistration s_launchStep;

    GameCenter() = default;

    void authenticate();
    // Answers on the main queue with the scripted error, else "not authenticated" when nobody is signed
    // in, else with what `answer` gives.
    void answer(Operation operation, bool needsPlayer, std::function<void(const Error*)> answer);
    PlistValue::Dictionary& store();
    void saveStore();
    PlistValue::Dictionary& entries(const std::string& group, const std::string& name);

    bool _supported = true;
    std::optional<GamePlayer> _devicePlayer = GamePlayer{"G:1", "Player"};
    std::vector<GamePlayer> _friends;
    std::string _defaultLeaderboard;
    std::map<Operation, Error> _scriptedErrors;
    GamePlayer _localPlayer;
    bool _authenticated = false;
    AuthenticateHandler _authenticateHandler;
    std::unique_ptr<ViewController> _signInController;
    std::optional<PlistValue> _store;
};

}  // namespace host
