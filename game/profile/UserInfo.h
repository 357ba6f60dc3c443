// Everything the game knows about the player: level and experience, coins,
// the equipped projectile item, the items owned, challenge progress,
// experience boosters, tutorial and event flags and the last time reward.
// The single source of player state: the game reads it everywhere, gameplay
// changes it for coins and experience, the backend client overwrites it with
// the server's values, and the local save keeps `data` on the phone.
//
// It also answers the level-gated passive effects (EEffectType): each is 0
// below its first level and then (Level - 8) x step + base in single
// precision, clamped to [0, maximum].
//
// Local save: one entry of the stored preferences. Its name is the cipher text
// of "UserInfoDataJson" and its value the cipher text of the profile JSON, both
// with AESCryptor and the build's save key. An entry that cannot be read gives
// a new profile; its text is first kept in a file of the data directory, and
// when that file cannot be written the entry is left as it is for good.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"
#include "game/profile/DateTimeText.h"
#include "game/profile/UserData.h"

namespace quorvane {

class UserInfo : public BaseSingleton<UserInfo> {
public:
    // Not stored; they live for one run of the application.
    std::string PlayfabID;
    std::string DisplayID;
    bool IsLinkedSocial = false;
    int ClassicModePlayCount = 0;
    int ChallengeModePlayCount = 0;
    // The stored profile; unset until LoadFromLocal.
    std::optional<UserData> data;
    // Items unlocked by the last game result or unlock request, for the new-item screen.
    std::vector<std::string> NewItems;
    // Raised with the new id whenever the equipped item is set.
    engine::Event<std::string> OnChangedCurEquipedProjectileID;

    void OnCreateInstance() override {
        LastSaveErrorRef().clear();
        LoadFromLocal();
    }
    void OnDestroyInstance() override { SaveToLocal(); }

    // --- level and experience ---
    int CurLevel() const { return Data().Level; }
    void SetCurLevel(int value) { Data().Level = value; }
    int CurExp() const { return Data().CurExp; }
    void SetCurExp(int value) { Data().CurExp = value; }
    // Experience needed to finish the current level: Level x 100 + 100.
    int MaxExp() const;
    // Adds the experience, then raises the level at most once: when CurExp reaches
    // MaxExp, MaxExp is taken off and the level goes up by one; the rest waits for
    // the next call even when it fills the next level too. Experience and level
    // stop at the limits of int instead of wrapping round.
    void AddExp(int addExp);

    // --- coins ---
    int Coin() const { return Data().Coin; }
    void SetCoin(int value) { Data().Coin = value; }
    // Coin += addCoin, stopping at the limits of int instead of wrapping round.
    void AddCoin(int addCoin);
    // Raised with the coin total where a step settles it (a game's end, the
    // server's answer to an unlock): the coin counter shows it as it is, without
    // counting up to it. Not raised by every change of the coins.
    static engine::Event<int>& CoinTotalSettled();

    // --- level effects ---
    // Whether the effect's value is above 0; false with an error line for a value
    // that is none of the seven effects.
    bool CheckActivatedEffect(EEffectType effect) const;
    float EF_SecondAttackPerc() const;
    float EF_BonusAttackRatio() const;
    float EF_LastLifePerc() const;
    float EF_ProjectileSpeedUpRatio() const;
    float EF_GoldArmyTransformationRatio() const;
    float EF_ComboTimeInc() const;
    int EF_BonusExp() const;
    // The same values as percentages, to compare with a whole number drawn from [0, 100).
    float EF_SecondAttackPerc100() const { return EF_SecondAttackPerc() * 100.0f; }
    float EF_BonusAttackRatio100() const { return EF_BonusAttackRatio() * 100.0f; }
    float EF_LastLifePerc100() const { return EF_LastLifePerc() * 100.0f; }
    float EF_ProjectileSpeedUpRatio100() const { return EF_ProjectileSpeedUpRatio() * 100.0f; }
    float EF_GoldArmyTransformationRatio100() const { return EF_GoldArmyTransformationRatio() * 100.0f; }

