/*
 * Stands between the game and the platform's game service: a request goes out with a callback,
 * which typically records the error through setLastError and then tells the delegate, if one is
 * set. Most requests return silently when the service is unavailable, which the constructor
 * decides once. Achievement reports that fail are kept in _cachedAchievements and mirrored to a
 * file, which is read back at construction; reportCachedAchievements sends them again. At most one
 * match is held at a time. Screens are presented from the key window's root controller and owned
 * by _presentedController until they are dismissed.
 */
#include "shell/ios/GameKitHelper.h"

#include <cctype>

#include "base/ResetRegistry.h"
#include "host/app/SharedReference.h"
#include "host/data/AtomicFile.h"
#include "host/app/Device.h"
#include "host/data/KeyedArchiver.h"
#include "host/app/Log.h"
#include "host/app/NotificationCenter.h"
#include "host/data/Paths.h"
#include "host/app/RunLoop.h"
#include "host/views/Window.h"

namespace {

// Field names in the archive, shared by the code that writes it and the code that reads it. If one
// is changed, an archive already on disk is refused as a whole and its pending achievements are
// not loaded.
constexpr const char* kIdentifierKey = "identifier";
constexpr const char* kPercentCompleteKey = "percentComplete";

// A dictionary's description the platform's way: one "key = value;" line each, texts that are not
// plain words in quotes.
std::string describe(const std::map<std::string, std::string>& info) {
    auto quoted = [](const std::string& text) {
        bool plain = !text.empty();
        // An empty text counts as not plain and prints as a pair of quotes; a_b.1 stays bare,
        // while one with a space is quoted. The unsigned char matters because std::isalnum must
        // not be given a negative value.
        for (unsigned char c : text) plain = plain && (std::isalnum(c) || c == '_' || c == '.');
        return plain ? text : "\"" + text + "\"";
    };
    std::string out = "{\n";
    for (const auto& [key, value] : info) out += "    " + quoted(key) + " = " + quoted(value) + ";\n";
    return out + "}";
}

// One archived achievement, or null when the entry is not one.
std::shared_ptr<host::GameAchievement> achievementFromArchive(const host::PlistValue& entry) {
    if (entry.type() != host::PlistValue::Type::Dictionary) return nullptr;
    const host::PlistValue::Dictionary& fields = entry.dictionary();
    auto identifier = fields.find(kIdentifierKey);
    auto percent = fields.find(kPercentCompleteKey);
    // Both fields must be present with the right type, since the calls below read them without
    // further tests.
    if (identifier == fields.end() || !identifier->second.isString() || percent == fields.end() ||
        !percent->second.isNumber()) {
        return nullptr;
    }
    auto achievement = std::make_shared<host::GameAchievement>();
    achievement->identifier = identifier->second.string();
    achievement->percentComplete = percent->second.doubleValue();
    return achievement;
}

}  // namespace

namespace {
host::SharedReference<GameKitHelper> s_helper;
// A new process has made no helper: the next use makes it anew.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::GAME_KIT_HELPER, [] { s_helper.reset(); });
}  // namespace

// The first call runs the constructor, and with it the availability check and the reading of the
// archive from disk.
GameKitHelper& GameKitHelper::sharedHelper() {
    return s_helper.get([] { return new GameKitHelper(); });
}

GameKitHelper::GameKitHelper() {
    _isGameCenterAvailable =
        host::GameCenter::shared().isSupported() && host::Device::systemVersionIsAtLeast("4.1");
    host::log("GameCenter available = %s", _isGameCenterAvailable ? "YES" : "NO");
    if (_isGameCenterAvailable) {
        // The observer captures this, so the destructor has to remove it, and does so under the
        // same availability flag.
        host::NotificationCenter::defaultCenter().addObserver(
            this, host::GameCenter::kAuthenticationDidChangeNotification, [this](const host::Notification&) {
                if (_delegate) _delegate->onLocalPlayerAuthenticationChanged();
            });
    }
    readAchievementsArchive();
}

GameKitHelper::~GameKitHelper() {
    // Every change was written when it was made; only a file that did not take it is written again.
    if (!_archiveMatchesCache) writeAchievementsArchive();
    // This also clears the match's delegate: the match is shared, and one that another owner keeps
    // alive would otherwise go on pointing at a destroyed helper.
    disconnectCurrentMatch();
    if (_isGameCenterAvailable) host::NotificationCenter::defaultCenter().removeObserver(this);
}

