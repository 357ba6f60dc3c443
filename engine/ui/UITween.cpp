/*
 * Builds tweens that read and write one property of a UI component. Each shortcut supplies a
 * getter and a setter as small lambdas; Linked wraps them in functions that first resolve a weak
 * Ref, hands them to Tween::To with the end value and duration, and links the result to the
 * component's object. Position and size are written straight to the RectTransform's fields, colour
 * and fill through the component's setters.
 */
#include "engine/ui/UITween.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// A getter and setter of one value of a component, through a weak handle.
template <class C, class V, class Get, class Set>
Tween Linked(C& target, V endValue, float duration, Get get, Set set) {
    // The closures capture this handle by value, not `target`, because the tween calls them after
    // this function has returned. Once the component is gone, the getter gives a default value and
    // the setter does nothing.
    Ref<C> ref(&target);
    return Tween::To(std::function<V()>([ref, get]() -> V {
                         C* c = ref.Get();
                         return c ? get(*c) : V{};
                     }),
                     std::function<void(V)>([ref, set](V v) {
                         if (C* c = ref.Get()) set(*c, v);
                     }),
                     endValue, duration)
        .SetLink(ObjectRef(target.gameObject()));
}

}  // namespace

Tween DOAnchorPos(RectTransform& t, Vector2 end, float duration) {
    return Linked(
        t, end, duration, [](RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, Vector2 v) { r.anchoredPosition = v; });
}

// Only x is written, so a tween of y can run on the same element at the same time; DOAnchorPos
// writes both.
Tween DOAnchorPosX(RectTransform& t, float end, float duration) {
    return Linked(
        t, end, duration, [](RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, float v) { r.anchoredPosition.x = v; });
}

Tween DOAnchorPosY(RectTransform& t, float end, float duration) {
    return Linked(
        t, end, duration, [](RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, float v) { r.anchoredPosition.y = v; });
}

Tween DOSizeDelta(RectTransform& t, Vector2 end, float duration) {
    return Linked(
        t, end, duration, [](RectTransform& r) { return r.sizeDelta; },
        [](RectTransform& r, Vector2 v) { r.sizeDelta = v; });
}

Tween DOColor(Graphic& g, Color end, float duration) {
    return Linked(
        g, end, duration, [](Graphic& x) { return x.color(); }, [](Graphic& x, Color c) { x.SetColor(c); });
}

Tween DOFade(Graphic& g, float endAlpha, float duration) {
    return Linked(
        g, endAlpha, duration, [](Graphic& x) { return x.color().a; },
        [](Graphic& x, float a) {
            // The colour is read afresh at each step and only its alpha replaced, so a change of
            // red, green or blue during the fade is kept.
            Color c = x.color();
            c.a = a;
            x.SetColor(c);
        });
}

Tween DOFillAmount(Image& image, float end, float duration) {
    return Linked(
        image, end, duration, [](Image& x) { return x.fillAmount(); }, [](Image& x, float v) { x.SetFillAmount(v); });
}

}  // namespace engine
