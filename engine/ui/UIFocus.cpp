#include "engine/ui/UIFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusDefault.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(FocusDefault);

namespace {

Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The elements in reading order: rows from the top of the screen down (two
// elements share a row when their centres are within half the lower one's
// height), each row from left to right.
std::vector<GameObject*> ReadingOrder(std::vector<GameObject*> elements) {
    std::vector<std::pair<GameObject*, Rect>> placed;
    for (GameObject* e : elements) placed.emplace_back(e, UIFocus::ScreenRect(e));
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return Centre(a.second).y > Centre(b.second).y; });
    std::vector<GameObject*> out;
    for (size_t i = 0; i < placed.size();) {
        size_t j = i + 1;
        while (j < placed.size() && Centre(placed[j - 1].second).y - Centre(placed[j].second).y <
                                        std::min(placed[j - 1].second.height, placed[j].second.height) / 2)
            ++j;
        std::stable_sort(placed.begin() + static_cast<long>(i), placed.begin() + static_cast<long>(j),
                         [](const auto& a, const auto& b) { return Centre(a.second).x < Centre(b.second).x; });
        for (size_t k = i; k < j; ++k) out.push_back(placed[k].first);
        i = j;
    }
    return out;
}

bool TakesClicks(GameObject* o) {
    if (!HasEventHandler<IPointerClickHandler>(o)) return false;
    const Button* button = o->GetComponent<Button>();
    return !button || button->interactable;
}

}  // namespace

Rect UIFocus::ScreenRect(GameObject* element) {
    RectTransform* rt = element ? element->GetComponent<RectTransform>() : nullptr;
    const Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!rt || !canvas) return {};
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (Vector2 corner : rt->CanvasCorners()) {
        const Vector2 p = canvas->CanvasToScreen(corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool UIFocus::Reachable(GameObject* element) const {
    if (!element || !element->activeInHierarchy() || !TakesClicks(element)) return false;
    const Rect r = ScreenRect(element);
    if (r.width < 1 || r.height < 1) return false;
    const Graphic* hit = m_ui.Raycast(Centre(r));
    return hit && FindEventHandler<IPointerClickHandler>(hit->gameObject()) == element;
}

std::vector<GameObject*> UIFocus::Candidates() const {
    std::vector<GameObject*> out;
    for (GameObject* o : m_ui.ObjectsInDrawOrder())
        if (TakesClicks(o) && Reachable(o)) out.push_back(o);
    return out;
}

GameObject* UIFocus::DefaultOf(const std::vector<GameObject*>& candidates) const {
    for (size_t i = candidates.size(); i-- > 0;)
        if (candidates[i]->GetComponent<FocusDefault>()) return candidates[i];
    const std::vector<GameObject*> reading = ReadingOrder(candidates);
    return reading.empty() ? nullptr : reading.front();
}

GameObject* UIFocus::Move(const std::vector<GameObject*>& candidates, Navigation where) const {
    GameObject* from = m_focused.Get();
    if (!from || candidates.empty()) return nullptr;
    if (where == Navigation::Next || where == Navigation::Previous) {
        const std::vector<GameObject*> reading = ReadingOrder(candidates);
        const auto at = std::find(reading.begin(), reading.end(), from);
        if (at == reading.end()) return reading.front();
        const long n = static_cast<long>(reading.size()), i = at - reading.begin();
        return reading[static_cast<size_t>((i + (where == Navigation::Next ? 1 : n - 1)) % n)];
    }
    const Vector2 direction = where == Navigation::Up     ? Vector2{0, 1}
                              : where == Navigation::Down ? Vector2{0, -1}
                              : where == Navigation::Left ? Vector2{-1, 0}
                                                          : Vector2{1, 0};
    const Vector2 start = Centre(ScreenRect(from));
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* c : candidates) {
        if (c == from) continue;
        const Vector2 d = Centre(ScreenRect(c)) - start;
        const float along = d.x * direction.x + d.y * direction.y;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        if (along < 1 || across > 2 * along) continue;  // not that way (outside a cone of about 63 degrees)
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

GameObject* UIFocus::Follow(const std::vector<GameObject*>& candidates) {
    GameObject* focused = m_focused.Get();
    if (focused && std::find(candidates.begin(), candidates.end(), focused) == candidates.end()) {
        focused = nullptr;
        m_chosen = false;
    }
    if (!focused || !m_chosen) {
        focused = DefaultOf(candidates);
        if (m_withheld) {
            // Waiting for the screen's own default: it ends the wait once it can be pressed.
            if (focused && focused->GetComponent<FocusDefault>()) m_withheld = false;
            else focused = nullptr;
        }
    }
    m_focused = ObjectRef(focused);
    return focused;
}

void UIFocus::Refresh() {
    GameObject* focused = m_focused.Get();
    if (focused && m_chosen && Reachable(focused)) return;  // the player's choice stands while it can be pressed
    Follow(Candidates());
}

void UIFocus::Update() {
    const Navigation navigation = Input::NavigationDown();
    const bool submit = Input::SubmitDown();
    const bool wasVisible = m_visible;
    // The mouse or a finger hides the focus; a key or a gamepad button shows it.
    if (Input::PointerDown() && Input::PointerFromDevice()) m_visible = false;
    if (navigation != Navigation::None || submit || Input::BackKeyDown()) m_visible = true;

    if (navigation == Navigation::None && !submit) {
        if (m_visible) Refresh();
        return;
    }
    const std::vector<GameObject*> candidates = Candidates();
    GameObject* focused = Follow(candidates);
    // With the default withheld, a move starts from where the default would be.
    if (navigation != Navigation::None && !focused && m_withheld) {
        focused = DefaultOf(candidates);
        m_focused = ObjectRef(focused);
        m_chosen = focused != nullptr;
    }
    // A move once the focus shows (the first key only shows where it is).
    if (navigation != Navigation::None && focused && wasVisible) {
        if (GameObject* to = Move(candidates, navigation)) {
            focused = to;
            m_focused = ObjectRef(to);
        }
        m_chosen = true;
    }
    if (!submit) return;
    if (focused) {
        UISystem::Click(focused);
        return;
    }
    if (m_withheld) return;  // the screen the key is for has not opened yet
    // Nothing to press: a tap at the centre of the screen, as Space always was.
    if (Engine* engine = Engine::Current()) {
        const Platform& p = engine->platform();
        Input::InjectTap({static_cast<float>(p.ScreenWidth()) / 2, static_cast<float>(p.ScreenHeight()) / 2});
    }
}

}  // namespace engine