void GameKitHelper::authenticateLocalPlayer() {
    if (!_isGameCenterAvailable) return;
    // A successful sign-in needs nothing here, because the delegate hears of it through the
    // notification observed in the constructor. When the player is not signed in and no screen is
    // offered, the error is recorded, and a null error clears the previous one.
    host::GameCenter::shared().setAuthenticateHandler(
        [this](host::ViewController* signIn, const host::Error* error) {
            if (signIn) {
                // The sign-in screen is not shown: a player not signed in on the device stays signed out.
                host::log("GameKitHelper @@@@@@@@@@@@@@@@@@@@@@@@@");
            } else if (!host::GameCenter::shared().isAuthenticated()) {
                setLastError(error);
            }
        });
}

void GameKitHelper::getLocalPlayerFriends() {
    if (!_isGameCenterAvailable || !host::GameCenter::shared().isAuthenticated()) return;
    // The delegate is called after a failure as well, so it must be ready for an absent list; the
    // cause is then in _lastError, which is set first.
    host::GameCenter::shared().loadFriends(
        [this](std::optional<std::vector<std::string>> friends, const host::Error* error) {
            setLastError(error);
            if (_delegate) _delegate->onFriendListReceived(friends);
        });
}

void GameKitHelper::getPlayerInfo(const std::vector<std::string>& playerList) {
    // An empty list makes no request, and the delegate then gets no call for it.
    if (!_isGameCenterAvailable || playerList.empty()) return;
    host::GameCenter::shared().loadPlayers(
        playerList, [this](std::optional<std::vector<host::GamePlayer>> players, const host::Error* error) {
            setLastError(error);
            if (_delegate) _delegate->onPlayerInfoReceived(players);
        });
}

void GameKitHelper::submitScore(int64_t score, const std::string& category) {
    if (!_isGameCenterAvailable) return;
    host::GameScore report;
    report.category = category;
    report.value = score;
    report.playerID = host::GameCenter::shared().localPlayer().playerID;
    host::GameCenter::shared().reportScore(report, [this](const host::Error* error) {
        setLastError(error);
        if (_delegate) _delegate->onScoresSubmitted(error == nullptr);
    });
}

void GameKitHelper::retrieveScoresForPlayers(const std::vector<std::string>& players,
                                             const std::string& category, host::LeaderboardRange range,
                                             host::LeaderboardPlayerScope playerScope,
                                             host::LeaderboardTimeScope timeScope) {
    if (!_isGameCenterAvailable) return;
    host::LeaderboardQuery query;
    // The query names either players or a scope: once players are given, playerScope is ignored.
    if (!players.empty()) {
        query.playerIDs = players;
    } else {
        query.playerScope = playerScope;
    }
    query.timeScope = timeScope;
    query.category = category;
    query.range = range;
    host::GameCenter::shared().loadScores(
        query, [this](std::optional<std::vector<host::GameScore>> scores, const host::Error* error) {
            setLastError(error);
            if (_delegate) _delegate->onScoresReceived(scores);
        });
}

void GameKitHelper::retrieveTopTenAllTimeGlobalScores() {
    // The empty player list is what makes the query use the Global scope.
    retrieveScoresForPlayers({}, "", {1, 10}, host::LeaderboardPlayerScope::Global,
                             host::LeaderboardTimeScope::AllTime);
}

void GameKitHelper::loadAchievements() {
    if (!_isGameCenterAvailable) return;
    host::GameCenter::shared().loadAchievements(
        [this](std::optional<std::vector<host::GameAchievement>> loaded, const host::Error* error) {
            // An engaged _achievements marks that a load has been answered, even one that failed
            // and left the table empty. The table is refilled from nothing, so entries added by
            // getAchievementByID since the last load are dropped, though objects already handed
            // out stay alive through their shared pointers.
            if (_achievements) {
                _achievements->clear();
            } else {
                _achievements.emplace();
            }
            for (const host::GameAchievement& achievement :
                 loaded.value_or(std::vector<host::GameAchievement>{})) {
                (*_achievements)[achievement.identifier] =
                    std::make_shared<host::GameAchievement>(achievement);
            }
            setLastError(error);
            if (_delegate) _delegate->onAchievementsLoaded(*_achievements);
        });
}

// Finds the achievement in the loaded table or makes a new one. Before the first load is answered
// there is no table to keep it in, so two calls with the same identifier give two separate
// objects; afterwards the new object is stored and later calls share it. The result is null only
// when the service is unavailable.
std::shared_ptr<host::GameAchievement> GameKitHelper::getAchievementByID(const std::string& identifier) {
    if (!_isGameCenterAvailable) return nullptr;
    if (_achievements) {
        auto found = _achievements->find(identifier);
        if (found != _achievements->end()) return found->second;
    }
    auto achievement = std::make_shared<host::GameAchievement>();
    achievement->identifier = identifier;
    if (_achievements) (*_achievements)[identifier] = achievement;
    return achievement;
}

