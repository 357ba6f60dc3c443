// Shape queries against the colliders of the current scene that take part
// (active and enabled), in world space. Results are plain pointers for use at
// once; hold a Ref<Collider2D> to keep one across frames. Every query takes an
// optional layer mask (a bit per layer, all by default).
//
//   if (auto hit = engine::Physics2D::CastBox(pos, {0.4f, 1.2f}, 0, {0, 1}, 30))
//       ... hit.collider is the first thing the box would touch, hit.distance away
#pragma once
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"

namespace engine {

struct CastHit2D {
    Collider2D* collider = nullptr;
    float distance = 0;  // how far the shape travelled before touching; 0 if it started inside
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The first collider (in creation order) that contains the point, or nullptr.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = Collider2D::kAllLayers);
    // Every collider that overlaps the circle, in creation order.
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius,
                                                     int layerMask = Collider2D::kAllLayers);

    // Moves a box of `size` about `center`, turned by `angle` degrees, along
    // `direction` for up to `distance`, and reports what it touches: all hits
    // nearest first (ties in creation order), or just the first.
    static std::vector<CastHit2D> CastBoxAll(Vector2 center, Vector2 size, float angle, Vector2 direction,
                                             float distance = kInfinity, int layerMask = Collider2D::kAllLayers);
    static CastHit2D CastBox(Vector2 center, Vector2 size, float angle, Vector2 direction, float distance = kInfinity,
                             int layerMask = Collider2D::kAllLayers);
    // A cast of a point: the line from `origin` along `direction`.
    static CastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                             int layerMask = Collider2D::kAllLayers);
};

}  // namespace engine
