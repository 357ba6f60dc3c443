#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/TweenTrack.h"

namespace engine {

using tween_internal::Track;

namespace {

// Frame times are floats summed in double; the slack keeps a tween from ending
// one frame late when its duration rounds a hair above the sum of its frames.
constexpr double kSlack = 1e-5;
constexpr double kEndless = std::numeric_limits<double>::infinity();

TweenSystem* g_current = nullptr;

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
float NonNegative(float v) { return v > 0 ? v : 0; }  // also turns NaN into 0

// Does the event at time e happen on a move from `from` to `to`? Each event
// happens on the move that reaches it; `inclusive` marks a move that begins a
// fresh pass, so an event right at its start happens too.
bool Crosses(double e, double from, double to, bool inclusive) {
    if (e > to + kSlack) return false;
    return inclusive ? from <= e + kSlack : from + kSlack < e;
}

}  // namespace

// A callback slot of a tween. It is moved out while it runs, not copied (a
// copy of a callback with a large capture would take memory from the heap on
// every call), and put back unless the callback set the slot anew meanwhile.
struct TweenCallback {
    std::function<void()> fn;
    uint32_t sets = 0;  // how often the slot was set

    void Set(std::function<void()> callback) {
        fn = std::move(callback);
        ++sets;
    }
    explicit operator bool() const { return static_cast<bool>(fn); }
};

namespace {

void Call(TweenCallback& callback) {
    if (!callback.fn) return;
    const uint32_t sets = callback.sets;
    std::function<void()> running = std::move(callback.fn);
    callback.fn = nullptr;
    running();
    if (callback.sets == sets && !callback.fn) callback.fn = std::move(running);
}

}  // namespace

enum class TweenKind { Tweener, Sequence, Call };

struct SequenceItem {
    double start = 0;
    double span = 0;
    TweenId child;  // none for a callback
    TweenCallback callback;
};

struct TweenRecord {
    TweenId id;
    TweenKind kind = TweenKind::Tweener;
    std::unique_ptr<Track> track;
    TweenCallback call;  // a delayed call's callback

    Ease ease = Ease::OutQuad;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    std::function<float(float)> customEase;
    double delay = 0;
    double duration = 0;
    int loops = 1;  // -1 endless
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool realTime = false;
    bool autoKill = true;
    bool hasLink = false;
    ObjectRef link;
    TweenCallback onStart, onUpdate, onComplete, onKill;

    double elapsed = 0;    // on its own timeline, the delay included
    bool fresh = true;     // the next move begins a pass
    bool touched = false;  // has been advanced at least once
    bool started = false;
    bool complete = false;
    bool playing = true;
    bool dead = false;
    int busy = 0;  // moves of this tween under way (callbacks running)
    enum class Pending { None, Restart, RestartNoDelay, Complete, CompleteKill } pending = Pending::None;
    TweenId parent;  // the sequence holding it

    std::vector<SequenceItem> items;
    double lastStart = 0;  // where Join places things

    bool Endless() const { return loops < 0 && duration > 0; }
    double Span() const {
        if (duration <= 0) return delay;
        return loops < 0 ? kEndless : delay + duration * loops;
    }
    double Body() const { return duration <= 0 ? 0 : (loops < 0 ? kEndless : duration * loops); }
    float Eased(float t) const {
        return customEase ? customEase(t) : EvaluateEase(ease, t, overshoot, period, static_cast<float>(duration));
    }
};

namespace {
bool g_endlessStill = false;  // Tween::SetEndlessLoopsStill
}  // namespace

struct TweenSystem::Impl {
    struct Slot {
        std::unique_ptr<TweenRecord> record;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<TweenId> order;  // every record, in the order they were made
    int depth = 0;               // > 0 while tweens move or their callbacks run

    // Keeps records alive while callbacks run; frees the dead ones after.
    struct Scope {
        Impl& impl;
        explicit Scope(Impl& i) : impl(i) { ++impl.depth; }
        ~Scope() {
            if (--impl.depth == 0) impl.Collect();
        }
    };

    TweenRecord* Find(TweenId id) const {
        if (id.generation == 0 || id.index >= slots.size()) return nullptr;
        const Slot& slot = slots[id.index];
        if (slot.generation != id.generation || !slot.record || slot.record->dead) return nullptr;
        return slot.record.get();
    }

