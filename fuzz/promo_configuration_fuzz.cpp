// The maker's configuration reply: whatever the server sends, storing it never ends the process and
// never touches a key outside the configuration (the game's saved data lives in the same store).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "host/data/UserDefaults.h"
#include "promo/QVInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        ::setenv("FERN_DATA_DIR", fern_fuzz::scratchFolder().c_str(), 1);
        host::UserDefaults::standard().setInteger("info_best_num", 42);
        return true;
    }();
    (void)ready;

    host::UserDefaults& defaults = host::UserDefaults::standard();
    QVInterface& configuration = QVInterface::sharedInstance();
    configuration.storeReply(std::string(reinterpret_cast<const char*>(data), size));
    configuration.LoadData();
    fern_fuzz::check(defaults.integerForKey("info_best_num") == 42, "saved data untouched");
    fern_fuzz::check(!defaults.objectForKey("isHaveSaveFileXml"), "no foreign key stored");
    fern_fuzz::check(!configuration.ctrl_banner_iphone_id().empty(), "a mediation key always stands");
    return 0;
}
