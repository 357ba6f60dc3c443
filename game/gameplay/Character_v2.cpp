#include "game/gameplay/Character_v2.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/UISystem.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Projectile.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(Character_v2);

void Character_v2::VisitFields(engine::Fields& f) {
    f("bodyRender", bodyRender);
    f("ProjectileOffsetY", ProjectileOffsetY);
    f("projectileWidth", projectileWidth);
}

engine::SpriteRenderer* Character_v2::BodyRender() const { return bodyRender.Get(); }

void Character_v2::SetOriginPos(engine::Vector3 pos) {
    originPos = pos;
    transform().SetPosition(pos);
}

// --- the row of projectiles ------------------------------------------------------

std::vector<Character_v2::Slot> Character_v2::LayoutSlots(int count) const {
    std::vector<Slot> slots;
    const engine::Vector3 c = transform().Position();
    if (count == 1) {
        slots.push_back({{c.x, c.y + ProjectileOffsetY, c.z}, 0.f});
    } else if (count > 1) {
        const float w = projectileWidth;
        for (int i = 0; i < count; ++i) {
            const float x = c.x - w / 2 + w / static_cast<float>(count - 1) * static_cast<float>(i);
            slots.push_back({{x, c.y + ProjectileOffsetY, c.z}, (x - c.x) * 4.f});
        }
    }
    return slots;
}

void Character_v2::ReadyProjectiles(int count) {
    // 1. The held projectiles go.
    for (auto& proj : projectiles)
        if (proj) proj->DestroySelf();
    projectiles.clear();

    // 2. The template of the equipped item; without one the character holds nothing.
    UserInfo* user = UserInfo::Instance();
    ResourceManager* resources = ResourceManager::Instance();
    if (!user || !user->data || !resources) return;
    std::string itemId = user->CurEquipedProjectileID();
    const engine::Template* tmpl = nullptr;
    if (!resources->TryGetTemplate(itemId, tmpl) || !tmpl) {
        // A stored or server-sent equipped id that is no item of this game's
        // item table (an item since withdrawn, a damaged save) would leave the
        // player with nothing to fire and a stage that can be neither won nor
        // lost. The first item stands in for the row; the profile keeps its id.
        DataManager* data = DataManager::Instance();
        if (!data || data->ItemInfos().ContainsKey(itemId) || !data->ItemInfos().ContainsKey(kFallbackItemId) ||
            !resources->TryGetTemplate(kFallbackItemId, tmpl) || !tmpl)
            return;
        engine::ReportProblem("the equipped item \"" + itemId +
                              "\" is not an item of the game; the character holds \"" + kFallbackItemId + "\" instead");
        itemId = kFallbackItemId;
    }

    // 3. One new projectile per slot, springing out of the character into the fan.
    for (const Slot& slot : LayoutSlots(count)) {
        engine::GameObject* copy = engine::Instantiate(*tmpl, transform().Position(), 0.f);
        Projectile* proj = copy ? copy->GetComponent<Projectile>() : nullptr;
        if (!proj) {
            engine::ReportProblem("projectile template \"" + itemId + "\" (" + tmpl->Source() +
                                  ") has no Projectile component; the character holds no projectiles");
            if (copy) scene().Destroy(copy);
            for (auto& held : projectiles)
                if (held) held->DestroySelf();
            projectiles.clear();
            return;
        }
        proj->Ready(slot.pos, slot.rot, false);
        projectiles.emplace_back(proj);
    }
}

void Character_v2::RePositionProjectiles() {
    std::erase_if(projectiles, [](const engine::Ref<Projectile>& p) { return !p; });
    const std::vector<Slot> slots = LayoutSlots(static_cast<int>(projectiles.size()));
    for (size_t i = 0; i < projectiles.size(); ++i) projectiles[i]->RePosition(slots[i].pos, slots[i].rot);
}

void Character_v2::UnregistProjectile(Projectile* proj) {
    std::erase_if(projectiles, [proj](const engine::Ref<Projectile>& p) { return !p || p.Get() == proj; });
}

// --- firing -------------------------------------------------------------------------

