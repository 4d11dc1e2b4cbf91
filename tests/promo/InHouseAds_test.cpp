// The in-house banner, interstitial and their facade against the maker's servers on the local test
// server: list, picture, frame, taps through the link gate, events and closing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PromoFixture.h"
#include "host/app/Application.h"
#include "host/app/ManualClock.h"
#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"
#include "promo/AdQVImp.h"
#include "promo/QVADBannerView.h"
#include "promo/QVADCommon.h"
#include "promo/QVADInterstitial.h"
#include "promo/QVJson.h"
#include "support/PlatformFixtures.h"
#include "support/PngPictures.h"

namespace {

// Every test begins with the two list addresses known, so an ad goes straight to its list request.
// A test then scripts the list reply, loads an ad and pumps the main queue until the delegate or
// the server's request log shows the outcome.
class InHouseAds : public PromoFixture {
protected:
    void SetUp() override {
        PromoFixture::SetUp();
        // The address reply is JSON sent as text/html, like the list replies below. It points both
        // lists at the local server.
        script("/ao2/u3d_adapi.php",
               {200, "text/html",
                nlohmann::json{{"ctrl_left_banner_list_url", server.url("/banner_list")},
                               {"ctrl_left_pop_list_url", server.url("/pop_list")}}
                    .dump()});
        // The two to one shape matters to the interstitial test: fitted to a width of 320, the
        // picture is 160 high.
        script("/img/pop.png", {200, "image/png", fern_test::pngFile(1000, 500)});
        script("/img/banner.png", {200, "image/png", fern_test::pngFile(640, 100)});
        bool fetched = false;
        // The reply arrives through the main queue, hence the pumping. Without this step an ad
        // would first have to ask for the addresses itself, and the request counts in the tests
        // would no longer hold.
        QVADCommon::requestApiSuccess([&](const auto&, const auto&, const auto&) { fetched = true; },
                                      nullptr);
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return fetched; }));
        // Answering true lets a tap count as leaving the application, which the click events and
        // the delegate calls depend on.
        host::Application::shared().setURLOpenAnswer([](const std::string&) { return true; });
    }
    void TearDown() override {
        host::Application::shared().setURLOpenAnswer(nullptr);
        // The installed clock is a member of this fixture, so it must be taken out before the
        // fixture is destroyed, or the process would keep a pointer to a dead object.
        host::Clock::install(nullptr);
        PromoFixture::TearDown();
    }

    // For tests that install `clock`: lets a presentation or dismissal run to its end.
    void endTransition() {
        // The order matters: moving the clock makes the timers due, firing them runs the end of
        // the transition, and the drain then runs whatever they put on the main queue.
        clock.advance(0.3);
        host::RunLoop::main().fireTimers();
        host::RunLoop::main().drainMainQueue();
    }

    // The actions of the events that reached the event log, in order.
    std::vector<std::string> actions() const {
        // Each event travels as JSON in the content parameter of its request. One that does not
        // parse is kept as "?" so that it spoils the comparison in a test instead of disappearing.
        std::vector<std::string> found;
        for (const std::string& target : targetsOf("/ao2/u3d_useradlog.php")) {
            auto content = QVJson::parse(queryValue(target, "content"));
            found.push_back(content ? content->value("action", "") : "?");
        }
        return found;
    }
    // Waits for at least this many events. Tests that need an exact number compare actions()
    // afterwards.
    bool waitForActions(size_t count) {
        return fern_test::runMainQueueUntil([&] { return actions().size() >= count; }, 5.0);
    }

    // The timer goes in as raw JSON, so a caller can send a number as 45 or a string by including
    // the quotes. Picture and link are pasted in unescaped and must hold no quotes or backslashes.
    // The second entry has an unusable picture and no link, so a banner that picked it instead of
    // the first would fail the tests.
    static std::string bannerList(const std::string& picture, const std::string& link,
                                  const std::string& timer) {
        return R"({"status":0,"timer":)" + timer + R"(,"data":{"list":[{"banner_id":7,"list_id":"L1",)" +
               R"("update_increase":2,"event_id":"e7","ctrl_recommend_banner_640x100":")" + picture +
               R"(","ctrl_recommend_url":")" + link +
               R"("},{"banner_id":8,"ctrl_recommend_banner_640x100":"x"}]}})";
    }
    // Unlike the banner list, status, identifier and increase are strings here, so the tests cover
    // both forms. The second entry has no picture and exists to show that the first one is used.
    std::string popList(const std::string& picture) const {
        return R"({"status":"0","data":{"list":[{"pop_id":"p9","list_id":"L2","update_increase":"1","event_id":"e1",)"
               R"("ctrl_recommend_pop_640x1136":")" +
               picture + R"(","ctrl_recommend_url":"http://example.com/app"},{"pop_id":"p10"}]}})";
    }

    fern_test::PresentingWindow window;
    // Not installed by the set-up: tests that wait for the network run on real time, and those
    // that check transitions install it themselves.
    host::ManualClock clock;
};

