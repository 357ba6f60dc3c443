/*
 * Folds the live game state into one 64-bit number, and on request lists the values that made it.
 * A single walk serves both uses: it visits the game's state in a fixed order and feeds each value
 * to a running hash, which also stores name and value when given a list. Names never enter the
 * hash, so the digest and the list come from the same values. Since the hash depends on order,
 * moving, adding or dropping a value in the walk changes the digests, and those from before and
 * after no longer compare.
 */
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

namespace quorvane {

namespace {

// FNV-1a over the bytes, 64 bits; with `parts`, each named value is also kept.
class Hash {
public:
    // The list is borrowed and must outlive the hash; null means hash only.
    explicit Hash(std::vector<StateDigest::Part>* parts) : m_parts(parts) {}

    // Takes the low byte first by shifting, so the result doesn't depend on the machine's byte
    // order: 0x0102 goes in as 02, 01, then six zero bytes.
    void U64(const char* name, uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        if (m_parts) m_parts->push_back({Name(name), v});
    }
    // Negative values are sign-extended: -1 is hashed and listed as 0xFFFFFFFFFFFFFFFF.
    void Int(const char* name, int64_t v) { U64(name, static_cast<uint64_t>(v)); }
    void Bool(const char* name, bool v) { Int(name, v ? 1 : 0); }
    // The 32 bits are widened with zeros, so 1.0f is listed as 0x3F800000. By bits, 0.0f and -0.0f
    // differ although they compare equal.
    void Float(const char* name, float v) { Int(name, std::bit_cast<uint32_t>(v)); }
    void Double(const char* name, double v) { U64(name, std::bit_cast<uint64_t>(v)); }
    void Text(const char* name, std::string_view s) {
        // The length, then the bytes eight at a time.
        uint64_t word = s.size();
        // The length keeps neighbouring texts apart ("ab", "c" against "a", "bc") and tells zero
        // padding from real zero bytes. "ABC" gives 3, then 0x434241; an empty text gives just 0.
        U64(name, word);
        for (size_t i = 0; i < s.size(); i += 8) {
            word = 0;
            for (size_t k = 0; k < 8 && i + k < s.size(); ++k)
                word |= static_cast<uint64_t>(static_cast<unsigned char>(s[i + k])) << (8 * k);
            U64(name, word);
        }
    }
    void Vec(const char* name, engine::Vector3 v) {
        Float(name, v.x);
        Float(name, v.y);
        Float(name, v.z);
    }
    // Whether the named parts are kept (their names are made only then).
    bool Keeping() const { return m_parts != nullptr; }
    // Names below this prefix ("boss.armies[2]."), while parts are kept.
    void Enter(const std::string& prefix) {
        if (m_parts) m_prefix.push_back(prefix);
    }
    // Each Enter needs its Leave: a missing one would leave the prefix on all later names.
    void Leave() {
        if (m_parts) m_prefix.pop_back();
    }
    uint64_t h = 0xCBF29CE484222325ull;

private:
    // Joins the prefixes from the outermost in: "boss." + "armies[2]." + "angle".
    std::string Name(const char* name) const {
        std::string full;
        for (const std::string& p : m_prefix) full += p;
        return full + name;
    }
    std::vector<StateDigest::Part>* m_parts;
    std::vector<std::string> m_prefix;
};

void Armies(Hash& h, const std::vector<engine::Ref<Army_v2>>& armies) {
    // Counts live armies only, so an index in a name is the place among those still alive, not the
    // place in the vector.
    int count = 0;
    for (const auto& ref : armies)
        if (const Army_v2* army = ref.Get()) {
            // The test spares building the string on a hash-only walk; Leave makes the same test
            // itself, so the pair stays balanced.
            if (h.Keeping()) h.Enter("armies[" + std::to_string(count) + "].");
            ++count;
            h.Float("angle", army->Angle);
            h.Int("type", static_cast<int>(army->ArmyType()));
            h.Bool("isLocked", army->isLocked);
            h.Vec("position", army->transform().Position());
            h.Leave();
        }
    h.Int("armies", count);
}

// Without a GameManager the result is 0 and the list stays empty.
uint64_t Walk(std::vector<StateDigest::Part>* parts) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return 0;
    Hash h(parts);
    for (uint64_t s : engine::Random::State()) h.U64("random", s);
    h.U64("effectSeeds", engine::ParticleSystem::SeedStream());
    h.Float("timeScale", engine::Time::timeScale());
    if (engine::Engine* engine = engine::Engine::Current()) h.Double("fixedCarry", engine->FixedAccumulator());