void GameKitHelper::reportAchievementWithID(const std::string& identifier, float percentComplete) {
    if (!_isGameCenterAvailable) return;
    std::shared_ptr<host::GameAchievement> achievement = getAchievementByID(identifier);
    // Progress only goes up: with 40 stored, a call with 40 or 30 stops here and one with 60 goes
    // on.
    if (!achievement || achievement->percentComplete >= percentComplete) return;
    // Raised before the service answers, so that with a loaded table a repeated call with the same
    // value stops above while the first report is still under way.
    achievement->percentComplete = percentComplete;
    host::GameCenter::shared().reportAchievement(*achievement, [this, achievement](const host::Error* error) {
        setLastError(error);
        // The callback holds its own reference, so the achievement can still be cached if the
        // loaded table has been cleared or refilled in the meantime.
        if (error) cacheAchievement(achievement);
        if (_delegate) _delegate->onAchievementReported(achievement);
    });
}

void GameKitHelper::resetAchievements() {
    if (!_isGameCenterAvailable) return;
    // The local state is dropped before the service is asked and is not restored if the request
    // fails; the delegate learns the outcome from the flag.
    if (_achievements) _achievements->clear();
    _cachedAchievements.clear();
    // Otherwise the next launch would read the old cache back and report the reset achievements again.
    writeAchievementsArchive();
    host::GameCenter::shared().resetAchievements([this](const host::Error* error) {
        setLastError(error);
        if (_delegate) _delegate->onResetAchievements(error == nullptr);
    });
}

void GameKitHelper::reportCachedAchievements() {
    if (!_isGameCenterAvailable || _cachedAchievements.empty()) return;
    // The loop runs over a copy because a callback may come during it, and uncacheAchievement
    // would then erase the very entry the iteration stands on.
    const AchievementTable pending = _cachedAchievements;
    for (const auto& [identifier, achievement] : pending) {
        host::GameCenter::shared().reportAchievement(
            *achievement, [this, achievement = achievement](const host::Error* error) {
                // A report that fails again simply stays in the cache and its file for a later
                // call. Neither the delegate nor _lastError hears of these repeats.
                if (!error) uncacheAchievement(achievement);
            });
    }
}

void GameKitHelper::cacheAchievement(const std::shared_ptr<host::GameAchievement>& achievement) {
    // Keyed by identifier, so a second failure for the same achievement replaces the first and
    // only the latest progress is sent again.
    _cachedAchievements[achievement->identifier] = achievement;
    writeAchievementsArchive();
}

void GameKitHelper::uncacheAchievement(const std::shared_ptr<host::GameAchievement>& achievement) {
    _cachedAchievements.erase(achievement->identifier);
    writeAchievementsArchive();
}

std::string GameKitHelper::archivePath() {
    return host::Paths::home() + "/" + kAchievementsArchiveName;
}

// Reads all or nothing: a single entry that is not an achievement rejects the whole archive. An
// empty result without a value therefore means unusable bytes, while an empty table is a valid
// archive with nothing pending.
std::optional<AchievementTable> GameKitHelper::achievementsFromArchive(const std::string& bytes) {
    std::optional<host::PlistValue> root = host::KeyedArchiver::unarchiveObjectWithData(bytes);
    if (!root || root->type() != host::PlistValue::Type::Dictionary) return std::nullopt;
    AchievementTable table;
    for (const auto& [key, entry] : root->dictionary()) {
        std::shared_ptr<host::GameAchievement> achievement = achievementFromArchive(entry);
        if (!achievement) return std::nullopt;
        table[key] = std::move(achievement);
    }
    return table;
}

void GameKitHelper::readAchievementsArchive() {
    const std::string path = archivePath();
    std::string bytes;
    // No readable file, as on a first run, simply means that nothing is pending; this is not
    // logged.
    if (!host::readWholeFile(path, bytes)) return;
    std::optional<AchievementTable> cached = achievementsFromArchive(bytes);
    if (!cached) {
        host::log("GameKitHelper: %s is not an archive of achievements; starting with none cached",
                  path.c_str());
        // Marks the file as out of step, so that the destructor replaces it with the current cache
        // unless an earlier write has already succeeded.
        _archiveMatchesCache = false;
        return;
    }
    _cachedAchievements = std::move(*cached);
}

