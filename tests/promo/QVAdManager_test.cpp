// Which facade the ad manager picks: the banner rule, the interstitial chain with its shared rests, and
// the rewarded, splash and button chains, over scripted facades and a stepped 0.1 s tick.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/views/View.h"
#include "promo/QVAdManager.h"
#include "promo/QVInterface.h"

namespace {

using Calls = std::vector<std::string>;

// A facade that records what it is asked and answers "loaded" as scripted.
template <class Facade>
class Scripted : public Facade {
public:
    // The log is held by reference and shared by the six facades, so it keeps the order of calls
    // across them. It must outlive the facade.
    Scripted(std::string name, Calls& calls) : _name(std::move(name)), _calls(calls) {}
    // Logs the bare name, so the result of next() can be compared directly with the expected
    // network. Banner calls add a suffix and cannot be mistaken for an interstitial.
    void showInterstitial() override { _calls.push_back(_name); }
    bool isInterstitialLoaded() override { return loaded; }
    void showBanner() override { _calls.push_back(_name + " banner"); }
    void hideBanner() override { _calls.push_back(_name + " hide"); }
    host::View* bannerView() override { return &view; }

    // Starts false, so a chain that asks for readiness passes this facade over until a test sets
    // it.
    bool loaded = false;
    // One view per facade, so the address returned by the manager tells whose banner it holds.
    host::View view;

protected:
    std::string _name;
    Calls& _calls;
};

// The in-house facade has separate readiness answers for splash and button ads, apart from the
// plain loaded flag. Its show calls log their own texts, so a test can tell which of the three
// kinds was requested.
class ScriptedQV : public Scripted<AdQVImp> {
public:
    using Scripted::Scripted;
    bool isInterstitialSplashLoaded() override { return splashLoaded; }
    bool isInterstitialButtonLoaded() override { return buttonLoaded; }
    void showInterstitialSplash() override { _calls.push_back("qv splash"); }
    // The tag goes into the log so that a test can see it arrive unchanged.
    void showInterstitialButton(const std::string& tag) override { _calls.push_back("qv button " + tag); }
    bool splashLoaded = false;
    bool buttonLoaded = false;
};

// Builds a manager over six scripted facades and a manual clock. Time moves only when a test calls
// ticks(), so rest periods can be checked tick by tick without waiting.
class AdManagerDecisions : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the manager is built, so that its timer runs on the manual clock from
        // the start.
        host::Clock::install(&clock);
        QVInterface& c = QVInterface::sharedInstance();
        c.setMarket_reviwed_status(1);
        // QVInterface is shared, so values from an earlier test would leak in. Zeroing the
        // switches and rest times lets a test name just the ones it needs; a rest time of 0 means
        // no rest.
        for (auto set : {&QVInterface::setCtrl_admob_banner_switch,
                         &QVInterface::setCtrl_banner_switch,
                         &QVInterface::setCtrl_left_banner_switch,
                         &QVInterface::setCtrl_admob_pop_switch,
                         &QVInterface::setCtrl_unityad_pop_switch,
                         &QVInterface::setCtrl_mango_pop_switch,
                         &QVInterface::setCtrl_vungle_pop_switch,
                         &QVInterface::setCtrl_left_pop_switch,
                         &QVInterface::setCtrl_unsafe_admob_pop_switch,
                         &QVInterface::setCtrl_unsafe_unityad_pop_switch,
                         &QVInterface::setCtrl_unsafe_mango_pop_switch,
                         &QVInterface::setCtrl_unsafe_vungle_pop_switch,
                         &QVInterface::setCtrl_unsafe_left_pop_switch,
                         &QVInterface::setCtrl_admob_pop_time,
                         &QVInterface::setCtrl_unityad_pop_time,
                         &QVInterface::setCtrl_mango_pop_time,
                         &QVInterface::setCtrl_vungle_pop_time,
                         &QVInterface::setEncouraged_ad_strategy_unityad_switch,
                         &QVInterface::setEncouraged_ad_strategy_vungle_switch,
                         &QVInterface::setLoading_left_pop_switch,
                         &QVInterface::setLoading_admob_pop_switch,
                         &QVInterface::setLoading_mango_pop_switch,
                         &QVInterface::setButton_left_pop_switch,
                         &QVInterface::setButton_unityad_pop_switch,
                         &QVInterface::setButton_vungle_pop_switch}) {
            (c.*set)(0);
        }
        // The master switch for interstitials is the exception to the zeroing: without it both the
        // safe and the unsafe chain show nothing.
        c.setCtrl_pop_switch(1);

