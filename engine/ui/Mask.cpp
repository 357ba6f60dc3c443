/*
 * Tests a canvas point against the RectTransform beside the mask; an object without one contains
 * no point, so the answer is false.
 */
#include "engine/ui/Mask.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Mask);

void Mask::VisitFields(Fields& f) { f("showMaskGraphic", showMaskGraphic); }

bool Mask::Contains(Vector2 canvasPoint) const {
    RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    return rt && rt->ContainsCanvasPoint(canvasPoint);
}

}  // namespace engine