// Counts the delegate calls and keeps the errors, so a test can wait for the next call by
// comparing with the count it saw before.
struct BannerRecorder : QVADBannerViewDelegate {
    void adViewDidReceiveAd(QVADBannerView&) override { ++received; }
    void adViewDidFailToReceiveAdWithError(QVADBannerView&, const host::Error& error) override {
        errors.push_back(error);
    }
    void adViewWillLeaveApplication(QVADBannerView&) override { ++left; }
    int received = 0;
    int left = 0;
    std::vector<host::Error> errors;
};

TEST_F(InHouseAds, TheBannerShowsTheFirstEntryAndATapOpensItsLinkAndLogsIt) {
    script("/banner_list",
           {200, "text/html", bannerList(server.url("/img/banner.png"), "http://example.com/a", "45")});
    // The size is zero with a flag of 1, yet the view comes out as 320 by 50 below. With a flag of
    // 0, as in the next test, the given size is used as it is and there is no background view.
    QVADBannerView view(QVADAdSize{{0, 0}, 1});
    BannerRecorder delegate;
    view.setAdUnitID("unit-b");
    view.setDelegate(&delegate);
    window.root.view()->addSubview(view);
    view.loadRequest(QVADRequest::request());
    // The delegate hears of the ad once the list is in, before the picture is there, so the wait
    // is for the picture on the button and not for the delegate.
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] {
        return view.button() && view.button()->backgroundImageForState(host::ControlState::Highlighted);
    }));

    EXPECT_EQ(delegate.received, 1);
    EXPECT_DOUBLE_EQ(view.frame().size.width, 320);
    EXPECT_DOUBLE_EQ(view.frame().size.height, 50);
    EXPECT_DOUBLE_EQ(view.button()->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(view.button()->frame().size.width, 320);
    ASSERT_NE(view.bgImageView(), nullptr);
    // The first subview is drawn at the bottom, so the background lies behind the button and does
    // not cover the picture.
    EXPECT_EQ(view.subviews().front(), view.bgImageView());
    EXPECT_EQ(view.row(), 0);
    EXPECT_EQ(view.dataArray().size(), 2u);
    EXPECT_EQ(view.imageRequest(), server.url("/img/banner.png"));
    EXPECT_FLOAT_EQ(view.refreshTime(), 45.0f);
    EXPECT_DOUBLE_EQ(view.refreshTimer()->interval(), 45.0);

    const std::vector<std::string> lists = targetsOf("/banner_list");
    ASSERT_EQ(lists.size(), 1u);
    // The unit identifier is sent as the code parameter, while position and format travel inside
    // the JSON of content.
    EXPECT_EQ(queryValue(lists[0], "code"), "unit-b");
    auto content = QVJson::parse(queryValue(lists[0], "content"));
    ASSERT_TRUE(content);
    EXPECT_EQ((*content)["position_code"], "补余");
    EXPECT_EQ((*content)["ad_format"], "横幅广告");
    for (const auto& request : server.requests()) {
        if (request.path == "/img/banner.png") {
            EXPECT_EQ(request.headers.find("Accept")->second, "image/*");
        }
    }
    // A visible banner logs one show event. It is waited for before the tap so that the click is
    // known to be the second event.
    ASSERT_TRUE(waitForActions(1));
    EXPECT_EQ(actions(), (std::vector<std::string>{"展示"}));

    view.button()->touchesEnded({{1, {5, 5}}});
    EXPECT_EQ(host::Application::shared().openedURLs().back(), "http://example.com/a");
    EXPECT_EQ(delegate.left, 1);
    ASSERT_TRUE(waitForActions(2));
    EXPECT_EQ(actions().back(), "点击");
    // The click event carries the identifiers of the tapped entry: banner_id 7 stays a number, and
    // list_id becomes ad_list_id.
    auto event = QVJson::parse(queryValue(targetsOf("/ao2/u3d_useradlog.php").back(), "content"));
    EXPECT_EQ((*event)["ad_id"], 7);
    EXPECT_EQ((*event)["ad_list_id"], "L1");
}