        auto mob = std::make_unique<Scripted<AdMobImp>>("admob", calls);
        auto mogo = std::make_unique<Scripted<AdMogoImp>>("mogo", calls);
        auto unity = std::make_unique<Scripted<AdUnityImp>>("unity", calls);
        auto vungle = std::make_unique<Scripted<AdVungleImp>>("vungle", calls);
        auto qv = std::make_unique<ScriptedQV>("qv", calls);
        auto dummy = std::make_unique<Scripted<AdDummyImp>>("dummy", calls);
        // The raw pointers must be taken before the moves below, since a moved-from unique_ptr is
        // null. They own nothing and stay usable until TearDown destroys the manager.
        _mob = mob.get();
        _mogo = mogo.get();
        _unity = unity.get();
        _vungle = vungle.get();
        _qv = qv.get();
        _dummy = dummy.get();
        manager = std::make_unique<QVAdManager>(std::move(mob), std::move(mogo), std::move(unity),
                                                std::move(vungle), std::move(qv), std::move(dummy));
        // Halfway between two fire times, so every step of 0.1 s crosses exactly one.
        clock.advance(0.05);
    }

    void TearDown() override {
        // The manager goes first, while its clock is still installed; the clock is removed
        // afterwards.
        manager.reset();
        host::Clock::install(nullptr);
    }

    // Moves the clock by whole ticks of the manager's 0.1 s timer, firing it each time.
    void ticks(int count) {
        // The timers are fired after each small step instead of once after a big jump, so the
        // number of ticks equals count. ticks(100) stands for ten seconds.
        for (int i = 0; i < count; ++i) {
            clock.advance(0.1);
            host::RunLoop::main().fireTimers();
        }
    }

    // Runs one request on a cleared log and returns the last entry, or "none" when no facade was
    // called. Using the last entry means that earlier calls within the same request do not affect
    // the answer.
    std::string next(void (QVAdManager::*request)()) {
        calls.clear();
        (manager.get()->*request)();
        return calls.empty() ? "none" : calls.back();
    }

    // Members are destroyed in reverse order, so the clock and the log, declared before the
    // manager, outlive it and its facades.
    host::ManualClock clock;
    Calls calls;
    std::unique_ptr<QVAdManager> manager;
    Scripted<AdMobImp>* _mob;
    Scripted<AdMogoImp>* _mogo;
    Scripted<AdUnityImp>* _unity;
    Scripted<AdVungleImp>* _vungle;
    ScriptedQV* _qv;
    Scripted<AdDummyImp>* _dummy;
};

