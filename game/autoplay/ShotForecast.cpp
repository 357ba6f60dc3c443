#include "game/autoplay/ShotForecast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/DetMath.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Shapes2D.h"
#include "engine/time/Time.h"
#include "game/core/Helper.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Monster_v2.h"
#include "game/gameplay/Projectile.h"

namespace quorvane {

namespace {

// A shape moved by `by`.
engine::Shape2D Moved(engine::Shape2D shape, engine::Vector2 by) {
    std::visit([&](auto& s) { s.center = s.center + by; }, shape);
    return shape;
}

// A shape made larger by `margin` on every side.
engine::Shape2D Widened(engine::Shape2D shape, float margin) {
    if (auto* c = std::get_if<engine::CircleShape2D>(&shape)) c->radius += margin;
    if (auto* b = std::get_if<engine::BoxShape2D>(&shape)) b->halfSize = b->halfSize + engine::Vector2{margin, margin};
    return shape;
}

// The collider's shape now, but never smaller than its designed size: an army
// just planted on the ring pops in from a small scale and will be full size
// by the time a shot gets there.
engine::Shape2D FullSizeShape(const engine::Collider2D& collider) {
    engine::Shape2D shape = collider.WorldShape();
    if (auto* c = std::get_if<engine::CircleShape2D>(&shape)) {
        if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(&collider))
            c->radius = std::max(c->radius, std::fabs(circle->radius));
    } else if (auto* b = std::get_if<engine::BoxShape2D>(&shape)) {
        if (const auto* box = dynamic_cast<const engine::BoxCollider2D*>(&collider))
            b->halfSize = {std::max(b->halfSize.x, std::fabs(box->size.x) * 0.5f),
                           std::max(b->halfSize.y, std::fabs(box->size.y) * 0.5f)};
    }
    return shape;
}

struct RingArmy {
    const Army_v2* army;
    const Boss_v2* ring;       // the boss whose ring it rides
    engine::Shape2D shape;     // its contact shape now
    engine::Vector2 placedAt;  // where its ring puts it now
    bool gold;
};

// Where an army at `angle` on the ring of `boss` sits when the shield stands at `shieldAngle`.
engine::Vector2 RingPlace(const Boss_v2& boss, float angle, float shieldAngle) {
    return boss.transform().Position().xy() + Helper::RoundPos(angle + shieldAngle, boss.ArmyPosRadius());
}

void CollectArmies(const std::vector<engine::Ref<Army_v2>>& list, std::vector<RingArmy>& out) {
    for (const auto& ref : list) {
        const Army_v2* army = ref.Get();
        if (!army || !army->gameObject()->activeInHierarchy() || army->isLocked) continue;
        const Boss_v2* ring = army->OwnerBoss.Get();
        const auto* collider = army->gameObject()->GetComponentInChildren<engine::Collider2D>();
        if (!ring || !collider || !collider->TakesPart()) continue;
        out.push_back({army, ring, FullSizeShape(*collider), RingPlace(*ring, army->Angle, ring->ShieldAngle()),
                       army->ArmyType() == EArmyType::Gold});
    }
}

}  // namespace

const char* ToString(ShotForecast::Outcome outcome) {
    switch (outcome) {
        case ShotForecast::Outcome::None: return "none";
        case ShotForecast::Outcome::HitsTarget: return "target";
        case ShotForecast::Outcome::HitsArmy: return "army";
        case ShotForecast::Outcome::Misses: return "miss";
    }
    return "none";
}

ShotForecast ShotForecaster::Forecast() const {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->isLocked || gm->CurBulletCount <= 0) return {};
    const Character_v2* character = gm->Character.Get();
    if (!character || character->IsLocked || character->isDie) return {};
    return Forecast(*character, gm->CurBoss(), gm->CurMonster(), 1.f / 60.f);
}

