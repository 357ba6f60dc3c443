// Plane geometry in degrees, counter-clockwise from +x: used to place armies
// around a boss and to find the angle from a boss to a hit.
#pragma once
#include "engine/core/Math.h"

namespace quorvane {

class Helper {
public:
    // Direction from this_ to `to`, in [0, 360).
    static float AngleTo(engine::Vector2 this_, engine::Vector2 to);
    static engine::Vector2 RoundPos(float angle, float radius);
    static engine::Vector3 RoundPosV3(float angle, float radius);
};

}  // namespace quorvane