void GameKitHelper::writeAchievementsArchive() {
    // The whole table is written anew at each change, so an entry erased from the cache disappears
    // from the file as well.
    host::PlistValue::Dictionary table;
    for (const auto& [identifier, achievement] : _cachedAchievements) {
        table[identifier] = host::PlistValue::Dictionary{{kIdentifierKey, achievement->identifier},
                                                         {kPercentCompleteKey, achievement->percentComplete}};
    }
    // A failed write is only logged: the cache in memory still serves this run.
    _archiveMatchesCache = host::KeyedArchiver::archiveRootObject(table, archivePath());
}

void GameKitHelper::initMatchInvitationHandler() {
    if (!_isGameCenterAvailable) return;
    host::Matchmaker::shared().setInviteHandler(
        [this](const host::Invite* acceptedInvite, const std::vector<std::string>* playersToInvite) {
            // The running match is ended before either kind of invitation is handled, so declining
            // in the matchmaker screen does not bring it back.
            disconnectCurrentMatch();
            if (acceptedInvite) {
                showMatchmakerWithInvite(*acceptedInvite);
            } else if (playersToInvite) {
                host::MatchRequest request;
                request.minPlayers = 2;
                request.maxPlayers = 4;
                request.playersToInvite = *playersToInvite;
                showMatchmakerWithRequest(request);
            }
        });
}

void GameKitHelper::findMatchForRequest(const host::MatchRequest& request) {
    if (!_isGameCenterAvailable) return;
    host::Matchmaker::shared().findMatch(
        request, [this](std::shared_ptr<host::GameMatch> match, const host::Error* error) {
            setLastError(error);
            // Without a match the delegate gets no call; only _lastError tells why, if there was
            // an error.
            if (!match) return;
            // Stored first, so that a delegate which sends data from onMatchFound already has a
            // current match to send to.
            setCurrentMatch(match);
            if (_delegate) _delegate->onMatchFound(match);
        });
}

void GameKitHelper::addPlayersToMatch(const host::MatchRequest& request) {
    if (!_isGameCenterAvailable || !_currentMatch) return;
    host::Matchmaker::shared().addPlayers(*_currentMatch, request, [this](const host::Error* error) {
        setLastError(error);
        if (_delegate) _delegate->onPlayersAddedToMatch(error == nullptr);
    });
}

void GameKitHelper::cancelMatchmakingRequest() {
    if (!_isGameCenterAvailable) return;
    host::Matchmaker::shared().cancel();
}

void GameKitHelper::queryMatchmakingActivity() {
    if (!_isGameCenterAvailable) return;
    host::Matchmaker::shared().queryActivity([this](long activity, const host::Error* error) {
        setLastError(error);
        if (!error && _delegate) _delegate->onReceivedMatchmakingActivity(activity);
    });
}

void GameKitHelper::setCurrentMatch(const std::shared_ptr<host::GameMatch>& match) {
    // Without this test, setting the match already held would disconnect it. A null match is
    // allowed and just ends the current one.
    if (match == _currentMatch) return;
    disconnectCurrentMatch();
    _currentMatch = match;
    if (_currentMatch) _currentMatch->setDelegate(this);
}

void GameKitHelper::disconnectCurrentMatch() {
    if (!_currentMatch) return;
    _currentMatch->disconnect();
    _currentMatch->setDelegate(nullptr);
    _currentMatch.reset();
}

void GameKitHelper::sendDataToAllPlayers(const void* data, size_t length) {
    if (!_isGameCenterAvailable) return;
    host::Error error;
    bool sent = true;
    if (_currentMatch) {
        // The bytes are copied with their length, so zero bytes are kept. Unreliable mode means
        // that delivery and order are not guaranteed, so the game has to cope with lost messages.
        sent = _currentMatch->sendDataToAllPlayers(std::string(static_cast<const char*>(data), length),
                                                   host::GameMatch::SendDataMode::Unreliable, &error);
    }
    // With no current match nothing is sent, sent stays true and the last error is cleared, the
    // same result as a successful send.
    setLastError(sent ? nullptr : &error);
}

void GameKitHelper::showLeaderboard() {
    if (!_isGameCenterAvailable) return;
    auto leaderboard = std::make_unique<host::LeaderboardViewController>();
    leaderboard->setLeaderboardDelegate(this);
    presentViewController(std::move(leaderboard));
}

void GameKitHelper::showAchievements() {
    if (!_isGameCenterAvailable) return;
    auto achievements = std::make_unique<host::AchievementViewController>();
    achievements->setAchievementDelegate(this);
    presentViewController(std::move(achievements));
}

