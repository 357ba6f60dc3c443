#include "game/autoplay/HumanPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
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

// The span over which a person reads the motion of the ring and the monster.
constexpr double kMotionSeconds = 0.1;
// Room (world units beyond touching) a person likes to keep from an army: 4
// degrees at the ring, and more where the ring shows a wider gap: they wait
// for a good share of the room the widest gap gives.
constexpr float kComfortRoom = 0.25f;
constexpr float kWidestGapShare = 0.6f;
// After this long looking for one shot's gap the person asks for less room,
// down to bare clearance at the end of the easing.
constexpr double kPatientSeconds = 2.0;
constexpr double kEasingSeconds = 4.0;
// A turn reads as steady when its speed over the last tenth of a second differs
// from the tenth before by no more than this (degrees per second), or this share.
constexpr double kSteadyTurnSlack = 15.0;
constexpr double kSteadyTurnShare = 0.2;
// The middle share of the monster's size a shot must reach to count as caught by it.
constexpr float kSureMonsterShare = 0.5f;
// A person who has found no shot for this long takes one anyway.
constexpr double kGiveUpSeconds = 12.0;
// What the model keeps: enough for the reaction time and the motion span.
constexpr double kMemorySeconds = 2.5;

constexpr float kDegToRad = 3.14159265358979f / 180.f;

// The signed turn from a to b, in (-180, 180].
float TurnBetween(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

// The gap between an upright box and a circle; 0 or less when they touch.
float Room(engine::Vector2 boxAt, engine::Vector2 half, engine::Vector2 circleAt, float radius) {
    const float dx = std::max(std::fabs(circleAt.x - boxAt.x) - half.x, 0.f);
    const float dy = std::max(std::fabs(circleAt.y - boxAt.y) - half.y, 0.f);
    return std::sqrt(dx * dx + dy * dy) - radius;
}

float CircleRadius(const engine::GameObject* o, float fallback) {
    const auto* circle = o ? o->GetComponentInChildren<engine::CircleCollider2D>() : nullptr;
    return circle ? std::fabs(circle->radius) : fallback;
}

void SeeArmies(const std::vector<engine::Ref<Army_v2>>& list, engine::Vector2 bossAt, Sight& sight) {
    for (const auto& ref : list) {
        const Army_v2* army = ref.Get();
        if (!army || !army->gameObject()->activeInHierarchy() || army->isLocked) continue;
        sight.armies.push_back({Helper::AngleTo(bossAt, army->transform().Position().xy()),
                                CircleRadius(army->gameObject(), 0.3f), army->ArmyType() == EArmyType::Gold});
    }
}

// The room a shot in the middle of the ring's widest gap keeps from the armies
// on either side (world units beyond touching); 0 on a ring without armies.
float WidestGapRoom(const Sight& sight) {
    std::vector<float> angles;
    float reach = 0;  // army size plus half the shot's width
    for (const Sight::Army& a : sight.armies) {
        if (a.gold) continue;
        angles.push_back(std::fmod(std::fmod(a.angle, 360.f) + 360.f, 360.f));
        reach = std::max(reach, a.radius + sight.shotHalfSize.x);
    }
    if (angles.empty()) return 0;
    std::sort(angles.begin(), angles.end());
    float widest = angles.front() + 360.f - angles.back();
    for (size_t i = 1; i < angles.size(); ++i) widest = std::max(widest, angles[i] - angles[i - 1]);
    return sight.ringRadius * std::sin(std::min(widest * 0.5f, 90.f) * kDegToRad) - reach;
}

}  // namespace

HumanPlayer::HumanPlayer(HumanModel model) : m_model(model), m_random(model.seed) { DrawShot(); }

void HumanPlayer::DrawShot() {
    // Two normal draws (Box-Muller) from the model's own generator.
    auto uniform = [&] { return (static_cast<double>(m_random()) + 0.5) / 4294967296.0; };
    const double r = std::sqrt(-2.0 * std::log(uniform()));
    const double a = 2.0 * 3.14159265358979 * uniform();
    // A reaction never quicker than half the usual one, nor slower than half again.
    const double reactionMs = std::clamp(m_model.reactionMs + r * std::cos(a) * m_model.reactionSpreadMs,
                                         0.5 * m_model.reactionMs, 1.5 * m_model.reactionMs);
    m_reaction = reactionMs / 1000.0;
    m_aimError = static_cast<float>(r * std::sin(a) * m_model.jitterDeg);
}

