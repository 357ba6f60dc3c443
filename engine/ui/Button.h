// A plain button: a click (down and up on it) runs onClick while interactable.
// Put it beside a graphic that takes touches (an Image), which gives it its shape.
#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Component, public IPointerClickHandler {
public:
    bool interactable = true;
    UIEvent onClick;

    void VisitFields(Fields& f) override;
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
