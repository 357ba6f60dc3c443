#include "game/replay/StateDigest.h"

#include <bit>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Monster_v2.h"
#include "game/gameplay/Projectile.h"
#include "game/profile/UserInfo.h"
#include "game/screens/UIManager_Game.h"

namespace quorvane {

namespace {

// FNV-1a over the bytes, 64 bits.
class Hash {
public:
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void Int(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void Bool(bool v) { Int(v ? 1 : 0); }
    void Float(float v) { Int(std::bit_cast<uint32_t>(v)); }
    void Double(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Text(std::string_view s) {
        Int(static_cast<int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Vec(engine::Vector3 v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    uint64_t h = 0xCBF29CE484222325ull;
};

void Armies(Hash& h, const std::vector<engine::Ref<Army_v2>>& armies) {
    int count = 0;
    for (const auto& ref : armies)
        if (const Army_v2* army = ref.Get()) {
            ++count;
            h.Float(army->Angle);
            h.Int(static_cast<int>(army->ArmyType()));
            h.Bool(army->isLocked);
            h.Vec(army->transform().Position());
        }
    h.Int(count);
}

}  // namespace

uint64_t StateDigest::Compute() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return 0;
    Hash h;
    for (uint64_t s : engine::Random::State()) h.U64(s);
    h.U64(engine::ParticleSystem::SeedStream());
    h.Float(engine::Time::timeScale());
    if (engine::Engine* engine = engine::Engine::Current()) h.Double(engine->FixedAccumulator());

    h.Bool(gm->IsPlaying);
    h.Int(static_cast<int>(gm->CurGameMode));
    h.Text(gm->CurBossTemplateKey);
    h.Int(gm->CurNormalStageBossTemplateKeyIdx);
    h.Text(gm->CurMonsterTemplateKey);
    h.Int(gm->lastStageLevel);
    h.Int(gm->StageLevel);
    h.Int(static_cast<int>(gm->CurStageType));
    h.Text(gm->CurChallengeId);
    h.Int(gm->CurChallengeSetIdx);
    h.Int(static_cast<int64_t>(gm->ClearedBossIds.size()));
    for (const std::string& id : gm->ClearedBossIds) h.Text(id);
    h.Int(gm->MaxBulletCount);
    h.Int(gm->CurBulletCount);
    h.Int(gm->CurScore);
    h.Float(gm->ComboResetTimer);
    h.Int(gm->CurCombo);
    h.Int(gm->CurTakeGold);
    h.Bool(gm->isLocked);
    h.Bool(gm->usedSecondChance);
    h.Bool(gm->usedSecondLife);
    h.Bool(gm->usedLastLife);

    if (const Boss_v2* boss = gm->CurBoss()) {
        h.Int(1);
        h.Int(boss->hitCount);
        h.Int(boss->MaxHp());
        h.Bool(boss->IsGoldBoss());
        h.Float(boss->ShieldAngle());
        h.Vec(boss->transform().Position());
        Armies(h, boss->Armys());
    } else {
        h.Int(0);
    }
    if (const Monster_v2* monster = gm->CurMonster()) {
        h.Int(1);
        h.Int(monster->hitCount);
        h.Vec(monster->transform().Position());
        Armies(h, monster->Armys());
    } else {
        h.Int(0);
    }

    if (const Character_v2* character = gm->Character.Get()) {
        h.Vec(character->transform().Position());
        h.Bool(character->isDie);
        h.Bool(character->IsLocked);
        for (const auto& p : character->Projectiles())
            if (p) h.Vec(p->transform().Position());
    }
    if (engine::Scene* scene = engine::Scene::Current())
        for (const Projectile* p : scene->FindComponents<Projectile>())
            if (p->IsFired()) h.Vec(p->transform().Position());

    // The player's coins are the player's, not the game's (CurTakeGold is the game's).
    if (UserInfo* user = UserInfo::Instance(); user && user->data) {
        h.Int(user->CurLevel());
        h.Int(user->CurExp());
        h.Int(static_cast<int>(user->TutorialFlag()));
    }
    if (const UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>()) h.Int(static_cast<int>(ui->GameUIMode));
    return h.h;
}

std::string StateDigest::Hex(uint64_t digest) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace quorvane
