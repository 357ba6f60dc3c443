/*
 * Registers the login manager as a component, with all behaviour inherited from UIManagerBase.
 */
#include "game/ui/UIManager_Login.h"

#include "engine/scene/ComponentRegistry.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(UIManager_Login);

}  // namespace quorvane
