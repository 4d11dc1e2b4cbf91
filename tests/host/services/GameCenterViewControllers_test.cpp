// The game service's screens as a player sees them: drawn over the game's frame, filled from the
// service, and closed with their Done button.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/services/GameCenter.h"
#include "host/services/GameCenterViewControllers.h"
#include "host/views/Button.h"
#include "host/views/TextRenderer.h"
#include "host/views/Window.h"
#include "platform/ios/FernEAGLView.h"
#include "support/OverlayFixture.h"
#include "support/MainQueue.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

// Closes the screens as the game's helper does, and records that it was asked to.
class ClosingDelegate : public host::LeaderboardViewControllerDelegate,
                        public host::AchievementViewControllerDelegate {
public:
    explicit ClosingDelegate(host::ViewController& root) : _root(root) {}
    void leaderboardViewControllerDidFinish(host::LeaderboardViewController&) override {
        finished.push_back("leaderboard");
        _root.dismissViewController(true);
    }
    void achievementViewControllerDidFinish(host::AchievementViewController&) override {
        finished.push_back("achievements");
        _root.dismissViewController(true);
    }
    std::vector<std::string> finished;

private:
    host::ViewController& _root;
};

// The game's GL view at the back of the key window of a 320 x 568 phone at scale 2, and the root view
// controller's (clear) view over it; the engine's frame is plain blue. The local player is signed in.
class GameServiceScreens : public OverlayFixture {
protected:
    void SetUp() override {
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        host::Clock::install(&clock);
        OverlayFixture::SetUp();
        root.setView(std::make_unique<host::View>());
        window.addSubview(eaglView());
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
        center.setAuthenticateHandler([](host::ViewController*, const host::Error*) {});
        fern_test::runMainQueueFor(0.01);
        ASSERT_TRUE(center.isAuthenticated());
    }
    void TearDown() override {
        center.setAuthenticateHandler(nullptr);
        eaglView().removeFromSuperview();
        OverlayFixture::TearDown();
        host::Clock::install(nullptr);
    }

    // Lets a presentation or dismissal run to its end.
    void endTransition() {
        clock.advance(0.3);
        host::RunLoop::main().fireTimers();
    }

