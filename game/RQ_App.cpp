/*
 * Keeps the game's state in one object and moves it into and out of the settings store. The
 * transfer methods pair each plain key with its field once, and the SavedRecordIo passed to them
 * decides the direction, so saving and loading cannot drift apart. Lists kept as numbered keys are
 * handled beside them, in saveData, saveDailyTasks and loadData. The save helpers flush after each
 * key, and a FlushBatch around the whole record holds those flushes back. The lists are created in
 * the constructor and must exist before either direction runs.
 */
#include "game/RQ_App.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "audio/ios/SimpleAudioEngine.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/UserDefault.h"
#include "base/__Array.h"
#include "game/GameRandom.h"
#include "scene/Sprite.h"
#include "text/LabelAtlas.h"

using fern::UserDefault;

// Moves the plain keys of the saved record one way: into the store or out of it. Numbered families are
// formatted with "%d" (one index) or "%d%d" (i then j, no separator).
class SavedRecordIo {
public:
    virtual ~SavedRecordIo() = default;
    // Values are passed by reference in both directions: the writer only reads the field, the
    // reader overwrites it.
    virtual void flag(const char* key, bool& value) = 0;
    virtual void number(const char* key, int& value) = 0;
    virtual void text(const char* key, std::string& value) = 0;
    // A 64-bit count kept as a decimal string.
    virtual void longText(const char* key, long& value) = 0;
    // A flag kept as the integer 1 or 0.
    virtual void flagAsNumber(const char* key, bool& value) = 0;

    void flags(const char* pattern, bool* values, int count) {
        // The temporary key string lives until the call ends, so the pointer from c_str stays
        // valid for the callee.
        for (int i = 0; i < count; ++i) flag(format(pattern, i).c_str(), values[i]);
    }
    void numbers(const char* pattern, int* values, int count) {
        for (int i = 0; i < count; ++i) number(format(pattern, i).c_str(), values[i]);
    }
    // Columns is deduced from the array, so the inner loop always matches its real width. Keys
    // stay distinct although the indexes have no separator, because the second index is a single
    // digit in both grid widths used here, 4 and 10: row 1, column 2 ends in 12, while row 12,
    // column 0 ends in 120.
    template <int Columns>
    void flagGrid(const char* pattern, bool (*values)[Columns], int rows) {
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < Columns; ++j) flag(format(pattern, i, j).c_str(), values[i][j]);
        }
    }

    template <class... Index>
    static std::string format(const char* pattern, Index... index) {
        // snprintf cuts a key at 63 characters plus the terminator, so longer patterns could
        // collide. The indexes must be ints to match the %d in the patterns.
        char key[64];
        std::snprintf(key, sizeof key, pattern, index...);
        return key;
    }
};

namespace {

// Writes through the app's save helpers, each of which flushes. Without a FlushBatch held by the
// caller, every key therefore asks for its own flush.
class RecordWriter : public SavedRecordIo {
public:
    explicit RecordWriter(RQ_App& app) : _app(app) {}
    void flag(const char* key, bool& value) override { _app.saveBool(key, value); }
    void number(const char* key, int& value) override { _app.saveInt(key, value); }
    void text(const char* key, std::string& value) override { _app.saveString(key, value.c_str()); }
    void longText(const char* key, long& value) override {
        _app.saveString(key, fern::stringFormat("%ld", value).c_str());
    }
    void flagAsNumber(const char* key, bool& value) override { _app.saveInt(key, value ? 1 : 0); }

private:
    RQ_App& _app;
};

// Each field takes whatever the store answers, even for a missing key, so the starting values set
// in the class and the constructor do not survive a load.
class RecordReader : public SavedRecordIo {
public:
    explicit RecordReader(RQ_App& app) : _app(app) {}
    void flag(const char* key, bool& value) override { value = store()->getBoolForKey(key); }
    void number(const char* key, int& value) override { value = store()->getIntegerForKey(key); }
    void text(const char* key, std::string& value) override { value = store()->getStringForKey(key); }
    void longText(const char* key, long& value) override { value = _app.loadLong(key); }
    void flagAsNumber(const char* key, bool& value) override { value = store()->getIntegerForKey(key) != 0; }

private:
    static UserDefault* store() { return UserDefault::getInstance(); }
    RQ_App& _app;
};

RQ_App* s_app = nullptr;

// The retain made here is paired with the release in the RQ_App destructor.
fern::__Array* newList() {
    fern::__Array* list = fern::__Array::create();
    list->retain();
    return list;
}

void appendNumber(fern::__Array* list, int value) {
    list->addObject(fern::__String::createWithFormat("%d", value));
}

// There is no bounds or type check: the index must be below the list's count and the entry must be
// a __String, as appendNumber adds.
int numberAt(fern::__Array* list, int64_t index) {
    return static_cast<fern::__String*>(list->data->objects[index])->intValue();
}

// Reads an integer key and says whether the store holds it at all: a missing key answers the default,
// so a second default tells a stored INT_MIN from nothing.
bool readStoredInteger(UserDefault* store, const std::string& key, int& value) {
    // A stored 5 passes the first test at once. A missing key answers INT_MIN and then INT_MAX, so
    // the result is false and value is left at INT_MIN, which the caller must not use.
    value = store->getIntegerForKey(key.c_str(), INT_MIN);
    return value != INT_MIN || store->getIntegerForKey(key.c_str(), INT_MAX) != INT_MAX;
}

// A count read from the record that claims more entries than are saved is damaged: only the entries
// present up to the first gap are loaded, and the count becomes theirs.
void noteShortFamily(const char* countKey, int& count, int present) {
    // A claimed 6 with 2 present becomes 2, and a zero or negative count is left as it is. Only
    // the field changes; the stored count stays until the record is next saved.
    if (present >= count) return;
    fern::log("RQ_App: \"%s\" is %d but only %d entries are saved; loading those", countKey, count, present);
    count = present;
}

}  // namespace