    TweenRecord& Make(TweenKind kind) {
        uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& slot = slots[index];
        // A slot keeps its record's memory for the next tween made in it.
        if (slot.record) *slot.record = TweenRecord{};
        else slot.record = std::make_unique<TweenRecord>();
        TweenRecord& r = *slot.record;
        r.id = {index, slot.generation};
        r.kind = kind;
        if (kind == TweenKind::Sequence) r.ease = Ease::Linear;
        order.push_back(r.id);
        return r;
    }

    void Collect() {
        std::erase_if(order, [this](TweenId id) {
            Slot& slot = slots[id.index];
            if (slot.generation != id.generation || !slot.record) return true;
            if (!slot.record->dead) return false;
            // What the dead tween holds (its track, its callbacks' captures) goes
            // now; the record itself stays for the slot's next tween.
            slot.record->track.reset();
            slot.record->onStart = {};
            slot.record->onUpdate = {};
            slot.record->onComplete = {};
            slot.record->onKill = {};
            slot.record->call = {};
            slot.record->customEase = nullptr;
            slot.record->items.clear();
            if (++slot.generation == 0) slot.generation = 1;
            freeSlots.push_back(id.index);
            return true;
        });
    }

    void DropAll() {
        order.clear();
        freeSlots.clear();
        slots.clear();
    }

    static bool LinkGone(const TweenRecord& r) {
        if (!r.hasLink) return false;
        for (GameObject* o = r.link.Get(); o; o = o->Parent())
            if (o->IsDestroying()) return true;
        return r.link.Get() == nullptr;
    }

    // --- death --------------------------------------------------------------

    void KillRecord(TweenRecord& r) {
        if (r.dead) return;
        r.dead = true;
        r.playing = false;
        for (auto& item : r.items)
            if (TweenRecord* child = Find(item.child)) KillRecord(*child);
        TweenCallback onKill = std::move(r.onKill);
        r.onKill = {};
        Call(onKill);
    }

    // --- moving along a timeline --------------------------------------------

    // Moves `r` on its own timeline from `from` to `to` (either way: inside a
    // back-and-forth sequence children also play backwards). Events happen on
    // forward moves only. `callbacks` covers r's own callbacks, `inner` those
    // of the tweens and callbacks inside a sequence.
    void Goto(TweenRecord& r, double from, double to, bool inclusive, bool callbacks, bool inner) {
        const double span = r.Span();
        if (to >= from) {
            if (!r.started && Crosses(r.delay, from, to, inclusive)) {
                r.started = true;
                if (r.track) r.track->Capture(r.relative);
                if (callbacks) Call(r.onStart);
                if (r.dead) return;
            }
            if (r.started) {
                Render(r, from, to, inclusive, inner);
                if (r.dead) return;
                if (callbacks) Call(r.onUpdate);
                if (r.dead) return;
            }
            r.complete = span != kEndless && to + kSlack >= span;
            if (span != kEndless && Crosses(span, from, to, inclusive)) {
                if (callbacks) Call(r.call);
                if (r.dead) return;
                if (callbacks) Call(r.onComplete);
            }
        } else {
            r.complete = false;
            if (r.started) {
                Render(r, from, to, false, inner);
                if (r.dead) return;
                if (callbacks) Call(r.onUpdate);
            }
        }
    }

    // Splits a time on the body (after the delay) into a loop and a position
    // in it. A time right on a loop boundary is the end of the earlier loop.
    static void Split(const TweenRecord& r, double body, double& loop, double& pos) {
        const double d = r.duration;
        if (body <= 0) {
            loop = 0;
            pos = 0;
            return;
        }
        loop = std::floor(body / d);
        pos = body - loop * d;
        if (pos <= kSlack && loop > 0) {
            loop -= 1;
            pos = d;
        }
        if (pos > d) pos = d;
        if (r.loops > 0 && (loop >= r.loops || body + kSlack >= r.Body())) {
            loop = r.loops - 1;
            pos = d;
        }
    }

