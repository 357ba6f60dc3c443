// An army: a small unit stuck to a boss's shield ring that turns with it. A
// projectile that touches it loses the stage: it flashes, the game slows down,
// and (unless the second attack rescues the stage) every army leaves the ring
// and strikes the character.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/core/GameTypes.h"

namespace quorvane {

class Boss_v2;
struct BulletAttackInfo_v2;

class Army_v2 : public engine::Component {
public:
    // --- designer-set ---
    std::string templateKey = "Army";
    engine::Ref<engine::SpriteRenderer> bodyRender;

    // --- run-time ---
    // Place on the ring in degrees, relative to the owner boss's shield.
    float Angle = 0;
    engine::Sequence attackedSequence;
    engine::Ref<Boss_v2> OwnerBoss;
    engine::Vector3 OriginScale{1, 1, 1};
    // The army has left the ring (hit or sent); it no longer follows the shield.
    bool isLocked = false;

    engine::SpriteRenderer* BodyRender() const { return bodyRender.Get(); }

    virtual EArmyType ArmyType() const { return EArmyType::Normal; }
    void SetData(float angle, Boss_v2* ownerBoss);
    virtual void Attacked(const BulletAttackInfo_v2& attInfo);
    virtual void AttackToCharacter(float delay, bool useTimeScaleEffect);
    void PlayAttackedAnimation();
    virtual void DestroySelf();

    engine::Routine AttackingToCharacter(float delay, bool useTimeScaleEffect);

    void VisitFields(engine::Fields& f) override;

protected:
    void OnEnable() override;
    void Update() override;
    // Where the ring puts the army now; false when its boss has gone.
    bool RingPosition(engine::Vector3& pos) const;
};

}  // namespace quorvane
