// The player's character: stands at the bottom of the field holding a fan of
// projectiles, fires the last one on a tap, kicks back, and falls off the
// field when an army strikes it. Also shown on the home screen with four
// projectiles of the equipped kind.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"

namespace engine {
class SpriteRenderer;
}

namespace quorvane {

class Projectile;

class Character_v2 : public engine::Component {
public:
    // The y the struck character falls to, and its speed in units per second of game time.
    static constexpr float kFallBottomY = -20.f;
    static constexpr float kFallSpeed = 1.f;
    // The item a new profile holds, held instead of an equipped id the item table does not know.
    static constexpr const char* kFallbackItemId = "PROJ_1";

    // Designer-set.
    engine::Ref<engine::SpriteRenderer> bodyRender;
    float ProjectileOffsetY = -1.5f;
    float projectileWidth = 6.f;

    bool isDie = false;                 // struck by an army; falls
    bool IsLocked = false;              // taps are ignored (a tutorial overlay is up)
    engine::Sequence attackedSequence;  // the hurt animation, built once and replayed

    engine::SpriteRenderer* BodyRender() const;
    engine::Vector3 OriginPos() const { return originPos; }
    // The held projectiles in layout order, left to right; the last one is fired first.
    const std::vector<engine::Ref<Projectile>>& Projectiles() const { return projectiles; }

    // One slot of the fan for `count` projectiles around the character at `center`.
    struct Slot {
        engine::Vector3 pos;
        float rot;  // degrees about z, counter-clockwise positive
    };
    std::vector<Slot> LayoutSlots(int count) const;

    void SetOriginPos(engine::Vector3 pos);
    // Removes every held projectile and makes `count` new ones of the equipped kind.
    void ReadyProjectiles(int count);
    // Lays the held, unfired projectiles out again over the row for their number.
    void RePositionProjectiles();
    // Fires the last held projectile unless the game is locked, no shot is
    // readied for the stage, or nothing is held.
    void Fire();
    // Struck by an army: isDie, drops 0.2 at once, the hurt animation plays.
    void Attacked();
    void PlayAttackedAnimation();
    void UnregistProjectile(Projectile* proj);

    void VisitFields(engine::Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void BuildAttackedSequence();
    std::vector<engine::Ref<Projectile>> projectiles;
    engine::Vector3 originPos{0, 0, 0};
    engine::Tween breathTween;
    engine::Sequence kickSequence;
};

}  // namespace quorvane
