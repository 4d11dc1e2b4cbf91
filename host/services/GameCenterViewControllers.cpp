/*
 * Draws the game service's leaderboard and achievement screens and passes what happens on them,
 * and on the matchmaker, to a delegate. Each time a drawn screen is about to appear, the base
 * class sets its frames, empties its rows and calls the subclass's loadRows with a callback; the
 * subclass turns the service's answer into rows or a note, and show builds the views. Layout comes
 * first because the number of rows that fit is worked out from the view's height. Done and the
 * matchmaker's calls only tell the delegate; they close nothing themselves.
 */
#include "host/services/GameCenterViewControllers.h"

#include <algorithm>
#include <cmath>

#include "host/app/Log.h"
#include "host/services/GameCenter.h"
#include "host/views/Button.h"
#include "host/views/Label.h"
#include "host/views/Screen.h"
#include "host/views/TextRenderer.h"
#include "host/views/View.h"

namespace host {

namespace {

// The platform's screens, in points: a bar 64 high (the status bar's 20 and 44 more) with a hairline
// under it, rows 44 high whose texts are inset 15 from the sides and kept 10 apart.
constexpr double kBarHeight = 64;
constexpr double kStatusBarHeight = 20;
constexpr double kRowHeight = 44;
constexpr double kInset = 15;
constexpr double kColumnGap = 10;
constexpr double kRowFontSize = 17;
constexpr double kDoneWidth = 70;
constexpr double kHairline = 0.5;
const Color kBackground{1, 1, 1, 1};
const Color kBarColor{0.97, 0.97, 0.97, 1};
const Color kHairlineColor{0.78, 0.78, 0.8, 1};
const Color kTint{0, 122.0 / 255, 1, 1};
const Color kTextColor{0, 0, 0, 1};
const Color kDetailColor{0.56, 0.56, 0.58, 1};
constexpr const char* kUnavailable = "Game Center Unavailable";

// How far an achievement is, in whole percent from 0 to 100: the store may hold any number (NaN counts
// as not begun).
int wholePercent(double percentComplete) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN ends here
    // together with zero and negative numbers.
    if (!(percentComplete > 0)) return 0;
    // Capped before the cast, since converting a double too large for an int is undefined. The
    // fraction is dropped, not rounded: 99.9 gives 99, so an unfinished achievement never reads
    // 100%.
    return static_cast<int>(std::min(percentComplete, 100.0));
}

void setUpLabel(Label& label, const Font& font, const Color& color, TextAlignment alignment) {
    label.setFont(font);
    label.setTextColor(color);
    label.setTextAlignment(alignment);
    // The note's label covers the whole area under the bar and the title lies on the bar, so an
    // opaque background would hide what is beneath.
    label.setBackgroundColor(Color::clear());
}

// The width in whole points that a row's text takes as the screen draws it.
double rowTextWidth(const std::string& text) {
    // The font must be the one rowLabel uses, or the detail and rank columns would not match the
    // drawn text.
    return TextRenderer::shared()
        .measure(text, Font::systemFont(kRowFontSize), 0, false, 0, Screen::main().scale())
        .width;
}

std::unique_ptr<Label> rowLabel(const std::string& text, const Color& color, TextAlignment alignment,
                                const Rect& frame) {
    auto label = std::make_unique<Label>(frame);
    setUpLabel(*label, Font::systemFont(kRowFontSize), color, alignment);
    label->setText(text);
    return label;
}

}  // namespace

// Owns the screen's views; the root view is only given references to them. The struct is complete
// only in this file, so code that creates or destroys it has to be here.
struct GameCenterScreen::Views {
    View bar;
    View barLine;
    Label title;
    Button done{Button::Type::System};
    Label note;
    // The rows' labels and hairlines.
    std::vector<std::unique_ptr<View>> rows;
};

GameCenterScreen::GameCenterScreen(const std::string& title) : _views(std::make_unique<Views>()) {
    setView(std::make_unique<View>(Screen::main().bounds()));
    View& root = *view();
    root.setBackgroundColor(kBackground);
    Views& views = *_views;
    views.bar.setBackgroundColor(kBarColor);
    views.barLine.setBackgroundColor(kHairlineColor);
    setUpLabel(views.title, Font::boldSystemFont(17), kTextColor, TextAlignment::Center);
    views.title.setText(title);
    views.done.setTitle("Done", ControlState::Normal);
    views.done.setTitleColor(kTint, ControlState::Normal);
    views.done.titleLabel().setFont(Font::boldSystemFont(17));
    // The virtual call is resolved at the tap, when the subclass is fully built, so it reaches
    // that subclass's done.
    views.done.setTouchUpInsideAction([this] { done(); });
    setUpLabel(views.note, Font::systemFont(17), kDetailColor, TextAlignment::Center);
    // The rows go between the note and the bar, which lies over them.
    root.addSubview(views.note);
    root.addSubview(views.bar);
    root.addSubview(views.barLine);
    root.addSubview(views.title);
    root.addSubview(views.done);
    layOut();
}