// Makes no availability check of its own; the invitation handler that calls it is installed only
// when the service is available.
void GameKitHelper::showMatchmakerWithInvite(const host::Invite& invite) {
    auto matchmaker = std::make_unique<host::MatchmakerViewController>(invite);
    matchmaker->setMatchmakerDelegate(this);
    presentViewController(std::move(matchmaker));
}

void GameKitHelper::showMatchmakerWithRequest(const host::MatchRequest& request) {
    auto matchmaker = std::make_unique<host::MatchmakerViewController>(request);
    matchmaker->setMatchmakerDelegate(this);
    presentViewController(std::move(matchmaker));
}

void GameKitHelper::presentViewController(std::unique_ptr<host::ViewController> controller) {
    host::ViewController* root = getRootViewController();
    // The controller was handed over by the caller, so without a root to present from it is
    // destroyed on return and nothing is shown.
    if (!root) return;
    root->presentViewController(*controller, true);
    // A root controller that already presents another refuses this one, which then goes.
    if (controller->presentingViewController() == root) _presentedController = std::move(controller);
}

void GameKitHelper::dismissModalViewController() {
    // The dismissed controller may be the caller: it is let go of once the transition has ended.
    std::shared_ptr<host::ViewController> dismissed(std::move(_presentedController));
    if (host::ViewController* root = getRootViewController()) {
        // The empty completion block exists only to hold the last reference until the transition
        // is over. Without a root there is no transition, and the main queue holds it for one more
        // pass instead.
        root->dismissViewController(true, [dismissed] {});
    } else if (dismissed) {
        host::dispatchMain([dismissed] {});
    }
}

host::ViewController* GameKitHelper::getRootViewController() {
    host::Window* key = host::Window::keyWindow();
    return key ? key->rootViewController() : nullptr;
}

// Success is passed as null and clears the stored error, so _lastError speaks of the latest
// recorded outcome only. The error is copied, which lets callers pass one that lives on their
// stack.
void GameKitHelper::setLastError(const host::Error* error) {
    if (error) {
        _lastError = *error;
        host::log("GameKitHelper ERROR: %s", describe(error->userInfo).c_str());
    } else {
        _lastError.reset();
    }
}

void GameKitHelper::leaderboardViewControllerDidFinish(host::LeaderboardViewController& controller) {
    // By the time the delegate is called, _presentedController has been emptied and can take
    // another screen.
    dismissModalViewController();
    if (_delegate) _delegate->onLeaderboardViewDismissed();
}

void GameKitHelper::achievementViewControllerDidFinish(host::AchievementViewController& controller) {
    dismissModalViewController();
    if (_delegate) _delegate->onAchievementsViewDismissed();
}

void GameKitHelper::matchmakerViewControllerWasCancelled(host::MatchmakerViewController& controller) {
    dismissModalViewController();
    if (_delegate) _delegate->onMatchmakingViewDismissed();
}

void GameKitHelper::matchmakerViewControllerDidFailWithError(host::MatchmakerViewController& controller,
                                                             const host::Error& error) {
    dismissModalViewController();
    // Recorded before the delegate is told, so that the delegate can look up the cause, which its
    // callback does not carry.
    setLastError(&error);
    if (_delegate) _delegate->onMatchmakingViewError();
}

void GameKitHelper::matchmakerViewControllerDidFindMatch(host::MatchmakerViewController& controller,
                                                         std::shared_ptr<host::GameMatch> match) {
    dismissModalViewController();
    // Replaces and disconnects any other match, and makes this helper the delegate of the new one
    // before the game hears of it.
    setCurrentMatch(match);
    if (_delegate) _delegate->onMatchFound(match);
}

void GameKitHelper::matchPlayerDidChangeState(host::GameMatch& match, const std::string& playerID,
                                              host::GameMatch::PlayerConnectionState state) {
    if (state == host::GameMatch::PlayerConnectionState::Connected) {
        if (_delegate) _delegate->onPlayerConnected(playerID);
    } else if (state == host::GameMatch::PlayerConnectionState::Disconnected) {
        if (_delegate) _delegate->onPlayerDisconnected(playerID);
    }
    // Tested after the player's own news has gone out, so onStartMatch follows the
    // onPlayerConnected of the last player expected.
    if (!_matchStarted && match.expectedPlayerCount() == 0) {
        _matchStarted = true;
        if (_delegate) _delegate->onStartMatch();
    }
}

void GameKitHelper::matchDidReceiveDataFromPlayer(host::GameMatch& match, const std::string& data,
                                                  const std::string& playerID) {
    // With no delegate set the data is dropped; nothing is queued for a later one.
    if (_delegate) _delegate->onReceivedData(data, playerID);
}
