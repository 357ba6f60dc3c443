// The UI manager of the login screen; it adds nothing to UIManagerBase.
#pragma once
#include "game/ui/UIManagerBase.h"

namespace quorvane {

class UIManager_Login : public UIManagerBase {};

}  // namespace quorvane
