// The colliders that take part in a scene's contacts and queries, kept as they
// become active and enabled and dropped as they stop, so that neither the
// contact step nor a query has to look through every component of the scene.
// Colliders are listed in creation order (a serial given when the collider
// component is made), which is the order contacts and queries report them in.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class Collider2D;
class Scene;

class ColliderRegistry {
public:
    // The colliders of `scene` that take part now, in creation order. Valid
    // until a collider of that scene is enabled or disabled.
    static const std::vector<Collider2D*>& Of(const Scene& scene);

private:
    friend class Collider2D;
    static void Add(const Scene& scene, Collider2D* collider);
    static void Remove(const Scene& scene, Collider2D* collider);
};

}  // namespace engine
