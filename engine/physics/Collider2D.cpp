/*
 * Enters a collider in its scene's registry on enable and takes it out on disable, destroy or
 * destruction; m_registeredIn keeps either from being done twice in a row.
 */
#include "engine/physics/Collider2D.h"

#include "engine/physics/ColliderRegistry.h"
#include "engine/scene/Fields.h"

namespace engine {

bool Collider2D::InMask(int mask) const {
    if (layer < 0 || layer >= kLayerCount) return false;
    // Unsigned, so mask -1 shifts in zeros; mask 5 accepts layers 0 and 2.
    return (static_cast<uint32_t>(mask) >> layer) & 1u;
}

Collider2D::Collider2D() {
    static uint64_t made = 0;
    m_serial = ++made;
}

// The registry holds raw pointers, so the entry must go before the object does.
Collider2D::~Collider2D() { OnDisable(); }

void Collider2D::OnEnable() {
    ++m_activation;
    if (m_registeredIn) return;
    m_registeredIn = &scene();
    ColliderRegistry::Add(*m_registeredIn, this);
}

void Collider2D::OnDisable() {
    if (!m_registeredIn) return;
    ColliderRegistry::Remove(*m_registeredIn, this);
    m_registeredIn = nullptr;
}

void Collider2D::OnDestroy() { OnDisable(); }

void Collider2D::VisitFields(Fields& f) {
    f("offset", offset);
    f("isTrigger", isTrigger);
    f("layer", layer);
    f("collidesWith", collidesWith);
    if (f.mode() == Fields::Mode::Read && (layer < 0 || layer >= kLayerCount))
        f.Fail("layer", "expected a layer from 0 to 31");
}

}  // namespace engine
