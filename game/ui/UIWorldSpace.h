// Game-world places and lengths on a UI canvas. The game's panels were laid
// out against the game camera: a window goes over a unit's world position and
// a banner slides by "8 world units". On our canvas an element's transform
// reads in canvas pixels, so these helpers turn world values into the
// element's own space through the game camera (Camera::Main()); without a
// camera (or a canvas) a world value is taken as it is.
#pragma once
#include "engine/core/Math.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace quorvane {

class UIWorldSpace {
public:
    // Canvas pixels per world unit for the element's canvas; 1 without a camera or canvas.
    static float PixelsPerUnit(const engine::RectTransform* rt);
    static float PixelsPerUnit(engine::Transform& transform);
    // Puts the element over a place of the game's scene, keeping its own z.
    static void PlaceAtWorldPos(engine::RectTransform& rt, engine::Vector3 world);
};

}  // namespace quorvane
