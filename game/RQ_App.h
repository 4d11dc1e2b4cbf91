#pragma once

#include <string>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace fern {
class __Array;
class Node;
}  // namespace fern

class SavedRecordIo;

// The game's one state object: the running score, the best score, the sound and music switches, the
// title scene's visit counter, and the saved record of 444 keys in the settings store, written in full on
// the first launch and read back on every later one. Main thread only; it lives for the whole process.
class RQ_App : public fern::Ref {
public:
    static RQ_App* getInstance();

    ~RQ_App() override;

    // True when the save marker is already in the store; otherwise writes the marker and says false.
    bool hasSaveData();
    // Writes the whole record; its flushes are held and done as one write at the end.
    void saveData();
    // Reads the record back. A count of a numbered family that claims more entries than are saved is
    // logged and taken down to the entries present.
    void loadData();

    // One key, flushed at once.
    void saveBool(const char* key, bool value);
    void saveInt(const char* key, int value);
    void saveString(const char* key, const char* value);
    void savePets();
    // Mode 0 lists the tasks 6, 4, 2, 0, 1, 3; mode 1 has 5 in place of 2; other modes leave it out.
    void saveDailyTasks(int mode);
    long loadLong(const char* key);

    // Replaces the parent's child of that tag by a digit label drawn from a strip of ten equal cells
    // "0".."9".
    void addNumberLabel(fern::Node* parent, const char* text, const char* stripFile,
                        const fern::Vec2& position, const fern::Vec2& anchor, int zOrder, int tag);
    // Plays only while sound is on.
    void playEffect(const char* file);
    fern::Vec2 makePoint(float x, float y);

    static constexpr const char* kSaveMarkerKey = "isHaveSaveFileXml";

    int score = 0;
    int bestScore = 0;
    bool isSound = false;
    bool isMusic = false;
    bool firstEntry = true;
    int intoGameNum = 0;
    std::string pushContent = "X";
    int gameOverCount = 0;
    bool isPadAspect = false;
    fern::__Array* pathList = nullptr;

    // The rest of the saved record; nothing but saving and loading touches it.
    long freegoldSysTime = 0;
    bool inFreegoldState = false;
    bool gotDuiHuan = false;
    bool gameFirstDay = true;
    int gameDay = 0;
    int getRewardIndex = 0;
    int skillUpNum = 0;
    int cc1500Num = 0;
    int cc3000Num = 0;
    int skillDownNum = 0;
    int reliveNum = 0;
    int petDoubleExpNum = 0;
    int deadCcNum = 0;
    int chengjiuLvIndex[18] = {};
    bool chengjiuGet[18] = {};
    bool dayTaskGet[10] = {};
    bool honorOpen[28] = {};
    bool honorGetJl[28][4] = {};
    bool jjcOpen[5][10] = {};
    bool jjcSuccess[5][10] = {};
    bool jjcLevel[5] = {};
    int enemyKillNum[28] = {};
    bool roleOpen[9] = {};
    bool mapOpen[3] = {};
    int roleIndex = 0;
    int mapIndex = 0;
    bool leftPetHave = false;
    bool rightPetHave = false;
    int leftPetIndex = 0;
    int rightPetIndex = 0;
    int leftPetStar = 1;
    int rightPetStar = 1;
    int leftPetLv = 1;
    int rightPetLv = 1;
    int leftPetExp = 0;
    int rightPetExp = 0;
    bool gamePx = false;
    int gameBuff = 0;
    int bulletLv[9] = {};
    bool isDoLeft = true;
    bool isFullScreen = true;
    int infoBestMove = 0;
    int infoBestTotalNum = 0;
    int infoBestGold = 0;
    int infoTotalGameCount = 0;
    int infoTotalGold = 2000;
    int infoTotalDiamond = 0;
    int infoTotalYzb = 1000000;
    int infoTotalKill = 0;
    int infoTotalBossKill = 0;
    int everyTimeKill = 0;
    int everyTimeBossKill = 0;
    int infoTotalBuyDiamond = 0;
    int infoTotalUseDiamond = 0;
    int infoTotalUseGold = 0;
    int infoTotalPetNum = 0;
    int infoAllPetNum = 0;
    int infoCcNum = 0;
    int infoWqMaxLvNum = 0;
    int infoPetHaveLvUp = 0;
    int infoTotalMove = 0;
    int infoTotalUseItem = 0;
    int infoTotalPetMaxLvNum = 0;
    int infoUseSkillUpNum = 0;
    int infoGetAllItem = 0;
    int arrayCount = 0;
    bool teach0Complete = false;
    bool teach1Complete = false;
    bool teach2Complete = false;
    bool teach3Complete = false;
    bool firstFx = false;
    bool role0Gz = false;
    int edayGame1Num = 0;
    int edayGame2Num = 0;
    int edayWqUpNum = 0;
    int edayMakePetNum = 0;
    int edayBossKill = 0;
    bool edayFreePet = true;
    int edayBboxNum = 0;
    int edayBuyGoodNum = 0;
    int dayTaskType = 0;
    int edayVideoGetGold = 0;
    int taskCount = 6;
    int resetNumberTolvane = 1;
    int fightingPlaneIndex = 0;
    // Read on load only; nothing writes them.
    bool giftGotTolvane[8] = {};
    bool fighting = false;
    int openedbossTolvane = 0;

    // Lists of decimal numbers (__String) behind the numbered families.
    fern::__Array* dailyTaskList = nullptr;
    fern::__Array* dailyTaskIds = nullptr;
    fern::__Array* bossIdList = nullptr;
    fern::__Array* flyList = nullptr;
    // Index, level, experience and stars of each pet; filled only by loading.
    fern::__Array* petLists[4] = {};

private:
    RQ_App();

    // The plain parts of the record in table order, written or read by io.
    void transferFront(SavedRecordIo& io);
    void transferPets(SavedRecordIo& io);
    void transferBack(SavedRecordIo& io);
};
