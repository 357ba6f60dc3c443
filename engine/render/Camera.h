// An orthographic camera: a viewport rectangle (normalised 0..1), an
// orthographic half-height in world units, a depth (lower draws first), a
// clear colour and a culling mask. Camera::Main() is the enabled camera tagged main.
#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
public:
    Rect rect{0, 0, 1, 1};
    float orthographicSize = 9.6f;
    float depth = 0;
    Color backgroundColor{0, 0, 0, 1};
    bool clearSolidColor = true;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool isMain = false;

    void VisitFields(Fields& f) override;

    static Camera* Main();

    // Half the visible width in world units for a screen of that size (the viewport applied).
    float HalfWidth(float screenWidth, float screenHeight) const;
    // World point to screen pixels (origin bottom-left) and back.
    Vector2 WorldToScreenPoint(Vector3 world, float screenWidth, float screenHeight) const;
    Vector3 ScreenToWorldPoint(Vector2 screen, float screenWidth, float screenHeight) const;
};

}  // namespace engine
