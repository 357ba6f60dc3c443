/*
 * Turns anchors, pivot, anchored position and size into a rectangle and a Transform local
 * position, and takes outside moves of the Transform back into anchoredPosition. Both directions
 * meet in AnchorReference, the point of the parent's rectangle that anchoredPosition is measured
 * from: layout adds it, a write-back subtracts it. Sizes are worked out on demand up the parents
 * and not stored, while Sync writes positions from the root down. m_writing tells the layout's own
 * writes from foreign ones. A canvas at the scene root is the exception: its size and place come
 * from the Canvas, not from the fields here.
 */
#include "engine/ui/RectTransform.h"

#include <string_view>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform);

RectTransform::~RectTransform() {
    // Lets go of the Transform only while it still points here, so a listener set since then stays
    // in place.
    if (GameObject* o = gameObject(); o && o->transform().Listener() == this) o->transform().SetListener(nullptr);
}

void RectTransform::Listen() {
    Transform& t = gameObject()->transform();
    if (t.Listener() != this) t.SetListener(this);
}

void RectTransform::OnPositionWritten(Vector3 local) {
    // SyncSelf and SetLocalPosition raise this flag once anchoredPosition already matches the
    // value being written, so there is nothing to take in.
    if (m_writing) return;
    GameObject* object = gameObject();
    if (object->GetComponent<Canvas>() && !object->Parent()) return;  // a root canvas places itself
    // The inverse of SyncSelf. With a parent rectangle from x = -200 and both anchors at 0, the
    // reference is -200, so a local x of -150 becomes an anchored x of 50.
    anchoredPosition = Vector2{local.x, local.y} - AnchorReference(ParentRectValue());
}

void RectTransform::VisitFields(Fields& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("pivot", pivot);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta);
    // Corner offsets can be authored instead of (or after) position and size.
    if (f.mode() == Fields::Mode::Read) {
        // Taken after the plain fields because the setters work from the pivot, position and size
        // read above. Each setter leaves the other corner alone, so authoring both gives exactly
        // those two corners.
        for (const char* name : {"offsetMin", "offsetMax"}) {
            const nlohmann::json* s = f.Take(name);
            if (!s) continue;
            // Wrapped in a one-field object so that the ordinary Vector2 reader can parse it; a
            // failure is then reported under the offset's own name.
            const nlohmann::json slot{{"v", *s}};
            Fields sub = Fields::Reader(slot);
            Vector2 value;
            sub("v", value);
            if (!sub.Errors().empty()) f.Fail(name, "expected [x, y]");
            else if (std::string_view(name) == "offsetMin") SetOffsetMin(value);
            else SetOffsetMax(value);
        }
    }
}

// Moves the lower-left corner and holds the upper-right one. With pivot 0.5, size 100 and position
// 0, raising offsetMin from -50 to -30 gives size 80 and position 10, and offsetMax is still 10 +
// 40 = 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 diff = value - offsetMin();
    sizeDelta -= diff;
    anchoredPosition += Vector2{diff.x * (1 - pivot.x), diff.y * (1 - pivot.y)};
}

// The mirror case: the position moves by the pivot's share of the growth, which cancels out in
// offsetMin, so the lower-left corner holds.
void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 diff = value - offsetMax();
    sizeDelta += diff;
    anchoredPosition += Vector2{diff.x * pivot.x, diff.y * pivot.y};
}

void RectTransform::Stretch(Vector2 offsetMinValue, Vector2 offsetMaxValue) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    SetOffsetMin(offsetMinValue);
    SetOffsetMax(offsetMaxValue);
}

Canvas* RectTransform::GetCanvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

