/*
 * Answers pointer events with a press effect and a click. The target grows on press and returns on
 * release, disable or Open to the scale stored in Awake, which must therefore run first.
 */
#include "game/ui/CustomButton.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/fx/AudioManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(CustomButton);

void CustomButton::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("useAnimation", useAnimation);
    f("m_Image", m_Image);
    f("m_Label", m_Label);
    onClick.Visit(f, "onClick");
}

engine::Transform& CustomButton::ScaleTarget() const {
    if (engine::RectTransform* r = rtf()) return r->transform();
    return transform();
}

void CustomButton::Awake() { m_OriginScale = ScaleTarget().LocalScale(); }

void CustomButton::Open() {
    UIBase::Open();
    ScaleTarget().SetLocalScale(m_OriginScale);
}

void CustomButton::OnPointerDown(engine::PointerEventData&) {
    if (!useAnimation) return;
    // Growth is added to the stored scale, not the current one, so repeated presses don't add up.
    ScaleTarget().SetLocalScale(m_OriginScale + engine::Vector3{kPressGrowth, kPressGrowth, kPressGrowth});
    m_isPressed = true;
}

void CustomButton::OnPointerUp(engine::PointerEventData&) {
    m_isPressed = false;
    if (useAnimation) ScaleTarget().SetLocalScale(m_OriginScale);
}

void CustomButton::OnDisable() {
    // A button disabled while held may get no release event; without this reset it could come back
    // enlarged.
    if (!m_isPressed) return;
    m_isPressed = false;
    ScaleTarget().SetLocalScale(m_OriginScale);
}

void CustomButton::OnPointerClick(engine::PointerEventData&) {
    onClick.Invoke();
    AudioManager::PlaySfx("Btn_Click_1", 0.98f, 1.02f, 0);
}

}  // namespace quorvane