TEST_F(InHouseAds, BannerFailuresLeaveThePictureAndTellTheDelegate) {
    script("/banner_list",
           {200, "text/html", bannerList(server.url("/img/banner.png"), "javascript:alert(1)", "30")});
    QVADBannerView view(QVADAdSize{{468, 60}, 0});
    BannerRecorder delegate;
    view.setDelegate(&delegate);
    // Hidden for the whole test, which is why the last line can demand that no event was logged,
    // in spite of three lists received.
    view.setHidden(true);
    window.root.view()->addSubview(view);
    view.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return delegate.received == 1; }));
    // Hidden: received, but no show event. The same period does not restart the timer.
    EXPECT_EQ(view.bgImageView(), nullptr);
    EXPECT_DOUBLE_EQ(view.button()->frame().size.width, 468);
    // The timer is kept to compare identity later: a restart puts a new timer in its place, while
    // an unchanged period leaves this one.
    const auto timer = view.refreshTimer();
    EXPECT_FLOAT_EQ(view.refreshTime(), 30.0f);
    ASSERT_TRUE(fern_test::runMainQueueUntil(
        [&] { return view.button()->backgroundImageForState(host::ControlState::Normal) != nullptr; }));
    const auto picture = view.button()->backgroundImageForState(host::ControlState::Normal);

    // A link that is not a web or store link is not opened: no event, no delegate call.
    const size_t opened = host::Application::shared().openedURLs().size();
    view.button()->sendTouchUpInside();
    EXPECT_EQ(host::Application::shared().openedURLs().size(), opened);
    EXPECT_EQ(delegate.left, 0);

    // Status 1: an error -999 carrying the status; the list and picture stay.
    script("/banner_list", {200, "text/html", R"({"status":1})"});
    // Refreshing repeats the list request on the same view, so what the earlier reply left behind
    // is still there to compare with.
    view.refreshAd();
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return delegate.errors.size() == 1; }));
    EXPECT_EQ(delegate.errors[0].code, -999);
    EXPECT_EQ(delegate.errors[0].userInfo.at("status"), "1");
    EXPECT_EQ(view.dataArray().size(), 2u);
    EXPECT_EQ(view.button()->backgroundImageForState(host::ControlState::Normal), picture);

    // An empty list changes nothing but the period.
    script("/banner_list", {200, "text/html", R"({"status":0,"timer":31,"data":{"list":[]}})"});
    view.refreshAd();
    // An empty list reaches neither delegate method, so there is no call to wait for. The reply's
    // 31 differs from the running 30, and the new timer is the sign that it was handled.
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return view.refreshTimer() != timer; }));
    EXPECT_FLOAT_EQ(view.refreshTime(), 31.0f);
    EXPECT_EQ(view.dataArray().size(), 2u);
    EXPECT_EQ(delegate.received, 1);

    // A failing picture shows nothing new, and neither does one too large to show.
    script("/banner_list",
           {200, "text/html", bannerList(server.url("/img/missing.png"), "http://e.com", "5")});
    view.refreshAd();
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return delegate.received == 2; }));
    // The list itself is fine, so received goes up, but nothing announces that the picture failed.
    // The queue is pumped for a fixed time to give a wrong change the chance to show.
    fern_test::runMainQueueFor(0.2);
    EXPECT_EQ(view.button()->backgroundImageForState(host::ControlState::Normal), picture);
    // The header alone claims more than a billion pixels, so the picture has to be turned down by
    // its size; the file holds no pixels to decode.
    script("/img/huge.png", {200, "image/png", fern_test::pngHeader(32767, 32767)});
    script("/banner_list", {200, "text/html", bannerList(server.url("/img/huge.png"), "http://e.com", "5")});
    view.refreshAd();
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return delegate.received == 3; }));
    fern_test::runMainQueueFor(0.2);
    EXPECT_EQ(view.button()->backgroundImageForState(host::ControlState::Normal), picture);
    EXPECT_TRUE(actions().empty());
}

TEST_F(InHouseAds, TheBannerUsesAPositivePeriodAsSentAndTheDefaultForAnyOther) {
    const std::string picture = server.url("/img/banner.png");
    script("/banner_list", {200, "text/html", bannerList(picture, "http://e.com", "30")});
    QVADBannerView view(QVADAdSize{{320, 50}, 0});
    BannerRecorder delegate;
    view.setDelegate(&delegate);
    view.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return delegate.received == 1; }, 5));
    // One reply and what it must lead to. restarted compares with the period left by the step
    // before, so the steps depend on their order.
    struct Step {
        const char* timer;  // null: the reply has none
        float period;
        bool restarted;
    };
    // Traced in order: 100000 is used as sent, then "0" falls back to 30 and restarts the timer.
    // "30" and "-5" both end at the 30 already running, so the timer stays. 45 restarts it, the
    // missing timer brings back 30 with a restart, and "soon" ends at 30 again without one.
    const Step steps[] = {
        {"45", 45, true},    {"2", 2, true},           {R"("2.5")", 2.5f, true}, {"100000", 100000, true},
        {"0", 30, true},     {"30", 30, false},        {"-5", 30, false},        {"45", 45, true},
        {nullptr, 30, true}, {R"("soon")", 30, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.timer ? step.timer : "none");
        std::string reply = bannerList(picture, "http://e.com", step.timer ? step.timer : "0");
        // The reply is first built with a timer of 0, and then the ten characters of "timer":0,
        // are cut out, comma included, which leaves valid JSON without the field.
        if (!step.timer) reply.replace(reply.find(R"("timer":0,)"), 10, "");
        script("/banner_list", {200, "text/html", reply});
        const int before = delegate.received;
        // Taken before the refresh, since both the count and the timer may change as soon as the
        // queue is pumped.
        const auto timer = view.refreshTimer();
        view.refreshAd();
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return delegate.received == before + 1; }, 5));
        EXPECT_FLOAT_EQ(view.refreshTime(), step.period);
        EXPECT_DOUBLE_EQ(view.refreshTimer()->interval(), step.period);
        EXPECT_EQ(view.refreshTimer() != timer, step.restarted);
    }
    EXPECT_TRUE(delegate.errors.empty());
}

