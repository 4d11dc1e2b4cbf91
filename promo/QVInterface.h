#pragma once

#include <cstdint>
#include <string>

// The configuration keys, in the order LoadData loads them: integer keys (INT) and string keys (STR),
// each with the capitalised form its setter is named with.
#define QV_CONFIGURATION_KEYS(INT, STR)                                               \
    INT(ctrl_admob_banner_switch, Ctrl_admob_banner_switch)                           \
    STR(ctrl_admob_banner_id, Ctrl_admob_banner_id)                                   \
    STR(ctrl_admob_pop_id, Ctrl_admob_pop_id)                                         \
    INT(ctrl_banner_switch, Ctrl_banner_switch)                                       \
    STR(ctrl_banner_iphone_id, Ctrl_banner_iphone_id)                                 \
    STR(ctrl_banner_ipad_id, Ctrl_banner_ipad_id)                                     \
    STR(unityad_code, Unityad_code)                                                   \
    STR(vungle_code, Vungle_code)                                                     \
    INT(ctrl_pop_switch, Ctrl_pop_switch)                                             \
    INT(ctrl_admob_pop_switch, Ctrl_admob_pop_switch)                                 \
    INT(ctrl_unityad_pop_switch, Ctrl_unityad_pop_switch)                             \
    INT(ctrl_mango_pop_switch, Ctrl_mango_pop_switch)                                 \
    INT(ctrl_vungle_pop_switch, Ctrl_vungle_pop_switch)                               \
    INT(ctrl_unsafe_admob_pop_switch, Ctrl_unsafe_admob_pop_switch)                   \
    INT(ctrl_unsafe_unityad_pop_switch, Ctrl_unsafe_unityad_pop_switch)               \
    INT(ctrl_unsafe_mango_pop_switch, Ctrl_unsafe_mango_pop_switch)                   \
    INT(ctrl_unsafe_vungle_pop_switch, Ctrl_unsafe_vungle_pop_switch)                 \
    INT(ctrl_admob_pop_time, Ctrl_admob_pop_time)                                     \
    INT(ctrl_unityad_pop_time, Ctrl_unityad_pop_time)                                 \
    INT(ctrl_mango_pop_time, Ctrl_mango_pop_time)                                     \
    INT(ctrl_vungle_pop_time, Ctrl_vungle_pop_time)                                   \
    INT(encouraged_ad_strategy, Encouraged_ad_strategy)                               \
    INT(encouraged_ad_strategy_unityad_switch, Encouraged_ad_strategy_unityad_switch) \
    INT(encouraged_ad_strategy_vungle_switch, Encouraged_ad_strategy_vungle_switch)   \
    STR(umeng_code, Umeng_code)                                                       \
    STR(umeng_Channel, Umeng_Channel)                                                 \
    INT(market_reviwed_status, Market_reviwed_status)                                 \
    INT(comment_ctrl_switch, Comment_ctrl_switch)                                     \
    STR(comment_content, Comment_content)                                             \
    STR(comment_btnok, Comment_btnok)                                                 \
    STR(comment_btncancel, Comment_btncancel)                                         \
    STR(comment_download_link, Comment_download_link)                                 \
    INT(itunes_update_ctrl_switch, Itunes_update_ctrl_switch)                         \
    STR(itunes_update_content, Itunes_update_content)                                 \
    STR(itunes_update_btnok, Itunes_update_btnok)                                     \
    STR(itunes_update_btncancel, Itunes_update_btncancel)                             \
    STR(itunes_updated_url, Itunes_updated_url)                                       \
    INT(ctrl_internal_01, Ctrl_internal_01)                                           \
    INT(ctrl_internal_02, Ctrl_internal_02)                                           \
    INT(ctrl_internal_03, Ctrl_internal_03)                                           \
    INT(ctrl_internal_04, Ctrl_internal_04)                                           \
    INT(ctrl_internal_05, Ctrl_internal_05)                                           \
    STR(ctrl_left_banner_id, Ctrl_left_banner_id)                                     \
    INT(ctrl_left_banner_switch, Ctrl_left_banner_switch)                             \
    STR(ctrl_left_pop_id, Ctrl_left_pop_id)                                           \
    STR(ctrl_fixed_pop_id, Ctrl_fixed_pop_id)                                         \
    INT(ctrl_left_pop_switch, Ctrl_left_pop_switch)                                   \
    INT(ctrl_unsafe_left_pop_switch, Ctrl_unsafe_left_pop_switch)                     \
    STR(ctrl_btn_img_url_01, Ctrl_btn_img_url_01)                                     \
    STR(ctrl_btn_img_url_02, Ctrl_btn_img_url_02)                                     \
    STR(ctrl_btn_img_url_03, Ctrl_btn_img_url_03)                                     \
    STR(ctrl_btn_img_url_04, Ctrl_btn_img_url_04)                                     \
    INT(loading_left_pop_switch, Loading_left_pop_switch)                             \
    INT(loading_admob_pop_switch, Loading_admob_pop_switch)                           \
    INT(loading_mango_pop_switch, Loading_mango_pop_switch)                           \
    INT(button_left_pop_switch, Button_left_pop_switch)                               \
    INT(button_unityad_pop_switch, Button_unityad_pop_switch)                         \
    INT(button_vungle_pop_switch, Button_vungle_pop_switch)

// The server configuration: one property per configuration key, loaded from the user defaults, where
// the launch download stores the maker's reply. Only the configuration's own keys are ever stored: a
// reply cannot touch the game's saved data or anything else kept there.
class QVInterface {
public:
    static constexpr const char* kConfigurationPath = "/ao2/u3d.php";
    // The launch download's limit in seconds, which it never goes beyond.
    static constexpr double kTimeout = 10.0;

    // Made at the first use, once however many threads ask at once.
    static QVInterface& sharedInstance();

    // The launch download: fetch, store, load. Returns after at most about kTimeout seconds; when the
    // server fails, the values stored by earlier launches serve.
    void startGet();
    // Writes the reply's configuration keys (those with a value) into the user defaults; other keys are
    // ignored and logged. False when the body is not a JSON object.
    bool storeReply(const std::string& body);
    void LoadData();
    void BeginData();
    void FixData();

    // Whether a key is one of the configuration's own.
    static bool isConfigurationKey(const std::string& key);

#define QV_INT_PROPERTY(key, Key)  \
    int32_t key() const {          \
        return _##key;             \
    }                              \
    void set##Key(int32_t value) { \
        _##key = value;            \
    }
#define QV_STR_PROPERTY(key, Key)             \
    const std::string& key() const {          \
        return _##key;                        \
    }                                         \
    void set##Key(const std::string& value) { \
        _##key = value;                       \
    }
    QV_CONFIGURATION_KEYS(QV_INT_PROPERTY, QV_STR_PROPERTY)
#undef QV_INT_PROPERTY
#undef QV_STR_PROPERTY

    int32_t eventToRate() const {
        return _eventToRate;
    }
    void setEventToRate(int32_t value) {
        _eventToRate = value;
    }
    bool haveRated() const {
        return _haveRated;
    }
    void setHaveRated(bool value) {
        _haveRated = value;
    }

private:
    QVInterface() = default;

#define QV_INT_FIELD(key, Key) int32_t _##key = 0;
#define QV_STR_FIELD(key, Key) std::string _##key;
    QV_CONFIGURATION_KEYS(QV_INT_FIELD, QV_STR_FIELD)
#undef QV_INT_FIELD
#undef QV_STR_FIELD

    int32_t _eventToRate = 0;
    bool _haveRated = false;
};