    void Render(TweenRecord& r, double from, double to, bool inclusive, bool inner) {
        if (r.kind == TweenKind::Call) return;
        const double bodyEnd = r.Body();
        const double a = Clamp(from - r.delay, 0, bodyEnd);
        const double b = Clamp(to - r.delay, 0, bodyEnd);
        if (r.kind == TweenKind::Sequence) {
            MoveSequence(r, a, b, inclusive, inner);
            return;
        }
        float t = 1;
        bool backwards = false;
        if (r.duration > 0) {
            double loop, pos;
            Split(r, b, loop, pos);
            t = static_cast<float>(pos / r.duration);
            backwards = r.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0;
        } else {
            backwards = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
        }
        if (backwards) t = 1 - t;
        if (r.track) r.track->Apply(r.Eased(t));
    }

    // Where the playhead of a sequence stands for a position in one loop
    // (sequences ease their whole timeline).
    static double SequenceTime(const TweenRecord& r, double pos) {
        if (!r.customEase && r.ease == Ease::Linear) return pos;
        return Clamp(r.duration * r.Eased(static_cast<float>(pos / r.duration)), 0, r.duration);
    }

    // Moves a sequence's body from a to b, loop by loop.
    void MoveSequence(TweenRecord& r, double a, double b, bool inclusive, bool inner) {
        const double d = r.duration;
        if (d <= 0) {
            // Everything sits at time 0: it all happens on the first move.
            if (b >= a) MoveItems(r, 0, 0, inclusive, inner);
            return;
        }
        const bool yoyo = r.loopType == LoopType::Yoyo;
        auto isBack = [&](double loop) { return yoyo && std::fmod(loop, 2.0) == 1.0; };
        auto move = [&](double loop, double p, double q, bool incl) {
            if (isBack(loop)) {
                p = d - p;
                q = d - q;
            }
            MoveItems(r, SequenceTime(r, p), SequenceTime(r, q), incl, inner);
        };
        double la, pa, lb, pb;
        Split(r, a, la, pa);
        Split(r, b, lb, pb);
        if (b >= a) {
            for (double l = la; l <= lb && !r.dead; l += 1) {
                const bool first = l == la;
                if (!first && !yoyo) MoveItems(r, d, 0, false, false);  // rewind for the next loop
                if (r.dead) return;
                move(l, first ? pa : 0, l == lb ? pb : d, first ? inclusive : true);
            }
        } else {
            for (double l = la; l >= lb && !r.dead; l -= 1) {
                const bool first = l == la;
                if (!first && !yoyo) MoveItems(r, 0, d, false, false);  // back into the end of the earlier loop
                if (r.dead) return;
                move(l, first ? pa : d, l == lb ? pb : 0, false);
            }
        }
    }

    // Moves the playhead of a sequence within one loop.
    void MoveItems(TweenRecord& seq, double from, double to, bool inclusive, bool inner) {
        const bool forward = to >= from;
        const size_t count = seq.items.size();
        for (size_t k = 0; k < count && !seq.dead; ++k) {
            SequenceItem& item = seq.items[forward ? k : count - 1 - k];
            const double s = item.start, e = item.start + item.span;
            if (!item.child.generation) {
                if (forward && inner && Crosses(s, from, to, inclusive)) Call(item.callback);
                continue;
            }
            TweenRecord* child = Find(item.child);
            if (!child) continue;
            if (LinkGone(*child)) {
                KillRecord(*child);  // its object is gone: it goes quiet, the sequence plays on
                continue;
            }
            if (forward) {
                if (to + kSlack < s) continue;                                     // not reached yet
                if (inclusive ? from > e + kSlack : from + kSlack >= e) continue;  // already past
                const bool fresh = inclusive ? from <= s + kSlack : from + kSlack < s;
                Goto(*child, Clamp(from - s, 0, item.span), Clamp(to - s, 0, item.span), fresh, inner, inner);
            } else {
                if (from + kSlack < s || to > e + kSlack) continue;
                Goto(*child, Clamp(from - s, 0, item.span), Clamp(to - s, 0, item.span), false, inner, inner);
            }
        }
    }

    // --- top-level control --------------------------------------------------