RQ_App* RQ_App::getInstance() {
    // Created on first use. A failed allocation gives null here and is tried again on the next
    // call.
    if (!s_app) s_app = new (std::nothrow) RQ_App();
    return s_app;
}

namespace {
// A new process has no state object: the next getInstance makes one, reading the record again.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::GAME_STATE, [] {
    if (s_app) s_app->release();
    // Without this, getInstance would keep handing out the released object.
    s_app = nullptr;
});
}  // namespace

// Sets the state of a first launch: the values saveData writes when no record exists yet, with the
// first entry of several unlock tables already open.
RQ_App::RQ_App() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_yday counts from 0, so 1 January is 0 and 31 December is 364, or 365 in a leap year. A
    // later load replaces it with the saved day.
    gameDay = local.tm_yday;

    jjcOpen[0][0] = true;
    jjcLevel[0] = jjcLevel[1] = jjcLevel[2] = true;
    roleOpen[0] = true;
    mapOpen[0] = true;
    bulletLv[0] = 3;

    // Saving and loading use these lists without null tests, so they are made here and kept until
    // the destructor.
    pathList = newList();
    dailyTaskList = newList();
    dailyTaskIds = newList();
    bossIdList = newList();
    flyList = newList();
    for (fern::__Array*& list : petLists) list = newList();
}

RQ_App::~RQ_App() {
    for (fern::__Array* list : {pathList, dailyTaskList, dailyTaskIds, bossIdList, flyList}) {
        if (list) list->release();
    }
    for (fern::__Array* list : petLists) {
        if (list) list->release();
    }
}

// The question changes the store: on an empty one the first call says false and the next says
// true. The caller has to act on the first answer, since the marker is written before any of the
// record.
bool RQ_App::hasSaveData() {
    UserDefault* store = UserDefault::getInstance();
    if (store->getBoolForKey(kSaveMarkerKey)) return true;
    store->setBoolForKey(kSaveMarkerKey, true);
    store->flush();
    return false;
}

