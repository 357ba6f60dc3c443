#include "game/gameplay/Unit_v2.h"

#include "engine/core/Log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/tween/Shortcuts.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/Fx_Base.h"

namespace quorvane {

float Unit_v2::ShieldAngle() const {
    const engine::SpriteRenderer* shield = shieldRender.Get();
    return shield ? shield->transform().RotationZ() : 0.f;
}

bool Unit_v2::SetData(std::shared_ptr<UnitData> data) {
    if (!data) {
        engine::Log::Error("Unit_v2.SetData : no data for " + gameObject()->name());
        return false;
    }
    // data is empty after the move, so SpawnPos is read through m_unitData.
    m_unitData = std::move(data);
    spawnPos = m_unitData->SpawnPos;
    transform().SetPosition(spawnPos);
    return true;
}

void Unit_v2::PlayAttackedAnimation() { attackedSequence.Restart(); }

void Unit_v2::OnEnable() {
    engine::SpriteRenderer* body = bodyRender.Get();
    engine::GameObject* rootObject = root.Get();
    // 1. the body scale as designed, taken once
    if (body && OriginBodyScale == engine::Vector3::Zero()) OriginBodyScale = body->transform().LocalScale();
    // 2. the unit at its plain size and colour
    transform().SetLocalScale(engine::Vector3::One());
    // A hurt animation cut short could leave the root enlarged or the body tinted, so both go back
    // to rest here.
    if (rootObject) rootObject->transform().SetLocalScale(engine::Vector3::One());
    if (body) body->color = engine::Color::White();
    // 3. built once, left paused, replayed on every hit
    if (!attackedSequence.IsActive()) {
        attackedSequence = engine::Tween::NewSequence();
        if (rootObject)
            attackedSequence.Append(engine::DOScale(*rootObject, 1.15f, 0.08f).SetEase(engine::Ease::Flash, 2));
        if (body) {
            attackedSequence.Join(engine::DOColor(*body, engine::Color::Red(), 0.08f).SetEase(engine::Ease::Flash, 2));
            attackedSequence.Join(engine::DOShakeRotation(*body->gameObject(), 0.1f, 60.f, 1, 30.f, true));
        }
        // Auto-kill is off because the finished sequence must survive for the next Restart; Pause
        // keeps it from playing on activation.
        attackedSequence.SetAutoKill(false).SetLink(gameObject()).Pause();
    }
    // 4. the endless breathing
    m_breathing.Kill();
    // An endless yoyo: up to 1.06 in one second, back to 1 in the next. The old loop is killed
    // first, or two tweens would drive the same scale.
    m_breathing = engine::DOScale(*gameObject(), engine::Vector3(1.06f, 1.06f, 1.f), 1.f)
                      .SetLoops(-1, engine::LoopType::Yoyo)
                      .SetEase(engine::Ease::InOutSine);
}

bool Unit_v2::PlayOneTimeFx(const std::string& templateKey, engine::Vector3 pos) {
    ResourceManager* catalogue = ResourceManager::Instance();
    const engine::Template* tmpl = nullptr;
    if (!catalogue || !catalogue->TryGetTemplate(templateKey, tmpl)) return false;
    // Every effect hands itself back to the pool when it ends, so a copy an
    // earlier play handed back is taken again; new copies alone would pile up
    // idle in the pool, one per effect played, for as long as the game runs.
    engine::GameObject* copy = nullptr;
    if (SpawnMaster* master = SpawnMaster::Instance(); master && master->objectPool)
        copy = master->objectPool->Instantiate(templateKey, pos, 0.f);
    // Without a SpawnMaster or its pool, or when the pool yields nothing, the catalogue's template
    // is copied directly.
    if (!copy) copy = engine::Instantiate(*tmpl, pos, 0.f);
    if (!copy) return false;
    if (Fx_Base* fx = copy->GetComponent<Fx_Base>()) {
        fx->Play();
        return true;
    }
    engine::Log::Error("the effect template \"" + templateKey + "\" has no effect component to play");
    // With no effect component to play, the copy is destroyed rather than left in the scene.
    copy->scene().Destroy(copy);
    return false;
}

void Unit_v2::VisitFields(engine::Fields& f) {
    f("root", root);
    f("bodyRender", bodyRender);
    f("shieldRender", shieldRender);
    f("shieldCollider", shieldCollider);
}

}  // namespace quorvane