    // A move of a tween outside any sequence, then what its callbacks asked for.
    void MoveTop(TweenRecord& r, double to, bool callbacks, bool inner) {
        const double from = r.elapsed;
        const bool inclusive = r.fresh;
        r.fresh = false;
        r.touched = true;
        r.elapsed = to;
        ++r.busy;
        Goto(r, from, to, inclusive, callbacks, inner);
        --r.busy;
        if (r.dead) return;
        const auto pending = r.pending;
        r.pending = TweenRecord::Pending::None;
        switch (pending) {
            case TweenRecord::Pending::Restart: Restart(r, true); return;
            case TweenRecord::Pending::RestartNoDelay: Restart(r, false); return;
            case TweenRecord::Pending::Complete: Complete(r); return;
            case TweenRecord::Pending::CompleteKill:
                Complete(r);
                KillRecord(r);
                return;
            case TweenRecord::Pending::None: break;
        }
        if (r.complete && r.autoKill) KillRecord(r);
    }

    void Advance(TweenRecord& r, double dt) {
        if (r.dead || r.parent.generation) return;
        // A paused tween, or a finished one kept for Restart, dies with its
        // object too: otherwise it would be kept for as long as the game runs.
        if (LinkGone(r)) {
            KillRecord(r);
            return;
        }
        if (!r.playing || r.complete) return;
        if (!(dt > 0)) return;  // its clock stands still (game time while paused)
        // Endless loops held still (reduced motion): past its delay, the tween goes
        // to the end of the loop it is in and rests there: a back-and-forth on its
        // start value (the rest pose), a restarting one on its end value (what it
        // shows), whatever it was doing when the switch came.
        if (g_endlessStill && r.Endless()) {
            const double period = r.loopType == LoopType::Yoyo ? 2 * r.duration : r.duration;
            if (r.elapsed + dt > r.delay) {
                const double loops = std::max(1.0, std::ceil((r.elapsed - r.delay) / period - 1e-9));
                const double rest = r.delay + loops * period;
                if (r.elapsed + kSlack < rest) MoveTop(r, rest, true, true);
                return;
            }
        }
        const double span = r.Span();
        double to = r.elapsed + dt;
        if (span != kEndless && to + kSlack >= span) to = span;
        MoveTop(r, to, true, true);
    }

    // A tween whose linked object is gone dies without another move or
    // callback, however it is reached (its callbacks may hold the object).
    bool DiesWithLink(TweenRecord& r) {
        if (r.dead || !LinkGone(r)) return false;
        KillRecord(r);
        return true;
    }

    void Complete(TweenRecord& r) {
        if (DiesWithLink(r)) return;
        if (r.dead || r.Endless()) return;
        if (r.busy) {
            r.pending = TweenRecord::Pending::Complete;
            return;
        }
        if (r.complete) return;
        // Sequences jump to their end without running the callbacks inside them.
        MoveTop(r, r.Span(), true, false);
    }

    void Kill(TweenRecord& r, bool complete) {
        if (r.dead || DiesWithLink(r)) return;
        if (complete && !r.Endless()) {
            if (r.busy) {
                r.pending = TweenRecord::Pending::CompleteKill;
                return;
            }
            Complete(r);
        }
        KillRecord(r);
    }

    // After a rewind: the tracks (here and in a sequence's items) that read
    // their start again when next started (the shakes, see TweenTrack.h).
    void ForgetStartsToRead(TweenRecord& r) {
        if (r.track && r.track->CapturesAgainOnRestart()) r.started = false;
        for (auto& item : r.items)
            if (TweenRecord* child = Find(item.child)) ForgetStartsToRead(*child);
    }

    void Restart(TweenRecord& r, bool includeDelay) {
        if (r.dead || DiesWithLink(r)) return;
        if (r.busy) {
            r.pending = includeDelay ? TweenRecord::Pending::Restart : TweenRecord::Pending::RestartNoDelay;
            return;
        }
        if (r.started) {
            // Back to the start values, without callbacks. A sequence rewinds
            // from where its playhead stands: every loop begins the same way.
            ++r.busy;
            if (r.kind == TweenKind::Sequence && r.duration > 0) {
                double loop, pos;
                Split(r, Clamp(r.elapsed - r.delay, 0, r.Body()), loop, pos);
                if (r.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0) pos = r.duration - pos;
                MoveItems(r, SequenceTime(r, pos), 0, false, false);
            } else {
                Goto(r, r.elapsed, 0, false, false, false);
            }
            --r.busy;
            if (r.dead) return;
            ForgetStartsToRead(r);
        }
        r.elapsed = includeDelay ? 0 : r.delay;
        r.fresh = true;
        r.complete = false;
        r.playing = true;
    }

