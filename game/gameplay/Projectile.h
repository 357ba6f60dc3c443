// One projectile of the character: held in the character's fan (springing
// into its slot, then wobbling at rest), fired straight up, flying a fixed
// distance per physics step, and destroyed on contact with an army, a boss or
// a monster, when the game locks, or when it leaves the top of the view (a
// miss, which ends the game). One template per projectile item, found in the
// resource catalogue by the item id.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"

namespace engine {
class BoxCollider2D;
class SpriteRenderer;
}  // namespace engine

namespace quorvane {

class Army_v2;

class Projectile : public engine::Component {
public:
    static constexpr const char* kDefaultHitFxKey = "Fx_Proj_Hit";

    // Designer-set.
    std::string templateKey;
    std::string hitFxKey = kDefaultHitFxKey;         // empty: no hit effect
    engine::Ref<engine::SpriteRenderer> bodyRender;  // the picture, a child of the projectile

    const std::string& TemplateKey() const { return templateKey; }
    const std::string& HitFxKey() const { return hitFxKey; }
    engine::BoxCollider2D* BoxCollider() const;
    engine::Vector3 BodyOriginScale() const { return bodyOriginScale; }
    bool IsFired() const { return isFired; }
    // The height at which a projectile in flight counts as a miss, and how far
    // one rises on each fixed step (more with the projectile speed-up effect).
    static float MissHeight();
    static float RisePerStep();
    engine::Vector3 StartPos() const { return startPos; }
    float StartRot() const { return startRot; }  // degrees about z
    engine::Tween rotateTweener() const { return m_rotateTweener; }
    engine::Tween moveTweener() const { return m_moveTweener; }
    engine::Tween scaleTweener() const { return m_scaleTweener; }

    // Makes the projectile a held one and sends it to its slot (a 2 s spring unless isDirectMove).
    void Ready(engine::Vector3 startPos, float startRot, bool isDirectMove);
    // Sends a held projectile to a new slot; ignored once fired.
    void RePosition(engine::Vector3 startPos, float startRot);
    // Stops and forgets the rotate, move and scale animations.
    void InitAnimation();
    // Starts the resting wobble; ignored once fired.
    void ReadyIdleAnimation();
    // Turns a held projectile into a flying one.
    void Fire();
    // One physics step of flight.
    void Move();
    // Deactivates and destroys the projectile's scene object.
    void DestroySelf();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnContactEnter(engine::Collider2D* other) override;

private:
    void UnregistFromCharacter();
    void PlayHitFx();
    // An army this physics step found overlapping the projectile, or none. An
    // army made in the step (by another projectile's boss hit) is not one.
    Army_v2* EnteredArmy() const;
    engine::Vector3 bodyOriginScale{1, 1, 1};
    engine::Vector3 startPos{0, 0, 0};
    float startRot = 0;
    bool isFired = false;
    engine::Tween m_rotateTweener, m_moveTweener, m_scaleTweener;
    engine::Tween m_growTweener, m_stretchTweener;
};

}  // namespace quorvane