// A review status of 0 selects the dummy whatever the switches say; -1 does not count as pending.
// Otherwise the order is admob, mogo, in-house, and a switch counts only when it is 1. In row {1,
// 2, 1, 1} the 2 rules out admob and mogo is chosen.
TEST_F(AdManagerDecisions, TheBannerFollowsTheReviewFlagThenTheFirstSwitchThatIsOne) {
    struct Row {
        int review, admob, mogo, left;
        const char* expected;
    };
    const Row rows[] = {
        {0, 1, 1, 1, "dummy"}, {0, 0, 0, 0, "dummy"}, {1, 1, 1, 1, "admob"}, {1, 2, 1, 1, "mogo"},
        {1, 0, 0, 1, "qv"},    {1, 0, 2, 2, "none"},  {-1, 0, 0, 1, "qv"},
    };
    QVInterface& c = QVInterface::sharedInstance();
    for (const Row& row : rows) {
        c.setMarket_reviwed_status(row.review);
        c.setCtrl_admob_banner_switch(row.admob);
        c.setCtrl_banner_switch(row.mogo);
        c.setCtrl_left_banner_switch(row.left);
        SCOPED_TRACE(row.expected);
        const std::string shown = next(&QVAdManager::showBanner);
        EXPECT_EQ(shown,
                  std::string(row.expected) == "none" ? "none" : std::string(row.expected) + " banner");
        // The row before "none" picked the in-house banner, so expecting a null view there also
        // checks that the earlier choice is dropped.
        host::View* expectedView = std::string(row.expected) == "dummy"   ? &_dummy->view
                                   : std::string(row.expected) == "admob" ? &_mob->view
                                   : std::string(row.expected) == "mogo"  ? &_mogo->view
                                   : std::string(row.expected) == "qv"    ? &_qv->view
                                                                          : nullptr;
        EXPECT_EQ(manager->bannerView(), expectedView);
    }
    calls.clear();
    // Hiding goes to the four facades that can be chosen for a banner, not just to the one on
    // show. Unity and Vungle would have logged a call too, but are not asked.
    manager->hideBanner();
    EXPECT_EQ(calls, (Calls{"admob hide", "mogo hide", "qv hide", "dummy hide"}));
}

// The order is admob, unity, mogo, vungle, in-house. Readiness matters here for unity alone: the
// other facades keep loaded at false and are still picked. With admob 0, unity 1 but not loaded
// and mango 1, the chain passes two networks and shows "mogo".
TEST_F(AdManagerDecisions, TheInterstitialChainTakesTheFirstNetworkThatIsOnAndRested) {
    struct Row {
        const char* name;
        int pop, admob, unity, mango, vungle, left;
        bool unityLoaded;
        const char* expected;
    };
    const Row rows[] = {
        {"all on", 1, 1, 1, 1, 1, 1, true, "admob"},
        {"unity only when loaded", 1, 0, 1, 1, 1, 1, false, "mogo"},
        {"unity loaded", 1, 0, 1, 1, 1, 1, true, "unity"},
        {"vungle", 1, 0, 0, 0, 1, 1, true, "vungle"},
        {"in-house last", 1, 0, 0, 0, 0, 1, true, "qv"},
        {"two is off", 1, 2, 2, 2, 2, 2, true, "none"},
        {"master off", 0, 1, 1, 1, 1, 1, true, "none"},
        {"master two", 2, 0, 0, 0, 0, 1, true, "none"},
    };
    QVInterface& c = QVInterface::sharedInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The master switch governs both chains, so the two "master" rows expect "none" from the
        // unsafe request as well, and a value of 2 counts as off.
        c.setCtrl_pop_switch(row.pop);
        _unity->loaded = row.unityLoaded;
        c.setCtrl_admob_pop_switch(row.admob);
        c.setCtrl_unityad_pop_switch(row.unity);
        c.setCtrl_mango_pop_switch(row.mango);
        c.setCtrl_vungle_pop_switch(row.vungle);
        c.setCtrl_left_pop_switch(row.left);
        EXPECT_EQ(next(&QVAdManager::showSafeInterstitial), row.expected);
        // The unsafe set is separate: with it all off, nothing shows.
        EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "none");
        // Copies the row's values to the unsafe switches. The same network must come up again
        // although the safe request has just shown it, which works because no rest starts before
        // the first tick.
        c.setCtrl_unsafe_admob_pop_switch(row.admob);
        c.setCtrl_unsafe_unityad_pop_switch(row.unity);
        c.setCtrl_unsafe_mango_pop_switch(row.mango);
        c.setCtrl_unsafe_vungle_pop_switch(row.vungle);
        c.setCtrl_unsafe_left_pop_switch(row.left);
        EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), row.expected);
        // Off again, so the next row can begin by checking that the safe switches alone do not
        // enable the unsafe chain.
        c.setCtrl_unsafe_admob_pop_switch(0);
        c.setCtrl_unsafe_unityad_pop_switch(0);
        c.setCtrl_unsafe_mango_pop_switch(0);
        c.setCtrl_unsafe_vungle_pop_switch(0);
        c.setCtrl_unsafe_left_pop_switch(0);
    }
    // Before the first tick no rest was started.
    EXPECT_FLOAT_EQ(manager->admobColdTime(), -1.0f);
    // This test never calls ticks(), so the manager has not seen its timer fire and the rest time
    // still has its starting value of -1.
    EXPECT_FALSE(manager->haveTick());
}