// Looks at the direct parent only; a plain object in between gives none, even if a RectTransform
// sits higher up.
RectTransform* RectTransform::ParentRect() const {
    GameObject* parent = gameObject()->Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

namespace {
// The canvas object's own rectangle: the whole canvas, centred on its pivot.
Rect CanvasRect(const Canvas& canvas) {
    const Vector2 size = canvas.Size();
    return {-size.x / 2, -size.y / 2, size.x, size.y};
}
// A canvas at the root of the scene sits at the centre of canvas space.
void PlaceCanvasRoot(GameObject* object) {
    if (object->Parent()) return;
    if (const Canvas* canvas = object->GetComponent<Canvas>()) {
        const Vector2 size = canvas->Size();
        const Vector3 p = object->transform().LocalPosition();
        // An 800 x 600 canvas goes to (400, 300), which, unscaled, puts the lower-left corner of
        // its centred rectangle at the origin. The depth is kept.
        object->transform().SetLocalPosition({size.x / 2, size.y / 2, p.z});
    }
}
}  // namespace

// The order of the cases matters. A root canvas gives its full size even if it also has a
// RectTransform, while a nested canvas with one uses that layout. A plain parent or none gives an
// empty rectangle at the origin, so the anchors then add nothing.
Rect RectTransform::ParentRectValue() const {
    GameObject* parent = gameObject()->Parent();
    if (!parent) return {0, 0, 0, 0};
    if (const Canvas* canvas = parent->GetComponent<Canvas>(); canvas && !parent->Parent()) return CanvasRect(*canvas);
    if (const RectTransform* rt = parent->GetComponent<RectTransform>()) return rt->rect();
    if (const Canvas* canvas = parent->GetComponent<Canvas>()) return CanvasRect(*canvas);
    return {0, 0, 0, 0};
}

Rect RectTransform::rect() const {
    if (const Canvas* canvas = gameObject()->GetComponent<Canvas>(); canvas && !gameObject()->Parent())
        return CanvasRect(*canvas);
    const Rect p = ParentRectValue();
    // With anchors 0 to 1, a parent 400 wide and sizeDelta -20, the width is 380; with equal
    // anchors the span is zero and sizeDelta is the whole size.
    const Vector2 size{(anchorMax.x - anchorMin.x) * p.width + sizeDelta.x,
                       (anchorMax.y - anchorMin.y) * p.height + sizeDelta.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Picks the point between the anchors at the pivot's own fraction: for a parent from -200 with
// width 400, anchors 0 to 1 and pivot 0.25, it is -100. Unclamped, so a pivot outside 0..1 carries
// on past the anchors.
Vector2 RectTransform::AnchorReference(const Rect& p) const {
    const float ax = mathf::LerpUnclamped(anchorMin.x, anchorMax.x, pivot.x);
    const float ay = mathf::LerpUnclamped(anchorMin.y, anchorMax.y, pivot.y);
    return {p.x + p.width * ax, p.y + p.height * ay};
}

void RectTransform::SyncSelf() {
    GameObject* object = gameObject();
    if (object->GetComponent<Canvas>() && !object->Parent()) {
        PlaceCanvasRoot(object);
        return;
    }
    // From now on a move of the Transform is a move of the element (OnPositionWritten).
    Listen();
    Transform& t = object->transform();
    const Vector3 current = t.LocalPosition();
    const Vector2 local = AnchorReference(ParentRectValue()) + anchoredPosition;
    // Without the flag, this write would come back through OnPositionWritten as if something else
    // had moved the element.
    m_writing = true;
    t.SetLocalPosition({local.x, local.y, current.z});
    m_writing = false;
}

void RectTransform::Sync() {
    // Lays out the chain from the root down to this element, recursing up
    // first, so that no list is made.
    struct Chain {
        static void Lay(GameObject* object) {
            if (!object) return;
            Lay(object->Parent());
            if (RectTransform* rt = object->GetComponent<RectTransform>()) rt->SyncSelf();
            else PlaceCanvasRoot(object);
        }
    };
    Chain::Lay(gameObject());
}

// Repeats the arithmetic of SyncSelf and PlaceCanvasRoot without writing. A change to either must
// be made here too, or LaidOutPosition and Sync would disagree.
Vector3 RectTransform::LaidOutLocalPosition(const GameObject& object) {
    // As Sync lays each link out: a root canvas at the centre of canvas space,
    // an element at its anchors and anchored position, anything else where it is.
    const Vector3 current = object.transform().LocalPosition();
    const Canvas* canvas = object.GetComponent<Canvas>();
    if (canvas && !object.Parent()) {
        const Vector2 size = canvas->Size();
        return {size.x / 2, size.y / 2, current.z};
    }
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        const Vector2 local = rt->AnchorReference(rt->ParentRectValue()) + rt->anchoredPosition;
        return {local.x, local.y, current.z};
    }
    return current;
}

Vector3 RectTransform::LaidOutPosition() const {
    Vector3 p = LaidOutLocalPosition(*gameObject());
    // Carries the point up one parent at a time, using each ancestor's laid-out position in place
    // of the stored one, which may be out of date.
    for (const GameObject* a = gameObject()->Parent(); a; a = a->Parent())
        p = a->transform().PointInParent(p, LaidOutLocalPosition(*a));
    return p;
}

// On a root canvas the x and y set here last only until the next Sync, which centres it again.
void RectTransform::SetLocalPosition(Vector3 local) {
    if (RectTransform* parent = ParentRect()) parent->Sync();
    else if (gameObject()->Parent()) PlaceCanvasRoot(gameObject()->Parent());
    Listen();
    anchoredPosition = Vector2{local.x, local.y} - AnchorReference(ParentRectValue());
    m_writing = true;
    transform().SetLocalPosition(local);
    m_writing = false;
}

Vector2 RectTransform::CanvasPosition() {
    Sync();
    return transform().Position().xy();
}

void RectTransform::SetCanvasPosition(Vector2 canvasPoint) {
    // The parent's Transform must be in step before the canvas point is turned into its space. The
    // element's own local depth is put back afterwards.
    Sync();
    const Vector3 z = transform().LocalPosition();
    Vector3 local{canvasPoint.x, canvasPoint.y, 0};
    if (Transform* parent = transform().Parent()) local = parent->InverseTransformPoint(local);
    SetLocalPosition({local.x, local.y, z.z});
}

std::array<Vector2, 4> RectTransform::CanvasCorners() {
    Sync();
    // The corners pass through the Transform, so rotation and scale are included and the result
    // need not be an upright box.
    const Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.x, r.y, 0}).xy(), t.TransformPoint({r.x, r.y + r.height, 0}).xy(),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}).xy(), t.TransformPoint({r.x + r.width, r.y, 0}).xy()};
}

Vector2 RectTransform::CanvasToLocal(Vector2 canvasPoint) {
    Sync();
    return transform().InverseTransformPoint({canvasPoint.x, canvasPoint.y, 0}).xy();
}

// Tested in the element's own space, so a rotated element is matched by its real shape. Edges
// count as inside, so two touching elements both contain a point on their shared border.
bool RectTransform::ContainsCanvasPoint(Vector2 canvasPoint) {
    const Vector2 local = CanvasToLocal(canvasPoint);
    const Rect r = rect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace engine
