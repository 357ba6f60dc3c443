// Letterboxes the game camera to a fixed aspect ratio and adds the "BGCam"
// camera that paints the bars outside the game viewport black.
#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace quorvane {

class CameraResolution : public engine::Component {
public:
    float widthRatio = 9;
    float heightRatio = 16;

    void VisitFields(engine::Fields& f) override;

    // The viewport rectangle for a screen of that size, from the camera's current one.
    static engine::Rect Letterbox(engine::Rect viewport, float screenWidth, float screenHeight, float widthRatio,
                                  float heightRatio);

protected:
    void Awake() override;
};

}  // namespace quorvane
