// Answers every tuning question of the game: from the packaged, read-only
// settings record "GameSettings" and from the player's two sound switches,
// stored as JSON under the preference "InAppSettings".
#pragma once
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

struct GameSettingsAsset {
    // The most experience a boss clear, and the most coins a reward, may be set to.
    static constexpr int kMaxExpOrReward = 1000000;

    bool useLocalLogin = false;
    bool useCustomID = false;
    std::string CustomID;
    bool CreateNewUser = false;
    int NewUserLevel = 1;
    float ArmyCollistionDis = 0.6f;
    int ItemRandomUnlockPrice = 100;
    int BossClearExp = 40;
    EStageType forcedStageType = EStageType::Normal;
    std::string forcedStageId;
    int VideoAdsRewardAmount = 40;
    int TimeRewardTurm = 480;
    int TimeRewardAmount = 60;
    int normalPerc100 = 0;
    int rarePerc100 = 0;
    int legendPerc100 = 0;
    // The app's store page, opened by the review reward.
    std::string StorePageUrl = "https://play.google.com/store/apps/details?id=com.quorvane.game";

    bool UseLocalLogin() const { return false; }
    bool UseCustomID() const { return false; }
    EStageType ForcedStageType() const { return forcedStageType; }
    std::string ForcedStagdId() const { return ""; }
    void SetForcedStagdId(const std::string& value) { forcedStageId = value; }
    int NormalPerc100() const { return normalPerc100; }
    int RarePerc100() const { return rarePerc100; }
    int LegendPerc100() const { return legendPerc100; }

    // Reads the record's JSON form (members by field name; missing members keep
    // their values). Every number must be one its field can hold and the game can
    // use (amounts and prices 0 or more, percentages 0 to 100, experience and
    // rewards at most kMaxExpOrReward). False with `error`
    // naming the field at fault, and the record unchanged.
    bool FromJson(const nlohmann::json& j, std::string* error);
    // The packaged record "GameSettings" of the store, the one reading the game
    // and the asset checker share. False with `error` naming the file (where it
    // is in the store's folder) and the field; `out` is then unchanged.
    static bool Load(engine::ResourceStore& store, GameSettingsAsset& out, std::string* error);
    // Where the record is (or should be) in the store's folder, for messages.
    static std::string SettingsFile(const engine::ResourceStore& store);
    nlohmann::json ToJson() const;
    // Overrides one field by its name from a text value (the --game-setting
    // option), with the same checks as the record; false leaves the field as it was.
    bool SetField(const std::string& name, const std::string& value, std::string* error);
};

struct InAppSettings {
    bool isOffBGM = false;
    bool isOffSFX = false;
};

class GameSettingManager : public BaseSingleton<GameSettingManager> {
public:
    GameSettingsAsset data;
    InAppSettings inAppSettings;
    engine::Event<bool> OnChangedBGM;
    engine::Event<bool> OnChangedSFX;

    void OnCreateInstance() override { Load(); }
    void OnDestroyInstance() override { Save(); }
    static void Load();
    // False (and LastSaveError set) when the sound switches could not be written.
    static bool Save();
    static std::string& LastSaveError();

    static bool IsOffBGM();
    static void SetIsOffBGM(bool value);
    static bool IsOffSFX();
    static void SetIsOffSFX(bool value);

    static bool UseLocalLogin() { return false; }
    static bool UseCustomID() { return false; }
    static std::string CustomID();
    static bool CreateNewUser();
    static int NewUserLevel();
    static float ArmyCollistionDis();
    static int ItemRandomUnlockPrice();
    static int ItemRandomUnlockPrice1000() { return 1000; }
    static int BossClearExp();
    static EStageType ForcedStageType();
    static std::string ForcedStagdId() { return ""; }
    static int VideoAdsRewardAmount();
    static int ReviewRewardAmount() { return 100; }
    static int TimeRewardTurm();
    static int TimeRewardAmount();
    static int NormalPerc100();
    static int RarePerc100();
    static int LegendPerc100();
    static std::string StorePageUrl();
    static EClass GetRandomClass();

    // Field overrides applied on every load of the settings record (the sim's --game-setting).
    static void SetOverride(const std::string& name, const std::string& value);
    static void ClearOverrides();
    // The overrides in force, by field name (a replay names the settings it was played with).
    static const std::map<std::string, std::string>& OverridesInForce();
    // Why the last Load could not read the packaged record (empty when it could);
    // the start-up stops when it is set.
    static const std::string& LoadError();
};

}  // namespace quorvane