// Drains the main queue and fires due timers until `done` or `seconds` pass.
bool runLoopUntil(const std::function<bool()>& done, double seconds) {
    // done is asked before the deadline is checked, so at least one full pass is made even when
    // seconds is zero or negative.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        host::RunLoop::main().drainMainQueue();
        host::RunLoop::main().fireTimers();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The short sleep keeps the loop from taking a whole processor while it waits for the
        // network thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The list server keeps its reply alive with a byte every half second. The list request still ends at
// its time-out and the delegate hears of it; the refreshes that come meanwhile send nothing more.
TEST_F(InHouseAds, ABannerHoldsOneListRequestAtATimeAndHearsOfItsTimeOut) {
    Reply dripping;
    dripping.drip = true;
    script("/banner_list", dripping);
    QVADBannerView view(QVADAdSize{{320, 50}, 0});
    BannerRecorder delegate;
    view.setDelegate(&delegate);
    // A period far below the time-out makes many refreshes fall due during one request. It is set
    // by hand, with a timer reset, because no list reply ever arrives to bring a period.
    view.setRefreshTime(0.2f);
    view.resetTimer();
    const auto started = std::chrono::steady_clock::now();
    // Measured from before the load, so the time-out is checked against the whole wait of the
    // caller and not just the part after the server saw the request.
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    view.loadRequest(QVADRequest::request());
    ASSERT_TRUE(server.waitForRequests(1, 5));
    // About forty ticks come and go while the first request trickles on.
    runLoopUntil([] { return false; }, QVADBannerView::kListTimeout - 0.5 - elapsed());
    // The loop above stops half a second short of the time-out, so the first request is still
    // open: one request sent and no error yet.
    EXPECT_EQ(targetsOf("/banner_list").size(), 1u);
    EXPECT_TRUE(delegate.errors.empty());

    // Half a second is left of the time-out, and the other two seconds are slack for a slow
    // machine.
    ASSERT_TRUE(runLoopUntil([&] { return !delegate.errors.empty(); }, 2.5));
    EXPECT_GE(elapsed(), QVADBannerView::kListTimeout - 0.1);
    EXPECT_LT(elapsed(), QVADBannerView::kListTimeout + 1.0);
    ASSERT_EQ(delegate.errors.size(), 1u);
    EXPECT_EQ(delegate.errors[0].code, host::Error::TimedOut);
    // Two are allowed because a tick may fall due in the very pass that delivered the error, and
    // it is then free to ask again.
    EXPECT_LE(targetsOf("/banner_list").size(), 2u);
    // The next tick asks again.
    ASSERT_TRUE(runLoopUntil([&] { return targetsOf("/banner_list").size() == 2; }, 2));
}

// Writes each call as one text into a single log, so the tests can check the order of the calls
// and not just their number.
struct InterstitialRecorder : QVADInterstitialDelegate {
    void interstitialDidReceiveAd(QVADInterstitial&) override { log.push_back("ready"); }
    void interstitialDidFailToReceiveAdWithError(QVADInterstitial&, const host::Error& error) override {
        // The most telling part of the error wins: the reason text if there is one, else the
        // status from the reply, else the bare code. A list with status 1 is thus logged as "fail
        // status 1", and a failed download as "fail" with its number.
        auto reason = error.userInfo.find(QVADInterstitial::kFailureReasonKey);
        auto status = error.userInfo.find("status");
        log.push_back("fail " + (reason != error.userInfo.end()   ? reason->second
                                 : status != error.userInfo.end() ? "status " + status->second
                                                                  : std::to_string(error.code)));
    }
    void interstitialWillPresentScreen(QVADInterstitial&) override { log.push_back("will present"); }
    void interstitialWillDismissScreen(QVADInterstitial&) override { log.push_back("will dismiss"); }
    void interstitialDidDismissScreen(QVADInterstitial&) override { log.push_back("did dismiss"); }
    void interstitialWillLeaveApplication(QVADInterstitial&) override { log.push_back("leave"); }
    std::vector<std::string> log;
};

// The address reply names neither list: each list request fails like any other, and is told.
TEST_F(InHouseAds, AdsWithoutAListAddressHearOfTheFailure) {
    // The reply names some other list. A fetched reply replaces the known addresses instead of
    // adding to them, so both addresses from the set-up are gone afterwards, as the assertions
    // below confirm.
    script("/ao2/u3d_adapi.php",
           {200, "text/html", nlohmann::json{{"ctrl_fixed_pop_list_url", "http://x"}}.dump()});
    bool fetched = false;
    QVADCommon::requestApiSuccess([&](const auto&, const auto&, const auto&) { fetched = true; }, nullptr);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return fetched; }));
    ASSERT_FALSE(QVADCommon::adBannerUrl());
    ASSERT_FALSE(QVADCommon::adInterstialUrl());

    QVADBannerView view(QVADAdSize{{320, 50}, 0});
    BannerRecorder delegate;
    view.setDelegate(&delegate);
    view.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !delegate.errors.empty(); }, 5));
    EXPECT_EQ(delegate.errors[0].code, host::Error::BadURL);
    // With no address known, the banner asks for the addresses once more before it gives up. It
    // reports the failure after that one try.
    EXPECT_EQ(targetsOf("/ao2/u3d_adapi.php").size(), 3u);  // the fixture's, this test's, the banner's
    EXPECT_EQ(delegate.received, 0);

    InterstitialRecorder interstitialDelegate;
    QVADInterstitial ad("unit-i", "插页广告");
    ad.setDelegate(&interstitialDelegate);
    ad.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !interstitialDelegate.log.empty(); }, 5));
    // This error has neither a reason nor a status, so the recorder falls through to its code.
    EXPECT_EQ(interstitialDelegate.log, (std::vector<std::string>{"fail -1000"}));
    EXPECT_EQ(targetsOf("/ao2/u3d_adapi.php").size(), 4u);
    EXPECT_FALSE(ad.isReady());
}

