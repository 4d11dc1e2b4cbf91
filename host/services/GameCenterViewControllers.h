#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/app/Error.h"
#include "host/services/GameMatch.h"
#include "host/views/NavigationController.h"

namespace host {

class Button;
class LeaderboardViewController;
class AchievementViewController;
class MatchmakerViewController;

// The game service's own screens. The leaderboard and the achievements are drawn over the game as the
// platform draws them (see GameCenterScreen); the matchmaker shows nothing. The user's way out of each
// tells the screen's delegate: Done on the drawn ones, a call on the matchmaker (tests make it).
// Delegates are held weakly.

// A drawn screen of the game service, covering the screen: a bar at the top with the screen's title and
// a Done button on the right, and under it rows (or a note in the middle while there are none). A row is
// the platform's two-text table cell: the text on the left, cut with "…" before the detail on the right,
// and a rank where there is one, in a column of its own at the row's start. The rows come from the game
// service each time the screen is presented.
class GameCenterScreen : public NavigationController {
public:
    struct Row {
        // Empty on a screen without ranks.
        std::string rank;
        std::string text;
        std::string detail;
    };

    ~GameCenterScreen() override;

    // The user taps Done.
    virtual void done() = 0;
    Button& doneButton() const;
    const std::vector<Row>& rows() const { return _rows; }
    // What the screen says while it shows no rows (empty while its rows are on their way).
    const std::string& note() const { return _note; }

    void viewWillAppear(bool animated) override;

protected:
    explicit GameCenterScreen(const std::string& title);
    // Asks the game service for the rows; `show` (only while the screen exists) puts them up.
    virtual void loadRows(std::function<void(std::vector<Row> rows, std::string note)> show) = 0;
    // How many rows fit under the bar.
    int rowsThatFit() const;

private:
    struct Views;

    void layOut();
    void show(std::vector<Row> rows, std::string note);
    // Adds the views of `row` at `top`: its rank in a column `rankWidth` wide (none when 0), its text from
    // a gap after that column to a gap before its detail.
    void addRow(const Row& row, double top, double rankWidth);

    std::unique_ptr<Views> _views;
    std::vector<Row> _rows;
    std::string _note;
    // An answer that comes after the screen is gone shows nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class LeaderboardViewControllerDelegate {
public:
    virtual ~LeaderboardViewControllerDelegate() = default;
    virtual void leaderboardViewControllerDidFinish(LeaderboardViewController& controller) = 0;
};

// The scores of the game's default leaderboard, best first: rank and player, and the score.
class LeaderboardViewController : public GameCenterScreen {
public:
    LeaderboardViewController();
    LeaderboardViewControllerDelegate* leaderboardDelegate() const { return _delegate; }
    void setLeaderboardDelegate(LeaderboardViewControllerDelegate* delegate) { _delegate = delegate; }
    void done() override;

protected:
    void loadRows(std::function<void(std::vector<Row> rows, std::string note)> show) override;

private:
    LeaderboardViewControllerDelegate* _delegate = nullptr;
};

class AchievementViewControllerDelegate {
public:
    virtual ~AchievementViewControllerDelegate() = default;
    virtual void achievementViewControllerDidFinish(AchievementViewController& controller) = 0;
};

// The local player's achievements: each one and how far it is complete.
class AchievementViewController : public GameCenterScreen {
public:
    AchievementViewController();
    AchievementViewControllerDelegate* achievementDelegate() const { return _delegate; }
    void setAchievementDelegate(AchievementViewControllerDelegate* delegate) { _delegate = delegate; }
    void done() override;

protected:
    void loadRows(std::function<void(std::vector<Row> rows, std::string note)> show) override;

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
