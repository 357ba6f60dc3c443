// The root of a UI tree. A canvas has a reference resolution (1080 x 1920,
// portrait) and is scaled to the view: the scale factor blends between
// fitting the width and fitting the height (matchWidthOrHeight 0 = width,
// 1 = height, in log space), and the canvas then measures
// screen size / scale factor in canvas pixels.
//
// Canvas coordinates: canvas pixels, origin at the lower left, y up — the
// same orientation as screen pixels (engine/input/Input.h). A root canvas
// object sits at the centre of that space, so the Transform positions of its
// elements read directly in canvas pixels.
//
// Several canvases draw and take touches in sortingOrder (higher on top);
// inside one canvas later siblings are on top of earlier ones.
#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    void VisitFields(Fields& f) override;

    // Screen pixels per canvas pixel for the current view (Platform::Current()).
    float ScaleFactor() const;
    // Width and height of the canvas in canvas pixels.
    Vector2 Size() const;

    Vector2 ScreenToCanvas(Vector2 screen) const { return screen / ScaleFactor(); }
    Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * ScaleFactor(); }
    // Where a world position of the game shows on this canvas, through the
    // game camera (Camera::Main()). False when there is no main camera.
    bool WorldToCanvasPoint(Vector3 world, Vector2& canvasPoint) const;

    // The scale factor for a screen of that size.
    static float ScaleFactorFor(Vector2 screen, Vector2 reference, float match);
    // The first active canvas of the current scene, in hierarchy order, or none.
    static Canvas* Main();
};

}  // namespace engine
