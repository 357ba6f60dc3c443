// A round collider: `radius` about `offset` in the object's local space. The
// radius grows with the larger of the object's |x| and |y| scale.
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;

    Shape2D WorldShape() const override;
    void VisitFields(Fields& f) override;
};

}  // namespace engine
