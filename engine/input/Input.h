// Input of one frame as the game sees it: the primary pointer (a finger or the
// left mouse button) in screen pixels, origin bottom-left, and the back key.
// A backend fills it at the start of each frame.
#pragma once
#include "engine/core/Math.h"

namespace engine {

class Input {
public:
    static bool PointerDown() { return s_down; }      // went down this frame
    static bool PointerUp() { return s_up; }          // went up this frame
    static bool PointerHeld() { return s_held; }
    static Vector2 PointerPosition() { return s_position; }
    static bool BackKeyDown() { return s_back; }

    // Backend side.
    struct FrameInput {
        bool down = false, up = false, back = false;
        bool hasPosition = false;
        Vector2 position;
    };
    static void Apply(const FrameInput& in);
    static void Reset();

private:
    static inline bool s_down = false, s_up = false, s_held = false, s_back = false;
    static inline Vector2 s_position{};
};

}  // namespace engine
