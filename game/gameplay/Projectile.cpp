#include "game/gameplay/Projectile.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Shortcuts.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/Fx_Base.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Monster_v2.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(Projectile);

namespace {

// The half-height of the view when the scene has no main camera (the camera's own default).
constexpr float kDefaultViewHalfHeight = 9.6f;
// How far above the view a projectile may go before it counts as a miss.
constexpr float kMissMargin = 5.f;

bool GameIsLocked() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->isLocked;
}

}  // namespace

void Projectile::VisitFields(engine::Fields& f) {
    f("templateKey", templateKey);
    f("hitFxKey", hitFxKey);
    f("bodyRender", bodyRender);
}

engine::BoxCollider2D* Projectile::BoxCollider() const { return gameObject()->GetComponent<engine::BoxCollider2D>(); }

void Projectile::Awake() {
    // The contact shape and the picture's rest scale are the same for every projectile.
    if (engine::BoxCollider2D* box = BoxCollider()) box->size = {0.4f, 1.2f};
    if (engine::SpriteRenderer* body = bodyRender.Get()) {
        body->transform().SetLocalScale({0.45f, 0.45f, 1});
        bodyOriginScale = body->transform().LocalScale();
    }
}

// --- held --------------------------------------------------------------------------

void Projectile::Ready(engine::Vector3 pos, float rot, bool isDirectMove) {
    // 1. A held projectile with its slot.
    isFired = false;
    startPos = pos;
    startRot = rot;

    // 2. It grows out of nothing.
    engine::Transform& t = transform();
    t.SetLocalScale({0, 0, 0});
    m_growTweener = engine::DOScale(t, 1.f, 0.2f).SetEase(engine::Ease::InCirc);

    // 3. Put straight into its slot ...
    if (isDirectMove) {
        t.SetPosition(startPos);
        t.SetRotationZ(startRot);
        return;
    }
    // 4. ... or springing into it over 2 s, then resting.
    InitAnimation();
    t.SetLocalScale({0, 0, 0});
    m_scaleTweener = engine::DOScale(t, 1.f, 0.5f).SetEase(engine::Ease::OutBack);
    m_rotateTweener = engine::DORotate(t, startRot, 2.f).SetEase(engine::Ease::OutBack);
    m_moveTweener =
        engine::DOMove(t, startPos, 2.f).SetEase(engine::Ease::OutBack).OnComplete([this] { ReadyIdleAnimation(); });
}

void Projectile::RePosition(engine::Vector3 pos, float rot) {
    if (isFired) return;
    startPos = pos;
    startRot = rot;
    InitAnimation();
    engine::Transform& t = transform();
    m_rotateTweener = engine::DORotate(t, startRot, 2.f).SetEase(engine::Ease::OutBack);
    m_moveTweener =
        engine::DOMove(t, startPos, 2.f).SetEase(engine::Ease::OutBack).OnComplete([this] { ReadyIdleAnimation(); });
}

void Projectile::InitAnimation() {
    for (engine::Tween* tween : {&m_rotateTweener, &m_moveTweener, &m_scaleTweener}) {
        if (tween->IsActive() && tween->IsPlaying()) tween->Kill();
        *tween = engine::Tween{};
    }
}

void Projectile::ReadyIdleAnimation() {
    if (isFired) return;
    engine::Transform& t = transform();
    m_moveTweener = engine::DOShakePosition(t, 2.4f, 0.02f, 1, 90.f, true);
    t.SetLocalScale({1, 1, 1});
    m_scaleTweener = engine::DOScale(t, engine::Vector3{1.08f, 1.08f, 1}, 1.2f)
                         .SetLoops(2, engine::LoopType::Yoyo)
                         .OnComplete([this] { ReadyIdleAnimation(); });
}

// --- flying -----------------------------------------------------------------------------

void Projectile::Fire() {
    // 1. Fired: the resting animations stop.
    isFired = true;
    InitAnimation();

    // 2. Straight up from the character's rest position.
    engine::Transform& t = transform();
    GameManager* gm = GameManager::Instance();
    const engine::Vector3 from = gm && gm->Character ? gm->Character->OriginPos() : t.Position();
    t.SetRotationZ(0);
    t.SetPosition(from);
    // A 0.01 s move to the same point, snapping: every value it sets is
    // rounded to whole units (halves to even), so the shot leaves from the
    // nearest whole point.
    engine::Transform* moved = &t;
    m_moveTweener =
        engine::Tween::To([moved] { return moved->Position(); },
                          [moved](engine::Vector3 v) {
                              moved->SetPosition({std::nearbyint(v.x), std::nearbyint(v.y), std::nearbyint(v.z)});
                          },
                          from, 0.01f)
            .SetLink(gameObject()->Handle());

    // 3. The picture stretches along the flight and stays so.
    if (engine::SpriteRenderer* body = bodyRender.Get()) {
        engine::Transform& bt = body->transform();
        bt.SetLocalScale(bodyOriginScale);
        m_stretchTweener =
            engine::DOScale(bt, engine::Vector3{0.8f * bodyOriginScale.x, 1.2f * bodyOriginScale.y, bodyOriginScale.z},
                            0.2f)
                .SetEase(engine::Ease::OutBack);
    }
}

