/*
 * Derives the canvas scale from the platform's screen size and uses it to place game positions in
 * canvas pixels. The screen size is read again on each call and nothing is cached, so a resized
 * view takes effect at once. ScaleFactorFor holds the formula the rest relies on.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DetMath.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas);

void Canvas::VisitFields(Fields& f) {
    f("referenceResolution", referenceResolution);
    f("matchWidthOrHeight", matchWidthOrHeight);
    f("sortingOrder", sortingOrder);
}

// Blending in logarithms lets doubling and halving cancel out: a screen twice the reference width
// at equal height gives logs 1 and 0, so match 0.5 answers 2^0.5, about 1.41. Sizes of zero or
// less answer 1.
float Canvas::ScaleFactorFor(Vector2 screen, Vector2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.f;
    const float logW = mathf::Log2(screen.x / reference.x);
    const float logH = mathf::Log2(screen.y / reference.y);
    return mathf::Exp2(mathf::LerpUnclamped(logW, logH, mathf::Clamp01(match)));
}

namespace {
Vector2 ScreenSize() {
    const Platform* p = Platform::Current();
    return p ? Vector2{static_cast<float>(p->ScreenWidth()), static_cast<float>(p->ScreenHeight())} : Vector2{0, 0};
}
}  // namespace

float Canvas::ScaleFactor() const { return ScaleFactorFor(ScreenSize(), referenceResolution, matchWidthOrHeight); }

Vector2 Canvas::Size() const {
    const Vector2 screen = ScreenSize();
    // Dividing here would give a canvas with no width or height.
    if (screen.x <= 0 || screen.y <= 0) return referenceResolution;
    return screen / ScaleFactor();
}

bool Canvas::WorldToCanvasPoint(Vector3 world, Vector2& canvasPoint) const {
    const Camera* camera = Camera::Main();
    const Vector2 screen = ScreenSize();
    if (!camera) return false;
    canvasPoint = ScreenToCanvas(camera->WorldToScreenPoint(world, screen.x, screen.y));
    return true;
}

Canvas* Canvas::Main() {
    Scene* scene = Scene::Current();
    return scene ? scene->FindComponent<Canvas>() : nullptr;
}

}  // namespace engine