    static bool near(const Pixel& a, const Pixel& b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    // A frame as presented, read back whole.
    struct Shot {
        static constexpr int kWidth = 640;
        static constexpr int kHeight = 1136;
        std::vector<Pixel> pixels;
        // The pixel (x, y) counted from the top left corner.
        const Pixel& at(int x, int y) const {
            return pixels[static_cast<std::size_t>(kHeight - 1 - y) * kWidth + static_cast<std::size_t>(x)];
        }
    };
    Shot shot() {
        frame();
        Shot taken;
        taken.pixels.resize(static_cast<std::size_t>(Shot::kWidth) * Shot::kHeight);
        glReadPixels(0, 0, Shot::kWidth, Shot::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, taken.pixels.data());
        return taken;
    }
    // Presents `screen`, waits for its rows and takes the frame once it is in place; then closes it.
    Shot shotOf(host::GameCenterScreen& screen, std::size_t rows) {
        root.presentViewController(screen, false);
        EXPECT_TRUE(fern_test::runMainQueueUntil([&] { return screen.rows().size() == rows; }, 2.0));
        Shot taken = shot();
        root.dismissViewController(false);
        return taken;
    }

    // Pixels {left, top} to {right, bottom}, both included; empty while right < left.
    struct Box {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        bool empty() const { return right < left; }
        bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
        void add(int x, int y) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    };
    static bool differs(const Pixel& a, const Pixel& b) { return !near(a, b, 40); }
    // The pixels of row `row` (from 0) between columns `from` and `to` (not included), over the hairline
    // under it.
    template <class Visit>
    static void forRowPixels(int row, int from, int to, Visit visit) {
        const int top = (64 + 44 * row) * 2;
        for (int y = top; y < top + 86; ++y) {
            for (int x = from; x < to; ++x) visit(x, y);
        }
    }
    // What inks row `row` of `shot` between those columns.
    static Box inkOf(const Shot& shot, int row, int from, int to) {
        Box ink;
        forRowPixels(row, from, to, [&](int x, int y) {
            if (differs(shot.at(x, y), kWhite)) ink.add(x, y);
        });
        return ink;
    }

    // What `with` inks in row `row` that `without` does not (the first text, where only that differs),
    // and how many of those pixels lie within `detail`.
    struct Added {
        Box ink;
        int withinDetail = 0;
    };
    static Added inkAdded(const Shot& with, const Shot& without, int row, const Box& detail) {
        Added added;
        forRowPixels(row, 0, Shot::kWidth, [&](int x, int y) {
            if (!differs(with.at(x, y), without.at(x, y))) return;
            added.ink.add(x, y);
            added.withinDetail += detail.contains(x, y);
        });
        return added;
    }

    // How wide the ink of a row's `text` is, drawn alone at the screen's 2 pixels a point with room for
    // it, in pixels.
    static int inkWidthAlone(const std::string& text) {
        host::TextRenderer& renderer = host::TextRenderer::shared();
        const auto layout = renderer.layout(text, host::Font::systemFont(17), 34, 0, 1);
        const auto ink = renderer.inkBounds(*layout, {0, 0, 1000, host::TextAlignment::Left}, 0);
        return ink.right - ink.left;
    }
    // Whether `ink` is as wide as `text` drawn whole; a cut text ends in a narrower "…".
    static bool whole(const Box& ink, const std::string& text) {
        return std::abs(ink.right + 1 - ink.left - inkWidthAlone(text)) <= 2;
    }

    // Which pixels of "…" drawn alone at the rows' size are ink, by the same measure as differs().
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<bool> inked;
        bool at(int x, int y) const { return inked[static_cast<std::size_t>(y) * width + x]; }
    };
    static Mask ellipsisAlone() {
        host::TextRenderer& renderer = host::TextRenderer::shared();
        const auto layout = renderer.layout("\xE2\x80\xA6", host::Font::systemFont(17), 34, 0, 1);
        const auto ink = renderer.inkBounds(*layout, {0, 0, 1000, host::TextAlignment::Left}, 0);
        const int width = ink.right - ink.left;
        const int height = ink.bottom - ink.top;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        renderer.draw(
            *layout,
            {static_cast<double>(-ink.left), static_cast<double>(-ink.top), 1000, host::TextAlignment::Left},
            {0, 0, 0, 1}, {}, width, height, rgba.data());
        const auto inked = [&](int x, int y) {
            return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] > 40;
        };
        // Cut to the pixels inked so: the glyph's image has a faint edge.
        Box dots;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (inked(x, y)) dots.add(x, y);
            }
        }
        Mask mask;
        if (dots.empty()) return mask;
        mask.width = dots.right + 1 - dots.left;
        mask.height = dots.bottom + 1 - dots.top;
        for (int y = dots.top; y <= dots.bottom; ++y) {
            for (int x = dots.left; x <= dots.right; ++x) mask.inked.push_back(inked(x, y));
        }
        return mask;
    }
    // Whether the text that `with` inks in row `row` over `without`, whose ink is `text`, ends in "…":
    // at its right, or at its left when it reads right to left. The columns there, as many as "…" alone
    // inks, show its dots, bottom aligned, and nothing else.
    static bool endsInEllipsis(const Shot& with, const Shot& without, int row, const Box& text,
                               bool rightToLeft) {
        static const Mask ellipsis = ellipsisAlone();
        const int left = rightToLeft ? text.left : text.right + 1 - ellipsis.width;
        int bottom = -1;
        forRowPixels(row, left, left + ellipsis.width, [&](int x, int y) {
            if (differs(with.at(x, y), without.at(x, y))) bottom = std::max(bottom, y);
        });
        if (bottom < 0) return false;
        int mismatched = 0;
        forRowPixels(row, left, left + ellipsis.width, [&](int x, int y) {
            const int dotsRow = y - (bottom + 1 - ellipsis.height);
            const bool dot = dotsRow >= 0 && dotsRow < ellipsis.height && ellipsis.at(x - left, dotsRow);
            mismatched += dot != differs(with.at(x, y), without.at(x, y));
        });
        return mismatched <= 4;
    }

    // A player of the board, and the score reported in its name.
    struct Entry {
        std::string player;
        std::string name;
        std::int64_t score;
        bool rightToLeft = false;
    };
    // The leaderboard of `board`, its players' scores each reported signed in on the device, as the
    // viewer, who has none, reads it: with the players' names, and with nameless players (what a name
    // inks is what differs). Its first `rows` rows are shown.
    struct Boards {
        Shot withNames;
        Shot withoutNames;
    };
    Boards shotsOf(const std::vector<Entry>& board, std::size_t rows) {
        for (const Entry& entry : board) {
            center.setDevicePlayer(host::GamePlayer{entry.player, entry.name});
            fern_test::runMainQueueFor(0.01);
            center.reportScore({"com.example.score", entry.score, "", 0}, [](const host::Error*) {});
            fern_test::runMainQueueFor(0.01);
        }
        center.setDevicePlayer(host::GamePlayer{"G:1", "Player"});
        fern_test::runMainQueueFor(0.01);
        std::vector<host::GamePlayer> named, nameless;
        for (const Entry& entry : board) {
            named.push_back({entry.player, entry.name});
            nameless.push_back({entry.player, ""});
        }
        host::LeaderboardViewController leaderboard;
        Boards boards;
        center.setFriends(named);
        boards.withNames = shotOf(leaderboard, rows);
        EXPECT_EQ(leaderboard.rows().size(), rows);
        for (std::size_t row = 0; row < std::min(rows, leaderboard.rows().size()); ++row) {
            EXPECT_EQ(leaderboard.rows()[row].rank, std::to_string(row + 1));
            EXPECT_EQ(leaderboard.rows()[row].text, board[row].name);
            EXPECT_EQ(leaderboard.rows()[row].detail, std::to_string(board[row].score));
        }
        center.setFriends(nameless);
        boards.withoutNames = shotOf(leaderboard, rows);
        return boards;
    }

    static constexpr Pixel kBlue{0, 0, 255, 255};
    static constexpr Pixel kWhite{255, 255, 255, 255};
    static constexpr Pixel kBar{247, 247, 247, 255};
    static constexpr Pixel kInk{0, 0, 0, 255};
    static constexpr Pixel kTint{0, 122, 255, 255};
    fern_test::TemporaryFolder data;
    host::ManualClock clock;
    host::GameCenter& center = host::GameCenter::shared();
    host::Window window{{{0, 0}, {320, 568}}};
    host::ViewController root;
    ClosingDelegate delegate{root};
};