Sight HumanPlayer::Look() {
    Sight sight;
    sight.frame = engine::Time::frameCount();
    sight.time = engine::Time::unscaledTime();
    GameManager* gm = GameManager::Instance();
    const Character_v2* character = gm ? gm->Character.Get() : nullptr;
    if (!gm || !character) return sight;
    if (engine::Scene* scene = engine::Scene::Current())
        for (const Projectile* p : scene->FindComponents<Projectile>())
            if (p->IsFired()) sight.shotFlying = true;
    const Boss_v2* boss = gm->CurBoss();
    const float timeScale = engine::Time::timeScale();
    sight.ready = !gm->isLocked && gm->CurBulletCount > 0 && !character->IsLocked && !character->isDie &&
                  !character->Projectiles().empty() && timeScale > 0 && boss && boss->gameObject()->activeInHierarchy();
    if (!boss || !boss->gameObject()->activeInHierarchy()) return sight;
    sight.boss = boss;
    sight.bossAt = boss->transform().Position().xy();
    sight.shieldAngle = boss->ShieldAngle();
    sight.shieldRadius = Boss_v2::kShieldRadius;
    if (const engine::Collider2D* c = boss->ShieldCollider())
        if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(c))
            sight.shieldRadius = std::fabs(circle->radius);
    sight.ringRadius = boss->ArmyPosRadius();
    SeeArmies(boss->Armys(), sight.bossAt, sight);
    if (const Monster_v2* monster = gm->CurMonster()) {
        if (monster->gameObject()->activeInHierarchy()) {
            SeeArmies(monster->Armys(), sight.bossAt, sight);
            sight.monster = monster->hitCount < monster->MaxHp();
            sight.monsterAt = monster->transform().Position().xy();
            sight.monsterRadius = CircleRadius(monster->gameObject(), 1.2f);
        }
    }
    // Shots leave from the character's rest point, snapped to whole units, at the speed the player sees them fly.
    const engine::Vector3 rest = character->OriginPos();
    sight.launch = {std::nearbyint(rest.x), std::nearbyint(rest.y)};
    sight.shotHalfSize = {0.15f, 0.45f};
    if (!character->Projectiles().empty())
        if (const Projectile* held = character->Projectiles().back().Get())
            if (const engine::BoxCollider2D* box = held->BoxCollider()) {
                const engine::Vector3 scale = box->transform().LossyScale();
                sight.shotHalfSize = {std::fabs(box->size.x * scale.x) * 0.5f, std::fabs(box->size.y * scale.y) * 0.5f};
            }
    sight.rise = Projectile::RisePerStep();
    sight.stepSeconds = timeScale > 0 ? engine::Time::kFixedStep / timeScale : engine::Time::kFixedStep;
    sight.missHeight = Projectile::MissHeight();
    return sight;
}

void HumanPlayer::See(Sight sight) {
    m_seen.push_back(std::move(sight));
    const double keepFrom = m_seen.back().time - kMemorySeconds - 1.5 * m_model.reactionMs / 1000.0;
    while (m_seen.size() > 2 && m_seen[1].time < keepFrom) m_seen.pop_front();
}

