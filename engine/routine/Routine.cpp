/*
 * Runs coroutines piece by piece across frames. A co_await passes through await_transform, which
 * records the wait in the promise; Start runs a Routine to its first wait, and Tick tests the
 * recorded waits and resumes those that are met. Both use Resume, which also ends a finished
 * Routine and wakes the ones waiting for it. m_ticking counts the walks and endings in progress,
 * and Compact leaves m_states alone until it is zero, so that indices and State references hold
 * meanwhile.
 */
#include "engine/routine/Routine.h"

#include <algorithm>

#include "engine/scene/Component.h"

namespace engine {

// Waits given in seconds are met once the accumulated time is within this of
// the target, so that 1 s at 60 frames per second is exactly 60 frames.
constexpr float kTimeTolerance = 1e-5f;

// One started Routine, held by pointer so that references to it survive growth of m_states.
// running is set while its body executes; dead means the frame is destroyed and the record awaits
// Compact. ownerPtr is only compared, not dereferenced.
struct RoutineScheduler::State {
    uint64_t id = 0;
    Routine::Handle handle;
    ComponentRefBase owner;
    const Component* ownerPtr = nullptr;
    bool running = false;
    bool stopRequested = false;
    bool dead = false;
};

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = other.m_handle;
        other.m_handle = {};
    }
    return *this;
}

// Frees a Routine that was never started; after Release the handle is empty and the scheduler owns
// the frame.
Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

namespace {
Routine::Wait Kind(Routine::Wait::Kind kind) {
    Routine::Wait w;
    w.kind = kind;
    return w;
}

// The stamp makes IsReady pass over the wait for the rest of this frame: one begun in frame 7 is
// first tested in frame 8.
Routine::Awaiter Suspend(Routine::promise_type& p, Routine::Wait w) {
    w.sinceFrame = p.scheduler ? p.scheduler->CurrentFrame() : 0;
    p.wait = std::move(w);
    return {};
}
}  // namespace

Routine::Awaiter Routine::promise_type::await_transform(NextFrame) { return Suspend(*this, Kind(Wait::Kind::Frame)); }
Routine::Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
    Wait wait = Kind(Wait::Kind::Seconds);
    wait.seconds = w.seconds;
    return Suspend(*this, std::move(wait));
}
Routine::Awaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    Wait wait = Kind(Wait::Kind::RealSeconds);
    wait.seconds = w.seconds;
    return Suspend(*this, std::move(wait));
}
Routine::Awaiter Routine::promise_type::await_transform(WaitWhile w) {
    Wait wait = Kind(Wait::Kind::While);
    wait.condition = std::move(w.condition);
    return Suspend(*this, std::move(wait));
}
Routine::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    Wait wait = Kind(Wait::Kind::Until);
    wait.condition = std::move(w.condition);
    return Suspend(*this, std::move(wait));
}
Routine::Awaiter Routine::promise_type::await_transform(WaitRoutine w) {
    // If that Routine has already ended, the awaiter is ready and the caller goes on without
    // suspending.
    if (!scheduler || !scheduler->IsRunning(w.routine)) return {true};
    Wait wait = Kind(Wait::Kind::Routine);
    wait.routine = w.routine;
    return Suspend(*this, std::move(wait));
}
Routine::Awaiter Routine::promise_type::await_transform(Routine child) {
    if (!scheduler) return {true};
    // The child runs to its first wait inside Start. If it ends there, the parent continues in the
    // same frame.
    RoutineHandle h = scheduler->Start(owner.GetComponent(), std::move(child));
    return await_transform(WaitRoutine{h});
}

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(const Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::unique_ptr<State> state;
    if (!m_spare.empty()) {
        state = std::move(m_spare.back());
        m_spare.pop_back();
        *state = State{};
    } else {
        state = std::make_unique<State>();
    }
    // Ids only grow and new records go at the end, which keeps m_states sorted for Find. The first
    // id is 1, as 0 means no Routine.
    state->id = ++m_lastId;
    state->handle = h;
    state->owner.Bind(owner);
    state->ownerPtr = owner;
    h.promise().scheduler = this;
    h.promise().owner = state->owner;
    State& s = *state;
    ++m_live;
    m_states.push_back(std::move(state));
    // Made before Resume, because a Routine that ends at once may have its record moved to the
    // spares and reused.
    const RoutineHandle handle{s.id};
    Resume(s);
    return handle;
}

