/*
 * Turns game-world lengths and positions into canvas pixels by projecting them through the
 * element's canvas, and falls back to plain world values when the projection fails.
 */
#include "game/ui/UIWorldSpace.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace quorvane {

float UIWorldSpace::PixelsPerUnit(const engine::RectTransform* rt) {
    engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    engine::Vector2 a, b;
    if (!canvas || !canvas->WorldToCanvasPoint({0, 0, 0}, a) || !canvas->WorldToCanvasPoint({1, 0, 0}, b)) return 1;
    // The two points lie one world unit apart on x, so projections at x = 100 and x = 148 give 48
    // pixels per unit. A zero or negative distance gives 1.
    const float ppu = b.x - a.x;
    return ppu > 0 ? ppu : 1;
}

float UIWorldSpace::PixelsPerUnit(engine::Transform& transform) {
    return PixelsPerUnit(transform.gameObject()->GetComponent<engine::RectTransform>());
}

void UIWorldSpace::PlaceAtWorldPos(engine::RectTransform& rt, engine::Vector3 world) {
    engine::Vector2 canvasPoint;
    engine::Canvas* canvas = rt.GetCanvas();
    if (canvas && canvas->WorldToCanvasPoint(world, canvasPoint)) {
        rt.SetCanvasPosition(canvasPoint);
        return;
    }
    const engine::Vector3 at = rt.transform().Position();
    rt.transform().SetPosition({world.x, world.y, at.z});
}

}  // namespace quorvane
