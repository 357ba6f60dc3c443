// A scroll view: dragging moves `content` inside `viewport` (this object's
// rectangle when not set), horizontally by default. Elastic movement lets the
// content be pulled past its ends with growing resistance and springs it back
// (over about `elasticity` seconds of real time) once the drag ends; with
// inertia it glides on after a flick, slowing by decelerationRate per second;
// a finger put down on it stops the glide, as a touch list does on a phone.
//
// normalizedPosition: 0 shows the content's left (bottom) end, 1 its right (top) end.
// onValueChanged(normalizedPosition) after every move; onEndDrag when a drag ends.
#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = false;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;

    Event<Vector2> onValueChanged;
    UIEvent onEndDrag;

    void VisitFields(Fields& f) override;

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value);
    Vector2 velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = {0, 0}; }
    bool IsDragging() const { return m_dragging; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

protected:
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
    };
    RectTransform* View() const;
    bool ViewPoint(Vector2 screen, Vector2& local);
    Bounds ViewBounds();
    Bounds ContentBounds();
    Vector2 CalculateOffset(Vector2 delta);
    void SetContentAnchoredPosition(Vector2 position);

    Vector2 m_pointerStartLocal;
    Vector2 m_contentStartPosition;
    Vector2 m_prevPosition;
    Vector2 m_velocity;
    bool m_dragging = false;
    bool m_hasPrev = false;
};

}  // namespace engine
