// Draws where the keyboard's or gamepad's focus is (engine/ui/UIFocus.h): a
// frame of bars around the focused button, laid out by the designer as the
// children of this object (a bright ring with a dark edge that shows on light
// and dark buttons alike). It sits last on the overlay canvas, so it is drawn
// over every dialog; it takes no touches. While the focus is hidden (the mouse
// or a finger is in use) or there is nothing to press, it is hidden too.
#pragma once
#include "engine/scene/Component.h"

namespace quorvane {

class FocusRingUI : public engine::Component {
public:
    // Canvas pixels the ring stands out beyond the button's rectangle.
    float padding = 12;

    void VisitFields(engine::Fields& f) override;

protected:
    void LateUpdate() override;

private:
    bool m_shown = true;  // the children's state as last set
};

}  // namespace quorvane
