/*
 * Builds the tweens of transforms and sprite renderers. Plain values go through MakeValueTween
 * with a getter and a setter, while rotations, punches and shakes bring a Track of their own. The
 * tween system calls Capture when the tween starts, after its delay, and from then on Apply with
 * the eased progress. Start values, the way round and random paths are therefore settled at that
 * moment, not when the shortcut is called. Objects are looked up through handles at every access,
 * and each tween is linked to its game object. A target that is missing gives an empty Tween.
 */
#include "engine/tween/Shortcuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/core/DetMath.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenTrack.h"

namespace engine {

using tween_internal::Track;

// The handle is to the game object, not the transform, because that is what the tween gets linked
// to.
TweenObject::TweenObject(Transform& transform) : object(transform.gameObject()) {}
TweenObject::TweenObject(GameObject& o) : object(&o) {}
TweenObject::TweenObject(GameObject* o) : object(o) {}

namespace {

// Look the transform up again for every access and test it for null; a pointer kept between frames
// could outlive the object.
Transform* TransformOf(ObjectRef object) {
    GameObject* o = object.Get();
    return o ? &o->transform() : nullptr;
}

// A tween of one value of a transform, read and written through the object's
// handle so that nothing is touched once the object is gone.
template <class T, class Get, class Set>
Tween TransformTween(TweenObject target, T endValue, float duration, Get get, Set set) {
    const ObjectRef object = target.object;
    if (!object) return {};
    return tween_internal::MakeValueTween<T>(
               [object, get] {
                   // The zero value stands in when the object is gone. It does no harm, since the
                   // setter makes the same test before it writes.
                   Transform* t = TransformOf(object);
                   return t ? get(*t) : T{};
               },
               [object, set](T v) {
                   if (Transform* t = TransformOf(object)) set(*t, v);
               },
               endValue, duration)
        .SetLink(object);
}

// The number of moves in a path: vibrato is per second, so 10 over 0.3 s gives 3 moves and 4
// points. At least 2 are needed, since a single move would join the two zero ends and show
// nothing.
int Moves(float duration, int vibrato) {
    return std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
}

// The points of a path: in the track itself up to kInline of them (every
// shake and punch of the game), so that starting one takes nothing from the heap.
class PathPoints {
public:
    // 32 points are 31 moves, or about 3 s at the default vibrato of 10. Longer paths use the
    // vector.
    static constexpr size_t kInline = 32;
    // n points, all zero.
    void Reset(size_t n) {
        // The count also tells operator[] which storage to read, so it has to be set before any
        // point is touched. Clearing matters on reuse: the drawing functions write only the points
        // between the ends and rely on the first and last being zero.
        m_count = n;
        if (n > kInline) m_heap.assign(n, Vector3::Zero());
        else std::fill_n(m_inline.begin(), n, Vector3::Zero());
    }
    size_t size() const { return m_count; }
    // No range check: i must be below size().
    Vector3& operator[](size_t i) { return m_count > kInline ? m_heap[i] : m_inline[i]; }
    const Vector3& operator[](size_t i) const { return m_count > kInline ? m_heap[i] : m_inline[i]; }

private:
    std::array<Vector3, kInline> m_inline{};
    std::vector<Vector3> m_heap;
    size_t m_count = 0;
};

// Shake offsets: a walk in the plane that turns 180 degrees, give or take
// `randomness`, at each move. A one-axis shake takes its x, its first move
// straight along the axis, so that it reaches the full strength.
void ShakePoints(PathPoints& points, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                 bool alongAxis) {
    // The random draws are one for the first angle and one for each later point. Changing their
    // number or order changes what every later draw in a seeded run returns.
    const int moves = Moves(duration, vibrato);
    points.Reset(static_cast<size_t>(moves) + 1);
    float angle = alongAxis ? (Random::Value() < 0.5f ? 0.f : 180.f) : Random::Range(0.f, 360.f);
    // Point 0 and the last point are skipped and stay zero, so the walk starts and ends at rest.
    // With 5 moves and fadeOut, the sizes of points 1 to 4 are 1, 0.75, 0.5 and 0.25.
    for (int i = 1; i < moves; ++i) {
        // The first move goes straight out (along the axis for a one-axis shake).
        if (i > 1) angle += 180 + Random::Range(-randomness, randomness);
        // The first move reaches the full strength; with fadeOut later ones shrink evenly.
        const float size = fadeOut ? 1 - static_cast<float>(i - 1) / static_cast<float>(moves - 1) : 1.f;
        const float rad = angle * kDeg2Rad;
        // The strength's z is not used.
        points[static_cast<size_t>(i)] = {mathf::Cos(rad) * strength.x * size, mathf::Sin(rad) * strength.y * size, 0};
    }
}

// Punch offsets: out to the punch, back past the start by elasticity, smaller each swing.
void PunchPoints(PathPoints& points, Vector3 punch, float duration, int vibrato, float elasticity) {
    const int moves = Moves(duration, vibrato);
    // Above 1 a swing back could outgrow the swing before it; at 0 the even points lie on the
    // start value.
    const float back = std::clamp(elasticity, 0.f, 1.f);
    points.Reset(static_cast<size_t>(moves) + 1);
    for (int i = 1; i < moves; ++i) {
        // With 5 moves and elasticity 1, the points are 0, +1, -0.75, +0.5, -0.25 and 0 times the
        // punch.
        const float size = static_cast<float>(moves - i) / static_cast<float>(moves - 1);
        points[static_cast<size_t>(i)] = (i % 2 == 1) ? punch * size : punch * (-back * size);
    }
}

// The path a shake or punch walks, drawn when it starts.
struct PathPlan {
    // Chooses the drawing function. fadeOut and alongAxis count for shakes only.
    enum class Kind { Shake, Punch } kind = Kind::Shake;
    // The same duration the tween is made with; here it sets the number of moves.
    float duration = 0;
    Vector3 amount;  // the shake's strength, or the punch
    int vibrato = 10;
    float spread = 0;  // the shake's randomness, or the punch's elasticity
    bool fadeOut = true;
    bool alongAxis = false;

