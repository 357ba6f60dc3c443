// Tween shortcuts of UI elements, on the generic tween API (engine/tween):
// linked to the element's object, so they die with it and never touch it once
// it is gone. UI animations usually run on real time: add .SetUpdate(true).
//
//   DOAnchorPosY(*panel, 120.f, 0.3f).SetEase(Ease::OutBack).SetUpdate(true);
//   DOFade(*veil, 0.5f, 0.3f).SetDelay(1.f).SetUpdate(true);
//   DOFillAmount(*gauge, 0.f, comboTime);
#pragma once
#include "engine/tween/Tween.h"

namespace engine {

class RectTransform;
class Graphic;
class Image;

Tween DOAnchorPos(RectTransform& target, Vector2 endValue, float duration);
Tween DOAnchorPosX(RectTransform& target, float endValue, float duration);
Tween DOAnchorPosY(RectTransform& target, float endValue, float duration);
Tween DOSizeDelta(RectTransform& target, Vector2 endValue, float duration);
// Images and labels alike.
Tween DOColor(Graphic& target, Color endValue, float duration);
Tween DOFade(Graphic& target, float endAlpha, float duration);
Tween DOFillAmount(Image& target, float endValue, float duration);

}  // namespace engine
