#include <gtest/gtest.h>

#include <cstdlib>

#include "base/FNString.h"
#include "base/__Array.h"
#include "game/RQ_App.h"
#include "promo/QVInterface.h"
#include "shell/ios/BridgeFunctions.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

const char* pathAt(int index) {
    return static_cast<fern::__String*>(RQ_App::getInstance()->pathList->data->objects[index])->getCString();
}

}  // namespace

TEST(BridgeFunctions, TheDocumentsFolderJoinsThePathList) {
    fern_test::TemporaryFolder folder;
    int result = fern_test::runInChild([&folder] {
        ::setenv("FERN_DATA_DIR", folder.path().c_str(), 1);
        storeDocumentsPath();
        if (RQ_App::getInstance()->pathList->data->count != 1) return 1;
        return std::string(pathAt(0)) == folder.path() + "/Documents" ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST(BridgeFunctions, ADocumentsFolderOutsideAsciiIsLeftOut) {
    fern_test::TemporaryFolder folder;
    const std::string data = folder.path() + "/d\xc3\xa9j\xc3\xa0";
    int result = fern_test::runInChild([&data] {
        ::setenv("FERN_DATA_DIR", data.c_str(), 1);
        storeDocumentsPath();
        return static_cast<int>(RQ_App::getInstance()->pathList->data->count);
    });
    EXPECT_EQ(result, 0);
}

TEST(BridgeFunctions, TheReviewFlagIsTheConfigurations) {
    QVInterface& configuration = QVInterface::sharedInstance();
    const int32_t kept = configuration.market_reviwed_status();
    configuration.setMarket_reviwed_status(1);
    EXPECT_EQ(getMarketReviewedStatus(), 1);
    configuration.setMarket_reviwed_status(0);
    EXPECT_EQ(getMarketReviewedStatus(), 0);
    configuration.setMarket_reviwed_status(kept);
}
