#include "engine/physics/Collider2D.h"

#include "engine/scene/Fields.h"

namespace engine {

bool Collider2D::InMask(int mask) const {
    if (layer < 0 || layer >= kLayerCount) return false;
    return (static_cast<uint32_t>(mask) >> layer) & 1u;
}

void Collider2D::OnEnable() { ++m_activation; }

void Collider2D::VisitFields(Fields& f) {
    f("offset", offset);
    f("isTrigger", isTrigger);
    f("layer", layer);
    f("collidesWith", collidesWith);
    if (f.mode() == Fields::Mode::Read && (layer < 0 || layer >= kLayerCount))
        f.Fail("layer", "expected a layer from 0 to 31");
}

}  // namespace engine