    // --- building sequences -------------------------------------------------

    TweenRecord* EditableSequence(TweenId id, const char* what) {
        TweenRecord* seq = Find(id);
        if (!seq || seq->kind != TweenKind::Sequence) return nullptr;
        if (seq->touched || seq->parent.generation) {
            Log::Warning(std::string("Sequence.") + what +
                         ": a sequence can only be built before it plays and before it is placed in another");
            return nullptr;
        }
        return seq;
    }

    void Place(TweenRecord& seq, double at, TweenId childId, std::function<void()> callback, const char* what) {
        SequenceItem item;
        item.start = at;
        if (childId.generation) {
            TweenRecord* child = Find(childId);
            if (!child) return;
            if (child == &seq || child->touched || child->parent.generation) {
                Log::Warning(std::string("Sequence.") + what +
                             ": a tween can be placed once, before it plays, and not in itself");
                return;
            }
            if (child->loops < 0) {
                Log::Warning(std::string("Sequence.") + what + ": endless loops inside a sequence play once");
                child->loops = 1;
            }
            child->parent = seq.id;
            item.span = child->Span();
            item.child = childId;
        } else {
            item.callback.Set(std::move(callback));
        }
        seq.lastStart = at;
        seq.duration = std::max(seq.duration, at + item.span);
        // Kept in order of start time, so one long move meets them in order.
        auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), at,
                                    [](double t, const SequenceItem& i) { return t < i.start; });
        seq.items.insert(pos, std::move(item));
    }
};

// --- TweenSystem -------------------------------------------------------------

TweenSystem::TweenSystem() : m_impl(std::make_unique<Impl>()) { g_current = this; }

TweenSystem::~TweenSystem() {
    m_impl->DropAll();
    if (g_current == this) g_current = nullptr;
}

TweenSystem* TweenSystem::Current() { return g_current; }

void TweenSystem::OnLateFrame(float deltaTime, float unscaledDeltaTime) {
    Impl& impl = *m_impl;
    Impl::Scope scope(impl);
    // Tweens made by callbacks during this pass first move on the next frame.
    const size_t count = impl.order.size();
    for (size_t i = 0; i < count; ++i) {
        TweenRecord* r = impl.Find(impl.order[i]);
        if (r) impl.Advance(*r, r->realTime ? unscaledDeltaTime : deltaTime);
    }
}

void TweenSystem::OnShutdown() { m_impl->DropAll(); }

void TweenSystem::KillAll(bool complete) {
    Impl& impl = *m_impl;
    Impl::Scope scope(impl);
    const std::vector<TweenId> ids = impl.order;
    for (TweenId id : ids)
        if (TweenRecord* r = impl.Find(id); r && !r->parent.generation) impl.Kill(*r, complete);
}

int TweenSystem::Kill(ObjectRef target, bool complete) {
    Impl& impl = *m_impl;
    Impl::Scope scope(impl);
    const std::vector<TweenId> ids = impl.order;
    int killed = 0;
    for (TweenId id : ids) {
        TweenRecord* r = impl.Find(id);
        if (!r || !r->hasLink || !(r->link == target)) continue;
        if (r->parent.generation) impl.KillRecord(*r);
        else impl.Kill(*r, complete);
        ++killed;
    }
    return killed;
}

int TweenSystem::ActiveCount() const {
    int count = 0;
    for (TweenId id : m_impl->order)
        if (TweenRecord* r = m_impl->Find(id); r && !r->parent.generation) ++count;
    return count;
}

// --- making tweens -------------------------------------------------------------