// The flag drops before any member is destroyed, so a row callback that arrives from then on finds
// it false and leaves the screen alone.
GameCenterScreen::~GameCenterScreen() {
    *_alive = false;
}

Button& GameCenterScreen::doneButton() const {
    return _views->done;
}

int GameCenterScreen::rowsThatFit() const {
    const double height = view()->bounds().size.height - kBarHeight;
    // Only whole rows count: a view 568 high leaves 504 under the bar, and 504 / 44 = 11.45 gives
    // 11. A view shorter than the bar gives 0, not a negative count.
    return std::max(0, static_cast<int>(std::floor(height / kRowHeight)));
}

// Sets the fixed views only; rows get their frames in addRow, so a change of size needs show to
// run again.
void GameCenterScreen::layOut() {
    View& root = *view();
    root.setFrame(Screen::main().bounds());
    const Size size = root.bounds().size;
    Views& views = *_views;
    views.bar.setFrame({{0, 0}, {size.width, kBarHeight}});
    views.barLine.setFrame({{0, kBarHeight - kHairline}, {size.width, kHairline}});
    // Done's width is left free on both sides to keep the title centred: on a screen 320 wide it
    // runs from 70 to 250.
    views.title.setFrame({{kDoneWidth, kStatusBarHeight}, {size.width - 2 * kDoneWidth, kRowHeight}});
    views.done.setFrame({{size.width - kDoneWidth, kStatusBarHeight}, {kDoneWidth, kRowHeight}});
    // The title label sits inside the button, so its frame is in the button's own coordinates.
    views.done.titleLabel().setFrame(views.done.bounds());
    views.note.setFrame({{kInset, kBarHeight}, {size.width - 2 * kInset, size.height - kBarHeight}});
}

void GameCenterScreen::viewWillAppear(bool animated) {
    layOut();
    // Clears what an earlier presentation left, so old rows don't stay up while the new ones load.
    show({}, "");
    std::weak_ptr<bool> alive = _alive;
    loadRows([this, alive](std::vector<Row> rows, std::string note) {
        // The weak pointer must be checked before `this` is touched, since the answer can outlive
        // the screen.
        if (auto token = alive.lock(); token && *token) show(std::move(rows), std::move(note));
    });
}

void GameCenterScreen::show(std::vector<Row> rows, std::string note) {
    Views& views = *_views;
    views.rows.clear();
    // Cut before the ranks are measured, so a wide rank on a row that isn't shown can't widen the
    // column. The achievements rely on this cut, as their query has no range.
    if (static_cast<int>(rows.size()) > rowsThatFit()) rows.resize(static_cast<std::size_t>(rowsThatFit()));
    _rows = std::move(rows);
    _note = std::move(note);
    views.note.setText(_rows.empty() ? _note : std::string());
    // Every text starts after the widest rank shown.
    double rankWidth = 0;
    for (const Row& row : _rows) {
        rankWidth = std::max(rankWidth, rowTextWidth(row.rank));
    }
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        addRow(_rows[i], kBarHeight + kRowHeight * static_cast<double>(i), rankWidth);
    }
}

void GameCenterScreen::addRow(const Row& row, double top, double rankWidth) {
    View& root = *view();
    // On a width of 320 with ranks 10 wide and a detail 40 wide, the text starts at 15 + 10 + 10 =
    // 35, the right edge is 305, and the text ends at 305 - 40 - 10 = 255, leaving it 220.
    const double textLeft = kInset + (rankWidth > 0 ? rankWidth + kColumnGap : 0);
    const double width = root.bounds().size.width;
    const double right = width - kInset;
    // The detail takes the width it is drawn in; the text what is left before it, cut with "…".
    const double detailWidth = std::min(rowTextWidth(row.detail), std::max(0.0, right - textLeft));
    const double textRight = detailWidth > 0 ? right - detailWidth - kColumnGap : right;
    // Aligned left, not by their own direction: a name written right to left stays in its column.
    std::vector<std::unique_ptr<View>> parts;
    if (!row.rank.empty()) {
        parts.push_back(
            rowLabel(row.rank, kTextColor, TextAlignment::Left, {{kInset, top}, {rankWidth, kRowHeight}}));
    }
    parts.push_back(rowLabel(row.text, kTextColor, TextAlignment::Left,
                             {{textLeft, top}, {std::max(0.0, textRight - textLeft), kRowHeight}}));
    parts.push_back(rowLabel(row.detail, kDetailColor, TextAlignment::Right,
                             {{right - detailWidth, top}, {detailWidth, kRowHeight}}));
    auto line =
        std::make_unique<View>(Rect{{kInset, top + kRowHeight - kHairline}, {width - kInset, kHairline}});
    line->setBackgroundColor(kHairlineColor);
    parts.push_back(std::move(line));
    // Under the bar, in the order they are drawn.
    for (auto& part : parts) {
        // A newly added view would lie over the bar, so each one is sent to the back at once. The
        // list then takes ownership and keeps it alive until the next show.
        root.addSubview(*part);
        root.sendSubviewToBack(*part);
        _views->rows.push_back(std::move(part));
    }
}

