// The game run's part of the automation protocol:
//   state: "game", the GameManager's fields by their names, plus
//          "heldProjectiles" (how many the character holds), "flyingProjectiles"
//          (a list of {"position": [x, y, z]} in creation order) and
//          "characterIsDie"; null when the scene has no GameManager.
//          (The boss and monster members are added by the "game.units" writer.)
//   state: "openedUrls", the addresses the game asked the system to open (the
//          sim opens none), in order.
#include <vector>

#include "engine/scene/Scene.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Projectile.h"
#include "game/online/UrlOpener.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

nlohmann::json Vec3(engine::Vector3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

void WriteGameState(nlohmann::json& state) {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        state["game"] = nullptr;
        return;
    }
    nlohmann::json g = nlohmann::json::object();
    g["IsPlaying"] = gm->IsPlaying;
    g["CurGameMode"] = static_cast<int>(gm->CurGameMode);
    g["CurBossTemplateKey"] = gm->CurBossTemplateKey;
    g["CurNormalStageBossTemplateKeyIdx"] = gm->CurNormalStageBossTemplateKeyIdx;
    g["CurMonsterTemplateKey"] = gm->CurMonsterTemplateKey;
    g["lastStageLevel"] = gm->lastStageLevel;
    g["StageLevel"] = gm->StageLevel;
    g["CurStageType"] = static_cast<int>(gm->CurStageType);
    g["CurChallengeId"] = gm->CurChallengeId;
    g["CurChallengeSetIdx"] = gm->CurChallengeSetIdx;
    g["ClearedBossIds"] = gm->ClearedBossIds;
    g["MaxBulletCount"] = gm->MaxBulletCount;
    g["CurBulletCount"] = gm->CurBulletCount;
    g["MaxScore"] = gm->MaxScore;
    g["CurScore"] = gm->CurScore;
    g["ComboResetTimer"] = gm->ComboResetTimer;
    g["CurCombo"] = gm->CurCombo;
    g["CurTakeGold"] = gm->CurTakeGold;
    g["isLocked"] = gm->isLocked;
    g["usedSecondChance"] = gm->usedSecondChance;
    g["usedSecondLife"] = gm->usedSecondLife;
    g["usedLastLife"] = gm->usedLastLife;
    g["isRecvedUtcTime"] = gm->isRecvedUtcTime;
    g["MaxBossHp"] = gm->MaxBossHp();
    g["MaxMonsterHp"] = gm->MaxMonsterHp();
    g["CurBossHp"] = gm->CurBossHp();
    g["CurMonsterHp"] = gm->CurMonsterHp();
    g["gameOverCount"] = gm->GameOverCount();

    Character_v2* character = gm->Character.Get();
    int held = 0;
    if (character)
        for (const auto& p : character->Projectiles())
            if (p) ++held;
    g["heldProjectiles"] = held;
    nlohmann::json flying = nlohmann::json::array();
    if (engine::Scene* scene = engine::Scene::Current())
        for (Projectile* p : scene->FindComponents<Projectile>())
            if (p->IsFired()) flying.push_back({{"position", Vec3(p->transform().Position())}});
    g["flyingProjectiles"] = std::move(flying);
    g["characterIsDie"] = character ? nlohmann::json(character->isDie) : nlohmann::json(nullptr);
    state["game"] = std::move(g);
}

const bool registered = SimHooks::AddStateWriter("game", WriteGameState);
const bool registeredUrls = SimHooks::AddStateWriter(
    "openedUrls", [](nlohmann::json& state) { state["openedUrls"] = UrlOpener::OpenedUrls(); });

}  // namespace

}  // namespace quorvane
