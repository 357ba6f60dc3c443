// World-space 2D shapes and the exact tests between them: overlap of boxes
// (oriented, separating axes), circles and points, and the distance a box can
// travel along a line before it first touches a shape. Touching counts as
// overlapping. Angles are degrees, counter-clockwise.
#pragma once
#include <optional>
#include <variant>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned rectangle, used to reject far pairs cheaply.
struct Aabb2D {
    Vector2 min, max;
    bool Overlaps(const Aabb2D& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

// A rectangle of `halfSize` about `center`, turned by `angle` degrees.
struct BoxShape2D {
    Vector2 center;
    Vector2 halfSize;
    float angle = 0;
};

struct CircleShape2D {
    Vector2 center;
    float radius = 0;
};

using Shape2D = std::variant<BoxShape2D, CircleShape2D>;

bool Overlaps(const BoxShape2D& a, const BoxShape2D& b);
bool Overlaps(const CircleShape2D& a, const CircleShape2D& b);
bool Overlaps(const BoxShape2D& a, const CircleShape2D& b);
bool Overlaps(const CircleShape2D& a, const BoxShape2D& b);
bool Overlaps(const Shape2D& a, const Shape2D& b);

bool Contains(const Shape2D& shape, Vector2 point);
Aabb2D Bounds(const Shape2D& shape);

// How far `box` moves along the unit vector `direction` before it first
// touches `target`: 0 when they overlap already, none when they do not meet
// within `maxDistance` (which may be infinite).
std::optional<float> CastDistance(const BoxShape2D& box, Vector2 direction, float maxDistance, const Shape2D& target);

}  // namespace engine
