/*
 * Registers SymbolLabel as a scene component; the class adds nothing else.
 */
#include "game/ui/SymbolLabel.h"

#include "engine/scene/ComponentRegistry.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(SymbolLabel);

}  // namespace quorvane