    h.Bool("IsPlaying", gm->IsPlaying);
    h.Int("CurGameMode", static_cast<int>(gm->CurGameMode));
    h.Text("CurBossTemplateKey", gm->CurBossTemplateKey);
    h.Int("CurNormalStageBossTemplateKeyIdx", gm->CurNormalStageBossTemplateKeyIdx);
    h.Text("CurMonsterTemplateKey", gm->CurMonsterTemplateKey);
    h.Int("lastStageLevel", gm->lastStageLevel);
    h.Int("StageLevel", gm->StageLevel);
    h.Int("CurStageType", static_cast<int>(gm->CurStageType));
    h.Text("CurChallengeId", gm->CurChallengeId);
    h.Int("CurChallengeSetIdx", gm->CurChallengeSetIdx);
    // The count goes first, marking where the ids end and the next field begins.
    h.Int("ClearedBossIds", static_cast<int64_t>(gm->ClearedBossIds.size()));
    for (const std::string& id : gm->ClearedBossIds) h.Text("ClearedBossIds", id);
    h.Int("MaxBulletCount", gm->MaxBulletCount);
    h.Int("CurBulletCount", gm->CurBulletCount);
    h.Int("CurScore", gm->CurScore);
    h.Float("ComboResetTimer", gm->ComboResetTimer);
    h.Int("CurCombo", gm->CurCombo);
    h.Int("CurTakeGold", gm->CurTakeGold);
    h.Bool("isLocked", gm->isLocked);
    h.Bool("usedSecondChance", gm->usedSecondChance);
    h.Bool("usedSecondLife", gm->usedSecondLife);
    h.Bool("usedLastLife", gm->usedLastLife);

    h.Enter("boss.");
    // The "present" value makes a missing boss differ from one whose fields are all zero.
    if (const Boss_v2* boss = gm->CurBoss()) {
        h.Int("present", 1);
        h.Int("hitCount", boss->hitCount);
        h.Int("maxHp", boss->MaxHp());
        h.Bool("isGoldBoss", boss->IsGoldBoss());
        h.Float("shieldAngle", boss->ShieldAngle());
        h.Vec("position", boss->transform().Position());
        Armies(h, boss->Armys());
    } else {
        h.Int("present", 0);
    }
    h.Leave();
    h.Enter("monster.");
    if (const Monster_v2* monster = gm->CurMonster()) {
        h.Int("present", 1);
        h.Int("hitCount", monster->hitCount);
        h.Vec("position", monster->transform().Position());
        Armies(h, monster->Armys());
    } else {
        h.Int("present", 0);
    }
    h.Leave();

    h.Enter("character.");
    if (const Character_v2* character = gm->Character.Get()) {
        h.Vec("position", character->transform().Position());
        h.Bool("isDie", character->isDie);
        h.Bool("IsLocked", character->IsLocked);
        for (const auto& p : character->Projectiles())
            if (p) h.Vec("held", p->transform().Position());
    }
    h.Leave();
    if (engine::Scene* scene = engine::Scene::Current()) {
        // Projectiles not yet fired are skipped here; those the character holds went in above. The
        // order in which the scene yields them affects the digest.
        for (const Projectile* p : scene->FindComponents<Projectile>())
            if (p->IsFired()) h.Vec("flying", p->transform().Position());
    }

    // The player's coins are the player's, not the game's (CurTakeGold is the game's).
    if (UserInfo* user = UserInfo::Instance(); user && user->data) {
        h.Int("profile.Level", user->CurLevel());
        h.Int("profile.CurExp", user->CurExp());
        h.Int("profile.TutorialFlag", static_cast<int>(user->TutorialFlag()));
    }
    if (const IGameScreen* ui = GameManager::GameUI()) h.Int("GameUIMode", static_cast<int>(ui->CurrentGameUIMode()));
    return h.h;
}

}  // namespace

uint64_t StateDigest::Compute() { return Walk(nullptr); }

std::vector<StateDigest::Part> StateDigest::Parts() {
    std::vector<Part> parts;
    // The digest is dropped here; the walk is run for the list it fills.
    Walk(&parts);
    return parts;
}

std::string StateDigest::Hex(uint64_t digest) {
    // Sixteen digits and the terminating zero. Short values are padded in front: 0x2A becomes
    // "000000000000002a".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace quorvane
