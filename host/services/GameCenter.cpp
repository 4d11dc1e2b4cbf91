/*
 * Plays a game service on one machine: it signs a player in and serves friends, leaderboards and
 * achievements from a property list in the data folder. Requests run through answer(), which hands
 * the work to the main queue and settles scripted failures and missing sign-in before the
 * request's own code runs. That code reaches the data through entries(), which loads the store on
 * first use, and calls saveStore() after a change. Authentication takes its own path, because it
 * reports to a lasting handler and posts a notification when the state flips.
 */
#include "host/services/GameCenter.h"

#include <algorithm>
#include <chrono>

#include "host/app/Log.h"
#include "host/app/NotificationCenter.h"
#include "host/data/Paths.h"
#include "host/data/PropertyList.h"
#include "host/app/RunLoop.h"
#include "host/views/ViewController.h"

namespace host {

namespace {

constexpr const char* kLeaderboards = "leaderboards";
constexpr const char* kAchievements = "achievements";
constexpr const char* kValue = "value";
constexpr const char* kDate = "date";

double secondsSince1970() {
    // Wall-clock time, because the dates are saved and compared again in later runs.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string storePath() {
    return Paths::dataFolder() + "/GameCenter.plist";
}

// A player's best score on a board, when the entry is whole.
std::optional<long long> storedValue(const PlistValue::Dictionary& board, const std::string& player) {
    auto entry = board.find(player);
    if (entry == board.end() || entry->second.type() != PlistValue::Type::Dictionary) return std::nullopt;
    const PlistValue::Dictionary& fields = entry->second.dictionary();
    auto value = fields.find(kValue);
    auto date = fields.find(kDate);
    // Both fields must be numbers. loadScores relies on this when it reads the date without
    // checking it again.
    if (value == fields.end() || !value->second.isNumber() || date == fields.end() ||
        !date->second.isNumber()) {
        return std::nullopt;
    }
    return value->second.integerValue();
}

// How far back a time scope reaches, in seconds.
double reach(LeaderboardTimeScope scope) {
    switch (scope) {
        case LeaderboardTimeScope::Today:
            return 24 * 60 * 60;
        case LeaderboardTimeScope::Week:
            return 7 * 24 * 60 * 60;
        case LeaderboardTimeScope::AllTime:
            break;
    }
    // A negative reach means no time limit.
    return -1;
}

}  // namespace

std::string GamePlayer::description() const {
    return "<GKPlayer>(playerID:" + playerID + ", alias:" + alias + ")";
}

std::string GameScore::description() const {
    return "<GKScore>(playerID:" + playerID + ", rank:" + std::to_string(rank) +
           ", value:" + std::to_string(value) + ", category:" + category + ")";
}

std::string GameAchievement::description() const {
    return "<GKAchievement>(id:" + identifier + ", percentComplete:" + std::to_string(percentComplete) + ")";
}

GameCenter& GameCenter::shared() {
    static GameCenter center;
    return center;
}

Error GameCenter::error(long code, const std::string& description) {
    Error error(kErrorDomain, code, description);
    // The text is also put under the user-info key where readers of platform errors look for the
    // description.
    error.userInfo["NSLocalizedDescription"] = description;
    return error;
}

void GameCenter::setDevicePlayer(std::optional<GamePlayer> player) {
    _devicePlayer = std::move(player);
    // A change of player on the device signs in again, but only once a handler has been set to
    // hear about it.
    if (_authenticateHandler) authenticate();
}

// The configured name wins. Otherwise the first stored board with a name and at least one entry is
// taken, and with no such board the result is empty.
std::string GameCenter::defaultLeaderboard() {
    if (!_defaultLeaderboard.empty()) return _defaultLeaderboard;
    const PlistValue::Dictionary& groups = store();
    auto boards = groups.find(kLeaderboards);
    if (boards == groups.end() || boards->second.type() != PlistValue::Type::Dictionary) return {};
    for (const auto& [name, board] : boards->second.dictionary()) {
        // Empty boards are passed over because entries() creates a board even when it is merely
        // being read.
        if (!name.empty() && board.type() == PlistValue::Type::Dictionary && !board.dictionary().empty())
            return name;
    }
    return {};
}

void GameCenter::setFriends(std::vector<GamePlayer> friends) {
    _friends = std::move(friends);
}

void GameCenter::failNext(Operation operation, Error error) {
    // One error is held per operation, so a second call before the first is used replaces it.
    _scriptedErrors[operation] = std::move(error);
}

std::optional<Error> GameCenter::takeScriptedError(Operation operation) {
    auto found = _scriptedErrors.find(operation);
    if (found == _scriptedErrors.end()) return std::nullopt;
    // The error is moved out before the erase destroys its entry, and taking it away makes the
    // failure happen just once.
    Error error = std::move(found->second);
    _scriptedErrors.erase(found);
    return error;
}

void GameCenter::setAuthenticateHandler(AuthenticateHandler handler) {
    _authenticateHandler = std::move(handler);
    if (_authenticateHandler) authenticate();
}

void GameCenter::authenticate() {
    dispatchMain([this] {
        // Checked when the block runs, because the handler may have been cleared since the call.
        if (!_authenticateHandler) return;
        const bool wasAuthenticated = _authenticated;
        std::optional<Error> failure = takeScriptedError(Operation::Authenticate);
        // A scripted failure also signs out a player who was signed in, and the local player then
        // goes back to a blank one.
        _authenticated = !failure && _devicePlayer.has_value();
        _localPlayer = _authenticated ? *_devicePlayer : GamePlayer{};
        if (failure) {
            _authenticateHandler(nullptr, &*failure);
        } else if (!_devicePlayer) {
            // The controller is made on first need and then reused, so repeated attempts hand the
            // handler the same one, which GameCenter owns.
            if (!_signInController) _signInController = std::make_unique<ViewController>();
            _authenticateHandler(_signInController.get(), nullptr);
        } else {
            _authenticateHandler(nullptr, nullptr);
        }
        // Posted after the handler has run, and only on a real change: signing in twice in a row
        // posts once.
        if (_authenticated != wasAuthenticated)
            NotificationCenter::defaultCenter().post(kAuthenticationDidChangeNotification);
    });
}

// The common path of the requests: respond gets null when the work may go ahead, or else the error
// to pass on. The error pointer is good only during the call, so a receiver that wants to keep the
// error must copy it.
void GameCenter::answer(Operation operation, bool needsPlayer, std::function<void(const Error*)> respond) {
    dispatchMain([this, operation, needsPlayer, respond = std::move(respond)] {
        // The scripted failure comes first, so it is used up and reported even when nobody is
        // signed in. Sign-in is judged here, when the block runs, and not when the request was
        // made.
        if (std::optional<Error> failure = takeScriptedError(operation)) {
            respond(&*failure);
        } else if (needsPlayer && !_authenticated) {
            const Error notSignedIn =
                error(NotAuthenticated, "The requesting application is not authenticated.");
            respond(&notSignedIn);
        } else {
            respond(nullptr);
        }
    });
}

void GameCenter::loadFriends(Completion<std::vector<std::string>> completion) {
    answer(Operation::LoadFriends, true, [this, completion = std::move(completion)](const Error* failure) {
        if (failure) return completion(std::nullopt, failure);
        std::vector<std::string> identifiers;
        for (const GamePlayer& player : _friends) identifiers.push_back(player.playerID);
        completion(identifiers, nullptr);
    });
}

void GameCenter::loadPlayers(const std::vector<std::string>& playerIDs,
                             Completion<std::vector<GamePlayer>> completion) {
    answer(Operation::LoadPlayers, true,
           [this, playerIDs, completion = std::move(completion)](const Error* failure) {
               if (failure) return completion(std::nullopt, failure);
               // Players unknown to the service are left out.
               std::vector<GamePlayer> players;
               // The result follows the order of the requested identifiers, not that of the
               // friends list.
               for (const std::string& identifier : playerIDs) {
                   if (identifier == _localPlayer.playerID) players.push_back(_localPlayer);
                   for (const GamePlayer& player : _friends) {
                       if (player.playerID == identifier) players.push_back(player);
                   }
               }
               completion(players, nullptr);
           });
}

void GameCenter::reportScore(const GameScore& score, ErrorCompletion completion) {
    answer(Operation::ReportScore, true,
           [this, score, completion = std::move(completion)](const Error* failure) {
               if (!failure) {
                   // The default board is looked up before entries() can add a new one.
                   const std::string category =
                       score.category.empty() ? defaultLeaderboard() : score.category;
                   PlistValue::Dictionary& board = entries(kLeaderboards, category);
                   std::optional<long long> best = storedValue(board, _localPlayer.playerID);
                   // Only a better score is stored. With a best of 120, reporting 100 or 120
                   // changes nothing and keeps the old date, while 130 replaces both value and
                   // date and is saved.
                   if (!best || score.value > *best) {
                       board[_localPlayer.playerID] = PlistValue::Dictionary{
                           {kValue, static_cast<long long>(score.value)}, {kDate, secondsSince1970()}};
                       saveStore();
                   }
               }
               completion(failure);
           });
}

void GameCenter::loadScores(const LeaderboardQuery& query, Completion<std::vector<GameScore>> completion) {
    answer(Operation::LoadScores, true,
           [this, query, completion = std::move(completion)](const Error* failure) {
               if (failure) return completion(std::nullopt, failure);
               const std::string category = query.category.empty() ? defaultLeaderboard() : query.category;
               std::vector<std::string> wanted = query.playerIDs;
               // An explicit list of players overrides the scope. If wanted is still empty after
               // this, no player is filtered out.
               if (wanted.empty() && query.playerScope == LeaderboardPlayerScope::FriendsOnly) {
                   wanted.push_back(_localPlayer.playerID);
                   for (const GamePlayer& player : _friends) wanted.push_back(player.playerID);
               }
               // The earliest date allowed, or -1 for no limit. For a week this is the present
               // time less 604800 seconds.
               const double oldest =
                   reach(query.timeScope) < 0 ? -1 : secondsSince1970() - reach(query.timeScope);
               std::vector<GameScore> scores;
               const PlistValue::Dictionary& board = entries(kLeaderboards, category);
               for (const auto& [player, entry] : board) {
                   if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), player) == wanted.end())
                       continue;
                   const std::optional<long long> value = storedValue(board, player);
                   // Incomplete entries are skipped here, which also ensures that the date read
                   // below exists.
                   if (!value) continue;
                   if (oldest >= 0 && entry.dictionary().at(kDate).doubleValue() < oldest) continue;
                   scores.push_back({category, *value, player, 0});
               }
               // Highest first, with equal scores left in the order of the board.
               std::stable_sort(scores.begin(), scores.end(),
                                [](const GameScore& a, const GameScore& b) { return a.value > b.value; });
               // Ranks are given after filtering and before the range is cut, so they count places
               // among the matching scores. Ties still get separate ranks: 300, 200, 200 become 1,
               // 2, 3.
               for (size_t i = 0; i < scores.size(); ++i) scores[i].rank = static_cast<long>(i) + 1;
               // The range counts from 1, and lower locations are treated as 1. With ten scores,
               // location 3 and length 2, first is 2, so two scores are erased and the remaining
               // eight cut to two, ranked 3 and 4.
               const long first = std::max(query.range.location, 1L) - 1;
               // A start past the end gives an empty list, and the erase below never steps beyond
               // the last score.
               if (first >= static_cast<long>(scores.size())) {
                   scores.clear();
               } else {
                   scores.erase(scores.begin(), scores.begin() + first);
                   // A negative length means everything from the start position on.
                   if (query.range.length >= 0 && static_cast<long>(scores.size()) > query.range.length) {
                       scores.resize(static_cast<size_t>(query.range.length));
                   }
               }
               completion(scores, nullptr);
           });
}

