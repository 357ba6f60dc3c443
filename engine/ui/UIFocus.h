// The focus of the UI for the keyboard, a gamepad or a single switch: one of
// the buttons a finger could press now, which Enter, Space or the gamepad's A
// presses, and which the arrows, the d-pad or the stick move to the nearest
// button in that direction (Tab and Shift+Tab: the next and previous one in
// reading order). The UI system runs it each frame before the pointer.
//
// The buttons it offers are the elements with a click handler whose centre a
// touch would reach now: a dialog's dim covers the buttons below it, so the
// focus stays in the topmost dialog, and a hidden or moving-away button drops
// out. While the player has not moved it, the focus sits on the element
// marked FocusDefault (the topmost one), else the first in reading order, and
// follows the screen as it changes. With no button to press, a confirm is a
// tap at the centre of the screen: Space and A fire in play.
//
// It is shown (Visible) from the first key or gamepad button on and hidden
// again by the mouse or a finger; the game draws it (game/ui/FocusRingUI).
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

namespace engine {

class UISystem;

class UIFocus {
public:
    explicit UIFocus(UISystem& ui) : m_ui(ui) {}

    // One frame's input: the keys of engine::Input move or press the focus.
    void Update();
    // After the frame has changed the screen: a focus that can no longer be
    // pressed goes, and one the player has not moved follows the default.
    void Refresh();

    // The focused element (none when nothing can be pressed), and whether to draw it.
    GameObject* Focused() const { return m_focused.Get(); }
    bool Visible() const { return m_visible; }
    // Whether the player moved the focus himself (else it follows the screen's default).
    bool ChosenByPlayer() const { return m_chosen; }
    // While a screen is on its way (buttons popping in before the one the keys
    // are meant for), only an element marked FocusDefault takes the focus by
    // default, and the first one that does ends the wait; until then Enter,
    // Space and A press nothing, and an arrow or Tab still picks a button.
    void WithholdDefault(bool withheld) { m_withheld = withheld; }
    bool DefaultWithheld() const { return m_withheld; }

    // The elements that can take the focus now, in drawing order (the topmost last).
    std::vector<GameObject*> Candidates() const;
    // The screen rectangle of an element (its corners' bounds), in screen pixels.
    static Rect ScreenRect(GameObject* element);

private:
    GameObject* Follow(const std::vector<GameObject*>& candidates);
    GameObject* DefaultOf(const std::vector<GameObject*>& candidates) const;
    GameObject* Move(const std::vector<GameObject*>& candidates, Navigation where) const;
    bool Reachable(GameObject* element) const;

    UISystem& m_ui;
    ObjectRef m_focused;
    bool m_visible = false;
    bool m_chosen = false;
    bool m_withheld = false;
};

}  // namespace engine
