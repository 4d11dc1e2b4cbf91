/*
 * Posts to observers that write to a shared log, which then shows who was called and in what
 * order. An observer is known by its address alone, so plain local ints serve as observers and
 * senders.
 */
#include "host/app/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

TEST(NotificationCenter, PostsToMatchingObserversInRegistrationOrder) {
    host::NotificationCenter center;
    Log log;
    int sender = 0;
    int other = 0;
    center.addObserver(&log, "news", [&](const host::Notification& n) {
        log.push_back("any " + std::any_cast<std::string>(n.userInfo.at("text")));
    });
    // The last argument limits this observer to posts from that sender, so the second post, sent
    // by other, passes it by.
    center.addObserver(
        &sender, "news", [&](const host::Notification&) { log.push_back("from sender"); }, &sender);
    center.addObserver(&other, "other", [&](const host::Notification&) { log.push_back("other"); });

    center.post("news", &sender, {{"text", std::string("one")}});
    center.post("news", &other, {{"text", std::string("two")}});
    EXPECT_EQ(log, (Log{"any one", "from sender", "any two"}));
}

TEST(NotificationCenter, RemovalTakesEffectAtOnceEvenDuringAPost) {
    host::NotificationCenter center;
    Log log;
    int first = 0;
    int second = 0;
    // The first observer removes the second while the post runs: the second is not called.
    center.addObserver(&first, "news", [&](const host::Notification&) {
        log.push_back("first");
        center.removeObserver(&second);
        // An observer added during a post is not called by that post, only from the next one on.
        center.addObserver(&second, "news", [&](const host::Notification&) { log.push_back("late"); });
    });
    center.addObserver(&second, "news", [&](const host::Notification&) { log.push_back("second"); });
    center.post("news");
    EXPECT_EQ(log, (Log{"first"}));

    log.clear();
    // Left in place, the first observer would remove and add the second again during the next
    // post, and late would not be logged.
    center.removeObserver(&first, "news");
    center.post("news");
    EXPECT_EQ(log, (Log{"late"}));
}

}  // namespace