void GameCenter::loadAchievements(Completion<std::vector<GameAchievement>> completion) {
    answer(Operation::LoadAchievements, true,
           [this, completion = std::move(completion)](const Error* failure) {
               if (failure) return completion(std::nullopt, failure);
               std::vector<GameAchievement> achievements;
               // Achievements are grouped by player, then by identifier, whereas scores are
               // grouped by board, then by player.
               for (const auto& [identifier, percent] : entries(kAchievements, _localPlayer.playerID)) {
                   achievements.push_back({identifier, percent.doubleValue()});
               }
               completion(achievements, nullptr);
           });
}

void GameCenter::reportAchievement(const GameAchievement& achievement, ErrorCompletion completion) {
    answer(Operation::ReportAchievement, true,
           [this, achievement, completion = std::move(completion)](const Error* failure) {
               if (!failure) {
                   // The latest report wins even if it is lower: 80 followed by 50 leaves 50.
                   entries(kAchievements, _localPlayer.playerID)[achievement.identifier] =
                       achievement.percentComplete;
                   saveStore();
               }
               completion(failure);
           });
}

void GameCenter::resetAchievements(ErrorCompletion completion) {
    answer(Operation::ResetAchievements, true,
           [this, completion = std::move(completion)](const Error* failure) {
               if (!failure) {
                   // Only the signed-in player's achievements are cleared, and those of others
                   // stay in the store.
                   entries(kAchievements, _localPlayer.playerID).clear();
                   saveStore();
               }
               completion(failure);
           });
}