TEST_F(AdManagerDecisions, AShowingRestsItsNetworkOnlyFromTheFirstTickOn) {
    QVInterface& c = QVInterface::sharedInstance();
    c.setCtrl_unsafe_admob_pop_switch(1);
    c.setCtrl_admob_pop_time(30);
    // The in-house network serves as the fallback: while admob rests, the answer is "qv" instead
    // of "none", which shows that the chain moved on.
    c.setCtrl_unsafe_left_pop_switch(1);

    // Two requests in a row both give admob, even with a rest time of 30, because showings before
    // the first tick do not start a rest.
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "admob");
    EXPECT_FLOAT_EQ(manager->admobColdTime(), -1.0f);
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "admob");

    ticks(1);
    EXPECT_TRUE(manager->haveTick());
    // The first showing after a tick starts the rest at the full 30 seconds. Of the 300 ticks this
    // takes, the steps below use 100, 100 and 99, so about 0.1 second is left when "qv" is
    // expected for the last time.
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "admob");
    EXPECT_FLOAT_EQ(manager->admobColdTime(), 30.0f);
    ticks(100);
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "qv");
    ticks(100);
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "qv");
    // Subtracting the float 0.1 three hundred times from 30 may leave a sliver above zero.
    ticks(99);
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "qv");
    int more = 0;
    // Asking during the rest shows "qv" and does not restart admob's countdown, so the loop may
    // probe after each tick. The limit of 5 ends it if admob does not come back; the checks below
    // accept 300 or 301 ticks in total.
    while (next(&QVAdManager::showUnsafeInterstitial) != "admob" && more < 5) {
        ticks(1);
        ++more;
    }
    EXPECT_GE(more, 1);
    EXPECT_LE(more, 2);
}

TEST_F(AdManagerDecisions, SafeAndUnsafeShareTheRestsAndAnUnloadedVideoKeepsItsOwn) {
    QVInterface& c = QVInterface::sharedInstance();
    c.setCtrl_admob_pop_switch(1);
    c.setCtrl_unsafe_admob_pop_switch(1);
    c.setCtrl_unsafe_unityad_pop_switch(1);
    c.setCtrl_unsafe_mango_pop_switch(1);
    c.setCtrl_admob_pop_time(5);
    c.setCtrl_mango_pop_time(0);
    // One tick is needed first, or the showing below would not start a rest and the shared rest
    // could not be seen.
    ticks(1);
    // This safe showing starts admob's 5 second rest. The unsafe request that follows must then
    // skip admob, although its unsafe switch is on.
    EXPECT_EQ(next(&QVAdManager::showSafeInterstitial), "admob");
    const float unityBefore = manager->unityColdTime();
    // Unity is switched on but not loaded, so the chain passes it and shows mogo. Its rest time
    // must not change, since being passed over is not a showing.
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "mogo");
    EXPECT_FLOAT_EQ(manager->unityColdTime(), unityBefore);
    // A time of 0 leaves the network ready again at once.
    EXPECT_EQ(next(&QVAdManager::showUnsafeInterstitial), "mogo");
    // Unity was not shown in this test, yet its time goes down: ticks lower the value whether or
    // not a showing set it.
    ticks(3);
    EXPECT_LT(manager->unityColdTime(), unityBefore);
}

