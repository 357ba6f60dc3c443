/*
 * Registers the component and exposes its sorting order to field visitors by name.
 */
#include "engine/render/SortingOverride.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SortingOverride);

void SortingOverride::VisitFields(Fields& f) { f("sortingOrder", sortingOrder); }

}  // namespace engine