void Character_v2::Fire() {
    std::erase_if(projectiles, [](const engine::Ref<Projectile>& p) { return !p; });
    // 1. Refused while the game is locked, with no shot readied for the stage, or with nothing held.
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->isLocked || gm->CurBulletCount <= 0 || projectiles.empty()) return;

    // 2. The sound of the shot.
    AudioManager::PlaySfx("Proj_Fire_1", 0.98f, 1.02f, 0.f);

    // 3. The kick: squash down, stretch up, settle back at the rest position.
    kickSequence.Kill();
    engine::Transform& t = transform();
    const float y = originPos.y;
    kickSequence = engine::Tween::NewSequence();
    kickSequence.AppendCallback([this] {
        transform().SetPosition(originPos);
        transform().SetLocalScale({1, 1, 1});
    });
    kickSequence.Append(engine::DOScale(t, engine::Vector3{1.2f, 1.1f, 1}, 0.06f).SetEase(engine::Ease::OutBack))
        .Join(engine::DOMoveY(t, y - 0.2f, 0.06f).SetEase(engine::Ease::OutQuad))
        .Append(engine::DOScale(t, engine::Vector3{0.9f, 0.8f, 1}, 0.06f).SetEase(engine::Ease::OutBack))
        .Join(engine::DOMoveY(t, y + 0.3f, 0.06f).SetEase(engine::Ease::OutQuad))
        .Append(engine::DOScale(t, engine::Vector3{1, 1, 1}, 0.1f).SetEase(engine::Ease::OutBack))
        .Join(engine::DOMoveY(t, y, 0.1f).SetEase(engine::Ease::OutQuad));
    kickSequence.SetLink(gameObject()->Handle());

    // 4. The last held projectile flies; the others spread over the row again.
    engine::Ref<Projectile> last = projectiles.back();
    projectiles.pop_back();
    last->Fire();
    RePositionProjectiles();
}

// --- being struck ---------------------------------------------------------------------

void Character_v2::Attacked() {
    isDie = true;
    engine::Vector3 p = transform().Position();
    p.y -= 0.2f;
    transform().SetPosition(p);
    PlayAttackedAnimation();
}

void Character_v2::PlayAttackedAnimation() { attackedSequence.Restart(); }

void Character_v2::BuildAttackedSequence() {
    // Grows and flashes red twice (ending on its own size and colour) while the body shakes.
    attackedSequence = engine::Tween::NewSequence();
    attackedSequence.Append(engine::DOScale(transform(), 1.2f, 0.06f).SetEase(engine::Ease::Flash, 2));
    if (engine::SpriteRenderer* body = BodyRender()) {
        attackedSequence.Join(engine::DOColor(*body, engine::Color::Red(), 0.06f).SetEase(engine::Ease::Flash, 2));
        attackedSequence.Join(engine::DOShakeRotation(body->gameObject(), 0.1f, 60.f, 2, 0.f, true));
    }
    attackedSequence.SetLink(gameObject()->Handle());
    attackedSequence.SetAutoKill(false);
    attackedSequence.Pause();
}

// --- steps ----------------------------------------------------------------------------

void Character_v2::OnEnable() {
    breathTween.Kill();
    breathTween = engine::DOScale(transform(), engine::Vector3{1.06f, 1.06f, 1}, 1.f)
                      .SetLoops(-1, engine::LoopType::Yoyo)
                      .SetEase(engine::Ease::InOutSine);
    if (!attackedSequence.IsActive()) BuildAttackedSequence();
}

void Character_v2::OnDisable() { breathTween.Kill(); }

void Character_v2::Update() {
    // 1. A struck character falls to the bottom, its row with it.
    if (isDie) {
        engine::Vector3 p = transform().Position();
        if (p.y > kFallBottomY) {
            p.y = std::max(kFallBottomY, p.y - kFallSpeed * engine::Time::deltaTime());
            transform().SetPosition(p);
            RePositionProjectiles();
        }
        return;
    }
    // 2. Otherwise a tap fires, unless a tutorial holds the character. A touch that
    // a panel takes (the quit prompt's buttons, a message box) answers that panel
    // and is not also a shot; no panel of play takes touches, so the field fires.
    const engine::UISystem* ui = engine::UISystem::Current();
    const bool takenByPanel = ui && ui->PointerOverUI();
    if (!IsLocked && engine::Input::PointerDown() && !takenByPanel) Fire();
}

}  // namespace quorvane
