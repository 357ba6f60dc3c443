// Shortcut tweens of scene objects and sprite renderers, linked to their
// object: they die with it, and never touch it once it is gone.
//
//   DOScale(transform(), 1.2f, 0.1f).SetLoops(2, LoopType::Yoyo);
//   DOShakePosition(camera, 0.3f, 0.2f);
//   DOFade(*renderer, 0.f, 0.5f).OnComplete([&] { Hide(); });
//
// Angles are degrees about z. Shakes and punches work on the local position,
// rotation or scale and end exactly where they started; their random draws go
// through engine::Random, so a seeded run repeats them.
#pragma once
#include <string>

#include "engine/tween/Tween.h"

namespace engine {

class GameObject;
class SpriteRenderer;
class Transform;

// The object a transform shortcut works on: a Transform, a GameObject or a pointer to one.
struct TweenObject {
    TweenObject(Transform& transform);
    TweenObject(GameObject& object);
    TweenObject(GameObject* object);
    ObjectRef object;
};

enum class RotateMode {
    Fast,           // the shortest way round to the end angle
    FastBeyond360,  // from the current angle to the end angle as given: 720 is two turns
};

Tween DOMove(TweenObject target, Vector3 endValue, float duration);
Tween DOMoveX(TweenObject target, float endValue, float duration);
Tween DOMoveY(TweenObject target, float endValue, float duration);
Tween DOLocalMove(TweenObject target, Vector3 endValue, float duration);
Tween DOLocalMoveX(TweenObject target, float endValue, float duration);
Tween DOLocalMoveY(TweenObject target, float endValue, float duration);
Tween DOScale(TweenObject target, float endValue, float duration);  // all three axes
Tween DOScale(TweenObject target, Vector3 endValue, float duration);
Tween DORotate(TweenObject target, float endDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(TweenObject target, float endDegrees, float duration, RotateMode mode = RotateMode::Fast);

// Punches towards start + punch and springs back, `vibrato` swings a second;
// elasticity (0..1) is how far it swings past the start on the way back.
Tween DOPunchPosition(TweenObject target, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchScale(TweenObject target, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
// Shakes up to `strength` from the start (per axis for a vector; in the xy
// plane), `vibrato` moves a second, each turning 180 degrees give or take
// `randomness` degrees. The first move reaches the full strength; with fadeOut
// the later ones shrink towards the end. The moves are evenly paced (a linear
// ease along the path) unless the caller sets another ease.
Tween DOShakePosition(TweenObject target, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakePosition(TweenObject target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakeRotation(TweenObject target, float duration, float strength = 90, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);

Tween DOColor(SpriteRenderer& renderer, Color endValue, float duration);
Tween DOFade(SpriteRenderer& renderer, float endAlpha, float duration);
// A float property of the renderer's material ("_FlashAmount").
Tween DOFloat(SpriteRenderer& renderer, float endValue, std::string property, float duration);

}  // namespace engine
