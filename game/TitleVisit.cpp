#include "game/TitleVisit.h"

#include <string>

#include "base/UserDefault.h"
#include "game/BridgeFunctions.h"
#include "game/RQ_App.h"

void countTitleVisit() {
    RQ_App* app = RQ_App::getInstance();
    {
        // On the first launch the save marker, the whole record and the visit count reach the disk in one
        // write, so no launch can find the marker without the record.
        fern::UserDefault::FlushBatch batch;
        if (app->firstEntry) {
            app->firstEntry = false;
            if (app->hasSaveData()) {
                app->loadData();
            } else {
                app->saveData();
            }
        }
        if (app->intoGameNum <= 2) app->saveInt("into_game_num", ++app->intoGameNum);
    }
    if (app->intoGameNum < 3) return;
    // The bridge's text lives only until the pool drains. It is compared as the record keeps it, so a
    // message the record cannot hold as served still counts as seen.
    const std::string text = fern::UserDefault::storedText(getOnlineStringParam("content1.5"));
    if (getOnlineIntParam("Push1.5") == 1 && text != app->pushContent) {
        app->saveString("push_content", text.c_str());
        app->pushContent = fern::UserDefault::getInstance()->getStringForKey("push_content");
        showPushOther();
    }
}
