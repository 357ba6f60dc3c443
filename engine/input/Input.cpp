/*
 * Keeps the current input in static fields. Apply overwrites the one-frame flags, while held and
 * position last across frames, so InjectTap has to run after Apply in the same frame or its tap is
 * lost.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::Apply(const FrameInput& in) {
    s_down = in.down;
    s_up = in.up;
    s_back = in.back;
    s_submit = in.submit;
    s_navigation = in.navigation;
    s_pointerFromDevice = in.down || in.up;
    if (in.hasPosition) s_position = in.position;
    if (in.down) s_held = true;
    // Tested after down, so a press and release within one frame ends as not held.
    if (in.up) s_held = false;
}

void Input::InjectTap(Vector2 screenPosition) {
    if (s_held) return;  // a finger already on the screen: its press goes on
    s_down = s_up = true;
    s_position = screenPosition;
}

void Input::Reset() {
    s_down = s_up = s_held = s_back = s_submit = s_pointerFromDevice = false;
    s_navigation = Navigation::None;
    s_position = {};
}

}  // namespace engine