void Projectile::Move() {
    // 1. A locked game takes the projectile away.
    if (GameIsLocked()) {
        UnregistFromCharacter();
        DestroySelf();
        return;
    }
    // 2. Past the top of the view without touching anything: a miss, and the game is lost.
    engine::Vector3 p = transform().Position();
    if (!(p.y < MissHeight())) {
        UnregistFromCharacter();
        DestroySelf();
        if (GameManager* gm = GameManager::Instance()) gm->GameOver();
        return;
    }
    // 3. Up by a fixed distance per physics step.
    p.y += RisePerStep();
    transform().SetPosition(p);
}

float Projectile::MissHeight() {
    engine::Camera* camera = engine::Camera::Main();
    return (camera ? camera->orthographicSize : kDefaultViewHalfHeight) + kMissMargin;
}

float Projectile::RisePerStep() {
    UserInfo* user = UserInfo::Instance();
    return 1.f + (user && user->data ? user->EF_ProjectileSpeedUpRatio() : 0.f);
}

void Projectile::FixedUpdate() {
    if (isFired) Move();
}

void Projectile::Update() {
    if (isFired && GameIsLocked()) {
        UnregistFromCharacter();
        DestroySelf();
    }
}

void Projectile::OnContactEnter(engine::Collider2D* other) {
    // Only a projectile in flight meets targets; a held one is destroyed only
    // when the character readies a new row.
    if (!isFired) return;
    // 1. The target is tested army first, then boss, then monster.
    if (!GameIsLocked() && gameObject()->activeInHierarchy()) {
        engine::GameObject* touched = other ? other->gameObject() : nullptr;
        if (!touched) return;
        BulletAttackInfo_v2 attInfo{transform().Position()};
        Army_v2* army = touched->GetComponentInParent<Army_v2>();
        // Armies sit outside the shields they ring, so a step that carries the
        // projectile into an army and a boss or monster at once reached the
        // army first. The unit's contact may be reported first (contacts come
        // in creation order and the unit is older than its armies), so it is
        // taken as the contact with the army the step found it in. An army
        // that another projectile's boss hit made in this same step was not
        // there when the step looked: this projectile reached the shield.
        if (!army && (touched->GetComponentInParent<Boss_v2>() || touched->GetComponentInParent<Monster_v2>()))
            army = EnteredArmy();
        if (army) {
            PlayHitFx();
            army->Attacked(attInfo);
        } else if (Boss_v2* boss = touched->GetComponentInParent<Boss_v2>()) {
            PlayHitFx();
            boss->Attacked(attInfo);
        } else if (Monster_v2* monster = touched->GetComponentInParent<Monster_v2>()) {
            PlayHitFx();
            monster->Attacked(attInfo);
        } else {
            return;  // not a target: the projectile flies on
        }
    }
    // 2. A target (or any contact while locked) ends the projectile.
    UnregistFromCharacter();
    DestroySelf();
}

Army_v2* Projectile::EnteredArmy() const {
    const engine::BoxCollider2D* box = BoxCollider();
    engine::Engine* engine = engine::Engine::Current();
    const engine::PhysicsWorld* world = engine ? engine->GetSystem<engine::PhysicsWorld>() : nullptr;
    if (!box || !world) return nullptr;
    for (Army_v2* army : scene().FindComponents<Army_v2>())
        for (const engine::Collider2D* collider : army->gameObject()->GetComponentsInChildren<engine::Collider2D>())
            if (collider->TakesPart() && world->Touching(*box, *collider)) return army;
    return nullptr;
}

void Projectile::PlayHitFx() {
    if (hitFxKey.empty()) return;
    Fx_Base* fx = nullptr;
    if (SpawnMaster::TrySpawnFx(hitFxKey, transform().Position(), 0.f, fx)) fx->Play();
}

void Projectile::UnregistFromCharacter() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->Character) gm->Character->UnregistProjectile(this);
}

void Projectile::DestroySelf() {
    gameObject()->SetActive(false);
    scene().Destroy(gameObject());
}

}  // namespace quorvane