// The replacement drops the loaded store too, so the next use reads the file, where reported
// scores and achievements were already saved.
const LaunchStepRegistration GameCenter::s_launchStep(LaunchStep::GAME_CENTER,
                                                      [] { shared() = GameCenter(); });

PlistValue::Dictionary& GameCenter::store() {
    // The file is read once and then held in memory. A missing file or one of the wrong kind gives
    // an empty dictionary, and the file itself is left alone until the next save.
    if (!_store) {
        _store = PropertyList::readFile(storePath());
        if (_store && _store->type() != PlistValue::Type::Dictionary) {
            log("host: the game service's store is not a dictionary; starting afresh");
            _store.reset();
        }
        if (!_store) _store = PlistValue(PlistValue::Dictionary{});
    }
    return _store->dictionary();
}

// Returns the live dictionary inside the store, creating the group and the name if absent, so
// writing through the reference changes the store. Nothing reaches the file until saveStore().
PlistValue::Dictionary& GameCenter::entries(const std::string& group, const std::string& name) {
    // Entries of the wrong kind in a damaged store are replaced rather than trusted.
    PlistValue& groupValue = store()[group];
    if (groupValue.type() != PlistValue::Type::Dictionary) groupValue = PlistValue::Dictionary{};
    PlistValue& named = groupValue.dictionary()[name];
    if (named.type() != PlistValue::Type::Dictionary) named = PlistValue::Dictionary{};
    return named.dictionary();
}

void GameCenter::saveStore() {
    // Writes the whole store. It must already be loaded, which holds because callers go through
    // entries() first.
    PropertyList::writeFile(*_store, storePath());
}

}  // namespace host
