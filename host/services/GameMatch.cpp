#include "host/services/GameMatch.h"

#include <algorithm>

#include "host/services/GameCenter.h"
#include "host/app/RunLoop.h"

namespace host {

bool GameMatch::sendDataToAllPlayers(const std::string& data, SendDataMode mode, Error* error) {
    if (!connected_ || playerIDs_.empty()) {
        if (error) *error = GameCenter::error(GameCenter::CommunicationsFailure, "No player is connected.");
        return false;
    }
    sent_.push_back(data);
    return true;
}

std::string GameMatch::description() const {
    std::string players;
    for (const std::string& player : playerIDs_) players += (players.empty() ? "" : ", ") + player;
    return "<GKMatch>(players:[" + players +
           "], expectedPlayerCount:" + std::to_string(expectedPlayerCount_) + ")";
}

void GameMatch::disconnect() {
    connected_ = false;
}

void GameMatch::playerDidConnect(const std::string& playerID) {
    if (!connected_ || std::find(playerIDs_.begin(), playerIDs_.end(), playerID) != playerIDs_.end()) return;
    playerIDs_.push_back(playerID);
    if (expectedPlayerCount_ > 0) --expectedPlayerCount_;
    if (delegate_) delegate_->matchPlayerDidChangeState(*this, playerID, PlayerConnectionState::Connected);
}

void GameMatch::playerDidDisconnect(const std::string& playerID) {
    auto found = std::find(playerIDs_.begin(), playerIDs_.end(), playerID);
    if (!connected_ || found == playerIDs_.end()) return;
    playerIDs_.erase(found);
    if (delegate_) delegate_->matchPlayerDidChangeState(*this, playerID, PlayerConnectionState::Disconnected);
}

void GameMatch::receiveData(const std::string& data, const std::string& fromPlayer) {
    if (connected_ && delegate_) delegate_->matchDidReceiveDataFromPlayer(*this, data, fromPlayer);
}

Matchmaker& Matchmaker::shared() {
    static Matchmaker matchmaker;
    return matchmaker;
}

namespace {

// The service's answer to a matchmaking call: its scripted error, else "not authenticated" without a
// signed-in player, else none.
std::optional<Error> refusal(GameCenter::Operation operation) {
    GameCenter& center = GameCenter::shared();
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
    const unsigned long search = generation_;
    dispatchMain([this, search, request, completion = std::move(completion)] {
        if (search != generation_) {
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
        completion(std::make_shared<GameMatch>(request.minPlayers - 1), nullptr);
    });
}

void Matchmaker::addPlayers(GameMatch& match, const MatchRequest& request,
                            std::function<void(const Error*)> completion) {
    dispatchMain([completion = std::move(completion)] {
        std::optional<Error> failure = refusal(GameCenter::Operation::AddPlayers);
        completion(failure ? &*failure : nullptr);
    });
}

void Matchmaker::cancel() {
    ++generation_;
}

void Matchmaker::queryActivity(std::function<void(long, const Error*)> completion) {
    dispatchMain([this, completion = std::move(completion)] {
        std::optional<Error> failure = refusal(GameCenter::Operation::QueryActivity);
        completion(failure ? 0 : activity_, failure ? &*failure : nullptr);
    });
}

}  // namespace host
