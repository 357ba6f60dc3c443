// The button used everywhere: pressing enlarges it a little (when
// useAnimation is on), letting go restores its rest scale wherever the finger
// is, and a click runs the onClick listeners and then plays the click sound.
// No cooldown, no disabled state, no tween: scale changes are immediate.
// A button hidden while pressed gets no pointer-up, so hiding it restores the
// rest scale instead: it never reappears enlarged.
#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"
#include "game/ui/UIBase.h"

namespace quorvane {

class CustomButton : public UIBase,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler {
public:
    static constexpr float kPressGrowth = 0.05f;

    bool useAnimation = false;
    // Listeners from the scene wiring and ones added by code.
    engine::UIEvent onClick;

    // The rest scale, taken from the layout rectangle at creation. A layout that
    // rescales the button later must write it too: Open and pointer-up restore it.
    engine::Vector3 originScale() const { return m_OriginScale; }
    void SetOriginScale(engine::Vector3 scale) { m_OriginScale = scale; }
    engine::Image* image() const { return m_Image.Get(); }
    engine::Label* label() const { return m_Label.Get(); }

    void Open() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

    void VisitFields(engine::Fields& f) override;

protected:
    // The creation hook: takes the rest scale.
    void Awake() override;
    // Hidden while pressed: back to the rest scale. A subclass that overrides it calls this one.
    void OnDisable() override;

    engine::Vector3 m_OriginScale{1, 1, 1};
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Label> m_Label;

private:
    // Enlarged by a press that has had no pointer-up yet.
    bool m_isPressed = false;
    // The transform the scale feedback works on: the layout rectangle's object (or the button's own).
    engine::Transform& ScaleTarget() const;
};

}  // namespace quorvane
