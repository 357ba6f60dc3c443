/*
 * Registers the InputManager component type with the engine's component registry.
 */
#include "game/core/InputManager.h"

#include "engine/scene/ComponentRegistry.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(InputManager);

}  // namespace quorvane
