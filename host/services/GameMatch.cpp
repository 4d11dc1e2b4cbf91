/*
 * Keeps the state of a match and answers matchmaking requests without a network. Matchmaker's
 * answers are queued on the main queue, and whether they fail is decided when they run, not when
 * the call is made. A found match starts with nobody connected; the playerDid calls then fill and
 * empty it and tell its delegate.
 */
#include "host/services/GameMatch.h"

#include <algorithm>

#include "host/services/GameCenter.h"
#include "host/app/RunLoop.h"

namespace host {

// Sending only records the data, in the same way for both modes. A refused send records nothing,
// and `error` may be null.
bool GameMatch::sendDataToAllPlayers(const std::string& data, SendDataMode mode, Error* error) {
    if (!_connected || _playerIDs.empty()) {
        if (error) *error = GameCenter::error(GameCenter::CommunicationsFailure, "No player is connected.");
        return false;
    }
    _sent.push_back(data);
    return true;
}

// With players a and b and one more expected this gives "<GKMatch>(players:[a, b],
// expectedPlayerCount:1)".
std::string GameMatch::description() const {
    std::string players;
    for (const std::string& player : _playerIDs) players += (players.empty() ? "" : ", ") + player;
    return "<GKMatch>(players:[" + players +
           "], expectedPlayerCount:" + std::to_string(_expectedPlayerCount) + ")";
}

// Leaving is final, as nothing sets the flag again. The player list stays as it was and the
// delegate isn't told.
void GameMatch::disconnect() {
    _connected = false;
}

void GameMatch::playerDidConnect(const std::string& playerID) {
    if (!_connected || std::find(_playerIDs.begin(), _playerIDs.end(), playerID) != _playerIDs.end()) return;
    _playerIDs.push_back(playerID);
    // Stops at 0, so a player beyond the expected number still joins. The delegate is called last
    // and sees the updated list and count.
    if (_expectedPlayerCount > 0) --_expectedPlayerCount;
    if (_delegate) _delegate->matchPlayerDidChangeState(*this, playerID, PlayerConnectionState::Connected);
}

void GameMatch::playerDidDisconnect(const std::string& playerID) {
    auto found = std::find(_playerIDs.begin(), _playerIDs.end(), playerID);
    if (!_connected || found == _playerIDs.end()) return;
    // The expected count does not go back up when a player leaves.
    _playerIDs.erase(found);
    if (_delegate) _delegate->matchPlayerDidChangeState(*this, playerID, PlayerConnectionState::Disconnected);
}

void GameMatch::receiveData(const std::string& data, const std::string& fromPlayer) {
    if (_connected && _delegate) _delegate->matchDidReceiveDataFromPlayer(*this, data, fromPlayer);
}

Matchmaker& Matchmaker::shared() {
    static Matchmaker matchmaker;
    return matchmaker;
}

// Assigns over the one instance, so references from shared() stay valid while handler, activity
// and generation start afresh.
const LaunchStepRegistration Matchmaker::s_launchStep(LaunchStep::MATCHMAKER,
                                                      [] { shared() = Matchmaker(); });

namespace {

// The service's answer to a matchmaking call: its scripted error, else "not authenticated" without a
// signed-in player, else none.
std::optional<Error> refusal(GameCenter::Operation operation) {
    GameCenter& center = GameCenter::shared();
    // Taken first, so a scripted error is used up even when nobody is signed in.
    if (std::optional<Error> failure = center.takeScriptedError(operation)) return failure;
    if (!center.isAuthenticated()) {
        return GameCenter::error(GameCenter::NotAuthenticated,
                                 "The requesting application is not authenticated.");
    }
    return std::nullopt;
}

}  // namespace

void Matchmaker::findMatch(const MatchRequest& request,
                           std::function<void(std::shared_ptr<GameMatch>, const Error*)> completion) {
    const unsigned long search = _generation;
    dispatchMain([this, search, request, completion = std::move(completion)] {
        // A search made at generation 0 and cancelled finds 1 here; one made after the cancel
        // captured 1 and goes on. Checking this first leaves a scripted error for the next search.
        if (search != _generation) {
            const Error cancelled =
                GameCenter::error(GameCenter::Cancelled, "The requested operation has been cancelled.");
            return completion(nullptr, &cancelled);
        }
        if (std::optional<Error> failure = refusal(GameCenter::Operation::FindMatch))
            return completion(nullptr, &*failure);
        if (request.minPlayers < 2 || request.maxPlayers < request.minPlayers) {
            const Error invalid =
                GameCenter::error(GameCenter::MatchRequestInvalid, "The match request is invalid.");
            return completion(nullptr, &invalid);
        }
        // The local player counts towards the minimum, so a minimum of 2 expects 1 more.
        completion(std::make_shared<GameMatch>(request.minPlayers - 1), nullptr);
    });
}

void Matchmaker::addPlayers(GameMatch& match, const MatchRequest& request,
                            std::function<void(const Error*)> completion) {
    dispatchMain([completion = std::move(completion)] {
        std::optional<Error> failure = refusal(GameCenter::Operation::AddPlayers);
        // The error lives in this callback, so the pointer is good only during the call.
        completion(failure ? &*failure : nullptr);
    });
}

// Cancels every search still waiting, but not addPlayers or queryActivity, which don't look at the
// generation.
void Matchmaker::cancel() {
    ++_generation;
}

void Matchmaker::queryActivity(std::function<void(long, const Error*)> completion) {
    dispatchMain([this, completion = std::move(completion)] {
        std::optional<Error> failure = refusal(GameCenter::Operation::QueryActivity);
        // The activity is read when the answer runs, so a value set after the call still counts.
        completion(failure ? 0 : _activity, failure ? &*failure : nullptr);
    });
}

}  // namespace host
