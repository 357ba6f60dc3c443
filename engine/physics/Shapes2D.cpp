#include "engine/physics/Shapes2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/DetMath.h"

namespace engine {

namespace {

// The box's unit axes in world space.
struct Frame {
    Vector2 x, y;
};

Frame AxesOf(const BoxShape2D& box) {
    const float rad = box.angle * kDeg2Rad;
    const float c = mathf::Cos(rad), s = mathf::Sin(rad);
    return {{c, s}, {-s, c}};
}

// A world point in the box's own frame (centre at the origin, axes unturned).
Vector2 ToLocal(const BoxShape2D& box, const Frame& f, Vector2 world) {
    const Vector2 d = world - box.center;
    return {Vector2::Dot(d, f.x), Vector2::Dot(d, f.y)};
}

// Half the width of the box's shadow on the unit axis n.
float ProjectedRadius(const BoxShape2D& box, const Frame& f, Vector2 n) {
    return box.halfSize.x * std::fabs(Vector2::Dot(f.x, n)) + box.halfSize.y * std::fabs(Vector2::Dot(f.y, n));
}

// The point of the box nearest to a point given in the box's frame.
Vector2 ClampToBox(const BoxShape2D& box, Vector2 local) {
    return {std::clamp(local.x, -box.halfSize.x, box.halfSize.x), std::clamp(local.y, -box.halfSize.y, box.halfSize.y)};
}

// First time in [0, maxT] at which the point p + v t (|v| = 1) lies inside
// the circle of radius r about the origin, or none.
std::optional<float> RayToCircle(Vector2 p, Vector2 v, float r, float maxT) {
    const float b = Vector2::Dot(p, v);
    const float c = p.SqrLength() - r * r;
    if (c <= 0) return 0.f;
    if (b > 0) return std::nullopt;  // outside and moving away
    const float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    const float t = std::max(0.f, -b - std::sqrt(disc));
    if (t > maxT) return std::nullopt;
    return t;
}

// Box against box: on each of the four separating axes the gap between the
// shadows changes linearly with the distance travelled, so the boxes overlap
// exactly on the intersection of the four intervals of distance.
std::optional<float> CastBoxBox(const BoxShape2D& a, Vector2 dir, float maxT, const BoxShape2D& b) {
    const Frame fa = AxesOf(a), fb = AxesOf(b);
    const Vector2 axes[4] = {fa.x, fa.y, fb.x, fb.y};
    const Vector2 d = b.center - a.center;
    float enter = 0, exit = maxT;
    for (Vector2 n : axes) {
        const float reach = ProjectedRadius(a, fa, n) + ProjectedRadius(b, fb, n);
        const float gap = Vector2::Dot(d, n);  // shadow of b's centre relative to a's at distance 0
        const float speed = Vector2::Dot(dir, n);
        if (std::fabs(speed) < 1e-9f) {
            if (std::fabs(gap) > reach) return std::nullopt;
            continue;
        }
        float t1 = (gap - reach) / speed, t2 = (gap + reach) / speed;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit) return std::nullopt;
    }
    return enter;
}

// Box against circle: seen from the box, the circle's centre moves the other
// way and must reach the box grown by the radius with rounded corners.
std::optional<float> CastBoxCircle(const BoxShape2D& a, Vector2 dir, float maxT, const CircleShape2D& c) {
    const Frame fa = AxesOf(a);
    const Vector2 p = ToLocal(a, fa, c.center);
    const Vector2 v{-Vector2::Dot(dir, fa.x), -Vector2::Dot(dir, fa.y)};
    if ((p - ClampToBox(a, p)).SqrLength() <= c.radius * c.radius) return 0.f;

    // Slabs of the box grown by the radius on every side.
    const float ext[2] = {a.halfSize.x + c.radius, a.halfSize.y + c.radius};
    const float pos[2] = {p.x, p.y}, vel[2] = {v.x, v.y};
    float enter = 0, exit = maxT;
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(vel[i]) < 1e-9f) {
            if (std::fabs(pos[i]) > ext[i]) return std::nullopt;
            continue;
        }
        float t1 = (-ext[i] - pos[i]) / vel[i], t2 = (ext[i] - pos[i]) / vel[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit) return std::nullopt;
    }
    // Entering beside an edge is a hit; entering in a corner square is a hit
    // only if the line meets the rounded corner there.
    const Vector2 q = p + v * enter;
    if (std::fabs(q.x) > a.halfSize.x && std::fabs(q.y) > a.halfSize.y) {
        const Vector2 corner{std::copysign(a.halfSize.x, q.x), std::copysign(a.halfSize.y, q.y)};
        return RayToCircle(p - corner, v, c.radius, maxT);
    }
    return enter;
}

}  // namespace

bool Overlaps(const BoxShape2D& a, const BoxShape2D& b) {
    const Frame fa = AxesOf(a), fb = AxesOf(b);
    const Vector2 d = b.center - a.center;
    for (Vector2 n : {fa.x, fa.y, fb.x, fb.y})
        if (std::fabs(Vector2::Dot(d, n)) > ProjectedRadius(a, fa, n) + ProjectedRadius(b, fb, n)) return false;
    return true;
}

bool Overlaps(const CircleShape2D& a, const CircleShape2D& b) {
    const float r = a.radius + b.radius;
    return (b.center - a.center).SqrLength() <= r * r;
}

bool Overlaps(const BoxShape2D& a, const CircleShape2D& b) {
    const Frame fa = AxesOf(a);
    const Vector2 p = ToLocal(a, fa, b.center);
    return (p - ClampToBox(a, p)).SqrLength() <= b.radius * b.radius;
}

bool Overlaps(const CircleShape2D& a, const BoxShape2D& b) { return Overlaps(b, a); }

bool Overlaps(const Shape2D& a, const Shape2D& b) {
    return std::visit([](const auto& x, const auto& y) { return Overlaps(x, y); }, a, b);
}

bool Contains(const Shape2D& shape, Vector2 point) { return Overlaps(shape, Shape2D{CircleShape2D{point, 0}}); }

Aabb2D Bounds(const Shape2D& shape) {
    if (const auto* c = std::get_if<CircleShape2D>(&shape)) {
        const Vector2 r{c->radius, c->radius};
        return {c->center - r, c->center + r};
    }
    const auto& b = std::get<BoxShape2D>(shape);
    const Frame f = AxesOf(b);
    const Vector2 r{ProjectedRadius(b, f, {1, 0}), ProjectedRadius(b, f, {0, 1})};
    return {b.center - r, b.center + r};
}

std::optional<float> CastDistance(const BoxShape2D& box, Vector2 direction, float maxDistance, const Shape2D& target) {
    if (const auto* b = std::get_if<BoxShape2D>(&target)) return CastBoxBox(box, direction, maxDistance, *b);
    return CastBoxCircle(box, direction, maxDistance, std::get<CircleShape2D>(target));
}

}  // namespace engine
