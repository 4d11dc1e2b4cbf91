#pragma once

#include <memory>
#include <optional>

#include "host/app/Error.h"
#include "host/services/GameMatch.h"
#include "host/views/NavigationController.h"

namespace host {

class LeaderboardViewController;
class AchievementViewController;
class MatchmakerViewController;

// The game service's own screens. Here they show nothing; the user's way out of each is a call (tests
// make it), which tells the screen's delegate. Delegates are held weakly.

class LeaderboardViewControllerDelegate {
public:
    virtual ~LeaderboardViewControllerDelegate() = default;
    virtual void leaderboardViewControllerDidFinish(LeaderboardViewController& controller) = 0;
};

class LeaderboardViewController : public NavigationController {
public:
    LeaderboardViewControllerDelegate* leaderboardDelegate() const { return _delegate; }
    void setLeaderboardDelegate(LeaderboardViewControllerDelegate* delegate) { _delegate = delegate; }
    // The user taps Done.
    void done();

private:
    LeaderboardViewControllerDelegate* _delegate = nullptr;
};

class AchievementViewControllerDelegate {
public:
    virtual ~AchievementViewControllerDelegate() = default;
    virtual void achievementViewControllerDidFinish(AchievementViewController& controller) = 0;
};

class AchievementViewController : public NavigationController {
public:
    AchievementViewControllerDelegate* achievementDelegate() const { return _delegate; }
    void setAchievementDelegate(AchievementViewControllerDelegate* delegate) { _delegate = delegate; }
    // The user taps Done.
    void done();

private:
    AchievementViewControllerDelegate* _delegate = nullptr;
};

class MatchmakerViewControllerDelegate {
public:
    virtual ~MatchmakerViewControllerDelegate() = default;
    virtual void matchmakerViewControllerWasCancelled(MatchmakerViewController& controller) = 0;
    virtual void matchmakerViewControllerDidFailWithError(MatchmakerViewController& controller,
                                                          const Error& error) = 0;
    virtual void matchmakerViewControllerDidFindMatch(MatchmakerViewController& controller,
                                                      std::shared_ptr<GameMatch> match) = 0;
};

// Finds players for a request, or joins the match of an accepted invitation.
class MatchmakerViewController : public NavigationController {
public:
    explicit MatchmakerViewController(const MatchRequest& request) : _request(request) {}
    explicit MatchmakerViewController(const Invite& invite) : _invite(invite) {}

    MatchmakerViewControllerDelegate* matchmakerDelegate() const { return _delegate; }
    void setMatchmakerDelegate(MatchmakerViewControllerDelegate* delegate) { _delegate = delegate; }
    const std::optional<MatchRequest>& request() const { return _request; }
    const std::optional<Invite>& invite() const { return _invite; }

    // The user cancels; the search fails; the players are found.
    void cancel();
    void fail(const Error& error);
    void findMatch(std::shared_ptr<GameMatch> match);

private:
    MatchmakerViewControllerDelegate* _delegate = nullptr;
    std::optional<MatchRequest> _request;
    std::optional<Invite> _invite;
};

}  // namespace host