// The key strings are the saved format. Changing one leaves the value stored under the old name
// unread, and changing an array length changes which numbered keys exist.
void RQ_App::transferFront(SavedRecordIo& io) {
    io.longText("freegold_sys_time", freegoldSysTime);
    io.flag("in_freegold_state", inFreegoldState);
    io.flag("gotDuiHuan", gotDuiHuan);
    io.text("push_content", pushContent);
    io.number("into_game_num", intoGameNum);
    io.flag("game_first_day", gameFirstDay);
    io.number("game_day", gameDay);
    io.number("get_reward_index", getRewardIndex);
    io.number("g_skill_up_num", skillUpNum);
    io.number("g_cc1500_num", cc1500Num);
    io.number("g_cc3000_num", cc3000Num);
    io.number("g_skill_down_num", skillDownNum);
    io.number("g_relive_num", reliveNum);
    io.number("g_pet_double_exp_num", petDoubleExpNum);
    io.number("g_dead_cc_num", deadCcNum);
    // The two families share a loop, so the keys alternate: level 0, flag 0, level 1, flag 1 and
    // so on.
    for (int i = 0; i < 18; ++i) {
        io.number(SavedRecordIo::format("chengjiu_lv_index%d", i).c_str(), chengjiuLvIndex[i]);
        io.flag(SavedRecordIo::format("chengjiu_get%d", i).c_str(), chengjiuGet[i]);
    }
    io.flags("dayTask_get%d", dayTaskGet, 10);
    io.flags("honor_open%d", honorOpen, 28);
    io.flagGrid("honor_get_jl%d%d", honorGetJl, 28);
    io.flagGrid("jjc_open%d%d", jjcOpen, 5);
    io.flagGrid("jjc_success%d%d", jjcSuccess, 5);
    io.flags("jjc_level%d", jjcLevel, 5);
    io.numbers("enemy_kill_num%d", enemyKillNum, 28);
    io.flags("role_open%d", roleOpen, 9);
    io.flags("map_open%d", mapOpen, 3);
    io.number("role_index", roleIndex);
    io.number("map_index", mapIndex);
}

// Kept apart from the other parts so that savePets can write these ten keys alone.
void RQ_App::transferPets(SavedRecordIo& io) {
    io.flag("left_pet_have", leftPetHave);
    io.flag("right_pet_have", rightPetHave);
    io.number("left_pet_index", leftPetIndex);
    io.number("right_pet_index", rightPetIndex);
    io.number("left_pet_star", leftPetStar);
    io.number("right_pet_star", rightPetStar);
    io.number("left_pet_lv", leftPetLv);
    io.number("right_pet_lv", rightPetLv);
    io.number("left_pet_exp", leftPetExp);
    io.number("right_pet_exp", rightPetExp);
}

void RQ_App::transferBack(SavedRecordIo& io) {
    io.flag("game_px", gamePx);
    io.number("game_buff", gameBuff);
    io.numbers("g_bullet_lv%d", bulletLv, 9);
    io.flag("isSound", isSound);
    io.flag("isMusic", isMusic);
    io.flag("isDoLeft", isDoLeft);
    io.flag("isFullScreen", isFullScreen);
    io.number("info_best_move", infoBestMove);
    io.number("info_best_num", bestScore);
    io.number("info_best_total_num", infoBestTotalNum);
    io.number("info_best_gold", infoBestGold);
    io.number("info_total_game_count", infoTotalGameCount);
    io.number("info_total_gold", infoTotalGold);
    io.number("info_total_diamond", infoTotalDiamond);
    io.number("info_total_yzb", infoTotalYzb);
    io.number("info_total_kill", infoTotalKill);
    io.number("info_total_boss_kill", infoTotalBossKill);
    io.number("every_time_kill", everyTimeKill);
    io.number("every_time_boss_kill", everyTimeBossKill);
    io.number("info_total_buy_diamond", infoTotalBuyDiamond);
    io.number("info_total_use_diamond", infoTotalUseDiamond);
    io.number("info_total_use_gold", infoTotalUseGold);
    io.number("info_total_pet_num", infoTotalPetNum);
    io.number("info_all_pet_num", infoAllPetNum);
    io.number("info_cc_num", infoCcNum);
    io.number("info_wq_max_lv_num", infoWqMaxLvNum);
    io.number("info_pet_have_lv_up", infoPetHaveLvUp);
    io.number("info_total_move", infoTotalMove);
    io.number("info_total_use_item", infoTotalUseItem);
    io.number("info_total_pet_max_lv_num", infoTotalPetMaxLvNum);
    io.number("info_use_skill_up_num", infoUseSkillUpNum);
    io.number("info_get_all_item", infoGetAllItem);
    // loadData uses this count as the limit of its pet loop, so this transfer has to run before
    // that loop.
    io.number("array_count", arrayCount);
    io.flag("teach0_complete", teach0Complete);
    io.flag("teach1_complete", teach1Complete);
    io.flag("teach2_complete", teach2Complete);
    io.flag("teach3_complete", teach3Complete);
    io.flag("first_fx", firstFx);
    io.flag("role0_gz", role0Gz);
    io.number("eday_game1_num", edayGame1Num);
    io.number("eday_game2_num", edayGame2Num);
    io.number("eday_wq_up_num", edayWqUpNum);
    io.number("eday_make_pet_num", edayMakePetNum);
    io.number("eday_boss_kill", edayBossKill);
    // The field is a bool but its key holds an integer, so both directions must use the number
    // form.
    io.flagAsNumber("eday_free_pet", edayFreePet);
    io.number("eday_bbox_num", edayBboxNum);
    io.number("eday_buy_good_num", edayBuyGoodNum);
    io.number("day_task_type", dayTaskType);
    io.number("eday_video_get_gold", edayVideoGetGold);
}

