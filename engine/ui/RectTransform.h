// The layout rectangle of a UI element. It lives beside the object's Transform
// (which keeps the local scale and rotation) and places the element inside its
// parent's rectangle:
//
//   anchorMin/anchorMax  fractions of the parent rectangle the element hangs from
//   pivot                the point of the element (0..1 of its size) that sits at
//                        anchoredPosition, measured from the anchors
//   sizeDelta            the size beyond what the anchors span
//   offsetMin/offsetMax  the lower-left / upper-right corners relative to their
//                        anchors (another view of anchoredPosition + sizeDelta)
//
// The Transform's local position and the anchored position stay in step: the
// layout writes the local position, and a move of the Transform (a transform
// tween, SetPosition) is taken into the anchored position at once, so that
// whichever of the two was written last holds. Canvas coordinates
// are canvas pixels with the origin at the lower left (see Canvas.h).
#pragma once
#include <array>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas;

class RectTransform : public Component, public TransformListener {
public:
    ~RectTransform() override;

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    void VisitFields(Fields& f) override;

    Vector2 offsetMin() const { return anchoredPosition - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y}; }
    Vector2 offsetMax() const {
        return anchoredPosition + Vector2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
    }
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Stretches over the whole parent (anchors 0..1) with these corner offsets.
    void Stretch(Vector2 offsetMinValue = {0, 0}, Vector2 offsetMaxValue = {0, 0});

    // The element's rectangle in its own space (origin at the pivot).
    Rect rect() const;
    Vector2 Size() const {
        Rect r = rect();
        return {r.width, r.height};
    }

    // Local position of the pivot in the parent (moves anchoredPosition to match).
    void SetLocalPosition(Vector3 local);
    // Position of the pivot in canvas coordinates, and placing it there.
    Vector2 CanvasPosition();
    void SetCanvasPosition(Vector2 canvasPoint);
    // The four corners in canvas coordinates: lower left, upper left, upper right, lower right.
    std::array<Vector2, 4> CanvasCorners();
    // Canvas point to this element's own space, and whether it lies inside the rectangle.
    Vector2 CanvasToLocal(Vector2 canvasPoint);
    bool ContainsCanvasPoint(Vector2 canvasPoint);

    // The canvas this element belongs to (the nearest Canvas up the hierarchy), or none.
    Canvas* GetCanvas() const;
    // The layout rectangle of the parent object, or none.
    RectTransform* ParentRect() const;

    // Brings the Transforms of this element and its ancestors in step with
    // their layout. Every query above does it first; call it before reading
    // the Transform's position of a UI element directly.
    void Sync();
    // The world position of the pivot once laid out, found without bringing
    // any Transform in step: reading it changes nothing (what Sync and then
    // the Transform's position would give).
    Vector3 LaidOutPosition() const;

    void OnPositionWritten(Vector3 localPosition) override;

protected:
    void Awake() override { Sync(); }

private:
    void SyncSelf();
    // The local position the layout gives `object`.
    static Vector3 LaidOutLocalPosition(const GameObject& object);
    void Listen();
    Rect ParentRectValue() const;
    Vector2 AnchorReference(const Rect& parent) const;
    bool m_writing = false;  // the layout itself is writing the Transform
};

}  // namespace engine