TEST_F(GameServiceScreens, TheLeaderboardShowsTheServicesScoresAndItsDoneButtonClosesIt) {
    // The game's one leaderboard, though none was named its default.
    center.reportScore({"com.example.score", 42, "", 0}, [](const host::Error*) {});
    fern_test::runMainQueueFor(0.01);

    host::LeaderboardViewController leaderboard;
    leaderboard.setLeaderboardDelegate(&delegate);
    root.presentViewController(leaderboard, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !leaderboard.rows().empty(); }, 2.0));
    ASSERT_EQ(leaderboard.rows().size(), 1u);
    EXPECT_EQ(leaderboard.rows()[0].rank, "1");
    EXPECT_EQ(leaderboard.rows()[0].text, "Player");
    EXPECT_EQ(leaderboard.rows()[0].detail, "42");

    endTransition();
    frame();
    // The screen covers the game: a bar at the top, white under it.
    EXPECT_TRUE(near(at(5, 5), kBar, 2)) << at(5, 5);
    EXPECT_TRUE(near(at(160, 400), kWhite, 2)) << at(160, 400);
    EXPECT_TRUE(near(at(315, 563), kWhite, 2)) << at(315, 563);
    // The title in the bar, Done in the tint on its right, the first row's player on the left and its
    // score on the right.
    EXPECT_GT(count({{70, 20}, {180, 44}}, kInk, 90), 30);
    EXPECT_GT(count({{250, 20}, {70, 44}}, kTint, 60), 20);
    EXPECT_EQ(count({{0, 20}, {70, 44}}, kTint, 60), 0);
    EXPECT_GT(count({{15, 64}, {140, 44}}, kInk, 90), 30);
    EXPECT_GT(count({{240, 64}, {65, 44}}, {143, 143, 148, 255}, 40), 10);
    EXPECT_EQ(count({{15, 120}, {290, 400}}, kInk, 90), 0);

    fern_test::tapWindow(window, fern_test::middleInWindow(leaderboard.doneButton()));
    EXPECT_EQ(delegate.finished, std::vector<std::string>{"leaderboard"});
    EXPECT_EQ(root.presentedViewController(), nullptr);
    frame();
    EXPECT_EQ(at(160, 400), kBlue);
    EXPECT_EQ(at(5, 5), kBlue);

    // Closed, the way is free for the next screen.
    host::AchievementViewController achievements;
    achievements.setAchievementDelegate(&delegate);
    root.presentViewController(achievements, true);
    EXPECT_EQ(root.presentedViewController(), &achievements);
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(achievements.doneButton()));
    EXPECT_EQ(delegate.finished, (std::vector<std::string>{"leaderboard", "achievements"}));
    EXPECT_EQ(root.presentedViewController(), nullptr);
}

