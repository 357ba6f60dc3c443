#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

UISystem* g_current = nullptr;

std::function<void(GameObject*)>& ClickObserver() {
    static std::function<void(GameObject*)> observer;
    return observer;
}

void NotifyClick(GameObject* button) {
    if (ClickObserver()) ClickObserver()(button);
}

void CollectCanvases(GameObject* object, std::vector<Canvas*>& out) {
    if (!object->activeInHierarchy()) return;
    for (const auto& c : object->Components())
        if (auto* canvas = dynamic_cast<Canvas*>(c.get())) out.push_back(canvas);
    for (size_t i = 0; i < object->ChildCount(); ++i) CollectCanvases(object->Child(i), out);
}

// The canvases at the top of their trees, bottom to top, into `out` (kept by
// the caller so that a hit test allocates nothing once warmed up).
void RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    Scene* scene = Scene::Current();
    if (!scene) return;
    for (GameObject* root : scene->Roots()) CollectCanvases(root, out);
    std::erase_if(out, [](Canvas* c) {
        if (!c->IsActiveAndEnabled()) return true;
        GameObject* parent = c->gameObject()->Parent();
        return parent && parent->GetComponentInParent<Canvas>();  // drawn with its outer canvas
    });
    // Sorted by insertion, which is stable and needs no buffer (std::stable_sort takes one); the canvases are few.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

std::vector<Canvas*> RootCanvases() {
    std::vector<Canvas*> out;
    RootCanvases(out);
    return out;
}

// Every active object of a canvas tree, in drawing order (parents before children).
void Walk(GameObject* object, std::vector<GameObject*>& out) {
    if (!object->activeInHierarchy()) return;
    out.push_back(object);
    for (size_t i = 0; i < object->ChildCount(); ++i) Walk(object->Child(i), out);
}

std::vector<GameObject*> DrawOrder() {
    std::vector<GameObject*> out;
    for (Canvas* c : RootCanvases()) Walk(c->gameObject(), out);
    return out;
}

bool PassesMasks(const Graphic& g, Vector2 canvasPoint) {
    if (!g.maskable) return true;
    const int compare = g.GetMaterialForRendering().GetInt("_StencilComp", static_cast<int>(StencilCompare::Always));
    bool any = false, insideAll = true;
    for (GameObject* o = g.gameObject()->Parent(); o; o = o->Parent())
        if (const Mask* m = o->GetComponent<Mask>(); m && m->enabled()) {
            any = true;
            if (!m->Contains(canvasPoint)) insideAll = false;
        }
    if (compare == static_cast<int>(StencilCompare::NotEqual)) return any && !insideAll;
    if (compare == static_cast<int>(StencilCompare::Equal)) return insideAll;
    return true;
}

bool TakesTouch(Graphic& g, Vector2 canvasPoint) {
    if (!g.raycastTarget || !g.IsActiveAndEnabled()) return false;
    RectTransform* rt = g.rectTransform();
    if (!rt) return false;
    const Vector3 scale = g.transform().LossyScale();
    if (scale.x == 0 || scale.y == 0) return false;  // collapsed to nothing
    return rt->ContainsCanvasPoint(canvasPoint) && PassesMasks(g, canvasPoint);
}

}  // namespace

UISystem::UISystem() : m_previous(g_current) { g_current = this; }
UISystem::~UISystem() {
    if (g_current == this) g_current = m_previous;
}
UISystem* UISystem::Current() { return g_current; }

std::vector<GameObject*> UISystem::ObjectsInDrawOrder() const { return DrawOrder(); }

void UISystem::OnInput() {
    // The focus first: a confirm with nothing to press becomes this frame's tap.
    m_focus.Update();
    ProcessPointer(Input::PointerDown(), Input::PointerHeld(), Input::PointerUp(), Input::PointerPosition());
}

void UISystem::OnLateFrame(float, float) {
    if (m_focus.Visible()) m_focus.Refresh();
}

void UISystem::OnShutdown() {
    m_event = {};
    m_pressed = false;
}

std::vector<Graphic*> UISystem::RaycastAll(Vector2 screenPosition) const {
    std::vector<Graphic*> hits;
    for (Canvas* canvas : RootCanvases()) {
        const Vector2 p = canvas->ScreenToCanvas(screenPosition);
        std::vector<GameObject*> objects;
        Walk(canvas->gameObject(), objects);
        for (GameObject* o : objects)
            for (const auto& c : o->Components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && TakesTouch(*g, p)) hits.push_back(g);
    }
    std::reverse(hits.begin(), hits.end());
    return hits;
}

namespace {

// The last graphic of a tree in drawing order that takes the touch: the tree
// walked backwards (children last to first, then the object's own components
// last to first), so the first one found is the topmost.
Graphic* TopmostHit(GameObject* object, Vector2 canvasPoint) {
    if (!object->activeInHierarchy()) return nullptr;
    for (size_t i = object->ChildCount(); i-- > 0;)
        if (Graphic* g = TopmostHit(object->Child(i), canvasPoint)) return g;
    const auto& components = object->Components();
    for (size_t i = components.size(); i-- > 0;)
        if (auto* g = dynamic_cast<Graphic*>(components[i].get()); g && TakesTouch(*g, canvasPoint)) return g;
    return nullptr;
}

// The root canvases of the last hit test, kept so a tap allocates nothing once warmed up.
std::vector<Canvas*> g_canvasScratch;

}  // namespace