// Replies that come back after the ad is gone, to its address request or to its list request, reach
// nothing and start nothing.
TEST_F(InHouseAds, RepliesAfterTheAdIsGoneAreDropped) {
    script("/banner_list",
           {200, "text/html", bannerList(server.url("/img/banner.png"), "http://example.com/a", "45")});
    script("/pop_list", {200, "text/html", popList(server.url("/img/pop.png"))});
    // With the addresses known, the request left open is the one for the list. In the second pass
    // they are forgotten first, so the open request is the one for the addresses.
    for (bool addressKnown : {true, false}) {
        SCOPED_TRACE(addressKnown ? "list request" : "address request");
        if (!addressKnown) {
            // Forget the addresses; the next address reply names them again.
            Reply named;
            {
                // The reply table is guarded by the fixture's mutex. The reply is copied out under
                // the lock so that it can be put back after the empty one has done its work.
                std::lock_guard<std::mutex> lock(mutex);
                named = replies.at("/ao2/u3d_adapi.php");
            }
            // An empty object is still a successful reply, and it names no list, so the known
            // addresses are dropped.
            script("/ao2/u3d_adapi.php", {200, "text/html", "{}"});
            bool fetched = false;
            QVADCommon::requestApiSuccess([&](const auto&, const auto&, const auto&) { fetched = true; },
                                          nullptr);
            ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return fetched; }));
            ASSERT_FALSE(QVADCommon::adBannerUrl());
            script("/ao2/u3d_adapi.php", named);
        }
        // Counted after the addresses were reset, so that the requests of that preparation stay
        // out of the sum.
        const size_t sent = server.requests().size();
        BannerRecorder bannerDelegate;
        InterstitialRecorder interstitialDelegate;
        {
            // Both ads are destroyed at the end of this block, right after they sent their
            // requests. The recorders stand outside it and outlive them, so a stray call would be
            // recorded.
            QVADBannerView view(QVADAdSize{{320, 50}, 0});
            view.setDelegate(&bannerDelegate);
            view.loadRequest(QVADRequest::request());
            QVADInterstitial ad("unit-i", "插页广告");
            ad.setDelegate(&interstitialDelegate);
            ad.loadRequest(QVADRequest::request());
        }
        // One request from each ad. The count must be unchanged after the pumping: a list reply
        // may not start a picture download, and an address reply may not start a list request.
        ASSERT_TRUE(server.waitForRequests(sent + 2, 5));
        fern_test::runMainQueueFor(0.3);
        EXPECT_EQ(server.requests().size(), sent + 2);
        EXPECT_EQ(bannerDelegate.received, 0);
        EXPECT_TRUE(bannerDelegate.errors.empty());
        EXPECT_TRUE(interstitialDelegate.log.empty());
    }
}

