/*
 * Moves a content rectangle inside a view by writing its anchoredPosition, from drag events and
 * from LateUpdate. Both rectangles are measured in the view's local space, and CalculateOffset
 * tells how far the content falls short of the view's edges; the drag, the spring and the clamp
 * all work from that figure. Moves end in SetContentAnchoredPosition, which holds a disabled axis
 * still and raises onValueChanged. During a drag with inertia, LateUpdate measures the speed into
 * m_velocity; after the release it spends that speed on gliding or springing back.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ScrollRect);

namespace {

// How far content pulled `overStretching` past its end actually moves: the
// further it goes, the less it follows, never more than a view's size.
float RubberDelta(float overStretching, float viewSize) {
    // A view without size would divide by zero below; with 0 the content just stops at its end.
    if (viewSize <= 0) return 0;
    // Pulled 100 past the end of a 500 wide view: 1 - 1 / 1.11 is about 0.099, so the content
    // moves about 49.5.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards target (the usual game SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1, so a long frame cannot make the spring blow
    // up.
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the step crossed the target, as from 10 past 0 to -0.2. It lands on the target
    // instead, and output - target then leaves no speed.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float AxisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

void ScrollRect::VisitFields(Fields& f) {
    f("content", content);
    f("viewport", viewport);
    f("horizontal", horizontal);
    f("vertical", vertical);
    f("movementType", movementType);
    f("elasticity", elasticity);
    f("inertia", inertia);
    f("decelerationRate", decelerationRate);
    onEndDrag.Visit(f, "onEndDrag");
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

bool ScrollRect::ViewPoint(Vector2 screen, Vector2& local) {
    RectTransform* view = View();
    if (!view) return false;
    const Canvas* canvas = view->GetCanvas();
    // Without a canvas the screen point is used as the canvas point. When there is no view,
    // `local` is left as it was.
    local = view->CanvasToLocal(canvas ? canvas->ScreenToCanvas(screen) : screen);
    return true;
}

ScrollRect::Bounds ScrollRect::ViewBounds() {
    RectTransform* view = View();
    if (!view) return {};
    const Rect r = view->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c) return {};
    // Starts inside out, so the first corner replaces both ends.
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vector2 corner : c->CanvasCorners()) {
        // Corners are converted one by one, so scaled or turned content is measured by the box
        // around it in view space.
        const Vector2 p = view->CanvasToLocal(corner);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view is treated as filling it, around its pivot.
    const Bounds view_ = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        // Content 300 wide in a 400 view: with pivot 0 the min stays and the max gains 100; with
        // pivot 0.5 each side gains 50.
        const float excess = AxisOf(view_.Size(), axis) - AxisOf(b.Size(), axis);
        if (excess > 0) {
            const float pivot = AxisOf(c->pivot, axis);
            Axis(b.min, axis) -= excess * pivot;
            Axis(b.max, axis) += excess * (1 - pivot);
        }
    }
    return b;
}

// Gives the correction to add to a move of `delta` so that no gap opens between content and view.
// An axis that is disabled or still covers the view gets 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    Vector2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    const Bounds view = ViewBounds();
    Bounds c = ContentBounds();
    const bool enabledAxis[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabledAxis[axis]) continue;
        const float lo = AxisOf(c.min, axis) + AxisOf(delta, axis);
        const float hi = AxisOf(c.max, axis) + AxisOf(delta, axis);
        // View 0..400, content 0..1000: a delta of 50 gives lo = 50 and offset -50; a delta of
        // -650 gives hi = 350 and offset 50.
        if (lo > AxisOf(view.min, axis)) Axis(offset, axis) = AxisOf(view.min, axis) - lo;
        else if (hi < AxisOf(view.max, axis)) Axis(offset, axis) = AxisOf(view.max, axis) - hi;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    if (!horizontal) position.x = c->anchoredPosition.x;
    if (!vertical) position.y = c->anchoredPosition.y;
    // A move that changes nothing, such as a drag along a disabled axis, raises no event.
    if (position == c->anchoredPosition) return;
    c->anchoredPosition = position;
    onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() {
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    Vector2 out{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = AxisOf(c.Size(), axis) - AxisOf(view.Size(), axis);
        // With nothing hidden there is no range to divide by, so the answer is one of the two
        // ends.
        if (hidden <= 0) Axis(out, axis) = AxisOf(view.min, axis) > AxisOf(c.min, axis) ? 1.f : 0.f;
        else Axis(out, axis) = (AxisOf(view.min, axis) - AxisOf(c.min, axis)) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Bounds view = ViewBounds();
    const Bounds b = ContentBounds();
    Vector2 position = c->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = AxisOf(b.Size(), axis) - AxisOf(view.Size(), axis);
        // Value 0.25 with 600 hidden wants the content's min 150 before the view's. Values outside
        // 0..1 are not clamped here.
        const float wantedMin = AxisOf(view.min, axis) - AxisOf(value, axis) * hidden;
        Axis(position, axis) += wantedMin - AxisOf(b.min, axis);
    }
    SetContentAnchoredPosition(position);
    // A glide left running would carry the content away from the requested place in the next
    // LateUpdate.
    m_velocity = {0, 0};
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    const Vector2 current = normalizedPosition();
    const bool wasVertical = vertical;
    vertical = false;  // only the horizontal axis moves
    SetNormalizedPosition({value, current.y});
    vertical = wasVertical;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    if (IsActiveAndEnabled()) m_velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !content) return;
    // From where the finger went down, so the content follows it exactly.
    if (!ViewPoint(e.pressPosition, m_pointerStartLocal)) return;
    // OnDrag works from the two start values rather than summing deltas, so clamping in one event
    // does not shift the content against the finger in later ones.
    m_contentStartPosition = content->anchoredPosition;
    m_velocity = {0, 0};
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || !content) return;
    Vector2 local;
    if (!ViewPoint(e.position, local)) return;
    Vector2 position = m_contentStartPosition + (local - m_pointerStartLocal);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition);
    // Puts the content exactly at its end. Clamped stops here; Elastic then gives back part of the
    // pull: an offset of -100 in a 500 view leaves it about 49.5 past the end.
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Bounds view = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (AxisOf(offset, axis) != 0)
                Axis(position, axis) -= RubberDelta(AxisOf(offset, axis), AxisOf(view.Size(), axis));
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    if (!m_dragging) return;
    // Cleared first, so listeners already see IsDragging() as false.
    m_dragging = false;
    onEndDrag.Invoke();
}

void ScrollRect::OnDisable() {
    m_dragging = false;
    m_velocity = {0, 0};
    // The stored position is stale after a pause, and measuring from it would give a false speed.
    m_hasPrev = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    // dt is also a divisor in the speed measurement below.
    if (dt <= 0) return;
    const Vector2 offset = CalculateOffset({0, 0});
    if (!m_dragging && (offset != Vector2{0, 0} || m_velocity != Vector2{0, 0})) {
        Vector2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = Axis(m_velocity, axis);
            // The spring starts with the glide's own speed, so a flick past the end slows and
            // turns back without a jolt.
            if (movementType == MovementType::Elastic && AxisOf(offset, axis) != 0) {
                Axis(position, axis) = SmoothDamp(AxisOf(position, axis), AxisOf(position, axis) + AxisOf(offset, axis),
                                                  v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Raising to dt makes the slowing independent of the frame rate: at 0.135, a speed
                // of 1000 is 135 after one second at 30 or 60 frames. Under 1 unit per second it
                // counts as stopped.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                Axis(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        // A glide that ran past an end is put back in the same frame, before listeners hear of it.
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
        SetContentAnchoredPosition(position);
    }
    if (m_dragging && inertia && m_hasPrev) {
        const Vector2 fresh = (c->anchoredPosition - m_prevPosition) / dt;
        // At 60 frames per second about a sixth of the difference is taken each frame, which evens
        // out jerky input and lets the speed fade when the finger rests before lifting.
        m_velocity = m_velocity + (fresh - m_velocity) * std::min(1.f, dt * 10);
    }
    // Recorded outside drags too, so the first dragged frame has a recent position to compare
    // with.
    m_prevPosition = c->anchoredPosition;
    m_hasPrev = true;
}

}  // namespace engine
