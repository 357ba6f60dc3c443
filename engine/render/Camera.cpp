/*
 * Converts between world units and screen pixels through the camera's viewport, and searches the
 * current scene for the main camera. Both conversions pass through a 0..1 position inside the
 * viewport and share HalfWidth, so they stay inverse only if changed together. The camera's
 * position enters the maths, its rotation and scale do not.
 */
#include "engine/render/Camera.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera);

void Camera::VisitFields(Fields& f) {
    f("rect", rect);
    f("orthographicSize", orthographicSize);
    f("depth", depth);
    f("backgroundColor", backgroundColor);
    f("clearSolidColor", clearSolidColor);
    // The mask travels as a signed int: all bits set goes out as -1 and casts back to the same
    // bits. The copy back lets a value written by the visitor reach the field.
    int mask = static_cast<int>(cullingMask);
    f("cullingMask", mask);
    cullingMask = static_cast<uint32_t>(mask);
    f("isMain", isMain);
}

Camera* Camera::Main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    // The first main camera in hierarchy order, found without making a list
    // (particles that follow a UI target ask for it every frame).
    struct Search {
        static Camera* In(GameObject* object) {
            // An inactive object ends the search of its whole subtree.
            if (!object->activeInHierarchy()) return nullptr;
            for (const auto& c : object->Components())
                if (auto* camera = dynamic_cast<Camera*>(c.get());
                    camera && camera->isMain && camera->IsActiveAndEnabled())
                    return camera;
            for (size_t i = 0; i < object->ChildCount(); ++i)
                if (Camera* camera = In(object->Child(i))) return camera;
            return nullptr;
        }
    };
    for (GameObject* root : scene->Roots())
        if (Camera* camera = Search::In(root)) return camera;
    return nullptr;
}

// A full viewport on 1080 x 1920 with size 9.6 gives 9.6 * 1080 / 1920 = 5.4.
float Camera::HalfWidth(float screenWidth, float screenHeight) const {
    const float w = screenWidth * rect.width, h = screenHeight * rect.height;
    return h > 0 ? orthographicSize * w / h : 0;
}

Vector2 Camera::WorldToScreenPoint(Vector3 world, float sw, float sh) const {
    const Vector3 c = gameObject()->transform().Position();
    const float vw = sw * rect.width, vh = sh * rect.height;
    const float halfW = HalfWidth(sw, sh);
    // A zero extent yields 0.5, the viewport's centre, instead of a division by zero.
    const float nx = halfW > 0 ? (world.x - c.x) / (2 * halfW) + 0.5f : 0.5f;
    const float ny = orthographicSize > 0 ? (world.y - c.y) / (2 * orthographicSize) + 0.5f : 0.5f;
    return {sw * rect.x + nx * vw, sh * rect.y + ny * vh};
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen, float sw, float sh) const {
    const Vector3 c = gameObject()->transform().Position();
    const float vw = sw * rect.width, vh = sh * rect.height;
    const float nx = vw > 0 ? (screen.x - sw * rect.x) / vw : 0.5f;
    const float ny = vh > 0 ? (screen.y - sh * rect.y) / vh : 0.5f;
    // The depth is lost on the way to the screen, so z comes back as 0.
    return {c.x + (nx - 0.5f) * 2 * HalfWidth(sw, sh), c.y + (ny - 0.5f) * 2 * orthographicSize, 0};
}

}  // namespace engine
