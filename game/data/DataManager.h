// The game's fixed data for the whole run: the projectile items and their
// classes, the boss table (which boss unlocks which item), the boss looks of
// boss stages and of normal stages, the boss definitions by stage and the
// challenge definitions. Filled once at creation, read-only afterwards.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"
#include "game/data/BossDefinition.h"
#include "game/data/BossInfo.h"
#include "game/data/ChallengeDefinition.h"
#include "game/data/ItemInfo.h"
#include "game/data/OrderedDictionary.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class DataManager : public BaseSingleton<DataManager> {
public:
    // Resource names read at creation.
    static constexpr const char* kBossStageTemplateCollection = "TemplateCollection_Boss_BossStage";
    static constexpr const char* kNormalStageTemplateCollection = "TemplateCollection_Boss_NormalStage";
    static constexpr const char* kBossDataCollection = "BossData/BossDataCollection";

    using StageKeys = std::map<int, std::vector<std::string>>;

    const OrderedDictionary<ItemInfo>& ItemInfos() const { return m_ItemInfos; }
    const std::map<EClass, std::vector<std::string>>& AllStageBossTemplateKeyByClass() const {
        return m_AllStageBossTemplateKeyByClass;
    }
    const std::vector<std::string>& BossStageBossTemplateKeys() const { return m_BossStageBossTemplateKeys; }
    const std::vector<std::string>& NormalStageBossTemplateKeys() const { return m_NormalStageBossTemplateKeys; }
    const OrderedDictionary<BossInfo>& AllBossInfos() const { return m_AllBossInfos; }
    const StageKeys& AllStageBossDataKeysByStage() const { return m_AllStageBossDataKeysByStage; }
    const StageKeys& NormalStageBossDataKeysByStage() const { return m_NormalStageBossDataKeysByStage; }
    const StageKeys& BonusStageBossBossDataKeysByStage() const { return m_BonusStageBossBossDataKeysByStage; }
    const StageKeys& BossStageBossBossDataKeysByStage() const { return m_BossStageBossBossDataKeysByStage; }
    const OrderedDictionary<BossDefinition>& BossDatas() const { return m_BossDatas; }
    const OrderedDictionary<ChallengeDefinition>& challengeDatas() const { return m_challengeDatas; }

    // The boss data key for a stage: the forced stage id when the setting has
    // one; else a key drawn from the nearest stage at or below `stage` (down to
    // the type's floor: 6 boss, 3 bonus, 1 normal) that has data of that type.
    // The empty text (and an error line) when even that search finds no list.
    std::string GetRandomBossDataKey(int stage, EStageType stageType) const;
    // The same with the forced stage id given.
    std::string GetRandomBossDataKey(int stage, EStageType stageType, const std::string& forcedStageId) const;
    // A boss-stage look of that class, drawn uniformly; empty when the class has none.
    std::string GetRandomBossStageBossTemplateKey(EClass bossClass) const;
    // A normal-stage look drawn from the first to the last-but-one entry (the
    // last is never drawn); empty when there are no looks.
    std::string GetRandomNormalStageBossTemplateKey() const;
    // Adds the items whose Id is not in ItemInfos yet; present ones stay as they are.
    void SetProjectileItemList(const std::vector<ItemInfo>& itemList);
    std::string GetLog() const { return std::string(); }

    void OnCreateInstance() override;
    void OnDestroyInstance() override;

    // Fills the tables from the store (creation steps 1 to 8). False when the
    // designer data has a data error (a collection missing, a key twice, a
    // record that does not read); `problems` gets one line each. Consistency
    // checks only write to the error log.
    bool Create(engine::ResourceStore& store, std::vector<std::string>* problems = nullptr);
    // Empties every table.
    void Clear();
    // False when the last creation met a data error.
    bool IsReady() const { return m_ready; }

    // Stage type of a classic stage number: s mod 6 = 0 boss, else s mod 3 = 0 bonus, else normal.
    static EStageType StageTypeOf(int stage);

private:
    void AddBossDataEntry(const std::string& key, int stage, const BossDefinition& res);

    OrderedDictionary<ItemInfo> m_ItemInfos;
    std::map<EClass, std::vector<std::string>> m_AllStageBossTemplateKeyByClass;
    std::vector<std::string> m_BossStageBossTemplateKeys;
    std::vector<std::string> m_NormalStageBossTemplateKeys;
    OrderedDictionary<BossInfo> m_AllBossInfos;
    StageKeys m_AllStageBossDataKeysByStage;
    StageKeys m_NormalStageBossDataKeysByStage;
    StageKeys m_BonusStageBossBossDataKeysByStage;
    StageKeys m_BossStageBossBossDataKeysByStage;
    OrderedDictionary<BossDefinition> m_BossDatas;
    OrderedDictionary<ChallengeDefinition> m_challengeDatas;
    bool m_ready = false;
};

}  // namespace quorvane
