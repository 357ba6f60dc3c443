/*
 * Measures the active children that have a RectTransform, then places them side by side from a
 * start chosen by the alignment. Positions are recomputed in full on each call, so a child that
 * was resized, hidden or added is picked up by the next one.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(HorizontalLayoutGroup);

void HorizontalLayoutGroup::VisitFields(Fields& f) {
    f("spacing", spacing);
    f("paddingLeft", paddingLeft);
    f("paddingRight", paddingRight);
    f("childAlignment", childAlignment);
}

void HorizontalLayoutGroup::Arrange() {
    const RectTransform* self = gameObject()->GetComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*> row;
    for (GameObject* child : gameObject()->Children())
        if (child->activeSelf())
            if (auto* rt = child->GetComponent<RectTransform>()) row.push_back(rt);
    if (row.empty()) return;
    // The count is unsigned, so the empty row has to be ruled out before subtracting 1.
    float total = spacing * static_cast<float>(row.size() - 1);
    for (RectTransform* rt : row) total += rt->Size().x;
    const Rect r = self->rect();
    const float inner = r.width - paddingLeft - paddingRight;
    float x = r.x + paddingLeft;  // the row's left end, in this rectangle's space
    if (childAlignment == Alignment::Center) x += (inner - total) / 2;
    else if (childAlignment == Alignment::Right) x += inner - total;
    // Anchored x is measured from the centre of this rectangle.
    const float centre = r.x + r.width / 2;
    // Centred children 100 and 50 wide, 10 apart, in a 300 wide rectangle without padding start at
    // -80 from its centre; with central pivots they land at -30 and 55.
    for (RectTransform* rt : row) {
        const float w = rt->Size().x;
        rt->anchorMin.x = rt->anchorMax.x = 0.5f;
        rt->anchoredPosition.x = x + w * rt->pivot.x - centre;
        x += w + spacing;
    }
}

}  // namespace engine
