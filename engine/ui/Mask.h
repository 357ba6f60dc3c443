// Clips the graphics below it to its own rectangle (the shape of the graphic
// beside it, drawn into the stencil). Graphics under a mask draw and take
// touches only inside it; a graphic whose material compares the stencil with
// NotEqual (an inverted mask image) draws and takes touches only outside it.
// showMaskGraphic false writes the stencil without showing the mask's own graphic.
#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Mask : public Component {
public:
    bool showMaskGraphic = true;

    void VisitFields(Fields& f) override;
    // Whether a canvas point lies inside the mask's rectangle.
    bool Contains(Vector2 canvasPoint) const;
};

}  // namespace engine