namespace {

template <class T>
Tween MakeValueTween(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration) {
    return tween_internal::MakeValueTween<T>(std::move(getter), std::move(setter), endValue, duration);
}

// The record behind a handle and its system; nullptr for none or dead.
struct Target {
    TweenSystem::Impl* impl = nullptr;
    TweenRecord* record = nullptr;
    explicit operator bool() const { return record != nullptr; }
};

Target Resolve(TweenId id) {
    TweenSystem* system = TweenSystem::Current();
    if (!system) return {};
    TweenRecord* r = system->impl().Find(id);
    return r ? Target{&system->impl(), r} : Target{};
}

// The controls act on tweens outside sequences only: inside one, the
// sequence's clock rules.
Target ResolveTop(TweenId id) {
    Target t = Resolve(id);
    if (t && t.record->parent.generation) return {};
    return t;
}

// Timing settings count only while the tween is not yet playing or placed.
TweenRecord* TimingEditable(TweenId id) {
    Target t = Resolve(id);
    if (!t || t.record->touched || t.record->parent.generation) return nullptr;
    return t.record;
}

}  // namespace

namespace tween_internal {

Tween MakeTween(std::unique_ptr<Track> track, float duration) {
    TweenSystem* system = TweenSystem::Current();
    if (!system) return {};
    TweenRecord& r = system->impl().Make(TweenKind::Tweener);
    r.track = std::move(track);
    r.duration = NonNegative(duration);
    return Tween(r.id);
}

}  // namespace tween_internal

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
    return MakeValueTween(std::move(getter), std::move(setter), endValue, duration);
}
Tween Tween::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                float duration) {
    return MakeValueTween(std::move(getter), std::move(setter), endValue, duration);
}
Tween Tween::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                float duration) {
    return MakeValueTween(std::move(getter), std::move(setter), endValue, duration);
}
Tween Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration) {
    return MakeValueTween(std::move(getter), std::move(setter), endValue, duration);
}

Tween Tween::DelayedCall(float seconds, std::function<void()> callback, bool realTime) {
    TweenSystem* system = TweenSystem::Current();
    if (!system) return {};
    TweenRecord& r = system->impl().Make(TweenKind::Call);
    r.duration = NonNegative(seconds);
    r.call.Set(std::move(callback));
    r.realTime = realTime;
    r.ease = Ease::Linear;
    return Tween(r.id);
}

Sequence Tween::NewSequence() {
    TweenSystem* system = TweenSystem::Current();
    if (!system) return {};
    return Sequence(system->impl().Make(TweenKind::Sequence).id);
}