    void Draw(PathPoints& points) const {
        if (kind == Kind::Shake) ShakePoints(points, duration, amount, vibrato, spread, fadeOut, alongAxis);
        else PunchPoints(points, amount, duration, vibrato, spread);
    }
};

// Walks through offsets from the start value: the first and last are zero, so
// the value ends exactly where it started. A float path walks the x of the points.
template <class T>
class PathTrack final : public Track {
public:
    using Get = T (*)(Transform&);
    using Set = void (*)(Transform&, T);
    PathTrack(ObjectRef object, Get get, Set set, PathPlan plan)
        : m_object(object), m_get(get), m_set(set), m_plan(plan) {}

    // The relative flag has no meaning here, as the points are offsets from the start already.
    void Capture(bool /*relative*/) override {
        if (Transform* t = TransformOf(m_object)) m_start = m_get(*t);
        m_plan.Draw(m_points);  // drawn now, when the path starts
    }
    // Restart takes the tween back to its start, then has Capture run again, so the start value is
    // read anew and a shake gets a new random path. Loops don't capture again and repeat the same
    // path.
    bool CapturesAgainOnRestart() const override { return true; }
    void Apply(float progress) override {
        Transform* t = TransformOf(m_object);
        if (!t) return;
        const size_t n = m_points.size();
        if (n < 2 || progress >= 1) {
            // Writes the captured value itself, free of rounding. Every write is start plus
            // offset, so a change made to this value by other code during the path is lost.
            m_set(*t, m_start);
            return;
        }
        // An ease that dips below 0 waits at the first point. One that passes 1 is caught above
        // and rests on the start value meanwhile.
        const float p = std::max(0.f, progress);
        const float x = p * static_cast<float>(n - 1);
        // The cap keeps i + 1 inside the path. With 4 points, progress 0.5 gives x = 1.5: halfway
        // between points 1 and 2.
        const size_t i = std::min(n - 2, static_cast<size_t>(x));
        const float u = x - static_cast<float>(i);
        m_set(*t, m_start + Pick(m_points[i] + (m_points[i + 1] - m_points[i]) * u));
    }

private:
    static T Pick(Vector3 v) {
        if constexpr (std::is_same_v<T, float>) return v.x;
        else return v;
    }
    ObjectRef m_object;
    Get m_get;
    Set m_set;
    PathPlan m_plan;
    T m_start{};
    PathPoints m_points;
};

// Sets no ease, so a punch keeps the tween default, OutQuad, and its swings get slower: at half
// time it has covered 0.75 of the path.
template <class T>
Tween PathTween(TweenObject target, float duration, typename PathTrack<T>::Get get, typename PathTrack<T>::Set set,
                const PathPlan& plan) {
    if (!target.object) return {};
    return tween_internal::MakeTween(std::make_unique<PathTrack<T>>(target.object, get, set, plan), duration)
        .SetLink(target.object);
}

// Shakes walk their path at an even pace: every move takes the same time.
template <class T>
Tween ShakeTween(TweenObject target, float duration, typename PathTrack<T>::Get get, typename PathTrack<T>::Set set,
                 const PathPlan& plan) {
    return PathTween<T>(target, duration, get, set, plan).SetEase(Ease::Linear);
}

// Rotation towards an end angle; the way round is settled when it starts.
class RotateTrack final : public Track {
public:
    RotateTrack(ObjectRef object, bool local, float end, RotateMode mode)
        : m_object(object), m_local(local), m_target(end), m_mode(mode) {}
    void Capture(bool relative) override {
        Transform* t = TransformOf(m_object);
        m_start = t ? (m_local ? t->LocalRotationZ() : t->RotationZ()) : 0;
        // A relative tween adds the angle as given and ignores the mode.
        if (relative) {
            m_end = m_start + m_target;
        } else if (m_mode == RotateMode::Fast) {
            // From 10 to 350 degrees the difference is 340, which becomes -20, so the end is -10.
            // The end may lie outside 0 to 360; it must not be wrapped, or the tween would go the
            // long way round. A difference of exactly 180 turns in the positive direction.
            float delta = mathf::Repeat360(m_target - m_start);
            if (delta > 180) delta -= 360;
            m_end = m_start + delta;
        } else {
            m_end = m_target;
        }
    }
    void Apply(float p) override {
        Transform* t = TransformOf(m_object);
        if (!t) return;
        // At exactly 1 the end angle is written without rounding. Other values are not clamped, so
        // Back and elastic eases swing past the end angle.
        const float v = p == 1 ? m_end : m_start + (m_end - m_start) * p;
        if (m_local) t->SetLocalRotationZ(v);
        else t->SetRotationZ(v);
    }

private:
    ObjectRef m_object;
    bool m_local;
    float m_target;
    RotateMode m_mode;
    // Both are set in Capture, which has to run before Apply.
    float m_start = 0, m_end = 0;
};

Tween Rotate(TweenObject target, bool local, float end, float duration, RotateMode mode) {
    if (!target.object) return {};
    return tween_internal::MakeTween(std::make_unique<RotateTrack>(target.object, local, end, mode), duration)
        .SetLink(target.object);
}

// Plain functions, because PathTrack stores function pointers and a lambda with captures would not
// convert to one.
Vector3 GetPosition(Transform& t) { return t.Position(); }
Vector3 GetLocalPosition(Transform& t) { return t.LocalPosition(); }
Vector3 GetLocalScale(Transform& t) { return t.LocalScale(); }
void SetPosition(Transform& t, Vector3 v) { t.SetPosition(v); }
void SetLocalPosition(Transform& t, Vector3 v) { t.SetLocalPosition(v); }
void SetLocalScale(Transform& t, Vector3 v) { t.SetLocalScale(v); }

// A renderer's value, through a handle to the renderer.
template <class T, class Get, class Set>
Tween RendererTween(SpriteRenderer& renderer, T endValue, float duration, Get get, Set set) {
    // Two lifetimes are covered: the link ends the tween with the game object, while this handle
    // covers a renderer that goes before its object. In that case the tween plays on without
    // writing, and its callbacks still run.
    const Ref<SpriteRenderer> ref(&renderer);
    GameObject* owner = renderer.gameObject();
    if (!ref || !owner) return {};
    return tween_internal::MakeValueTween<T>([ref, get] { return ref ? get(*ref.Get()) : T{}; },
                                             [ref, set](T v) {
                                                 if (ref) set(*ref.Get(), v);
                                             },
                                             endValue, duration)
        .SetLink(owner->Handle());
}

}  // namespace

Tween DOMove(TweenObject target, Vector3 endValue, float duration) {
    return TransformTween(target, endValue, duration, GetPosition, SetPosition);
}
Tween DOMoveX(TweenObject target, float endValue, float duration) {
    return TransformTween(
        target, endValue, duration, [](Transform& t) { return t.Position().x; },
        [](Transform& t, float x) {
            // The position is read afresh at each write and only x is replaced, so a DOMoveY on
            // the same object can run alongside.
            Vector3 p = t.Position();
            p.x = x;
            t.SetPosition(p);
        });
}
Tween DOMoveY(TweenObject target, float endValue, float duration) {
    return TransformTween(
        target, endValue, duration, [](Transform& t) { return t.Position().y; },
        [](Transform& t, float y) {
            Vector3 p = t.Position();
            p.y = y;
            t.SetPosition(p);
        });
}
Tween DOLocalMove(TweenObject target, Vector3 endValue, float duration) {
    return TransformTween(target, endValue, duration, GetLocalPosition, SetLocalPosition);
}
Tween DOLocalMoveX(TweenObject target, float endValue, float duration) {
    return TransformTween(
        target, endValue, duration, [](Transform& t) { return t.LocalPosition().x; },
        [](Transform& t, float x) {
            // As in DOMoveX, y and z keep whatever they hold at this moment.
            Vector3 p = t.LocalPosition();
            p.x = x;
            t.SetLocalPosition(p);
        });
}
Tween DOLocalMoveY(TweenObject target, float endValue, float duration) {
    return TransformTween(
        target, endValue, duration, [](Transform& t) { return t.LocalPosition().y; },
        [](Transform& t, float y) {
            Vector3 p = t.LocalPosition();
            p.y = y;
            t.SetLocalPosition(p);
        });
}
Tween DOScale(TweenObject target, float endValue, float duration) {
    // The z scale is driven to the end value as well.
    return DOScale(target, Vector3{endValue, endValue, endValue}, duration);
}
Tween DOScale(TweenObject target, Vector3 endValue, float duration) {
    return TransformTween(target, endValue, duration, GetLocalScale, SetLocalScale);
}
Tween DORotate(TweenObject target, float endDegrees, float duration, RotateMode mode) {
    return Rotate(target, false, endDegrees, duration, mode);
}
Tween DOLocalRotate(TweenObject target, float endDegrees, float duration, RotateMode mode) {
    return Rotate(target, true, endDegrees, duration, mode);
}

namespace {

// Holds settings only; the points are computed in Capture.
PathPlan Punch(Vector3 punch, float duration, int vibrato, float elasticity) {
    PathPlan plan;
    plan.kind = PathPlan::Kind::Punch;
    plan.duration = duration;
    plan.amount = punch;
    plan.vibrato = vibrato;
    plan.spread = elasticity;
    return plan;
}

// Draws nothing random yet. A delayed shake takes its random numbers when it starts, so shakes
// draw in the order they start, not the order they were made.
PathPlan Shake(float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut, bool alongAxis) {
    PathPlan plan;
    plan.kind = PathPlan::Kind::Shake;
    plan.duration = duration;
    plan.amount = strength;
    plan.vibrato = vibrato;
    plan.spread = randomness;
    plan.fadeOut = fadeOut;
    plan.alongAxis = alongAxis;
    return plan;
}

float GetLocalRotationZ(Transform& t) { return t.LocalRotationZ(); }
void SetLocalRotationZ(Transform& t, float z) { t.SetLocalRotationZ(z); }

}  // namespace

// Works on the local position, so the object still follows a moving parent during the punch.
Tween DOPunchPosition(TweenObject target, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PathTween<Vector3>(target, duration, GetLocalPosition, SetLocalPosition,
                              Punch(punch, duration, vibrato, elasticity));
}
Tween DOPunchScale(TweenObject target, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PathTween<Vector3>(target, duration, GetLocalScale, SetLocalScale,
                              Punch(punch, duration, vibrato, elasticity));
}
Tween DOShakePosition(TweenObject target, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return DOShakePosition(target, duration, Vector3{strength, strength, 0}, vibrato, randomness, fadeOut);
}
Tween DOShakePosition(TweenObject target, float duration, Vector3 strength, int vibrato, float randomness,
                      bool fadeOut) {
    return ShakeTween<Vector3>(target, duration, GetLocalPosition, SetLocalPosition,
                               Shake(duration, strength, vibrato, randomness, fadeOut, false));
}
// The strength, in degrees, goes in x, the one component a float path reads. The walk starts along
// that axis; from a random angle the first move would usually fall short of full strength.
Tween DOShakeRotation(TweenObject target, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakeTween<float>(target, duration, GetLocalRotationZ, SetLocalRotationZ,
                             Shake(duration, Vector3{strength, 0, 0}, vibrato, randomness, fadeOut, true));
}

// Writes the whole color, alpha included, so a DOFade running on the same renderer competes with
// it for the alpha.
Tween DOColor(SpriteRenderer& renderer, Color endValue, float duration) {
    return RendererTween(
        renderer, endValue, duration, [](SpriteRenderer& r) { return r.color; },
        [](SpriteRenderer& r, Color c) { r.color = c; });
}
// Leaves red, green and blue as they are at each write.
Tween DOFade(SpriteRenderer& renderer, float endAlpha, float duration) {
    return RendererTween(
        renderer, endAlpha, duration, [](SpriteRenderer& r) { return r.color.a; },
        [](SpriteRenderer& r, float a) { r.color.a = a; });
}
// Both lambdas keep their own copy of the property name, since the tween outlives this call.
Tween DOFloat(SpriteRenderer& renderer, float endValue, std::string property, float duration) {
    return RendererTween(
        renderer, endValue, duration, [property](SpriteRenderer& r) { return r.GetFloat(property); },
        [property](SpriteRenderer& r, float v) { r.SetFloat(property, v); });
}

}  // namespace engine
