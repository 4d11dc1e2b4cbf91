#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ostream>
#include <set>

#include "PromoFixture.h"
#include "base/ResetRegistry.h"
#include "promo/QVInterface.h"
#include "promo/QVLocalNotificationCenter.h"
#include "promo/QVSettings.h"
#include "support/MainQueue.h"
#include "support/ThreadsAtOnce.h"

namespace {

// A shared object of the promotion layer: how it is asked for, its step back to a new process's state,
// and what must happen before the next round lets it go (its own first request answered).
struct SharedInstance {
    const char* name;
    fern::LaunchStep step;
    const void* (*get)();
    bool (*settled)();
};

void PrintTo(const SharedInstance& shared, std::ostream* out) {
    *out << shared.name;
}

bool noRequest() {
    return true;
}

bool centersFirstRequestAnswered() {
    const std::optional<nlohmann::json>& list = QVLocalNotificationCenter::sharedCenter().dataArray();
    return list && *list == nlohmann::json::array({"first"});
}

const SharedInstance kSharedInstances[] = {
    {"configuration", fern::LaunchStep::QV_INTERFACE,
     []() -> const void* { return &QVInterface::sharedInstance(); }, noRequest},
    {"settings", fern::LaunchStep::QV_SETTINGS, []() -> const void* { return &QVSettings::shared(); },
     noRequest},
    {"notificationCenter", fern::LaunchStep::QV_LOCAL_NOTIFICATION_CENTER,
     []() -> const void* { return &QVLocalNotificationCenter::sharedCenter(); }, centersFirstRequestAnswered},
};

class SharedInstanceTest : public PromoFixture, public ::testing::WithParamInterface<SharedInstance> {};

// Threads that ask for a shared object at once, before anyone has, share the one it makes, also after its
// step back to a new process's state has let it go.
TEST_P(SharedInstanceTest, ThreadsAskingAtOnceShareOneInstance) {
    const SharedInstance& shared = GetParam();
    script(QVLocalNotificationCenter::kSchedulePath,
           {200, "text/html", R"({"status":0,"data":{"list":["first"]}})"});
    for (int round = 0; round < 20; ++round) {
        fern::LaunchRegistry::run(shared.step);
        const std::set<const void*> instances = fern_test::answersFromThreadsAtOnce(16, shared.get);
        ASSERT_EQ(instances.size(), 1u) << "round " << round;
        ASSERT_TRUE(fern_test::runMainQueueUntil(shared.settled)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Promotion, SharedInstanceTest, ::testing::ValuesIn(kSharedInstances),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