ShotForecast ShotForecaster::Forecast(const Character_v2& character, const Boss_v2* boss, const Monster_v2* monster,
                                      float frameSeconds) const {
    const float timeScale = engine::Time::timeScale();
    if (!boss || !boss->gameObject()->activeInHierarchy() || timeScale <= 0 || character.Projectiles().empty())
        return {};
    const Projectile* shot = character.Projectiles().back().Get();
    const engine::BoxCollider2D* box = shot ? shot->BoxCollider() : nullptr;
    if (!box) return {};

    // The shot as it leaves: upright, from the rest point snapped to whole units.
    const engine::Vector3 rest = character.OriginPos();
    const engine::Vector2 launch{std::nearbyint(rest.x), std::nearbyint(rest.y)};
    const engine::Vector3 scale = box->transform().LossyScale();
    const engine::Vector2 halfSize{std::fabs(box->size.x * scale.x) * 0.5f, std::fabs(box->size.y * scale.y) * 0.5f};
    const engine::Vector2 offset{box->offset.x * scale.x, box->offset.y * scale.y};
    const float rise = Projectile::RisePerStep();
    const float missAt = Projectile::MissHeight();
    const int maxSteps = std::max(1, static_cast<int>(std::ceil((missAt - launch.y) / rise)) + 1);

    // The coming frames: in which of them each fixed step of the flight
    // falls (the shot is fired in the Update of frame 1, so it first moves in
    // the fixed steps of frame 2), and the shield's angle after each frame's
    // update, from a copy of its pattern controller.
    const float frame = frameSeconds * timeScale;
    std::vector<int> stepFrame;  // stepFrame[k - 1]: the frame of fixed step k
    double accumulator = engine::Engine::Current() ? engine::Engine::Current()->FixedAccumulator() : 0;
    for (int f = 1; static_cast<int>(stepFrame.size()) < maxSteps; ++f)
        for (int n = engine::Engine::TakeFixedSteps(accumulator, frame); n > 0; --n)
            if (f >= 2) stepFrame.push_back(f);
    const int frames = stepFrame.back() + frameSlack + 1;
    std::vector<float> shield(frames + 1);
    shield[0] = boss->ShieldAngle();
    if (boss->patternSequenceController) {
        PatternSequenceController copy = *boss->patternSequenceController;
        for (int i = 1; i <= frames; ++i) shield[i] = shield[i - 1] + copy.Update(frame).x;
    } else {
        std::fill(shield.begin(), shield.end(), shield[0]);
    }

    std::vector<RingArmy> armies;
    CollectArmies(boss->Armys(), armies);
    const bool monsterIn = monster && monster->gameObject()->activeInHierarchy() && monster->MonsterData() &&
                           monster->hitCount < monster->MaxHp();
    if (monster) CollectArmies(monster->Armys(), armies);

    const engine::Collider2D* bossCollider = boss->ShieldCollider();
    const engine::Collider2D* monsterCollider = monsterIn ? monster->ShieldCollider() : nullptr;
    const engine::Vector2 monsterNow = monsterIn ? monster->transform().Position().xy() : engine::Vector2{};
    auto monsterAt = [&](int i) {
        const float timer = monster->timer + frame * static_cast<float>(i);
        const engine::Vector3 p =
            engine::mathf::Lerp(monster->leftEndPos, monster->rightEndPos, (engine::mathf::Sin(timer) + 1.f) * 0.5f);
        return p.xy();
    };

    for (int k = 1; k <= maxSteps; ++k) {
        const engine::BoxShape2D at{launch + offset + engine::Vector2{0, rise * static_cast<float>(k)}, halfSize, 0};
        if (!(at.center.y - offset.y < missAt + rise)) return {ShotForecast::Outcome::Misses, k};
        // A step in frame f meets the field as the updates of frame f - 1 left it.
        const int first = std::max(0, stepFrame[k - 1] - 1 - frameSlack);
        const int last = std::min(frames, stepFrame[k - 1] - 1 + frameSlack);

        // Armies are tested first: the game counts a step into an army and a unit at once as the army.
        for (const RingArmy& a : armies) {
            if (a.gold) continue;
            const engine::Shape2D grown = Widened(a.shape, margin);
            for (int i = first; i <= last; ++i) {
                const engine::Vector2 there = RingPlace(*a.ring, a.army->Angle, shield[i]);
                if (engine::Overlaps(at, Moved(grown, there - a.placedAt))) return {ShotForecast::Outcome::HitsArmy, k};
            }
        }
        // A gold army, the boss's shield or the monster in every case ends the flight well.
        bool sureHit = bossCollider && engine::Overlaps(engine::Shape2D{at}, bossCollider->WorldShape());
        if (!sureHit && monsterCollider) {
            sureHit = true;
            for (int i = first; i <= last && sureHit; ++i)
                sureHit = engine::Overlaps(engine::Shape2D{at},
                                           Moved(monsterCollider->WorldShape(), monsterAt(i) - monsterNow));
        }
        for (const RingArmy& a : armies) {
            if (!a.gold || sureHit) continue;
            bool every = true;
            for (int i = first; i <= last && every; ++i)
                every = engine::Overlaps(at, Moved(a.shape, RingPlace(*a.ring, a.army->Angle, shield[i]) - a.placedAt));
            sureHit = every;
        }
        if (sureHit) return {ShotForecast::Outcome::HitsTarget, k};
    }
    return {ShotForecast::Outcome::Misses, maxSteps};
}

}  // namespace quorvane