void RoutineScheduler::Resume(State& s) {
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (!s.handle.done() && !s.stopRequested) return;
    const bool ranOut = s.handle.done() && !s.stopRequested;
    const uint64_t id = s.id;
    // Copied out now, because Finish destroys the frame that holds the promise.
    std::exception_ptr error = s.handle.promise().exception;
    ++m_ticking;
    Finish(s);
    // A Routine waiting for this one goes on in the same frame, as a caller
    // does when the Routine it called returns.
    if (ranOut && !error) {
        // Woken Routines may start others and so lengthen m_states, hence the index and the size
        // read anew each time. Waiters of a stopped or failed Routine are left to Tick.
        for (size_t i = 0; i < m_states.size(); ++i) {
            State& w = *m_states[i];
            if (w.dead || w.running) continue;
            Routine::Wait& wait = w.handle.promise().wait;
            if (wait.kind != Routine::Wait::Kind::Routine || wait.routine.id != id) continue;
            wait = {};
            Resume(w);
        }
    }
    --m_ticking;
    Compact();
    if (error) std::rethrow_exception(error);
}

void RoutineScheduler::Finish(State& s) {
    if (s.dead) return;
    // Marked before the frame is destroyed, so that a destructor in it that calls Stop finds
    // nothing to end twice.
    s.dead = true;
    --m_live;
    s.handle.destroy();
    s.handle = {};
    if (m_ticking == 0) Compact();
}

RoutineScheduler::State* RoutineScheduler::Find(uint64_t id) const {
    if (id == 0) return nullptr;
    auto it = std::lower_bound(m_states.begin(), m_states.end(), id,
                               [](const std::unique_ptr<State>& s, uint64_t wanted) { return s->id < wanted; });
    if (it == m_states.end() || (*it)->id != id || (*it)->dead) return nullptr;
    return it->get();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    State* found = Find(handle.id);
    if (!found) return;
    State& s = *found;
    // A Routine that stops itself runs on to its next wait, then ends there.
    if (s.running) s.stopRequested = true;
    else Finish(s);
}

void RoutineScheduler::StopAll(const Component* owner) {
    ++m_ticking;  // keep m_states stable while we walk it
    for (size_t i = 0; i < m_states.size(); ++i) {
        State& s = *m_states[i];
        if (s.dead || s.ownerPtr != owner) continue;
        if (s.running) s.stopRequested = true;
        else Finish(s);
    }
    --m_ticking;
    if (m_ticking == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const State* s = Find(handle.id);
    // A Routine asked to stop counts as ended, even while its body still runs to the next wait.
    return s && !s->stopRequested;
}

bool RoutineScheduler::IsReady(State& s, float dt, float udt) {
    Routine::Wait& w = s.handle.promise().wait;
    using Kind = Routine::Wait::Kind;
    if (w.kind == Kind::None) return true;
    if (m_frame <= w.sinceFrame) return false;
    switch (w.kind) {
        case Kind::None: return true;
        case Kind::Frame: return true;
        // Time counts from the frame after the wait began: 1 s begun in frame 7 with steps of 0.25
        // s ends in frame 11.
        case Kind::Seconds: w.elapsed += dt; return w.elapsed >= w.seconds - kTimeTolerance;
        case Kind::RealSeconds: w.elapsed += udt; return w.elapsed >= w.seconds - kTimeTolerance;
        case Kind::While: return !w.condition();
        case Kind::Until: return w.condition();
        case Kind::Routine: return !IsRunning(w.routine);
    }
    return true;
}

void RoutineScheduler::Tick(uint64_t frame, float dt, float udt) {
    m_frame = frame;
    ++m_ticking;
    // Routines started during this walk lie beyond count; Start has already run them to their
    // first wait.
    const size_t count = m_states.size();
    for (size_t i = 0; i < count && i < m_states.size(); ++i) {
        State& s = *m_states[i];
        if (s.dead || s.running) continue;
        if (!IsReady(s, dt, udt)) continue;
        if (s.dead) continue;  // the condition may have stopped it
        s.handle.promise().wait = {};
        try {
            Resume(s);
        } catch (...) {
            // The exception ends the walk, so the Routines after this one are not tested in this
            // frame.
            --m_ticking;
            Compact();
            throw;
        }
    }
    --m_ticking;
    Compact();
}

void RoutineScheduler::Compact() {
    if (m_ticking != 0) return;
    // Ended Routines' records move to the spares, the rest keep their order.
    auto kept = m_states.begin();
    for (auto& s : m_states) {
        if (s->dead) m_spare.push_back(std::move(s));
        else *kept++ = std::move(s);
    }
    m_states.erase(kept, m_states.end());
}

void RoutineScheduler::Clear() {
    ++m_ticking;
    for (auto& s : m_states)
        if (!s->dead) Finish(*s);
    --m_ticking;
    // m_lastId is kept, so a handle from before the clearing cannot match a Routine started later.
    m_states.clear();
    m_spare.clear();
    m_live = 0;
}

}  // namespace engine