TEST_F(AdManagerDecisions, RewardedSplashAndButtonChains) {
    QVInterface& c = QVInterface::sharedInstance();
    // Rewarded: switches count only as 1; unity first, then vungle.
    c.setEncouraged_ad_strategy_unityad_switch(1);
    c.setEncouraged_ad_strategy_vungle_switch(1);
    // Both switches are on, but neither video is loaded; a rewarded ad needs the switch and the
    // readiness together.
    EXPECT_FALSE(manager->isEncourageInterstitialLoaded());
    EXPECT_EQ(next(&QVAdManager::showEncourageInterstitial), "none");
    _vungle->loaded = true;
    EXPECT_TRUE(manager->isEncourageInterstitialLoaded());
    EXPECT_EQ(next(&QVAdManager::showEncourageInterstitial), "vungle");
    _unity->loaded = true;
    EXPECT_EQ(next(&QVAdManager::showEncourageInterstitial), "unity");
    // Both videos are still loaded here, so the false result comes from the value 2 alone.
    c.setEncouraged_ad_strategy_unityad_switch(2);
    c.setEncouraged_ad_strategy_vungle_switch(2);
    EXPECT_FALSE(manager->isEncourageInterstitialLoaded());

    // The row type serves two tables. In the button table the admob columns feed unity and the
    // mango and mogo columns feed vungle, while left and splashLoaded feed the in-house button ad.
    struct Row {
        const char* name;
        int left, admob, mango;
        bool splashLoaded, admobLoaded, mogoLoaded;
        const char* expected;
    };
    // Splash switches count when they are not zero, so 2 and -1 enable a network here, unlike in
    // the interstitial and rewarded chains. In the "mediation" row the in-house switch is 0 and
    // admob is on but not loaded, so mogo is shown.
    const Row splash[] = {
        {"in-house first", 1, 1, 1, true, true, true, "qv splash"},
        {"two counts", 2, 0, 0, true, false, false, "qv splash"},
        {"minus one counts", 0, -1, 0, false, true, false, "admob"},
        {"mediation", 0, 1, 1, true, false, true, "mogo"},
        {"nothing loaded", 1, 1, 1, false, false, false, "none"},
    };
    for (const Row& row : splash) {
        SCOPED_TRACE(row.name);
        c.setLoading_left_pop_switch(row.left);
        c.setLoading_admob_pop_switch(row.admob);
        c.setLoading_mango_pop_switch(row.mango);
        _qv->splashLoaded = row.splashLoaded;
        _mob->loaded = row.admobLoaded;
        _mogo->loaded = row.mogoLoaded;
        // The readiness query must agree with the showing: it is true exactly for the rows where
        // something comes up.
        EXPECT_EQ(manager->isSplashInterstitialLoaded(), std::string(row.expected) != "none");
        EXPECT_EQ(next(&QVAdManager::showSplashInterstitial), row.expected);
    }

    // The order is in-house, unity, vungle, again with non-zero switches. In the "vungle" row the
    // in-house ad is on but not loaded and unity is loaded but off, so the switch value 3 lets
    // vungle through.
    const Row button[] = {
        {"in-house with the tag", 2, 1, 1, true, true, true, "qv button shop"},
        {"unity", 0, -1, 1, false, true, true, "unity"},
        {"vungle", 1, 0, 3, false, true, true, "vungle"},
        {"nothing", 1, 1, 1, false, false, false, "none"},
    };
    for (const Row& row : button) {
        SCOPED_TRACE(row.name);
        c.setButton_left_pop_switch(row.left);
        c.setButton_unityad_pop_switch(row.admob);
        c.setButton_vungle_pop_switch(row.mango);
        _qv->buttonLoaded = row.splashLoaded;
        _unity->loaded = row.admobLoaded;
        _vungle->loaded = row.mogoLoaded;
        // next() takes requests without arguments, so the call with a tag clears and reads the log
        // by hand.
        calls.clear();
        manager->showButtonInterstitial("shop");
        EXPECT_EQ(calls.empty() ? "none" : calls.back(), row.expected);
    }
}

}  // namespace
