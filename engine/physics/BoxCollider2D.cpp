/*
 * Turns a box's local size and offset into the world shape that contacts and queries test, and
 * checks the size when fields are read.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider2D);

Shape2D BoxCollider2D::WorldShape() const {
    const Transform& t = transform();
    const Vector3 scale = t.LossyScale();
    const Vector3 center = t.TransformPoint(Vector3(offset));
    // Half extents; fabs keeps them positive under a mirroring scale: size 2 at scale -3 gives 3.
    return BoxShape2D{
        center.xy(), {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f}, t.RotationZ()};
}

void BoxCollider2D::VisitFields(Fields& f) {
    Collider2D::VisitFields(f);
    f("size", size);
    if (f.mode() == Fields::Mode::Read && (size.x < 0 || size.y < 0)) f.Fail("size", "expected a size of 0 or more");
}

}  // namespace engine
