/*
 * Registers the component and names its fields for visitors; the per-renderer float and colour
 * properties are not among them.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SpriteRenderer);

void SpriteRenderer::VisitFields(Fields& f) {
    f("sprite", sprite);
    f("color", color);
    f("material", material);
    f("sortingOrder", sortingOrder);
    f("flipX", flipX);
    f("flipY", flipY);
}

}  // namespace engine
