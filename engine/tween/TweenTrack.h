// Internal to the tween module: the value a tween drives. The generic To()
// interpolates between a start and an end value; the shake and punch
// shortcuts walk their own paths. Game code uses engine/tween/Tween.h.
//
// Tracks are made for every tween start and dropped when the tween dies, so
// they live in the block pool (engine/core/BlockPool.h): once play has warmed
// up, starting a tween takes nothing from the heap.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/BlockPool.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::tween_internal {

class Track {
public:
    virtual ~Track() = default;
    // Reads the start value when the tween starts; with relative, the end
    // value is taken as an offset from it.
    virtual void Capture(bool relative) = 0;
    // Sets the value for an eased progress: 0 the start, 1 the end.
    virtual void Apply(float progress) = 0;
    // Whether a Restart reads the start value again when the tween next starts.
    // A shake does, and draws a new random path then, so its draws come at the
    // same moment whether or not it played before; other tracks keep the start
    // value they first read.
    virtual bool CapturesAgainOnRestart() const { return false; }

    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Free(block, size); }
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
inline Color Lerp(Color a, Color b, float t) { return mathf::LerpUnclamped(a, b, t); }
inline float Add(float a, float b) { return a + b; }
inline Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
inline Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// From the value `get()` reads at the start to the end value, written with
// `set(value)`. Get and Set are any callables: std::function for Tween::To,
// the shortcuts' own small lambdas (kept in the track itself) for theirs.
template <class T, class Get, class Set>
class ValueTrack final : public Track {
public:
    ValueTrack(Get get, Set set, T endValue) : m_get(std::move(get)), m_set(std::move(set)), m_target(endValue) {}
    void Capture(bool relative) override {
        m_start = Readable() ? m_get() : T{};
        m_end = relative ? Add(m_start, m_target) : m_target;
    }
    void Apply(float p) override {
        if (!Writable()) return;
        // The end points are set exactly, not as the sum a lerp would give.
        m_set(p == 0 ? m_start : (p == 1 ? m_end : Lerp(m_start, m_end, p)));
    }

private:
    bool Readable() const {
        if constexpr (std::is_constructible_v<bool, const Get&>) return static_cast<bool>(m_get);
        else return true;
    }
    bool Writable() const {
        if constexpr (std::is_constructible_v<bool, const Set&>) return static_cast<bool>(m_set);
        else return true;
    }
    Get m_get;
    Set m_set;
    T m_target;
    T m_start{};
    T m_end{};
};

// A new tween driving `track`; a none handle when there is no TweenSystem.
Tween MakeTween(std::unique_ptr<Track> track, float duration);

template <class T, class Get, class Set>
Tween MakeValueTween(Get get, Set set, T endValue, float duration) {
    return MakeTween(std::make_unique<ValueTrack<T, Get, Set>>(std::move(get), std::move(set), endValue), duration);
}

}  // namespace engine::tween_internal
