#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/app/LaunchRegistry.h"

namespace host {

// What a match is asked for: how many players in all, and whom to invite.
struct MatchRequest {
    long minPlayers = 2;
    long maxPlayers = 2;
    std::vector<std::string> playersToInvite;
};

// An invitation from another player to join their match.
struct Invite {
    std::string inviter;
};

// A real-time match of the local player with others. Other players connect, disconnect and send data
// through the calls below the delegate's (the network does that on a device; tests do here).
class GameMatch {
public:
    enum class PlayerConnectionState { Unknown = 0, Connected = 1, Disconnected = 2 };
    enum class SendDataMode { Reliable = 0, Unreliable = 1 };

    // Held weakly.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void matchPlayerDidChangeState(GameMatch& match, const std::string& playerID,
                                               PlayerConnectionState state) = 0;
        virtual void matchDidReceiveDataFromPlayer(GameMatch& match, const std::string& data,
                                                   const std::string& playerID) = 0;
    };

    // Waits for `expectedPlayers` more players.
    explicit GameMatch(long expectedPlayers) : _expectedPlayerCount(expectedPlayers) {}

    Delegate* delegate() const { return _delegate; }
    void setDelegate(Delegate* delegate) { _delegate = delegate; }
    const std::vector<std::string>& playerIDs() const { return _playerIDs; }
    long expectedPlayerCount() const { return _expectedPlayerCount; }
    bool isConnected() const { return _connected; }
    std::string description() const;

    // False, with `error` set, when the match has been left or no other player is connected.
    bool sendDataToAllPlayers(const std::string& data, SendDataMode mode, Error* error);
    // What was sent, in order.
    const std::vector<std::string>& sentData() const { return _sent; }
    void disconnect();

    void playerDidConnect(const std::string& playerID);
    void playerDidDisconnect(const std::string& playerID);
    void receiveData(const std::string& data, const std::string& fromPlayer);

private:
    Delegate* _delegate = nullptr;
    std::vector<std::string> _playerIDs;
    long _expectedPlayerCount;
    bool _connected = true;
    std::vector<std::string> _sent;
};

// Finds matches for the local player. Here no other player is ever found: a request is answered with a
// match that still expects the rest of its minimum, whom tests then connect. Answers come through the
// main queue; scripted errors come from GameCenter::failNext.
class Matchmaker {
public:
    // An accepted invitation, or the players the user chose to invite from the game service's own
    // screens.
    using InviteHandler =
        std::function<void(const Invite* acceptedInvite, const std::vector<std::string>* playersToInvite)>;

    static Matchmaker& shared();

    const InviteHandler& inviteHandler() const { return _inviteHandler; }
    void setInviteHandler(InviteHandler handler) { _inviteHandler = std::move(handler); }

    void findMatch(const MatchRequest& request,
                   std::function<void(std::shared_ptr<GameMatch> match, const Error* error)> completion);
    void addPlayers(GameMatch& match, const MatchRequest& request,
                    std::function<void(const Error* error)> completion);
    // A pending search answers with a cancellation error.
    void cancel();
    // Players looking for a match lately.
    void queryActivity(std::function<void(long activity, const Error* error)> completion);
    void setActivity(long activity) { _activity = activity; }

private:
    // Back to the matchmaker of a new process.
    static const LaunchStepRegistration s_launchStep;

    Matchmaker() = default;

    InviteHandler _inviteHandler;
    long _activity = 0;
    // Bumped by cancel: a search made before it answers with the cancellation.
    unsigned long _generation = 0;
};

}  // namespace host