Tween Tween::SetEase(Ease ease, float overshoot, float period) const {
    if (Target t = Resolve(m_id)) {
        t.record->ease = ease;
        t.record->overshoot = overshoot;
        t.record->period = period;
        t.record->customEase = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(std::function<float(float)> ease) const {
    if (Target t = Resolve(m_id)) t.record->customEase = std::move(ease);
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (TweenRecord* r = TimingEditable(m_id)) r->delay = NonNegative(seconds);
    return *this;
}

void Tween::SetEndlessLoopsStill(bool still) { g_endlessStill = still; }
bool Tween::EndlessLoopsStill() { return g_endlessStill; }

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (TweenRecord* r = TimingEditable(m_id)) {
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
    }
    return *this;
}

Tween Tween::SetRelative(bool relative) const {
    if (Target t = Resolve(m_id); t && !t.record->started) t.record->relative = relative;
    return *this;
}

Tween Tween::SetUpdate(bool realTime) const {
    if (Target t = Resolve(m_id)) t.record->realTime = realTime;
    return *this;
}

Tween Tween::SetLink(ObjectRef target) const {
    if (Target t = Resolve(m_id)) {
        t.record->hasLink = true;
        t.record->link = target;
    }
    return *this;
}

Tween Tween::SetAutoKill(bool autoKill) const {
    if (Target t = Resolve(m_id)) t.record->autoKill = autoKill;
    return *this;
}

Tween Tween::OnStart(std::function<void()> callback) const {
    if (Target t = Resolve(m_id)) t.record->onStart.Set(std::move(callback));
    return *this;
}
Tween Tween::OnUpdate(std::function<void()> callback) const {
    if (Target t = Resolve(m_id)) t.record->onUpdate.Set(std::move(callback));
    return *this;
}
Tween Tween::OnComplete(std::function<void()> callback) const {
    if (Target t = Resolve(m_id)) t.record->onComplete.Set(std::move(callback));
    return *this;
}
Tween Tween::OnKill(std::function<void()> callback) const {
    if (Target t = Resolve(m_id)) t.record->onKill.Set(std::move(callback));
    return *this;
}

void Tween::Kill(bool complete) const {
    if (Target t = ResolveTop(m_id)) {
        TweenSystem::Impl::Scope scope(*t.impl);
        t.impl->Kill(*t.record, complete);
    }
}

void Tween::Complete() const {
    if (Target t = ResolveTop(m_id)) {
        TweenSystem::Impl::Scope scope(*t.impl);
        t.impl->Complete(*t.record);
    }
}

void Tween::Restart(bool includeDelay) const {
    if (Target t = ResolveTop(m_id)) {
        TweenSystem::Impl::Scope scope(*t.impl);
        t.impl->Restart(*t.record, includeDelay);
    }
}

void Tween::Pause() const {
    if (Target t = ResolveTop(m_id)) t.record->playing = false;
}

void Tween::Play() const {
    if (Target t = ResolveTop(m_id)) t.record->playing = true;
}

bool Tween::IsActive() const { return static_cast<bool>(Resolve(m_id)); }

bool Tween::IsPlaying() const {
    Target t = Resolve(m_id);
    return t && t.record->playing && !t.record->complete;
}

bool Tween::IsComplete() const {
    Target t = Resolve(m_id);
    return t && t.record->complete;
}

float Tween::Duration() const {
    Target t = Resolve(m_id);
    return t ? static_cast<float>(t.record->duration) : 0.f;
}

float Tween::Elapsed() const {
    Target t = Resolve(m_id);
    return t ? static_cast<float>(std::max(0.0, t.record->elapsed - t.record->delay)) : 0.f;
}

void Tween::KillAll(bool complete) {
    if (TweenSystem* system = TweenSystem::Current()) system->KillAll(complete);
}

int Tween::KillLinked(ObjectRef target, bool complete) {
    TweenSystem* system = TweenSystem::Current();
    return system ? system->Kill(target, complete) : 0;
}

int Tween::ActiveCount() {
    TweenSystem* system = TweenSystem::Current();
    return system ? system->ActiveCount() : 0;
}

// --- sequences -------------------------------------------------------------------

namespace {

TweenSystem::Impl* CurrentImpl() {
    TweenSystem* system = TweenSystem::Current();
    return system ? &system->impl() : nullptr;
}

}  // namespace

Sequence Sequence::Append(Tween tween) const {
    if (auto* impl = CurrentImpl())
        if (TweenRecord* seq = impl->EditableSequence(m_id, "Append"))
            impl->Place(*seq, seq->duration, tween.id(), {}, "Append");
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    if (auto* impl = CurrentImpl())
        if (TweenRecord* seq = impl->EditableSequence(m_id, "Join"))
            impl->Place(*seq, seq->lastStart, tween.id(), {}, "Join");
    return *this;
}

Sequence Sequence::Insert(float atTime, Tween tween) const {
    if (auto* impl = CurrentImpl())
        if (TweenRecord* seq = impl->EditableSequence(m_id, "Insert"))
            impl->Place(*seq, NonNegative(atTime), tween.id(), {}, "Insert");
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    if (auto* impl = CurrentImpl())
        if (TweenRecord* seq = impl->EditableSequence(m_id, "AppendCallback"))
            impl->Place(*seq, seq->duration, {}, std::move(callback), "AppendCallback");
    return *this;
}

Sequence Sequence::InsertCallback(float atTime, std::function<void()> callback) const {
    if (auto* impl = CurrentImpl())
        if (TweenRecord* seq = impl->EditableSequence(m_id, "InsertCallback"))
            impl->Place(*seq, NonNegative(atTime), {}, std::move(callback), "InsertCallback");
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (auto* impl = CurrentImpl())
        if (TweenRecord* seq = impl->EditableSequence(m_id, "AppendInterval")) {
            seq->lastStart = seq->duration;
            seq->duration += NonNegative(seconds);
        }
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
    if (auto* impl = CurrentImpl())
        if (TweenRecord* seq = impl->EditableSequence(m_id, "PrependInterval")) {
            const double shift = NonNegative(seconds);
            for (auto& item : seq->items) item.start += shift;
            seq->duration += shift;
            seq->lastStart = 0;
        }
    return *this;
}

}  // namespace engine