LeaderboardViewController::LeaderboardViewController() : GameCenterScreen("Leaderboard") {}

// Without a delegate a tap on Done has no effect.
void LeaderboardViewController::done() {
    if (_delegate) _delegate->leaderboardViewControllerDidFinish(*this);
}

void LeaderboardViewController::loadRows(std::function<void(std::vector<Row>, std::string)> show) {
    LeaderboardQuery query;
    // Asks for no more places than can be shown, starting from the best. The query's other
    // defaults stay: everyone's scores, of all time, on the default leaderboard.
    query.range = {1, rowsThatFit()};
    // The callbacks hold `show` and not the screen, so the second request can still be made after
    // the screen is gone; `show` then ignores the rows.
    GameCenter::shared().loadScores(query, [show](std::optional<std::vector<GameScore>> scores,
                                                  const Error* error) {
        if (!scores) {
            log("host: the leaderboard cannot be loaded: %s",
                error ? error->localizedDescription.c_str() : "");
            return show({}, kUnavailable);
        }
        if (scores->empty()) return show({}, "No Scores");
        std::vector<std::string> players;
        for (const GameScore& score : *scores) players.push_back(score.playerID);
        // Each score with its player's name, where the service knows it.
        GameCenter::shared().loadPlayers(
            players, [show, scores = *scores](std::optional<std::vector<GamePlayer>> known, const Error*) {
                std::vector<Row> rows;
                for (const GameScore& score : scores) {
                    // The ID stands in for the name when the player lookup fails or leaves this
                    // player out, so a failed lookup costs the names but not the scores.
                    std::string name = score.playerID;
                    if (known) {
                        for (const GamePlayer& player : *known) {
                            if (player.playerID == score.playerID) name = player.alias;
                        }
                    }
                    rows.push_back({std::to_string(score.rank), name, std::to_string(score.value)});
                }
                show(std::move(rows), "");
            });
    });
}

AchievementViewController::AchievementViewController() : GameCenterScreen("Achievements") {}

void AchievementViewController::done() {
    if (_delegate) _delegate->achievementViewControllerDidFinish(*this);
}

void AchievementViewController::loadRows(std::function<void(std::vector<Row>, std::string)> show) {
    GameCenter::shared().loadAchievements(
        [show](std::optional<std::vector<GameAchievement>> achievements, const Error* error) {
            if (!achievements) {
                log("host: the achievements cannot be loaded: %s",
                    error ? error->localizedDescription.c_str() : "");
                return show({}, kUnavailable);
            }
            if (achievements->empty()) return show({}, "No Achievements");
            std::vector<Row> rows;
            for (const GameAchievement& achievement : *achievements) {
                // The empty rank makes addRow leave out the rank label. At 100 percent or more the
                // word replaces the number, so 250 reads "Completed" and 42.7 reads "42%".
                rows.push_back({"", achievement.identifier,
                                achievement.completed()
                                    ? std::string("Completed")
                                    : std::to_string(wholePercent(achievement.percentComplete)) + "%"});
            }
            show(std::move(rows), "");
        });
}

// The three calls below keep no state: each one reports to the delegate every time it is made, and
// is dropped when there is none.
void MatchmakerViewController::cancel() {
    if (_delegate) _delegate->matchmakerViewControllerWasCancelled(*this);
}

void MatchmakerViewController::fail(const Error& error) {
    if (_delegate) _delegate->matchmakerViewControllerDidFailWithError(*this, error);
}

// The caller's share of the match moves on to the delegate; without a delegate it is released on
// return.
void MatchmakerViewController::findMatch(std::shared_ptr<GameMatch> match) {
    if (_delegate) _delegate->matchmakerViewControllerDidFindMatch(*this, std::move(match));
}

}  // namespace host
