// Turns the frame's pointer (engine::Input) into UI pointer events for the
// topmost element that takes touches (see PointerEvents.h), and lists what the
// UI draws. Add it to the engine once:
//
//   engine.AddSystem<engine::UISystem>();
//
// Hit testing: canvases in sortingOrder (higher on top), inside a canvas the
// later element in hierarchy order on top; an element takes a touch when its
// Graphic is enabled with raycastTarget, its object active, the point inside
// its rectangle (rotation and scale applied) and inside the masks above it
// (outside them for a graphic drawn with an inverted stencil test).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIFocus.h"

namespace engine {

class UISystem : public System {
public:
    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The most recently made system that still exists.
    static UISystem* Current();

    void OnInput() override;
    // The focus follows what the frame changed (a dialog that opened).
    void OnLateFrame(float deltaTime, float unscaledDeltaTime) override;
    void OnShutdown() override;

    // One frame of the primary pointer, in screen pixels (OnInput passes engine::Input's).
    void ProcessPointer(bool down, bool held, bool up, Vector2 screenPosition);

    // The topmost element taking touches at a screen point, or none; and every one, topmost first.
    Graphic* Raycast(Vector2 screenPosition) const;
    std::vector<Graphic*> RaycastAll(Vector2 screenPosition) const;
    // Whether the pointer was over an element taking touches in the last processed frame
    // (false in frames without a finger on the screen).
    bool PointerOverUI() const { return m_overUI; }
    bool IsPressing() const { return m_pressed; }

    // Pointer down, up and click on `target` itself, as a finger pressed on it would send
    // (automation). False, sending nothing, when it is inactive or has no click handler.
    static bool Click(GameObject* target);

    // The keyboard's and gamepad's focus, moved and pressed before the pointer each frame.
    UIFocus& Focus() { return m_focus; }
    const UIFocus& Focus() const { return m_focus; }
    // Every active object of the root canvases, in drawing order (parents before children).
    std::vector<GameObject*> ObjectsInDrawOrder() const;
    // Called with the button's object just before every click is sent, whether a
    // finger made it or Click did (a replay records them); none to stop.
    static void SetClickObserver(std::function<void(GameObject*)> observer);

    // Screen pixels the pointer must move before a drag begins.
    float dragThreshold = 10;

    // What the UI draws, in drawing order, in canvas coordinates. Graphics with
    // no triangles are left out, except labels (a text renderer draws their Lines()).
    struct DrawItem {
        Graphic* graphic = nullptr;
        UIMesh mesh;
        UIMaterial material;
        std::string sprite;          // Image sprite key, if any
        bool writesStencil = false;  // a mask's graphic
        bool visible = true;         // false: a mask graphic that only writes the stencil
    };
    std::vector<DrawItem> BuildDrawList() const;

private:
    void Press(Vector2 position, GameObject* hit);
    void Drag(Vector2 position);
    void Release(Vector2 position, GameObject* hit);

    PointerEventData m_event;
    Vector2 m_lastPosition;
    bool m_pressed = false;
    bool m_overUI = false;
    UISystem* m_previous = nullptr;
    UIFocus m_focus{*this};
};

}  // namespace engine
