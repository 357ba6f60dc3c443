// A rectangular collider: `size` about `offset` in the object's local space,
// turned with the object and stretched by its scale.
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D final : public Collider2D {
public:
    Vector2 size{1, 1};

    Shape2D WorldShape() const override;
    void VisitFields(Fields& f) override;
};

}  // namespace engine
