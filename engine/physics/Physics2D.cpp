/*
 * Answers point, circle and box queries by testing the current scene's participating colliders one
 * by one, in creation order. The queries share one filtered walk. The single-hit casts take the
 * first result of the full, sorted box cast, so they cost as much as it does. Without a current
 * scene nothing is found.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>

#include "engine/physics/ColliderRegistry.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

template <class Fn>
void ForEachCollider(int layerMask, Fn&& fn) {
    Scene* scene = Scene::Current();
    if (!scene) return;
    // The registry's list changes when a collider is enabled or disabled;
    // callbacks here only read, so the list can be walked as it is.
    for (Collider2D* collider : ColliderRegistry::Of(*scene))
        if (collider->TakesPart() && collider->InMask(layerMask)) fn(collider);
}

}  // namespace

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    Collider2D* found = nullptr;
    ForEachCollider(layerMask, [&](Collider2D* c) {
        // The walk has no early exit; testing `found` first keeps the earliest made collider and
        // skips the shape test for the rest.
        if (!found && c->OverlapPoint(point)) found = c;
    });
    return found;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, int layerMask) {
    const Shape2D circle = CircleShape2D{center, std::max(0.f, radius)};
    std::vector<Collider2D*> out;
    ForEachCollider(layerMask, [&](Collider2D* c) {
        if (Overlaps(circle, c->WorldShape())) out.push_back(c);
    });
    return out;
}

std::vector<CastHit2D> Physics2D::CastBoxAll(Vector2 center, Vector2 size, float angle, Vector2 direction,
                                             float distance, int layerMask) {
    const BoxShape2D box{center, {std::max(0.f, size.x) * 0.5f, std::max(0.f, size.y) * 0.5f}, angle};
    // Without a direction the box stays where it is and only what it overlaps is hit.
    const float length = direction.Length();
    // Unit length makes `distance` count in world units: direction (0, 2) with distance 30 reaches
    // 30, not 60. The length test avoids dividing by zero.
    const Vector2 unit = length > 0 ? direction / length : Vector2{};
    const float reach = length > 0 ? std::max(0.f, distance) : 0.f;
    std::vector<CastHit2D> hits;
    ForEachCollider(layerMask, [&](Collider2D* c) {
        if (auto d = CastDistance(box, unit, reach, c->WorldShape())) hits.push_back({c, *d});
    });
    // Hits arrive in creation order, and a stable sort keeps that order among equal distances,
    // such as several colliders overlapped at the start.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const CastHit2D& a, const CastHit2D& b) { return a.distance < b.distance; });
    return hits;
}

CastHit2D Physics2D::CastBox(Vector2 center, Vector2 size, float angle, Vector2 direction, float distance,
                             int layerMask) {
    auto hits = CastBoxAll(center, size, angle, direction, distance, layerMask);
    // With no hit the collider stays null, so the result converts to false.
    return hits.empty() ? CastHit2D{} : hits.front();
}

CastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    return CastBox(origin, {0, 0}, 0, direction, distance, layerMask);
}

}  // namespace engine
