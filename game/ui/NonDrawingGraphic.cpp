/*
 * Registers the component; its behaviour is inline in the class.
 */
#include "game/ui/NonDrawingGraphic.h"

#include "engine/scene/ComponentRegistry.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(NonDrawingGraphic);

}  // namespace quorvane