void RQ_App::saveData() {
    // The record reaches the disk in one write, whole or not at all.
    UserDefault::FlushBatch batch;
    RecordWriter writer(*this);
    transferFront(writer);
    savePets();
    transferBack(writer);
    saveDailyTasks(0);

    // The boss and fly lists are reset here, not saved as they stand: whatever they held, the boss
    // list becomes eight entries of 1. Calling this on an existing record therefore loses their
    // contents.
    bossIdList->removeAllObjects();
    for (int i = 0; i < 8; ++i) bossIdList->addObject(fern::__String::create("1"));
    for (int64_t i = 0; i < bossIdList->data->count; ++i) {
        // The index is cast because %d expects an int and the list counts in 64 bits.
        saveInt(SavedRecordIo::format("vTolvane_boss_id%d", static_cast<int>(i)).c_str(),
                numberAt(bossIdList, i));
    }
    flyList->removeAllObjects();
    // A negative value marks an empty slot; loadData skips those, so the fly list comes back
    // empty.
    for (int i = 0; i < 5; ++i) saveInt(SavedRecordIo::format("vTolvane_fly%d", i).c_str(), -1);

    resetNumberTolvane = 1;
    saveInt("resetNumberTolvane", resetNumberTolvane);
    fightingPlaneIndex = 0;
    saveInt("fightingPlaneIndex", fightingPlaneIndex);
}

// Inside saveData the flushes fall under its batch; called alone, each key is flushed separately.
void RQ_App::savePets() {
    RecordWriter writer(*this);
    transferPets(writer);
}

// Replaces both the task order and the task ids, in memory and in the store. The lists are emptied
// first, so repeated calls do not make them grow.
void RQ_App::saveDailyTasks(int mode) {
    dailyTaskList->removeAllObjects();
    appendNumber(dailyTaskList, 6);
    appendNumber(dailyTaskList, 4);
    if (mode == 0) appendNumber(dailyTaskList, 2);
    if (mode == 1) appendNumber(dailyTaskList, 5);
    appendNumber(dailyTaskList, 0);
    appendNumber(dailyTaskList, 1);
    appendNumber(dailyTaskList, 3);
    // Taken from the list because the length depends on the mode: 6 for modes 0 and 1, 5 for
    // others. loadData reads only as many indexes as this count allows.
    taskCount = static_cast<int>(dailyTaskList->data->count);
    saveInt("task_count", taskCount);
    for (int i = 0; i < taskCount; ++i) {
        saveInt(SavedRecordIo::format("vDayTaskIndex%d", i).c_str(), numberAt(dailyTaskList, i));
    }

    dailyTaskIds->removeAllObjects();
    // The remainder is taken while the draw is still unsigned, giving 0, 1 or 2; casting first
    // could make it negative. Seven ids are drawn whatever the number of tasks.
    for (int i = 0; i < 7; ++i) appendNumber(dailyTaskIds, static_cast<int>(gameArc4random() % 3));
    for (int i = 0; i < 7; ++i) {
        saveInt(SavedRecordIo::format("vDayTask_id%d", i).c_str(), numberAt(dailyTaskIds, i));
    }
}

