// The input component singleton of the scene. It has no behaviour of its own.
#pragma once
#include "game/core/BaseSingleton.h"

namespace quorvane {

class InputManager : public BaseComponentSingleton<InputManager> {};

}  // namespace quorvane