// The same answer as RaycastAll's first, without making its lists.
Graphic* UISystem::Raycast(Vector2 screenPosition) const {
    std::vector<Canvas*> canvases = std::move(g_canvasScratch);  // re-entry safe: a nested call starts empty
    RootCanvases(canvases);
    Graphic* hit = nullptr;
    for (size_t i = canvases.size(); i-- > 0 && !hit;)
        hit = TopmostHit(canvases[i]->gameObject(), canvases[i]->ScreenToCanvas(screenPosition));
    canvases.clear();
    g_canvasScratch = std::move(canvases);
    return hit;
}

void UISystem::ProcessPointer(bool down, bool held, bool up, Vector2 position) {
    if (!down && !held && !up && !m_pressed) {
        m_overUI = false;  // no finger on the screen: nothing to test
        return;
    }
    Graphic* hit = Raycast(position);
    GameObject* hitObject = hit ? hit->gameObject() : nullptr;
    m_overUI = hit != nullptr;
    if (down) {
        if (m_pressed) Release(m_lastPosition, nullptr);  // a lost release: finish the old press first
        Press(position, hitObject);
    }
    if (m_pressed && (held || up)) Drag(position);
    if (up && m_pressed) {
        // The press may have moved things: ask again what is under the finger now.
        hit = Raycast(position);
        Release(position, hit ? hit->gameObject() : nullptr);
    }
}

void UISystem::Press(Vector2 position, GameObject* hit) {
    m_event = {};
    m_event.position = m_event.pressPosition = position;
    m_event.pointerCurrent = hit;
    m_event.eligibleForClick = true;
    m_pressed = true;
    m_lastPosition = position;
    GameObject* press = FindEventHandler<IPointerDownHandler>(hit);
    if (press) ExecuteEvent<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(m_event); });
    else press = FindEventHandler<IPointerClickHandler>(hit);
    m_event.pointerPress = press;
    m_event.pointerDrag = FindEventHandler<IDragHandler>(hit);
    if (GameObject* drag = m_event.pointerDrag.Get())
        ExecuteEvent<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(m_event); });
}

void UISystem::Drag(Vector2 position) {
    m_event.delta = position - m_lastPosition;
    m_event.position = position;
    m_lastPosition = position;
    GameObject* drag = m_event.pointerDrag.Get();
    if (!drag) return;
    bool began = false;
    if (!m_event.dragging && Vector2::Distance(position, m_event.pressPosition) >= dragThreshold) {
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(m_event); });
        m_event.dragging = began = true;
    }
    if (!m_event.dragging) return;
    // Once a drag takes the pointer, a press on something else inside it is let go without a click.
    if (GameObject* press = m_event.pointerPress.Get(); press && press != drag) {
        ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(m_event); });
        m_event.eligibleForClick = false;
        m_event.pointerPress = ObjectRef();
    }
    if (began || m_event.delta != Vector2{0, 0})
        if (GameObject* d = m_event.pointerDrag.Get())
            ExecuteEvent<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(m_event); });
}

void UISystem::Release(Vector2 position, GameObject* hit) {
    m_event.position = position;
    m_event.pointerCurrent = hit;
    if (GameObject* press = m_event.pointerPress.Get()) {
        ExecuteEvent<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(m_event); });
        // pointer-up may have switched things off; a click needs the same live handler under the finger
        if (m_event.eligibleForClick && m_event.pointerPress.Get() == press &&
            FindEventHandler<IPointerClickHandler>(hit) == press) {
            NotifyClick(press);
            ExecuteEvent<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(m_event); });
        }
    }
    if (GameObject* drag = m_event.pointerDrag.Get(); drag && m_event.dragging)
        ExecuteEvent<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(m_event); });
    m_event.dragging = false;
    m_event.eligibleForClick = false;
    m_event.pointerPress = ObjectRef();
    m_event.pointerDrag = ObjectRef();
    m_pressed = false;
}

void UISystem::SetClickObserver(std::function<void(GameObject*)> observer) { ClickObserver() = std::move(observer); }

bool UISystem::Click(GameObject* target) {
    if (!target || !target->activeInHierarchy() || !HasEventHandler<IPointerClickHandler>(target)) return false;
    PointerEventData e;
    if (RectTransform* rt = target->GetComponent<RectTransform>()) {
        const Canvas* canvas = rt->GetCanvas();
        const Vector2 p = rt->CanvasPosition();
        e.position = e.pressPosition = canvas ? canvas->CanvasToScreen(p) : p;
    }
    const ObjectRef guard = target;
    e.pointerCurrent = e.pointerPress = guard;
    e.eligibleForClick = true;
    ExecuteEvent<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    if (!guard) return true;
    ExecuteEvent<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (!guard) return true;
    NotifyClick(target);
    if (!guard) return true;
    ExecuteEvent<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    return true;
}

std::vector<UISystem::DrawItem> UISystem::BuildDrawList() const {
    std::vector<DrawItem> items;
    for (GameObject* o : DrawOrder()) {
        const Mask* mask = o->GetComponent<Mask>();
        const bool masking = mask && mask->enabled();
        RectTransform* rt = o->GetComponent<RectTransform>();
        if (rt) rt->Sync();
        for (const auto& c : o->Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->IsActiveAndEnabled()) continue;
            DrawItem item;
            item.graphic = g;
            g->BuildMesh(item.mesh);
            // Nothing to draw (an invisible touch target); labels are drawn from their lines.
            if (item.mesh.Empty() && !dynamic_cast<const Label*>(g)) continue;
            for (auto& v : item.mesh.vertices) v.position = o->transform().TransformPoint(v.position).xy();
            item.material = g->GetMaterialForRendering();
            if (const auto* image = dynamic_cast<const Image*>(g)) item.sprite = image->sprite();
            item.writesStencil = masking;
            item.visible = !masking || mask->showMaskGraphic;
            items.push_back(std::move(item));
        }
    }
    return items;
}

}  // namespace engine