// Entries are appended without emptying the lists first, so this expects the fresh lists of a new
// object; loading twice would double them. The plain keys come first because they bring in the pet
// count used at the end.
void RQ_App::loadData() {
    // Values still moving out of an old settings file are saved once, at the end.
    UserDefault::FlushBatch batch;
    UserDefault* store = UserDefault::getInstance();
    RecordReader reader(*this);
    transferFront(reader);
    transferPets(reader);
    transferBack(reader);

    taskCount = store->getIntegerForKey("task_count");
    int tasks = 0;
    while (tasks < taskCount) {
        int index = 0;
        // With a count of 6 and only indexes 0, 1 and 3 saved, the loop stops at 2 and entry 3 is
        // not loaded, which keeps list positions equal to key numbers.
        if (!readStoredInteger(store, SavedRecordIo::format("vDayTaskIndex%d", tasks), index)) break;
        appendNumber(dailyTaskList, index);
        ++tasks;
    }
    noteShortFamily("task_count", taskCount, tasks);
    for (int i = 0; i < 7; ++i) {
        // This family has a fixed length of seven, so there is no gap test and the list always
        // gets seven entries.
        appendNumber(dailyTaskIds,
                     store->getIntegerForKey(SavedRecordIo::format("vDayTask_id%d", i).c_str()));
    }
    for (int i = 0; i < 8; ++i) {
        appendNumber(bossIdList,
                     store->getIntegerForKey(SavedRecordIo::format("vTolvane_boss_id%d", i).c_str()));
    }
    for (int i = 0; i < 5; ++i) {
        int fly = store->getIntegerForKey(SavedRecordIo::format("vTolvane_fly%d", i).c_str());
        // Skipped slots close up: stored values -1, 4, -1, 2, -1 give a list of 4 and 2.
        if (fly >= 0) appendNumber(flyList, fly);
    }
    resetNumberTolvane = store->getIntegerForKey("resetNumberTolvane");
    fightingPlaneIndex = store->getIntegerForKey("fightingPlaneIndex");

    reader.flags("giftGotTolvane%d", giftGotTolvane, 8);
    fighting = store->getBoolForKey("fighting");
    openedbossTolvane = store->getIntegerForKey("openedbossTolvane");
    // A pet is saved when any of its four keys is; the others then read as 0.
    static const char* const petPatterns[4] = {"vPetIndex%d", "vPetLv%d", "vPetExp%d", "vPetStar%d"};
    int pets = 0;
    for (; pets < arrayCount; ++pets) {
        int values[4];
        bool present = false;
        for (int k = 0; k < 4; ++k) {
            const bool stored =
                readStoredInteger(store, SavedRecordIo::format(petPatterns[k], pets), values[k]);
            // readStoredInteger leaves INT_MIN for a missing key. With only a level of 7 saved,
            // the pet loads as 0, 7, 0, 0.
            if (!stored) values[k] = 0;
            present = present || stored;
        }
        if (!present) break;
        // All four lists grow together, so one position describes the same pet in each of them.
        for (int k = 0; k < 4; ++k) appendNumber(petLists[k], values[k]);
    }
    noteShortFamily("array_count", arrayCount, pets);
}

void RQ_App::saveBool(const char* key, bool value) {
    UserDefault::getInstance()->setBoolForKey(key, value);
    UserDefault::getInstance()->flush();
}

void RQ_App::saveInt(const char* key, int value) {
    UserDefault::getInstance()->setIntegerForKey(key, value);
    UserDefault::getInstance()->flush();
}

void RQ_App::saveString(const char* key, const char* value) {
    // A null value is accepted and replaced before the store sees it.
    UserDefault::getInstance()->setStringForKey(key, value ? value : "");
    UserDefault::getInstance()->flush();
}

long RQ_App::loadLong(const char* key) {
    // atol gives 0 for text that does not start with a number, so such a value loads as 0 without
    // an error.
    return std::atol(UserDefault::getInstance()->getStringForKey(key).c_str());
}

void RQ_App::addNumberLabel(fern::Node* parent, const char* text, const char* stripFile,
                            const fern::Vec2& position, const fern::Vec2& anchor, int zOrder, int tag) {
    // The old label goes before anything can fail, so after a failure the parent has no child with
    // this tag instead of an outdated number.
    parent->removeChildByTag(tag, true);
    // The strip's size gives the cells: ten equal ones side by side.
    fern::Sprite* strip = fern::Sprite::create(stripFile);
    if (!strip) {
        fern::log("RQ_App: no digit strip %s", stripFile);
        return;
    }
    // The strip sprite only serves to measure the picture and is never added to the parent.
    const fern::Size stripSize = strip->getContentSize();
    // A strip of 200 by 30 gives cells of 20 by 30. The cast drops fractions, so a width of 205
    // also gives 20. The last argument makes the first cell stand for the digit 0.
    fern::LabelAtlas* label = fern::LabelAtlas::create(
        text, stripFile, static_cast<int>(stripSize.width / 10), static_cast<int>(stripSize.height), '0');
    if (!label) {
        fern::log("RQ_App: no digit label from %s", stripFile);
        return;
    }
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label, zOrder, tag);
}

void RQ_App::playEffect(const char* file) {
    // The switch is read on each call, so turning sound off silences later effects but does not
    // stop one already playing.
    if (!isSound) return;
    FernSound::SimpleAudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

fern::Vec2 RQ_App::makePoint(float x, float y) {
    return fern::Vec2(x, y);
}