TEST_F(GameServiceScreens, TheAchievementsShowHowFarEachIsAndAnEmptyOrFailedAnswerSaysSo) {
    host::AchievementViewController achievements;
    achievements.setAchievementDelegate(&delegate);
    root.presentViewController(achievements, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !achievements.note().empty(); }, 2.0));
    EXPECT_EQ(achievements.note(), "No Achievements");
    frame();
    // The note in grey letters in the middle of the screen.
    EXPECT_GT(count({{15, 280}, {290, 80}}, {143, 143, 148, 255}, 40), 20);
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(achievements.doneButton()));

    center.reportAchievement({"first.jump", 100}, [](const host::Error*) {});
    center.reportAchievement({"ten.hits", 50.5}, [](const host::Error*) {});
    fern_test::runMainQueueFor(0.01);
    root.presentViewController(achievements, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !achievements.rows().empty(); }, 2.0));
    ASSERT_EQ(achievements.rows().size(), 2u);
    EXPECT_EQ(achievements.rows()[0].rank, "");
    EXPECT_EQ(achievements.rows()[0].text, "first.jump");
    EXPECT_EQ(achievements.rows()[0].detail, "Completed");
    EXPECT_EQ(achievements.rows()[1].text, "ten.hits");
    EXPECT_EQ(achievements.rows()[1].detail, "50%");
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(achievements.doneButton()));

    host::LeaderboardViewController leaderboard;
    leaderboard.setLeaderboardDelegate(&delegate);
    center.failNext(host::GameCenter::Operation::LoadScores,
                    host::GameCenter::error(host::GameCenter::CommunicationsFailure, "offline"));
    root.presentViewController(leaderboard, true);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !leaderboard.note().empty(); }, 2.0));
    EXPECT_EQ(leaderboard.note(), "Game Center Unavailable");
    EXPECT_TRUE(leaderboard.rows().empty());
    endTransition();
    fern_test::tapWindow(window, fern_test::middleInWindow(leaderboard.doneButton()));
    EXPECT_EQ(root.presentedViewController(), nullptr);
}

TEST_F(GameServiceScreens, AnyStoredPercentIsShownBetweenNoneAndCompleted) {
    const std::pair<const char*, double> stored[] = {
        {"a", std::nan("")}, {"b", -INFINITY}, {"c", -1e300}, {"d", 1e300}, {"e", 99.9}};
    for (const auto& [identifier, percent] : stored) {
        center.reportAchievement({identifier, percent}, [](const host::Error*) {});
    }
    fern_test::runMainQueueFor(0.01);
    host::AchievementViewController achievements;
    root.presentViewController(achievements, false);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !achievements.rows().empty(); }, 2.0));
    std::vector<std::string> details;
    for (const auto& row : achievements.rows()) details.push_back(row.detail);
    EXPECT_EQ(details, (std::vector<std::string>{"0%", "0%", "0%", "Completed", "99%"}));
    root.dismissViewController(false);
}

// A row is the platform's two-text cell: a name of any length or direction ends, cut with "…", before
// its score, and the ranks stand in a column of their own at the rows' start.
TEST_F(GameServiceScreens, ANameOfAnyLengthOrDirectionEndsBeforeItsScoreAfterItsRank) {
    const std::vector<Entry> board = {
        {"G:11", "Maximilian Alexander Worthington-Fairbanks", 98765},
        {"G:12", "Александр Константинов", 87654},
        {"G:13", "小鳥遊ひなたアレクサンドラ美桜子", 76543},
        {"G:14", "محمد عبد الرحمن", 65432, true},
        {"G:15", "יהונתן בן אליעזר רוזנברג־כהנוביץ", 54321, true},
        {"G:16", "🦊🚀🌟🎮🏆🐉🍕🎸🌈🔥💎🎯🐙", 43210},
    };
    const int rows = static_cast<int>(board.size());
    const Boards boards = shotsOf(board, board.size());
    ASSERT_FALSE(HasFailure());
    const Shot& withNames = boards.withNames;
    const Shot& withoutNames = boards.withoutNames;

    // The rank on the left half of a nameless row, the score on its right half.
    std::vector<Box> ranks, scores;
    int rankColumnRight = INT_MIN;
    for (int row = 0; row < rows; ++row) {
        ranks.push_back(inkOf(withoutNames, row, 0, Shot::kWidth / 2));
        scores.push_back(inkOf(withoutNames, row, Shot::kWidth / 2, Shot::kWidth));
        ASSERT_FALSE(ranks.back().empty() || scores.back().empty()) << "row " << row;
        rankColumnRight = std::max(rankColumnRight, ranks.back().right);
    }
    int cut = 0;
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(board[row].name);
        EXPECT_TRUE(whole(scores[row], std::to_string(board[row].score)));
        const Added name = inkAdded(withNames, withoutNames, row, scores[row]);
        ASSERT_FALSE(name.ink.empty());
        EXPECT_EQ(name.withinDetail, 0) << "pixels of the name within the score's ink";
        EXPECT_LT(name.ink.right, scores[row].left) << "the name ends before the score";
        EXPECT_GT(name.ink.left, rankColumnRight)
            << "the name begins after the ranks, whose ink stays as it is";
        // Each rank's ink starts where the first one's does (digits differ by their side bearings).
        EXPECT_LE(std::abs(inkOf(withNames, row, 0, Shot::kWidth).left - ranks[0].left), 3);
        // A name shown whole ends in its own letters, a cut one in "…" where its line ends.
        const bool shownWhole = whole(name.ink, board[row].name);
        cut += !shownWhole;
        EXPECT_EQ(endsInEllipsis(withNames, withoutNames, row, name.ink, board[row].rightToLeft),
                  !shownWhole);
    }
    EXPECT_GE(cut, 3) << "names too short for the test";
}

