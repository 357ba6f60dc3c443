// Pointer events of the UI. A component takes an event by deriving from the
// handler interface for it; the UI system (UISystem.h) sends each event to the
// first object, from the touched element up through its parents, that has an
// enabled component handling it.
//
//   down   when the pointer goes down on it
//   up     to the object that took the down, wherever the pointer is released
//   click  after a down and up on the same object (not once a drag has taken the pointer)
//   initialize potential drag  to the first drag handler above the pressed
//          element, when the pointer goes down (a gliding list stops under the finger)
//   begin drag / drag / end drag  to the first drag handler above the pressed
//          element, once the pointer has moved dragThreshold screen pixels
#pragma once
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

namespace engine {

struct PointerEventData {
    Vector2 position;          // screen pixels, origin lower left
    Vector2 pressPosition;     // where the pointer went down
    Vector2 delta;             // movement since the last event
    ObjectRef pointerCurrent;  // the topmost element under the pointer (none over nothing)
    ObjectRef pointerPress;    // the object that took the down (none once a drag took over)
    ObjectRef pointerDrag;     // the object that takes the drag events
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

// Whether `object` has an enabled component handling H.
template <class H>
bool HasEventHandler(const GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    for (const auto& c : object->Components())
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

// The first object from `object` up through its parents that handles H, or none.
template <class H>
GameObject* FindEventHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent())
        if (HasEventHandler<H>(o)) return o;
    return nullptr;
}

// Calls fn(handler) on every enabled component of `object` handling H; answers whether any did.
template <class H, class Fn>
bool ExecuteEvent(GameObject* object, Fn&& fn) {
    if (!object || !object->activeInHierarchy()) return false;
    bool handled = false;
    const ObjectRef guard = object;
    // By index: a handler may add components or destroy the object.
    for (size_t i = 0; guard && i < object->Components().size(); ++i) {
        Component* c = object->Components()[i].get();
        if (auto* h = dynamic_cast<H*>(c); h && c->IsActiveAndEnabled()) {
            fn(*h);
            handled = true;
        }
    }
    return handled;
}

}  // namespace engine
