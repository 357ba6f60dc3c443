/*
 * Keeps a number at its unit's place on screen. SetTarget binds the unit and picks the text style,
 * SetHp changes the text, and Update moves the counter. SetTarget must come before the first
 * Update, which otherwise finds no target and hands the counter back to the pool.
 */
#include "game/hud/HpUI.h"

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SpawnMaster.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(HpUI);

void HpUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("hpTxtRtf", hpTxtRtf);
    f("hpTxt", hpTxt);
    f("BossOffset", BossOffset);
    f("MonsterOffset", MonsterOffset);
    f("BossFontSize", BossFontSize);
    f("MonsterFontSize", MonsterFontSize);
}

void HpUI::SetTarget(engine::GameObject* targetObject, bool isBossValue) {
    target = targetObject;
    isBoss = isBossValue;
    if (engine::RectTransform* rt = hpTxtRtf.Get()) rt->anchoredPosition = isBoss ? BossOffset : MonsterOffset;
    if (engine::Label* txt = hpTxt.Get()) txt->SetFontSize(isBoss ? BossFontSize : MonsterFontSize);
}

void HpUI::SetHp(int value) {
    hp = value;
    if (engine::Label* txt = hpTxt.Get()) txt->SetText(std::to_string(value));
}

void HpUI::Update() {
    // A counter whose unit is gone goes back to the pool; otherwise it follows the unit.
    engine::GameObject* unit = target.Get();
    if (!unit) {
        SpawnMaster::Destroy(gameObject(), kPoolKey);
        return;
    }
    const engine::Vector3 to = unit->transform().Position();
    // On a canvas the unit's place is found through the game camera.
    engine::RectTransform* rt = gameObject()->GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    engine::Vector2 canvasPoint;
    // A non-null canvas implies rt exists, so rt needs no check of its own.
    if (canvas && canvas->WorldToCanvasPoint(to, canvasPoint)) {
        rt->SetCanvasPosition(canvasPoint);
        return;
    }
    // Off a canvas, or when the point cannot be mapped, the counter keeps its own z: a unit at (2,
    // 3, 5) moves a counter at z 1 to (2, 3, 1).
    const engine::Vector3 at = transform().Position();
    transform().SetPosition({to.x, to.y, at.z});
}

}  // namespace quorvane
