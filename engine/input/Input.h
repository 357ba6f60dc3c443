// Input of one frame as the game sees it: the primary pointer (a finger or the
// left mouse button) in screen pixels, origin bottom-left, the back key, and
// the keys and gamepad buttons that move the UI's focus and confirm it
// (engine/ui/UIFocus.h). A backend fills it at the start of each frame.
#pragma once
#include "engine/core/Math.h"

namespace engine {

// A move of the UI's focus: to the nearest element in a direction, or to the
// next or previous one in reading order (Tab, Shift+Tab).
enum class Navigation { None, Up, Down, Left, Right, Next, Previous };

class Input {
public:
    static bool PointerDown() { return s_down; }  // went down this frame
    static bool PointerUp() { return s_up; }      // went up this frame
    static bool PointerHeld() { return s_held; }
    static Vector2 PointerPosition() { return s_position; }
    static bool BackKeyDown() { return s_back; }
    // Enter, Space, a gamepad's A: the focused element is pressed, or with none a tap.
    static bool SubmitDown() { return s_submit; }
    static Navigation NavigationDown() { return s_navigation; }
    // Whether this frame's pointer came from a person's pointer (not a tap made from a key).
    static bool PointerFromDevice() { return s_pointerFromDevice; }

    // Backend side.
    struct FrameInput {
        bool down = false, up = false, back = false;
        bool hasPosition = false;
        Vector2 position;
        bool submit = false;
        Navigation navigation = Navigation::None;
    };
    static void Apply(const FrameInput& in);
    static void Reset();
    // A tap at a screen point in this frame, made from a key (the UI's focus
    // turns a confirm with nothing focused into one, so Space fires in play).
    static void InjectTap(Vector2 screenPosition);

private:
    static inline bool s_down = false, s_up = false, s_held = false, s_back = false;
    static inline bool s_submit = false, s_pointerFromDevice = false;
    static inline Navigation s_navigation = Navigation::None;
    static inline Vector2 s_position{};
};

}  // namespace engine
