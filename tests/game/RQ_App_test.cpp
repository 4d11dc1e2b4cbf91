/*
 * Checks how the game's saved record is written, loaded and moved, by running the first title
 * entry in a child process and then reading the store from the parent. A store without the marker
 * key gets the full first-run record, while one with the marker is loaded. Most cases seed a data
 * folder, run the child, have it answer a number that names the failed check, and compare what is
 * left on disk. The kill test instead forks its own child, so that it can read the store while the
 * child is still saving and stop it partway.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/FNString.h"
#include "base/UserDefault.h"
#include "base/__Array.h"
#include "game/GameRandom.h"
#include "game/RQ_App.h"
#include "game/TitleVisit.h"
#include "host/data/Paths.h"
#include "support/ChildProcess.h"
#include "support/FileEvents.h"
#include "tests/game/GameTestKit.h"

using host::PlistValue;

namespace {

// What the title scene does with the saved record on its first entry of a process, and its visit count.
void firstTitleEntry() {
    countTitleVisit();
}

// Fills one number into a key pattern, so the pattern must hold exactly one %d: "role_open%d" with
// 3 gives "role_open3".
std::string key(const char* pattern, int i) {
    return fern::stringFormat(pattern, i);
}

// The saved record's keys, listed row by row from the record's description.
std::vector<std::string> recordKeys() {
    // The list is written out here by hand rather than taken from the game's code, so a key added
    // to or dropped from the save shows up as a difference. A change to the record has to be made
    // here too, along with the total in the first-entry test.
    std::vector<std::string> keys = {"freegold_sys_time", "in_freegold_state",    "gotDuiHuan",
                                     "push_content",      "into_game_num",        "game_first_day",
                                     "game_day",          "get_reward_index",     "g_skill_up_num",
                                     "g_cc1500_num",      "g_cc3000_num",         "g_skill_down_num",
                                     "g_relive_num",      "g_pet_double_exp_num", "g_dead_cc_num"};
    for (int i = 0; i < 18; ++i) {
        keys.push_back(key("chengjiu_lv_index%d", i));
        keys.push_back(key("chengjiu_get%d", i));
    }
    for (int i = 0; i < 10; ++i) keys.push_back(key("dayTask_get%d", i));
    for (int i = 0; i < 28; ++i) keys.push_back(key("honor_open%d", i));
    for (int i = 0; i < 28; ++i) {
        // Both numbers are joined without a separator, so row 27, column 3 is "honor_get_jl273".
        // The names stay distinct because the column is a single digit, which makes the last
        // character the column and the rest the row.
        for (int j = 0; j < 4; ++j) keys.push_back("honor_get_jl" + std::to_string(i) + std::to_string(j));
    }
    for (const char* family : {"jjc_open", "jjc_success"}) {
        for (int i = 0; i < 5; ++i) {
            // Columns run from 0 to 9 and so stay one digit wide, which keeps the joined names
            // unique: row 4, column 9 of the first family is "jjc_open49".
            for (int j = 0; j < 10; ++j) keys.push_back(family + std::to_string(i) + std::to_string(j));
        }
    }
    for (int i = 0; i < 5; ++i) keys.push_back(key("jjc_level%d", i));
    for (int i = 0; i < 28; ++i) keys.push_back(key("enemy_kill_num%d", i));
    for (int i = 0; i < 9; ++i) keys.push_back(key("role_open%d", i));
    for (int i = 0; i < 3; ++i) keys.push_back(key("map_open%d", i));
    for (const char* name : {"role_index", "map_index", "left_pet_have", "right_pet_have", "left_pet_index",
                             "right_pet_index", "left_pet_star", "right_pet_star", "left_pet_lv",
                             "right_pet_lv", "left_pet_exp", "right_pet_exp", "game_px", "game_buff"}) {
        keys.push_back(name);
    }
    for (int i = 0; i < 9; ++i) keys.push_back(key("g_bullet_lv%d", i));
    for (const char* name : {"isSound",
                             "isMusic",
                             "isDoLeft",
                             "isFullScreen",
                             "info_best_move",
                             "info_best_num",
                             "info_best_total_num",
                             "info_best_gold",
                             "info_total_game_count",
                             "info_total_gold",
                             "info_total_diamond",
                             "info_total_yzb",
                             "info_total_kill",
                             "info_total_boss_kill",
                             "every_time_kill",
                             "every_time_boss_kill",
                             "info_total_buy_diamond",
                             "info_total_use_diamond",
                             "info_total_use_gold",
                             "info_total_pet_num",
                             "info_all_pet_num",
                             "info_cc_num",
                             "info_wq_max_lv_num",
                             "info_pet_have_lv_up",
                             "info_total_move",
                             "info_total_use_item",
                             "info_total_pet_max_lv_num",
                             "info_use_skill_up_num",
                             "info_get_all_item",
                             "array_count",
                             "teach0_complete",
                             "teach1_complete",
                             "teach2_complete",
                             "teach3_complete",
                             "first_fx",
                             "role0_gz",
                             "eday_game1_num",
                             "eday_game2_num",
                             "eday_wq_up_num",
                             "eday_make_pet_num",
                             "eday_boss_kill",
                             "eday_free_pet",
                             "eday_bbox_num",
                             "eday_buy_good_num",
                             "day_task_type",
                             "eday_video_get_gold",
                             "task_count"}) {
        keys.push_back(name);
    }
    for (int i = 0; i < 6; ++i) keys.push_back(key("vDayTaskIndex%d", i));
    for (int i = 0; i < 7; ++i) keys.push_back(key("vDayTask_id%d", i));
    for (int i = 0; i < 8; ++i) keys.push_back(key("vTolvane_boss_id%d", i));
    for (int i = 0; i < 5; ++i) keys.push_back(key("vTolvane_fly%d", i));
    keys.push_back("resetNumberTolvane");
    keys.push_back("fightingPlaneIndex");
    return keys;
}

// Looks a key up without failing on a missing one. The text "<absent>" stands in for it, so a
// comparison with a number or a bool fails on the type and the failure message shows why.
PlistValue value(const PlistValue::Dictionary& stored, const std::string& name) {
    auto found = stored.find(name);
    return found == stored.end() ? PlistValue(std::string("<absent>")) : found->second;
}

}  // namespace

TEST(GameState, FirstEntryWritesTheWholeRecordWithFirstRunValues) {
    game_test::GameDataFolder data;
    const std::string storePath = data.storePath();
    const size_t slash = storePath.rfind('/');
    // The watch has to be in place before the child starts, or the child's write would not be
    // counted. It takes the folder and the file name apart, hence the split at the last slash.
    fern_test::FileEvents storeFile(storePath.substr(0, slash), storePath.substr(slash + 1));
    ASSERT_EQ(fern_test::runInChild([] {
                  firstTitleEntry();
                  return 0;
              }),
              0);
    // The marker, the record and the visit count, in one write of the store's file.
    EXPECT_EQ(storeFile.writes(), 1);

    // Read in the parent after the child has ended, so this is what reached the disk and not what
    // the child's own objects held.
    PlistValue::Dictionary stored = data.stored();
    std::vector<std::string> keys = recordKeys();
    // Guards the list itself, since the set built from it would swallow a duplicate silently. The
    // groups add up in order as 15 + 36 + 10 + 28 + 112 + 100 + 5 + 28 + 9 + 3 + 14 + 9 + 47 + 6 +
    // 7 + 8 + 5 + 2 = 444.
    ASSERT_EQ(keys.size(), 444u);
    std::set<std::string> expected(keys.begin(), keys.end());
    // The marker is not one of the 444 keys, so the store must hold 445 names. Comparing whole
    // sets catches extra keys as well as missing ones.
    expected.insert(RQ_App::kSaveMarkerKey);
    std::set<std::string> written;
    for (const auto& [name, v] : stored) written.insert(name);
    EXPECT_EQ(written, expected);

    // A sample of keys with their exact first-run values, picked from most of the families so that
    // neighbours with different values are told apart, such as g_bullet_lv0 at 3 and g_bullet_lv1
    // at 0.
    struct Spot {
        const char* key;
        PlistValue value;
    };
    const Spot spots[] = {
        {"jjc_open00", PlistValue(true)},
        {"jjc_open01", PlistValue(false)},
        {"jjc_level2", PlistValue(true)},
        {"jjc_level3", PlistValue(false)},
        {"g_bullet_lv0", PlistValue(3LL)},
        {"g_bullet_lv1", PlistValue(0LL)},
        {"info_total_yzb", PlistValue(1000000LL)},
        {"info_total_gold", PlistValue(2000LL)},
        {"vDayTaskIndex2", PlistValue(2LL)},
        {"vDayTaskIndex0", PlistValue(6LL)},
        {"vTolvane_fly4", PlistValue(-1LL)},
        {"vTolvane_boss_id7", PlistValue(1LL)},
        {"task_count", PlistValue(6LL)},
        {"into_game_num", PlistValue(1LL)},
        {"isSound", PlistValue(false)},
        {"isMusic", PlistValue(false)},
        {"isDoLeft", PlistValue(true)},
        {"role_open0", PlistValue(true)},
        {"left_pet_star", PlistValue(1LL)},
        {"eday_free_pet", PlistValue(1LL)},
        {"push_content", PlistValue(std::string("X"))},
        {"freegold_sys_time", PlistValue(std::string("0"))},
        {"isHaveSaveFileXml", PlistValue(true)},
        {"resetNumberTolvane", PlistValue(1LL)},
    };
    for (const Spot& spot : spots) {
        PlistValue got = value(stored, spot.key);
        // The type is compared apart from the text because a number 1 and a string "1" could read
        // alike as text, and the record must keep its types.
        EXPECT_EQ(got.type(), spot.value.type()) << spot.key;
        EXPECT_EQ(got.stringValue(), spot.value.stringValue()) << spot.key;
    }
    // The ids come from random draws taken mod 3, so no fixed value can be expected, only the
    // range 0 to 2.
    for (int i = 0; i < 7; ++i) {
        int id = value(stored, key("vDayTask_id%d", i)).intValue();
        EXPECT_TRUE(id >= 0 && id <= 2) << i;
    }
}

TEST(GameState, ALaterLaunchLoadsAndWritesOnlyTheVisitCount) {
    game_test::GameDataFolder data;
    // The marker makes this a later launch. With only one other key stored, anything the launch
    // adds is easy to see.
    data.store({{"isHaveSaveFileXml", PlistValue(true)}, {"info_best_num", PlistValue(17LL)}});
    int best = fern_test::runInChild([] {
        firstTitleEntry();
        // These three fields also tell loading apart from a first run, which would have set them
        // to true, 2000 and 6. The answer 100 cannot be mistaken for the expected best score of
        // 17.
        RQ_App* app = RQ_App::getInstance();
        // Keys that are missing read as zero.
        if (app->isDoLeft || app->infoTotalGold != 0 || app->taskCount != 0) return 100;
        return app->bestScore;
    });
    EXPECT_EQ(best, 17);
    PlistValue::Dictionary stored = data.stored();
    // The two seeded keys plus into_game_num, which was absent and so counts up from zero to 1. A
    // larger size would mean that loading had written defaults back.
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(value(stored, "into_game_num").intValue(), 1);
    EXPECT_EQ(value(stored, "info_best_num").intValue(), 17);
}

TEST(GameState, LoadingFillsTheListsFromTheStoredFamilies) {
    game_test::GameDataFolder data;
    // Each entry probes one loading rule. The task count of 2 must cut off the stored third index,
    // 9; the flag stored as 2 must load as true; and the time 5000000000 is too large for 32 bits,
    // so a narrower read would change it.
    data.store({{"isHaveSaveFileXml", PlistValue(true)},
                {"task_count", PlistValue(2LL)},
                {"vDayTaskIndex0", PlistValue(5LL)},
                {"vDayTaskIndex1", PlistValue(4LL)},
                {"vDayTaskIndex2", PlistValue(9LL)},
                {"vTolvane_fly0", PlistValue(-1LL)},
                {"vTolvane_fly1", PlistValue(3LL)},
                {"array_count", PlistValue(1LL)},
                {"vPetLv0", PlistValue(7LL)},
                {"eday_free_pet", PlistValue(2LL)},
                {"freegold_sys_time", PlistValue(std::string("5000000000"))}});
    int result = fern_test::runInChild([] {
        RQ_App* app = RQ_App::getInstance();
        firstTitleEntry();
        // List entries are held as string objects, so a number is read back by parsing. The cast
        // is unchecked and the index is not tested, which is why each count is compared before the
        // entries are read.
        auto at = [](fern::__Array* list, int i) {
            return static_cast<fern::__String*>(list->data->objects[i])->intValue();
        };
        if (app->dailyTaskList->data->count != 2 || at(app->dailyTaskList, 0) != 5 ||
            at(app->dailyTaskList, 1) != 4)
            return 1;
        // Negative fly entries are left out; the others keep their place.
        if (app->flyList->data->count != 4 || at(app->flyList, 0) != 3) return 2;
        // No boss id or task id is stored, yet the lists come out at their full lengths of 8 and
        // 7, as missing keys still give entries. The fly list works alike: -1 is dropped, 3 is
        // kept and the three missing keys add an entry each, which makes 4.
        if (app->bossIdList->data->count != 8 || app->dailyTaskIds->data->count != 7) return 3;
        if (app->petLists[1]->data->count != 1 || at(app->petLists[1], 0) != 7) return 4;
        if (!app->edayFreePet) return 5;
        if (app->freegoldSysTime != 5000000000L) return 6;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(GameState, DailyTaskModesAndRandomIds) {
    game_test::GameDataFolder data;
    int result = fern_test::runInChild([] {
        // The random source is replaced by a counter giving 0, 1, 2 and so on, which makes each
        // drawn id predictable. It is set before the first save so that the draws start from 0.
        uint32_t next = 0;
        setGameArc4random([&next] { return next++; });
        RQ_App* app = RQ_App::getInstance();
        app->saveDailyTasks(1);
        // The mode decides both the number of tasks and their order, so the count and one position
        // are checked together. Mode 1 gives six tasks with 5 in the third place.
        if (app->taskCount != 6 || fern::UserDefault::getInstance()->getIntegerForKey("vDayTaskIndex2") != 5)
            return 1;
        // Saving again in the same process must overwrite the earlier choice: the count drops from
        // 6 to 5 and the third place from 5 to 0. This save uses draws 7 to 13, so the last id
        // comes from 13 and is 1.
        app->saveDailyTasks(7);
        if (app->taskCount != 5 || fern::UserDefault::getInstance()->getIntegerForKey("vDayTaskIndex2") != 0)
            return 2;
        // Seven draws per save, each taken mod 3.
        if (fern::UserDefault::getInstance()->getIntegerForKey("vDayTask_id6") != (13 % 3)) return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(GameState, SmallHelpers) {
    game_test::GameDataFolder data;
    int result = fern_test::runInChild([] {
        RQ_App* app = RQ_App::getInstance();
        app->saveString("freegold_sys_time", "-12abc");
        // Parsing keeps the sign and stops at the first character that is not part of the number,
        // so "-12abc" gives -12. A key that was never saved gives 0.
        if (app->loadLong("freegold_sys_time") != -12 || app->loadLong("absent") != 0) return 1;
        if (!(app->makePoint(3, -4) == fern::Vec2(3, -4))) return 2;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

// A count in the record that claims more entries than the record holds (up to INT_MAX) loads the entries
// present, logs, and takes the count down to them; counts within the data load as they stand.
TEST(GameState, RecordCountsBeyondTheSavedEntriesAreBoundByThem) {
    // What loading leaves: entries in the daily-task list and in each pet list, the two counts, a log line.
    struct Loaded {
        int tasks;
        // Checked against every pet list, because all of them are filled to the same length even
        // when an entry has only one of its keys stored. With vPetIndex0 and vPetStar1 alone, each
        // list gets 2 entries.
        int pets;
        int taskCount;
        int arrayCount;
        bool logged;
    };
    struct Case {
        const char* name;
        Loaded loaded;
        PlistValue::Dictionary stored;
    };
    const long long kMax = 2147483647LL;
    // Negative counts load nothing, yet stay as stored and log nothing, since they claim no more
    // than is there. The gap case stops at the missing vDayTaskIndex2, so the entry stored at 3 is
    // not loaded and the claimed 4 becomes 2.
    const Case cases[] = {
        {"task_count at INT_MAX",
         {2, 0, 2, 0, true},
         {{"task_count", PlistValue(kMax)},
          {"vDayTaskIndex0", PlistValue(6LL)},
          {"vDayTaskIndex1", PlistValue(4LL)}}},
        {"array_count at INT_MAX",
         {0, 2, 0, 2, true},
         {{"array_count", PlistValue(kMax)},
          {"vPetIndex0", PlistValue(3LL)},
          {"vPetStar1", PlistValue(2LL)}}},
        {"both at INT_MAX with nothing saved",
         {0, 0, 0, 0, true},
         {{"task_count", PlistValue(kMax)}, {"array_count", PlistValue(kMax)}}},
        {"a gap ends the entries",
         {2, 0, 2, 0, true},
         {{"task_count", PlistValue(4LL)},
          {"vDayTaskIndex0", PlistValue(1LL)},
          {"vDayTaskIndex1", PlistValue(2LL)},
          {"vDayTaskIndex3", PlistValue(3LL)}}},
        {"counts within the data",
         {1, 1, 1, 1, false},
         {{"task_count", PlistValue(1LL)},
          {"vDayTaskIndex0", PlistValue(1LL)},
          {"vDayTaskIndex1", PlistValue(2LL)},
          {"array_count", PlistValue(1LL)},
          {"vPetExp0", PlistValue(-2147483648LL)},
          {"vPetExp1", PlistValue(9LL)}}},
        {"negative counts",
         {0, 0, -3, -2147483647 - 1, false},
         {{"task_count", PlistValue(-3LL)}, {"array_count", PlistValue(-kMax - 1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_test::GameDataFolder data;
        PlistValue::Dictionary stored = c.stored;
        // Without the marker the launch would count as a first run and write its own values
        // instead of loading the counts under test.
        stored["isHaveSaveFileXml"] = PlistValue(true);
        data.store(stored);
        // The capture works on the output descriptor, which the child inherits, so the child's log
        // line is caught as well. It ends before the checks below, so their failure messages are
        // not swallowed.
        testing::internal::CaptureStdout();
        const int result = fern_test::runInChild([&c] {
            ::alarm(20);  // a load that runs away fails here instead of hanging the suite
            firstTitleEntry();
            RQ_App* app = RQ_App::getInstance();
            if (app->dailyTaskList->data->count != c.loaded.tasks) return 1;
            for (fern::__Array* list : app->petLists) {
                if (list->data->count != c.loaded.pets) return 2;
            }
            if (app->taskCount != c.loaded.taskCount) return 3;
            if (app->arrayCount != c.loaded.arrayCount) return 4;
            return 0;
        });
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(log.find("entries are saved") != std::string::npos, c.loaded.logged) << log;
    }
}

namespace {

// What a snapshot of the store can look like around a first-run save. Torn covers everything that
// is neither the untouched store nor the complete record.
enum class RecordState { Old, Whole, Torn };

// GoogleTest finds this by the type's namespace and uses it to print a failed comparison in words.
// It must stay in the same namespace as the enum.
void PrintTo(RecordState state, std::ostream* out) {
    *out << (state == RecordState::Old ? "old" : state == RecordState::Whole ? "whole" : "torn");
}

// The first-run record is whole when every key and the marker are there beside what the store held
// before; old when the store is as it was.
RecordState recordState(const PlistValue::Dictionary& stored, const PlistValue::Dictionary& before) {
    // Must come first: an untouched store lacks the record's keys and would otherwise be taken for
    // torn.
    if (stored == before) return RecordState::Old;
    // Losing or changing a key that was there before counts as torn too, even if the whole record
    // was written.
    for (const auto& [name, kept] : before) {
        auto found = stored.find(name);
        if (found == stored.end() || !(found->second == kept)) return RecordState::Torn;
    }
    for (const std::string& name : recordKeys()) {
        if (!stored.count(name)) return RecordState::Torn;
    }
    return stored.count(RQ_App::kSaveMarkerKey) ? RecordState::Whole : RecordState::Torn;
}

// Runs a first launch in a child; reads the store over and over while it runs, counting torn
// snapshots and noting when the record was first seen whole, and kills it after killAfter (never when
// negative). Answers the state it leaves.
RecordState firstLaunch(const PlistValue::Dictionary& before, std::chrono::microseconds killAfter, int& torn,
                        std::chrono::microseconds* wholeAfter = nullptr) {
    game_test::GameDataFolder data;
    data.store(before);
    // Empties the parent's output buffers before the fork. The child gets a copy of them and
    // flushes at its end, so text still waiting here would be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        firstTitleEntry();
        std::fflush(nullptr);
        ::_exit(0);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        // At least one snapshot is taken before the child's end or the kill time is looked at, so
        // even a kill time of 0 reads the store once while the child may be running.
        const RecordState seen = recordState(data.stored(), before);
        if (seen == RecordState::Torn) ++torn;
        // A negative value means not seen yet, so the caller must pass one in. Once set, it is
        // left alone and keeps the first sighting.
        if (seen == RecordState::Whole && wholeAfter && wholeAfter->count() < 0) {
            *wholeAfter = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
        }
        // With WNOHANG the call returns 0 at once while the child runs, so the loop goes on
        // reading. It gives the child's id once the child has ended, which also reaps it.
        if (::waitpid(child, &status, WNOHANG) == child) break;
        if (killAfter.count() >= 0 && std::chrono::steady_clock::now() - start >= killAfter) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
    }
    // Read once more after the child is gone, because the last snapshot in the loop may predate
    // its final write.
    const RecordState left = recordState(data.stored(), before);
    // A launch may end between two reads; its end then stands for the moment the record was whole.
    if (left == RecordState::Whole && wholeAfter && wholeAfter->count() < 0) {
        *wholeAfter =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    return left;
}

}  // namespace

// A first launch killed at any moment leaves the store as it was or with the whole record, never a
// marker with part of the record behind it; readers in between see only those two states as well.
TEST(GameState, AFirstRunSaveKilledAtAnyMomentLeavesTheOldRecordOrTheWholeNewOne) {
    // A key from outside the record, so that an untouched store is not empty and the save can be
    // seen to keep what it did not write.
    const PlistValue::Dictionary before = {{"server_config_key", PlistValue(std::string("kept"))}};
    int torn = 0;
    std::chrono::microseconds span(-1);
    // An undisturbed launch comes first. It shows that the save completes at all and measures how
    // long that takes, which sets the range of the kill times.
    ASSERT_EQ(firstLaunch(before, std::chrono::microseconds(-1), torn, &span), RecordState::Whole);
    ASSERT_GE(span.count(), 0);

    // Kills spread over the time a first launch takes to save its record, and a little beyond.
    std::mt19937 random(20240611u);
    // Up to one and a half times the measured span: at 4000 microseconds the kills fall between 0
    // and 6000, so about a third are aimed past the point where the record was seen whole.
    std::uniform_int_distribution<long long> moment(0, span.count() + span.count() / 2);
    for (int round = 0; round < 15; ++round) {
        const std::chrono::microseconds killAfter(moment(random));
        EXPECT_NE(firstLaunch(before, killAfter, torn), RecordState::Torn)
            << "killed after " << killAfter.count() << " us";
    }
    // The counter runs through all sixteen launches, the undisturbed one included, so one bad
    // snapshot in any of them fails here even if its end state was fine.
    EXPECT_EQ(torn, 0) << "snapshots with a torn record";
}

// A later launch whose record still sits in the legacy settings file moves it with one write of that file.
TEST(GameState, ALaterLaunchMovesARecordOutOfTheLegacyFileInOneWrite) {
    game_test::GameDataFolder data;
    const std::string caches = host::Paths::caches();
    std::string legacy = "<userDefaultRoot><isHaveSaveFileXml>true</isHaveSaveFileXml>";
    for (int i = 0; i < 28; ++i)
        legacy += "<enemy_kill_num" + std::to_string(i) + ">5</enemy_kill_num" + std::to_string(i) + ">";
    legacy += "<info_best_num>42</info_best_num><unrelated>u</unrelated></userDefaultRoot>";
    std::ofstream(caches + "/UserDefault.xml", std::ios::binary) << legacy;

    // Set up after the legacy file is written, so that the test's own write is not counted.
    fern_test::FileEvents file(caches, "UserDefault.xml");
    const int result = fern_test::runInChild([] {
        firstTitleEntry();
        RQ_App* app = RQ_App::getInstance();
        if (app->bestScore != 42 || app->enemyKillNum[27] != 5) return 1;
        return 0;
    });
    EXPECT_EQ(result, 0);
    // The file holds 30 keys of the record, so moving them one at a time would show up as many
    // opens and writes instead of one of each.
    EXPECT_EQ(file.opens(), 1);
    EXPECT_EQ(file.writes(), 1);
    // The moved keys must be gone from the old file, while the best score must now be found in the
    // new store.
    EXPECT_EQ(fern_test::readFile(caches + "/UserDefault.xml").find("enemy_kill_num"), std::string::npos);
    EXPECT_EQ(data.stored().at("info_best_num").intValue(), 42);
}
