// Constants and small functions the whole game shares: the keys of the
// player's data on the backend, the date-time format, the size of a challenge
// set, the device id, challenge indices, level-effect ids and class colours.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "game/core/GameTypes.h"

namespace quorvane {

class GLOBAL {
public:
    static constexpr const char* DATA_KEY_APP_VERSION = "app_version";
    static constexpr const char* DATA_KEY_MIN_APP_VERSION = "min_app_version";
    static constexpr const char* DATA_KEY_COIN = "CO";
    static constexpr const char* DATA_KEY_PROJECTILE_ITEM_LIST = "projectile_item_list";
    static constexpr const char* DATA_KEY_USER_LEVEL = "user_level";
    static constexpr const char* DATA_KEY_USER_EXP = "user_exp";
    static constexpr const char* DATA_KEY_USER_CUR_EQUIP_PROJECTILE_ID = "user_cur_equip_proj_id";
    static constexpr const char* DATA_KEY_TUTORIAL_FLAG = "tutorial_flag";
    static constexpr const char* DATA_KEY_USER_EVENT_FLAG = "user_event_flag";
    static constexpr const char* DATA_KEY_USER_CH_INFOS = "user_ch_infos";
    static constexpr const char* DATA_KEY_LAST_REWARDED_TIME = "last_rewarded_time";
    static constexpr const char* DATA_KEY_EXP_BOOSTER_INFOS = "exp_booster_infos";
    static inline const std::string TimeFormat = "MM/dd/yyyy HH:mm:ss";
    static constexpr int ChallengeNomberOfStagesPerSet = 5;

    // The stored-preference key under which a desktop keeps its device id.
    static constexpr const char* DEVICE_ID_KEY = "DeviceId";

    // A desktop has no Android secure setting: the id is a random identifier
    // made once per data directory and kept in the stored preferences.
    static std::string GetDeviceId();
    static int CalculateChallengeSetIdx(int stageLv);
    static int CalculateChallengeStageIdx(int stageLv);
    static std::string GetLevelEffectID(EEffectType type);
    static engine::Color GetClassColor(EClass cls);
    static std::string GetClassText(EClass cls);
};

}  // namespace quorvane