    // --- equipped item, time reward, flags ---
    const std::string& CurEquipedProjectileID() const { return Data().CurEquipedProjID; }
    void SetCurEquipedProjectileID(const std::string& value);
    // The time text of the last time reward; empty when never rewarded.
    std::string LastRewardedTime() const { return Data().LastRewardedTime.value_or(""); }
    void SetLastRewardedTime(const std::string& value) { Data().LastRewardedTime = value; }
    ETutorialFlag TutorialFlag() const { return Data().TutorialFlag; }
    void SetTutorialFlag(ETutorialFlag value) { Data().TutorialFlag = value; }
    // True when every bit of `flag` is set.
    bool IsClearedTutorial(ETutorialFlag flag) const;
    EUserEventFlag UserEventFlag() const { return Data().UserEventFlag; }
    void SetUserEventFlag(EUserEventFlag value) { Data().UserEventFlag = value; }
    bool IsClearedUserEvent(EUserEventFlag flag) const;

    // --- owned items ---
    ProjectileItemInfoMap& projectileItemInfos() { return Data().projectileItemInfos; }
    void ClearProjectileItemInfos() { Data().projectileItemInfos.clear(); }
    // Sets the item's lock when it is owned already; otherwise adds it.
    void AddProjectileItemInfo(const std::string& itemId, bool isLocked);
    // True when the item is not owned or its record is locked.
    bool IsLockedItem(const std::string& itemId) const;

    // --- experience boosters ---
    std::vector<ExpBoosterInfo>& expBoosterInfos() { return Data().expBoosterInfos; }
    // Replaces the boosters with these, in order.
    void SetExpBoosterInfos(const std::vector<ExpBoosterInfo>& infos);
    // The booster at idx; false (and `info` reset) when idx is out of range.
    bool TryGetExpBoosterInfo(int idx, ExpBoosterInfo& info) const;
    // The sum of the ratios of the boosters still running at utcNow. Boosters that
    // have ended, or whose end date does not read, are removed from the profile.
    float GetTotalIncExpRatio(DateTimeText::TimePoint utcNow);

    // --- challenge progress ---
    ChallengeInfoMap& challengeInfos() { return Data().challengeInfos; }
    void ClearChallengeInfos() { Data().challengeInfos.clear(); }
    // Creates the record or overwrites its level (callers compare with the stored level).
    void SetChallengeInfo(const std::string& id, int clearedStageLevel);
    // The level cleared in that challenge; 0 when none.
    int GetClearedStageLevel(const std::string& challengeId) const;

    // --- local save ---
    // Writes `data` under the stored entry and flushes the preferences at once.
    // False (with a message to the person, and `error` set) when it could not be
    // written, or when the stored entry is one that could not be read nor kept
    // aside (it is then never overwritten; see EntryIsProtected).
    bool SaveToLocal(std::string* error = nullptr);
    // Why the last SaveToLocal failed (empty when it succeeded); kept after the
    // singleton is gone, so the teardown can report the final save.
    static const std::string& LastSaveError() { return LastSaveErrorRef(); }
    // Reads the stored entry into `data`. A missing entry, or one that does not
    // decipher or parse, leaves `data` as it is, and a new profile is made when
    // there is none. The text of an unreadable entry is kept in a file of the data
    // directory first (see KeptDamagedEntry) and reported.
    void LoadFromLocal();
    // Where the last LoadFromLocal kept an unreadable entry's text (empty when it did not).
    const std::filesystem::path& KeptDamagedEntry() const { return m_keptDamagedEntry; }
    // True when the stored entry could not be read and its text could not be kept
    // aside either: it is the only copy, so this run plays on a new profile in
    // memory and never writes the entry.
    bool EntryIsProtected() const { return m_protectEntry; }
    // The name of the stored entry: the same text for a given save key.
    static const std::string& EntryName();

    // Diagnostic text: level, experience, flags, effects, boosters, items, challenges.
    std::string GetLog() const;

private:
    // `data`, made a new profile when it is still unset.
    UserData& Data();
    const UserData& Data() const;

    static std::string& LastSaveErrorRef() {
        static std::string error;
        return error;
    }

    std::filesystem::path m_keptDamagedEntry;
    bool m_protectEntry = false;
};

}  // namespace quorvane