TEST_F(InHouseAds, TheInterstitialIsShownOnceAtThePictureFrameAndClosesWithItsEvents) {
    // With time standing still, a presentation does not end until endTransition is called, so the
    // second call below surely comes while the first showing is under way.
    host::Clock::install(&clock);
    script("/pop_list", {200, "text/html", popList(server.url("/img/pop.png"))});
    InterstitialRecorder delegate;
    QVADInterstitial ad("unit-i", "插页广告");
    ad.setDelegate(&delegate);
    // Presenting before loading is refused with a reason and does not use up the ad, which can
    // still be loaded and shown afterwards.
    ad.presentFromRootViewController(&window.root);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"fail 广告未准备好"}));
    delegate.log.clear();

    ad.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return ad.isReady(); }));
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"ready"}));
    const std::string list = targetsOf("/pop_list").at(0);
    EXPECT_EQ(queryValue(list, "code"), "unit-i");
    auto content = QVJson::parse(queryValue(list, "content"));
    // No position was set, so the list request sends an empty one, whereas the show event further
    // down carries a stand-by text in the same field.
    EXPECT_EQ((*content)["position_code"], "");
    EXPECT_EQ((*content)["ad_format"], "插页广告");

    ad.presentFromRootViewController(&window.root);
    // A second call before the showing completes is refused as used.
    ad.presentFromRootViewController(&window.root);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"ready", "will present", "fail 广告已使用"}));
    QVADInterstitialController* controller = ad.interstitialController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(window.root.presentedViewController(), controller);
    EXPECT_EQ(controller->modalPresentationStyle(), 6);
    EXPECT_TRUE(controller->prefersStatusBarHidden());
    EXPECT_DOUBLE_EQ(controller->backgroundColor().alpha, 0.75);
    const host::Rect frame = controller->button()->frame();
    EXPECT_DOUBLE_EQ(frame.size.width, 320);
    // The picture is 1000 by 500. Fitted to the width of 320 it is 320 * 500 / 1000 = 160 high,
    // and centred on a screen 568 high it starts at 204.
    EXPECT_DOUBLE_EQ(frame.size.height, 160);
    EXPECT_DOUBLE_EQ(frame.origin.y, (568 - 160) / 2.0);
    const host::Rect close = controller->closeAdButon()->frame();
    EXPECT_DOUBLE_EQ(close.origin.x, 15);
    EXPECT_DOUBLE_EQ(close.size.width, 40);
    // The last subview lies on top, so the picture's button cannot cover the close button or take
    // its taps.
    EXPECT_EQ(controller->view()->subviews().back(), controller->closeAdButon());
    // The status bar update and the show event are checked after this, once the presentation has
    // run to its end.
    endTransition();
    ASSERT_TRUE(ad.hasBeenUsed());
    EXPECT_EQ(controller->statusBarAppearanceUpdates(), 1);
    ASSERT_TRUE(waitForActions(1));
    auto shown = QVJson::parse(queryValue(targetsOf("/ao2/u3d_useradlog.php").at(0), "content"));
    EXPECT_EQ((*shown)["ad_id"], "p9");
    EXPECT_EQ((*shown)["position_code"], "补余");

    // A tap opens the link and logs the click but leaves the ad on screen; closing is a separate
    // step with its own event.
    controller->button()->sendTouchUpInside();
    EXPECT_EQ(host::Application::shared().openedURLs().back(), "http://example.com/app");
    ASSERT_TRUE(waitForActions(2));
    controller->closeAdButon()->sendTouchUpInside();
    // The first closing call comes at the press and the second after the transition, so a listener
    // must not treat the ad as gone on "will dismiss".
    EXPECT_EQ(delegate.log.back(), "will dismiss");
    endTransition();
    ASSERT_EQ(delegate.log.back(), "did dismiss");
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"ready", "will present", "fail 广告已使用", "leave",
                                                      "will dismiss", "did dismiss"}));
    ASSERT_TRUE(waitForActions(3));
    EXPECT_EQ(actions(), (std::vector<std::string>{"展示", "点击", "关闭"}));
    // Closing does not make the ad usable again: one object serves one showing, and a further
    // showing needs a new object.
    ad.presentFromRootViewController(&window.root);
    EXPECT_EQ(delegate.log.back(), "fail 广告已使用");
}

// The three kinds ask for one picture at start-up: it is fetched and decoded once, and they share it.
TEST_F(InHouseAds, TheThreeInterstitialsShareOnePictureFetchedAndDecodedOnce) {
    script("/pop_list", {200, "text/html", popList(server.url("/img/pop.png"))});
    // The splash and button kinds share the fixed identifier "f", and the normal kind has its own.
    // Sharing the picture therefore does not depend on sharing a unit.
    AdQVImp qv(nullptr, {{"bannerID", "b"}, {"initerialID", "n"}, {"fixIniterialID", "f"}});
    qv.getAd();
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] {
        return qv.isInterstitialLoaded() && qv.isInterstitialSplashLoaded() &&
               qv.isInterstitialButtonLoaded();
    }));
    // Compares addresses, not contents: equal pixels in separate copies would use the memory three
    // times and must fail here.
    const host::Image* picture = qv.gadinterstitial()->image().get();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(qv.fixinterstitial()->image().get(), picture);
    EXPECT_EQ(qv.btninterstitial()->image().get(), picture);
    EXPECT_EQ(targetsOf("/img/pop.png").size(), 1u);
}

namespace {

// Reads the processor time of the calling thread alone. Sleeping, waiting and work on other
// threads do not count, so a busy machine or a decoding thread does not distort the figure for the
// main thread.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

}  // namespace

