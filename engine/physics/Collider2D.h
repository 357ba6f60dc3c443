// The common base of the 2D colliders: a contact shape on a scene object that
// follows the object's world position, rotation about z and scale. The
// PhysicsWorld sends contact-enter to the components of both objects when two
// colliders start to overlap (see PhysicsWorld.h); Physics2D answers shape
// queries against them. Only colliders that are active and enabled take part
// (switch one off with SetEnabled(false)).
#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/Shapes2D.h"
#include "engine/scene/Component.h"

namespace engine {

class Collider2D : public Component {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kAllLayers = -1;  // every bit set

    Vector2 offset{0, 0};           // the shape's centre in the object's local space
    bool isTrigger = false;         // kept for authoring; contacts are reported either way
    int layer = 0;                  // 0 .. 31
    int collidesWith = kAllLayers;  // bit mask of the layers this collider meets

    // The shape in world space, as it is now.
    virtual Shape2D WorldShape() const = 0;
    Aabb2D WorldBounds() const { return Bounds(WorldShape()); }
    bool OverlapPoint(Vector2 worldPoint) const { return Contains(WorldShape(), worldPoint); }
    bool Overlaps(const Collider2D& other) const { return engine::Overlaps(WorldShape(), other.WorldShape()); }

    // Active in the hierarchy and enabled: the collider is part of the world.
    bool TakesPart() const { return IsActiveAndEnabled(); }
    // Whether `mask` has this collider's layer.
    bool InMask(int mask) const;
    // A pair is tested only when each one's collidesWith includes the other's layer.
    static bool LayersMeet(const Collider2D& a, const Collider2D& b) {
        return a.InMask(b.collidesWith) && b.InMask(a.collidesWith);
    }

    void VisitFields(Fields& f) override;

    // Increases with every collider made in the process: the creation order
    // that contacts and queries follow.
    uint64_t CreationSerial() const { return m_serial; }

    Collider2D();
    ~Collider2D() override;

protected:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    // Counts the collider's activations, so that a pair that leaves the world
    // and comes back, even between two fixed steps, makes a new contact.
    uint32_t m_activation = 0;
    uint64_t m_serial = 0;
    const Scene* m_registeredIn = nullptr;  // the scene whose list holds this collider
};

}  // namespace engine
