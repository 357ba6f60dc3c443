/*
 * Builds the circle's world shape from the object's current transform and reports a negative
 * radius when fields are read.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CircleCollider2D);

Shape2D CircleCollider2D::WorldShape() const {
    const Transform& t = transform();
    const Vector3 scale = t.LossyScale();
    const Vector3 center = t.TransformPoint(Vector3(offset));
    // One radius must serve both axes, so radius 0.5 at scale (2, -3) becomes 0.5 * 3 = 1.5.
    return CircleShape2D{center.xy(), std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.y))};
}

void CircleCollider2D::VisitFields(Fields& f) {
    Collider2D::VisitFields(f);
    f("radius", radius);
    if (f.mode() == Fields::Mode::Read && radius < 0) f.Fail("radius", "expected a radius of 0 or more");
}

}  // namespace engine