// A screenful of pixels takes longer to decode than a frame lasts: no turn of the main thread, which
// draws the frames, takes as long while the picture arrives.
TEST_F(InHouseAds, AnInterstitialPictureIsDecodedBesideTheMainThread) {
    const std::string picture = fern_test::pngFile(1024, 1024);
    script("/img/large.png", {200, "image/png", picture});
    script("/pop_list", {200, "text/html", popList(server.url("/img/large.png"))});
    // Decodes the same picture once on this thread to learn what it costs on this machine, which
    // gives a limit that fits slow and fast machines alike.
    double decoding = threadCpuSeconds();
    ASSERT_NE(host::Image::imageWithData(picture), nullptr);
    decoding = threadCpuSeconds() - decoding;

    QVADInterstitial ad("unit-i", "插页广告");
    ad.loadRequest(QVADRequest::request());
    double longestTurn = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Pumps the queue by hand instead of using the helper, so that each drain can be measured by
    // itself.
    while (!ad.isReady() && std::chrono::steady_clock::now() < deadline) {
        const double turn = threadCpuSeconds();
        host::RunLoop::main().drainMainQueue();
        longestTurn = std::max(longestTurn, threadCpuSeconds() - turn);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ad.isReady());
    EXPECT_EQ(ad.image()->pixelWidth(), 1024u);
    // If the picture were decoded in one turn, that turn would cost about the whole decoding time.
    // With 40 ms of decoding the limit is 20 ms, well above what passing on a finished picture
    // should take.
    EXPECT_LT(longestTurn, decoding / 2) << "decoding takes " << decoding << " s";
}

TEST_F(InHouseAds, InterstitialListsThatFailOrHaveNoPictureEndWithoutShowing) {
    // An empty expectation means that the delegate hears nothing at all, neither success nor
    // failure.
    struct Row {
        const char* name;
        std::string body;
        const char* expected;
    };
    // A status that is not a success is passed on as it was written, so 2.5 and null appear as
    // such. A picture with a file address fails without being opened as one. The row for a picture
    // that is not an image points at the list itself, which is served properly but does not
    // decode, and so ends with the same reason as the oversized one.
    const Row rows[] = {
        {"status 1", R"({"status":1})", "fail status 1"},
        {"status 2.5", R"({"status":2.5})", "fail status 2.5"},
        {"status null", R"({"status":null})", "fail status null"},
        {"no picture", popList(""), ""},
        {"empty list", R"({"status":0,"data":{"list":[]}})", ""},
        {"not a web picture", popList("file:///etc/passwd"), "fail -1002"},
        {"picture missing", popList(server.url("/img/none.png")), "fail -1011"},
        {"picture not an image", popList(server.url("/pop_list")), "fail 展示图片为空"},
        {"picture too large to show", popList(server.url("/img/huge.png")), "fail 展示图片为空"},
    };
    // A header that claims 32767 x 32767 pixels, and nothing of them.
    script("/img/huge.png", {200, "image/png", fern_test::pngHeader(32767, 32767)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script("/pop_list", {200, "text/html", row.body});
        InterstitialRecorder delegate;
        QVADInterstitial ad("unit-i", "开屏广告");
        ad.setDelegate(&delegate);
        ad.loadRequest(QVADRequest::request());
        const size_t before = targetsOf("/pop_list").size();
        // The result is not asserted, because the rows that expect silence let the full second
        // pass. That wait is what gives an unwanted call the time to arrive.
        fern_test::runMainQueueUntil([&] { return !delegate.log.empty(); }, 1.0);
        EXPECT_GE(targetsOf("/pop_list").size(), before);
        EXPECT_FALSE(ad.isReady());
        // A failure must be told exactly once; a second entry in the log fails the row as well.
        if (*row.expected) {
            ASSERT_EQ(delegate.log.size(), 1u);
            EXPECT_EQ(delegate.log[0], row.expected);
        } else {
            EXPECT_TRUE(delegate.log.empty());
        }
    }
}

// The status is read as an integer, and a reply without one is a success.
TEST_F(InHouseAds, AnInterstitialListWithoutStatusOrWithAFractionOfZeroIsASuccess) {
    std::string withoutStatus = popList(server.url("/img/pop.png"));
    // Removes the thirteen characters of "status":"0", with the comma, so the rest remains valid
    // JSON.
    withoutStatus.replace(withoutStatus.find(R"("status":"0",)"), 13, "");
    std::string fraction = popList(server.url("/img/pop.png"));
    // Replaces the twelve characters of the status field but leaves its comma. Read as an integer,
    // 0.5 becomes 0 and counts as success, while the 2.5 of the test above becomes 2 and fails.
    fraction.replace(fraction.find(R"("status":"0")"), 12, R"("status":0.5)");
    for (const std::string& body : {withoutStatus, fraction}) {
        SCOPED_TRACE(body);
        script("/pop_list", {200, "text/html", body});
        InterstitialRecorder delegate;
        QVADInterstitial ad("unit-i", "插页广告");
        ad.setDelegate(&delegate);
        ad.loadRequest(QVADRequest::request());
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !delegate.log.empty(); }, 5));
        EXPECT_EQ(delegate.log, (std::vector<std::string>{"ready"}));
        EXPECT_TRUE(ad.isReady());
    }
}