// Every name starts at the same place, after the widest rank shown: on a board as long as the screen,
// the names after ranks of two digits line up with those after one.
TEST_F(GameServiceScreens, EveryNameStartsAfterTheWidestRankShown) {
    // One more player than there are rows, all of one name.
    std::vector<Entry> board;
    for (int i = 0; i < 12; ++i) board.push_back({"G:" + std::to_string(20 + i), "Hana", 9000 - i});
    // The rows that fit under the bar.
    const int rows = (568 - 64) / 44;
    ASSERT_EQ(rows, 11);
    const Boards boards = shotsOf(board, rows);
    ASSERT_FALSE(HasFailure());

    int rankColumnRight = INT_MIN;
    for (int row = 0; row < rows; ++row) {
        const Box rank = inkOf(boards.withoutNames, row, 0, Shot::kWidth / 2);
        ASSERT_FALSE(rank.empty()) << "row " << row;
        rankColumnRight = std::max(rankColumnRight, rank.right);
    }
    const Box none;
    const Box first = inkAdded(boards.withNames, boards.withoutNames, 0, none).ink;
    ASSERT_FALSE(first.empty());
    EXPECT_GT(first.left, rankColumnRight);
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE("rank " + std::to_string(row + 1));
        const Box name = inkAdded(boards.withNames, boards.withoutNames, row, none).ink;
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.left, first.left);
        EXPECT_EQ(name.right, first.right);
        EXPECT_TRUE(whole(name, "Hana"));
        EXPECT_FALSE(endsInEllipsis(boards.withNames, boards.withoutNames, row, name, false));
    }
}

// An achievement's identifier too long for its row ends, cut, before "Completed".
TEST_F(GameServiceScreens, ALongAchievementEndsBeforeItsCompletion) {
    host::AchievementViewController achievements;
    center.reportAchievement({"com.example.tarnhop.achievement.a_perfect_streak_of_forty_jumps", 100},
                             [](const host::Error*) {});
    fern_test::runMainQueueFor(0.01);
    const Shot withLong = shotOf(achievements, 1);
    EXPECT_EQ(achievements.rows()[0].detail, "Completed");
    // The same row with a short identifier, signed in as another player.
    center.setDevicePlayer(host::GamePlayer{"G:2", "Other"});
    fern_test::runMainQueueFor(0.01);
    center.reportAchievement({"a", 100}, [](const host::Error*) {});
    fern_test::runMainQueueFor(0.01);
    const Shot withShort = shotOf(achievements, 1);
    EXPECT_EQ(achievements.rows()[0].detail, "Completed");

    const Box completed = inkOf(withShort, 0, Shot::kWidth / 2, Shot::kWidth);
    ASSERT_FALSE(completed.empty());
    EXPECT_TRUE(whole(completed, "Completed"));
    const Added identifier = inkAdded(withLong, withShort, 0, completed);
    ASSERT_FALSE(identifier.ink.empty());
    EXPECT_EQ(identifier.withinDetail, 0);
    EXPECT_LT(identifier.ink.right, completed.left);
    EXPECT_TRUE(endsInEllipsis(withLong, withShort, 0, identifier.ink, false));
    // With no ranks the identifier starts at the row's inset.
    EXPECT_LE(inkOf(withLong, 0, 0, Shot::kWidth).left, 15 * 2 + 3);
}

}  // namespace
