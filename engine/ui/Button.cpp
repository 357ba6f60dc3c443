/*
 * Passes a click on to the onClick listeners while interactable is set; otherwise the click is
 * dropped without any effect.
 */
#include "engine/ui/Button.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button);

void Button::VisitFields(Fields& f) {
    f("interactable", interactable);
    onClick.Visit(f, "onClick");
}

void Button::OnPointerClick(PointerEventData&) {
    if (interactable) onClick.Invoke();
}

}  // namespace engine
