// Tweens: values that move from where they are to an end value over time,
// through a getter and a setter, with an ease, a start delay, loops and
// callbacks; sequences that play tweens and callbacks on one timeline; and
// delayed calls. The TweenSystem (engine/tween/TweenSystem.h) advances them
// once per frame, after the Routines.
//
//   Tween::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 0.3f)
//       .SetEase(Ease::InOutSine).SetDelay(0.5f).OnComplete([&] { Hide(); });
//   Sequence s = Tween::NewSequence();
//   s.Append(DOScale(icon, 1.2f, 0.1f)).Append(DOScale(icon, 1.f, 0.1f)).AppendCallback(Done);
//   Tween::DelayedCall(1.f, [&] { ShowNext(); });   // real time: runs while paused
//
// A Tween is a weak handle. Handles to killed tweens, and the none handle that
// the API answers when no TweenSystem exists, are harmless: setters and
// controls do nothing, IsActive() is false.
//
// The start value is read when the tween starts (after its delay). Defaults:
// ease OutQuad (Linear for sequences), no delay, one loop, game time, killed
// when complete. A tween placed in a sequence plays on the sequence's clock;
// its own timing options and controls are then fixed and ignored.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Ease.h"

namespace engine {

enum class LoopType {
    Restart,  // every loop plays from the start value to the end value
    Yoyo,     // loops go forth and back: two loops end on the start value
};

struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = none
    constexpr bool operator==(const TweenId&) const = default;
};

class Sequence;

class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : m_id(id) {}

    // --- making tweens --------------------------------------------------------
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                    float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                    float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration);
    // Calls `callback` once after `seconds`; on real time unless realTime is false.
    static Tween DelayedCall(float seconds, std::function<void()> callback, bool realTime = true);
    static Sequence NewSequence();

    // --- options (chainable; settings that shape the timeline count only before it starts)
    // overshoot and period as EvaluateEase takes them (engine/tween/Ease.h): an
    // elastic period is in seconds of this tween.
    Tween SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0) const;
    Tween SetEase(std::function<float(float)> ease) const;  // t in [0, 1] -> progress
    Tween SetDelay(float seconds) const;
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;  // -1: endless
    Tween SetRelative(bool relative = true) const;  // the end value is an offset from the start value
    Tween SetUpdate(bool realTime) const;           // real time runs while the game clock is paused
    // Killed (not completed) when target is destroyed; from then on Complete,
    // Kill(true) and Restart only kill it too, with no move and no callback but OnKill.
    Tween SetLink(ObjectRef target) const;
    Tween SetAutoKill(bool autoKill) const;                  // false: kept when complete, for Restart
    Tween OnStart(std::function<void()> callback) const;     // once, when it first starts playing
    Tween OnUpdate(std::function<void()> callback) const;    // after each change of the value
    Tween OnComplete(std::function<void()> callback) const;  // when it reaches its end
    Tween OnKill(std::function<void()> callback) const;      // when it dies, whatever the reason

    // --- control -------------------------------------------------------------
    // Kills the tween (OnKill runs); with complete, jumps to its end first.
    void Kill(bool complete = false) const;
    // Jumps to the end: the end value is set and OnComplete runs. Endless loops are not completed.
    void Complete() const;
    // Back to the start value and playing again, with its start delay unless includeDelay is false.
    void Restart(bool includeDelay = true) const;
    void Pause() const;
    void Play() const;

    bool IsActive() const;   // alive: not killed
    bool IsPlaying() const;  // alive, not paused and not complete
    bool IsComplete() const;
    float Duration() const;  // one loop, without the delay; 0 for a dead tween
    float Elapsed() const;   // time played since it started, loops included, without the delay

    // --- every tween -------------------------------------------------------------
    static void KillAll(bool complete = false);
    static int KillLinked(ObjectRef target, bool complete = false);  // tweens linked to target; answers how many
    static int ActiveCount();                                        // live tweens and sequences outside sequences
    // Reduced motion: tweens with endless loops (a pulse, a float, a blink) stand
    // still, from now on and at once: each rests at the end of its current loop,
    // a back-and-forth one on its start value, a restarting one on its end
    // value. Their callbacks run as their moves reach them; false lets them play again.
    static void SetEndlessLoopsStill(bool still);
    static bool EndlessLoopsStill();

    TweenId id() const { return m_id; }
    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween& o) const { return m_id == o.m_id; }

protected:
    TweenId m_id;
};

// A timeline of tweens, callbacks and intervals. Build it before it starts
// playing (before the next frame); a tween can be placed once, in one sequence.
// Callbacks, and the OnStart/OnComplete of the tweens in it, run as the
// playhead passes them forwards: every Restart loop, not on a Yoyo way back.
// A tween in it whose linked object is destroyed goes quiet; the rest plays on.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : Tween(id) {}

    Sequence Append(Tween tween) const;  // at the end
    Sequence Join(Tween tween) const;    // with the last thing added
    Sequence Insert(float atTime, Tween tween) const;
    Sequence AppendCallback(std::function<void()> callback) const;
    Sequence InsertCallback(float atTime, std::function<void()> callback) const;
    Sequence AppendInterval(float seconds) const;
    Sequence PrependInterval(float seconds) const;  // moves everything later
};

}  // namespace engine
