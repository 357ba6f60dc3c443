#include "game/data/DataManager.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/ResourceStore.h"
#include "game/core/GameSettingManager.h"
#include "game/data/BossDataCollection.h"
#include "game/data/FixedTables.h"
#include "game/data/RecordLoader.h"
#include "game/data/TemplateCollection.h"

namespace quorvane {

namespace {

const char* TypeName(EStageType t) {
    switch (t) {
        case EStageType::Boss: return "Boss";
        case EStageType::Bonus: return "Bonus";
        default: return "Normal";
    }
}

}  // namespace

EStageType DataManager::StageTypeOf(int stage) {
    // The test for 6 comes first because each multiple of 6 is also a multiple of 3: 12 gives
    // Boss, 9 gives Bonus and 7 gives Normal.
    if (stage % 6 == 0) return EStageType::Boss;
    if (stage % 3 == 0) return EStageType::Bonus;
    return EStageType::Normal;
}

void DataManager::OnCreateInstance() {
    engine::ResourceStore* store = engine::ResourceStore::Current();
    std::vector<std::string> problems;
    if (!store) {
        m_ready = false;
        engine::ReportProblem("DataManager: no resource store is open; the game data cannot be loaded");
        return;
    }
    if (!Create(*store, &problems))
        for (const auto& p : problems) engine::ReportProblem("DataManager: " + p);
}

void DataManager::OnDestroyInstance() { Clear(); }

void DataManager::Clear() {
    m_ItemInfos.Clear();
    m_AllStageBossTemplateKeyByClass.clear();
    m_BossStageBossTemplateKeys.clear();
    m_NormalStageBossTemplateKeys.clear();
    m_AllBossInfos.Clear();
    m_AllStageBossDataKeysByStage.clear();
    m_NormalStageBossDataKeysByStage.clear();
    m_BonusStageBossBossDataKeysByStage.clear();
    m_BossStageBossBossDataKeysByStage.clear();
    m_BossDatas.Clear();
    m_challengeDatas.Clear();
    m_ready = false;
}

bool DataManager::Create(engine::ResourceStore& store, std::vector<std::string>* problems) {
    std::vector<std::string> local;
    std::vector<std::string>& errors = problems ? *problems : local;
    const size_t before = errors.size();
    Clear();

    // 1. the item table
    m_ItemInfos = OrderedDictionary<ItemInfo>();
    for (auto& item : FixedItemTable()) m_ItemInfos.TryAdd(item.Id, item);
    // 2. each item filed under its own id
    for (const auto& [key, item] : m_ItemInfos)
        if (key != item.Id) engine::Log::Error("AllBossInfos Key(" + key + ") miss matched to id(" + item.Id + ")");
    // 3. the boss table
    for (auto& boss : FixedBossTable()) m_AllBossInfos.TryAdd(boss.id, boss);
    // 4. each boss filed under its own id, its unlocked item in the item table
    for (const auto& [key, boss] : m_AllBossInfos) {
        if (key != boss.id) engine::Log::Error("AllBossInfos Key(" + key + ") miss matched to id(" + boss.id + ")");
        if (!boss.projectileID.empty() && !m_ItemInfos.ContainsKey(boss.projectileID))
            engine::Log::Error("Projectile(" + boss.projectileID + ") ItemInfo not found.");
    }

    // 5. the boss-stage looks, grouped by the class of the item each unlocks
    TemplateCollection bossStage;
    TemplateCollection::Load(store, kBossStageTemplateCollection, bossStage, errors);
    for (const auto& entry : bossStage.datas()) {
        // 5.1 the look among the boss-stage looks
        m_BossStageBossTemplateKeys.push_back(entry.key);
        // 5.2 the item it unlocks
        const BossInfo* boss = m_AllBossInfos.Find(entry.key);
        const std::string projectileId = boss ? boss->projectileID : std::string();
        // 5.3 / 5.4 the look filed under the class of that item
        if (const ItemInfo* item = m_ItemInfos.Find(projectileId))
            m_AllStageBossTemplateKeyByClass[item->IClass].push_back(entry.key);
        else engine::Log::Error("Projectile(" + projectileId + ", " + entry.key + ") Info not found.");
    }

    // 6. the normal-stage looks
    TemplateCollection normalStage;
    TemplateCollection::Load(store, kNormalStageTemplateCollection, normalStage, errors);
    for (const auto& entry : normalStage.datas()) m_NormalStageBossTemplateKeys.push_back(entry.key);

    // 7. the boss definitions, filed by stage and by stage type
    BossDataCollection bossData;
    BossDataCollection::Load(store, kBossDataCollection, bossData, errors);
    for (const auto& entry : bossData.datas) {
        if (m_BossDatas.ContainsKey(entry.key)) {
            errors.push_back(bossData.File() + ": the boss data key \"" + entry.key + "\" is there twice");
            continue;
        }
        AddBossDataEntry(entry.key, entry.stage, entry.res);
    }

    // 8. every challenge definition of the store, in the store's order
    std::map<std::string, std::string> challengeFiles;
    for (const std::string& name : store.ListKind("ChallengeDefinition", "", &errors)) {
        ChallengeDefinition challenge;
        if (!RecordLoader::LoadChallengeDefinition(store, name, challenge, errors)) continue;
        const std::string file = LoadContext::FileOf(store, name);
        if (m_challengeDatas.ContainsKey(challenge.id)) {
            errors.push_back(file + ": id: the challenge id \"" + challenge.id + "\" is also used by " +
                             challengeFiles[challenge.id]);
            continue;
        }
        const std::string id = challenge.id;
        challengeFiles[id] = file;
        m_challengeDatas.TryAdd(id, std::move(challenge));
    }

    m_ready = errors.size() == before;
    return m_ready;
}

// Lists the key twice by stage: in the table of all stages and in the one for its type. The
// division must match StageTypeOf, or a draw by type would look in a table where the key was not
// filed.
void DataManager::AddBossDataEntry(const std::string& key, int stage, const BossDefinition& res) {
    // 7.1 the definition by its key
    m_BossDatas.TryAdd(key, res);
    // 7.2 the key under its stage
    m_AllStageBossDataKeysByStage[stage].push_back(key);
    // 7.3 the key under its stage type
    if (stage % 6 == 0) m_BossStageBossBossDataKeysByStage[stage].push_back(key);
    else if (stage % 3 == 0) m_BonusStageBossBossDataKeysByStage[stage].push_back(key);
    else m_NormalStageBossDataKeysByStage[stage].push_back(key);
}

std::string DataManager::GetRandomBossDataKey(int stage, EStageType stageType) const {
    return GetRandomBossDataKey(stage, stageType, GameSettingManager::ForcedStagdId());
}

// A forced id wins over stage and type and is returned without a lookup in the boss data.
std::string DataManager::GetRandomBossDataKey(int stage, EStageType stageType, const std::string& forcedStageId) const {
    // 1. a stage forced by the settings
    if (!forcedStageId.empty()) return forcedStageId;
    // 2. the keys of the stage type, from its first stage
    const StageKeys* map = &m_NormalStageBossDataKeysByStage;
    int floor = 1;
    if (stageType == EStageType::Boss) {
        map = &m_BossStageBossBossDataKeysByStage;
        floor = 6;
    } else if (stageType == EStageType::Bonus) {
        map = &m_BonusStageBossBossDataKeysByStage;
        floor = 3;
    }
    // 3. the stage itself, else (while above the floor) the next lower stage with data:
    // that is the highest stage in [floor, stage] that the map holds. Found by one
    // ordered search rather than a step per stage number, so a huge stage costs nothing.
    auto found = map->find(stage);
    // upper_bound gives the first stage after the wanted one, so the entry before it is the
    // nearest lower stage with data. With boss data at 6 and 12, stage 20 yields 12 and stage 9
    // yields 6. The begin test prevents a step back when there is no lower stage. A direct hit
    // skips the floor test.
    if (found == map->end() && stage > floor) {
        auto above = map->upper_bound(stage);
        if (above != map->begin() && std::prev(above)->first >= floor) found = std::prev(above);
    }
    if (found == map->end() || found->second.empty()) {
        engine::Log::Error("GetRandomBossDataKey : no boss data of type " + std::string(TypeName(stageType)) +
                           " at stage " + std::to_string(stage) + " or below");
        return std::string();
    }
    // 4. one of the stage keys at random
    const std::vector<std::string>& keys = found->second;
    // The upper bound of Range is exclusive, so the size itself can be passed.
    return keys[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(keys.size())))];
}

std::string DataManager::GetRandomBossStageBossTemplateKey(EClass bossClass) const {
    auto it = m_AllStageBossTemplateKeyByClass.find(bossClass);
    if (it == m_AllStageBossTemplateKeyByClass.end() || it->second.empty()) {
        engine::Log::Error("GetRandomBossStageBossTemplateKey : no boss-stage boss of class " +
                           std::to_string(static_cast<int>(bossClass)));
        return std::string();
    }
    const auto& keys = it->second;
    return keys[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(keys.size())))];
}

std::string DataManager::GetRandomNormalStageBossTemplateKey() const {
    const auto& keys = m_NormalStageBossTemplateKeys;
    if (keys.empty()) return std::string();
    // The last entry is never drawn: [0, count - 1).
    return keys[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(keys.size()) - 1))];
}

// Items added here appear in ItemInfos alone: the class lists of boss looks were built in Create
// and are not rebuilt. If the list holds an id twice, the first one stays. A later Create drops
// the added items.
void DataManager::SetProjectileItemList(const std::vector<ItemInfo>& itemList) {
    for (const auto& item : itemList)
        if (!m_ItemInfos.ContainsKey(item.Id)) m_ItemInfos.TryAdd(item.Id, item);
}

}  // namespace quorvane