TEST_F(InHouseAds, TheFacadePostsQuorvaneNewsAndReplacesAClosedInterstitial) {
    host::Clock::install(&clock);
    script("/pop_list", {200, "text/html", popList(server.url("/img/pop.png"))});
    script("/banner_list",
           {200, "text/html", bannerList(server.url("/img/banner.png"), "http://e.com", "30")});
    std::vector<std::string> posted;
    for (const char* name : {kQVInterstitialPresentNotification, kQVInterstitialFinishNotification,
                             kQVInterstitialFailureNotification}) {
        // The address of the list serves as the observer's identity, and the same address is used
        // at the end to remove all three registrations.
        host::NotificationCenter::defaultCenter().addObserver(
            &posted, name, [&](const host::Notification& n) {
                // Both the look-up and the cast throw if the ad type is missing or is not a
                // string, so a badly formed notification fails the test.
                posted.push_back(n.name + " " + std::any_cast<std::string>(n.userInfo.at(kQVAdTypeKey)));
            });
    }
    {
        // The facade lives in this inner block so that it is destroyed while the observers are
        // still registered and the list they write to still exists.
        AdQVImp qv(nullptr, {{"bannerID", "b"}, {"initerialID", "n"}, {"fixIniterialID", "f"}});
        qv.getAd();
        ASSERT_NE(qv.bannerView(), nullptr);
        // The banner exists at once but stays hidden until it is meant to be shown.
        EXPECT_TRUE(qv.bannerView()->isHidden());
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] {
            return qv.isInterstitialLoaded() && qv.isInterstitialSplashLoaded() &&
                   qv.isInterstitialButtonLoaded();
        }));
        // Splash and button ask the same unit under different kind names.
        std::vector<std::string> kinds;
        for (const std::string& target : targetsOf("/pop_list")) {
            kinds.push_back(queryValue(target, "code") + " " +
                            QVJson::parse(queryValue(target, "content"))->value("ad_format", ""));
        }
        // The three requests go out together and may arrive in any order, so they are sorted
        // before the comparison.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, (std::vector<std::string>{"f 开屏广告", "f 按钮广告", "n 插页广告"}));
        // The received banner sits on the root view's bottom edge.
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return qv.bannerView()->superview() != nullptr; }));
        // The root view is 568 high and the banner 50, which puts its top edge at 518.
        EXPECT_DOUBLE_EQ(qv.bannerView()->frame().origin.y, 568 - 50);

        // Kept so that the replacement can be recognised later by its different address.
        QVADInterstitial* shown = qv.gadinterstitial();
        qv.showInterstitial();
        // The first showing is still in progress, so the second call cannot use the same ad and is
        // posted as a failure.
        qv.showInterstitial();
        EXPECT_EQ(posted, (std::vector<std::string>{"QVInterstitialPresentNotification quorvane",
                                                    "QVInterstitialFailureNotification quorvane"}));
        // The replacement's list fails this time.
        script("/pop_list", {200, "text/html", R"({"status":1})"});
        // The failing list was scripted before this press because closing makes the facade load a
        // new ad straight away, and that ad must get the failing reply.
        shown->interstitialController()->closeAdButon()->sendTouchUpInside();
        endTransition();
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return qv.gadinterstitial() != shown; }));
        // The replacement's failure may come in the same pass of the queue; it comes after the finish.
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return posted.size() >= 4; }));
        ASSERT_EQ(posted.size(), 4u);
        EXPECT_EQ(posted[2], "QVInterstitialFinishNotification quorvane");
        EXPECT_EQ(posted[3], "QVInterstitialFailureNotification quorvane");
        size_t normalLists = 0;
        for (const std::string& target : targetsOf("/pop_list"))
            normalLists += queryValue(target, "code") == "n";
        // One request from the start and one from the replacement: a replacement that fails to
        // load is not tried again by itself.
        EXPECT_EQ(normalLists, 2u);

        // A kind asked for while not ready is replaced by a new, loading one.
        QVADInterstitial* loading = qv.gadinterstitial();
        // The replacement's list failed, so it has no picture. Asking to show it makes the facade
        // put a fresh ad in its place, which the changed pointer proves.
        EXPECT_FALSE(qv.isInterstitialLoaded());
        qv.showInterstitial();
        EXPECT_NE(qv.gadinterstitial(), loading);
        QVADInterstitial* splash = qv.fixinterstitial();
        qv.showInterstitialSplash();
        // The splash ad loaded at the start and was not used by the steps above, so it is this
        // same object that gets the position, filled in by the facade.
        EXPECT_EQ(splash->positionTag(), "开始");
        QVADInterstitial* button = qv.btninterstitial();
        fern_test::runMainQueueFor(0.05);
        // Takes the splash off the root view controller without a transition, so that the root is
        // free to present the button ad. The pumping before and after lets queued work from both
        // steps finish.
        window.root.dismissViewController(false);
        fern_test::runMainQueueFor(0.05);
        qv.showInterstitialButton("shop");
        // For the button kind the caller chooses the position, and the text goes onto the ad
        // unchanged.
        EXPECT_EQ(button->positionTag(), "shop");
    }
    // Must come before posted goes out of scope, since the registered callbacks hold a reference
    // to it and the notification centre lives on after the test.
    host::NotificationCenter::defaultCenter().removeObserver(&posted);
}

}  // namespace
