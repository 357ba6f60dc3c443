#include "game/core/CameraResolution.h"

#include <limits>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(CameraResolution);

void CameraResolution::VisitFields(engine::Fields& f) {
    f("widthRatio", widthRatio);
    f("heightRatio", heightRatio);
}

engine::Rect CameraResolution::Letterbox(engine::Rect rect, float screenWidth, float screenHeight, float widthRatio,
                                         float heightRatio) {
    // 2. how much wider the screen is than the target
    const float a = (screenWidth / screenHeight) / (widthRatio / heightRatio);
    if (a < 1.f) {
        // 3. narrower: bars above and below
        rect.height = a;
        rect.y = (1.f - a) * 0.5f;
    } else {
        // 4. wider (or exact): bars left and right
        rect.width = 1.f / a;
        rect.x = (1.f - 1.f / a) * 0.5f;
    }
    return rect;
}

void CameraResolution::Awake() {
    engine::Camera* camera = gameObject()->GetComponent<engine::Camera>();
    engine::Platform* platform = engine::Platform::Current();
    if (camera && platform && platform->ScreenHeight() > 0 && heightRatio != 0) {
        // 1. the current viewport; 5. applied
        camera->rect = Letterbox(camera->rect, static_cast<float>(platform->ScreenWidth()),
                                 static_cast<float>(platform->ScreenHeight()), widthRatio, heightRatio);
    }
    // 6. the background camera: first to draw, solid black, renders nothing
    engine::GameObject* bg = scene().CreateObject("BGCam");
    auto* bgCam = bg->AddComponent<engine::Camera>();
    bgCam->depth = static_cast<float>(std::numeric_limits<int32_t>::min());
    bgCam->clearSolidColor = true;
    bgCam->backgroundColor = engine::Color::Black();
    bgCam->cullingMask = 0;
}

}  // namespace quorvane
