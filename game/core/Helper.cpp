#include "game/core/Helper.h"

#include "engine/core/DetMath.h"

namespace quorvane {

float Helper::AngleTo(engine::Vector2 this_, engine::Vector2 to) {
    float angle = engine::mathf::Atan2(to.y - this_.y, to.x - this_.x) * 57.29578f;
    if (angle < 0) angle += 360.f;
    // A tiny negative angle can round up to exactly 360 in single precision.
    if (angle >= 360.f) angle = 0.f;
    return angle;
}

engine::Vector2 Helper::RoundPos(float angle, float radius) {
    return {engine::mathf::Cos(angle * 0.017453292f) * radius, engine::mathf::Sin(angle * 0.017453292f) * radius};
}

engine::Vector3 Helper::RoundPosV3(float angle, float radius) {
    const engine::Vector2 p = RoundPos(angle, radius);
    return {p.x, p.y, 0};
}

}  // namespace quorvane
