// The common base of the boss and the monster: a unit placed by its stage
// data, with a visual root, a body picture, a shield picture whose rotation is
// the ring's rotation, a shield contact circle, a breathing loop and a hurt
// animation built once and replayed on every hit.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/UnitData.h"

namespace quorvane {

struct BulletAttackInfo_v2;

class Unit_v2 : public engine::Component {
public:
    // --- designer-set ---
    engine::ObjectRef root;
    engine::Ref<engine::SpriteRenderer> bodyRender;
    engine::Ref<engine::SpriteRenderer> shieldRender;
    engine::Ref<engine::CircleCollider2D> shieldCollider;

    // --- run-time ---
    engine::Vector3 spawnPos{0, 0, 0};
    engine::Sequence attackedSequence;
    // The body's scale as first seen; (0, 0, 0) until the first activation.
    engine::Vector3 OriginBodyScale{0, 0, 0};

    const std::shared_ptr<UnitData>& unitData() const { return m_unitData; }
    engine::GameObject* Root() const { return root.Get(); }
    engine::SpriteRenderer* BodyRender() const { return bodyRender.Get(); }
    engine::SpriteRenderer* ShieldRender() const { return shieldRender.Get(); }
    engine::CircleCollider2D* ShieldCollider() const { return shieldCollider.Get(); }

    // The shield's current angle about z, in [0, 360); 0 without a shield picture.
    float ShieldAngle() const;

    // Stores the data, copies its SpawnPos and moves the unit there. False
    // (with a message) when the data is none or of the wrong kind.
    virtual bool SetData(std::shared_ptr<UnitData> data);
    // Places the unit's armies; the cycles call it after SetData.
    void Ready() { OnReady(); }
    virtual void OnReady() {}
    // A projectile hit the unit.
    virtual void Attacked(const BulletAttackInfo_v2& attInfo) = 0;
    void PlayAttackedAnimation();
    virtual void DestroySelf() = 0;

    // A new copy of the one-time effect template at pos, untilted, played.
    // False when the key names no template or the template has no effect.
    static bool PlayOneTimeFx(const std::string& templateKey, engine::Vector3 pos);

    void VisitFields(engine::Fields& f) override;

protected:
    // Activation: origin scale, hurt sequence (once), breathing loop.
    void OnEnable() override;

private:
    std::shared_ptr<UnitData> m_unitData;
    engine::Tween m_breathing;
};

}  // namespace quorvane
