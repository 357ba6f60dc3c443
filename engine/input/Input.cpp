/*
 * Replaces the press, release and back flags on each Apply, while held state and position persist;
 * release wins over press.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::Apply(const FrameInput& in) {
    s_down = in.down;
    s_up = in.up;
    s_back = in.back;
    if (in.hasPosition) s_position = in.position;
    if (in.down) s_held = true;
    if (in.up) s_held = false;
}

void Input::Reset() {
    s_down = s_up = s_held = s_back = false;
    s_position = {};
}

}  // namespace engine