std::optional<float> HumanPlayer::ExpectedRoom(const Sight& earlier, const Sight& seen, double now, int delayFrames,
                                               float aimErrorDeg) {
    const double span = seen.time - earlier.time;
    if (span <= 0) return std::nullopt;
    const double turnRate = TurnBetween(earlier.shieldAngle, seen.shieldAngle) / span;  // degrees per second
    const bool monsterIn = seen.monster && earlier.monster;
    const engine::Vector2 drift =
        monsterIn ? (seen.monsterAt - earlier.monsterAt) * static_cast<float>(1.0 / span) : engine::Vector2{0, 0};
    // The tap is taken in the next frame; the shot first climbs a physics step after it.
    const double frame = std::max(1.0 / 240, span / std::max<double>(1, seen.frame - earlier.frame));
    const double leaves = now + frame * (1 + delayFrames);

    float room = std::numeric_limits<float>::infinity();
    const int maxSteps =
        static_cast<int>(std::ceil((seen.missHeight - seen.launch.y) / std::max(0.01f, seen.rise))) + 1;
    for (int k = 1; k <= maxSteps; ++k) {
        const engine::Vector2 at{seen.launch.x, seen.launch.y + seen.rise * static_cast<float>(k)};
        if (at.y > seen.missHeight) return std::nullopt;  // would fly past everything
        const double ahead = leaves + seen.stepSeconds * k - seen.time;
        const float turn = static_cast<float>(turnRate * ahead) + aimErrorDeg;
        bool target = false;
        for (const Sight::Army& a : seen.armies) {
            const float th = (a.angle + turn) * kDegToRad;
            const engine::Vector2 there = seen.bossAt + engine::Vector2{std::cos(th), std::sin(th)} * seen.ringRadius;
            const float r = Room(at, seen.shotHalfSize, there, a.radius);
            if (a.gold) {
                target = target || r <= 0;
            } else {
                if (r <= 0) return std::nullopt;
                room = std::min(room, r);
            }
        }
        if (monsterIn) {
            // Only a shot well into the monster is sure to be caught by it; one
            // that would graze its edge is judged by the ring behind it.
            const engine::Vector2 there = seen.monsterAt + drift * static_cast<float>(ahead);
            target = target || Room(at, seen.shotHalfSize, there, seen.monsterRadius * kSureMonsterShare) <= 0;
        }
        target = target || Room(at, seen.shotHalfSize, seen.bossAt, seen.shieldRadius) <= 0;
        if (target) return room;
    }
    return std::nullopt;
}

bool HumanPlayer::WantsToTap() {
    if (m_seen.empty()) return false;
    const Sight& latest = m_seen.back();
    const double now = latest.time;
    // What was seen this shot's reaction time ago, and a tenth of a second before that for the motion.
    const Sight* seen = nullptr;
    const Sight* earlier = nullptr;
    for (auto it = m_seen.rbegin(); it != m_seen.rend(); ++it) {
        if (!seen) {
            if (it->time <= now - m_reaction + 1e-6) seen = &*it;
        } else if (it->time <= seen->time - kMotionSeconds + 1e-6) {
            earlier = &*it;
            break;
        }
    }
    const Sight* before = nullptr;  // another tenth of a second earlier: is the turn steady?
    if (earlier)
        for (auto it = m_seen.rbegin(); it != m_seen.rend(); ++it)
            if (it->time <= earlier->time - kMotionSeconds + 1e-6) {
                before = &*it;
                break;
            }
    if (!seen || !earlier || !before) return false;
    // The field in play and still, the last shot seen landed, one boss in both pictures.
    if (!seen->ready || !earlier->ready || seen->shotFlying || earlier->shotFlying || !seen->boss ||
        seen->boss != earlier->boss || earlier->frame <= m_tappedFrame + 1) {
        m_waitingSince = -1;
        return false;
    }
    if (m_waitingSince < 0) m_waitingSince = now;
    // A turn that is speeding up or slowing down cannot be read: wait until it
    // has been seen steady over two tenths of a second.
    if (!before->ready || before->boss != seen->boss) return false;
    const double now1 = TurnBetween(earlier->shieldAngle, seen->shieldAngle) / (seen->time - earlier->time);
    const double now0 = TurnBetween(before->shieldAngle, earlier->shieldAngle) / (earlier->time - before->time);
    if (std::fabs(now1 - now0) >
        std::max(kSteadyTurnSlack, kSteadyTurnShare * std::max(std::fabs(now0), std::fabs(now1))))
        return false;
    const double waited = now - m_waitingSince;
    if (waited > kGiveUpSeconds) return true;
    const float liked = std::max(kComfortRoom, kWidestGapShare * WidestGapRoom(*seen));
    const float wanted =
        liked * static_cast<float>(std::clamp(1.0 - (waited - kPatientSeconds) / kEasingSeconds, 0.0, 1.0));
    const std::optional<float> room = ExpectedRoom(*earlier, *seen, now, 0, m_aimError);
    if (!room || *room < wanted) return false;
    // Room it likes: tap. Less, but all it will wait for: tap in the middle of
    // the gap, where the room stops growing.
    if (*room >= liked) return true;
    const std::optional<float> next = ExpectedRoom(*earlier, *seen, now, 1, m_aimError);
    return !next || *room >= *next;
}

void HumanPlayer::Tapped() {
    m_tappedFrame = m_seen.empty() ? 0 : m_seen.back().frame;
    m_waitingSince = -1;
    DrawShot();
}

}  // namespace quorvane
