// Routines: C++20 coroutines owned by a component and resumed once per frame.
//
//   engine::Routine Blink() {
//       co_await engine::WaitSeconds{0.5f};        // game time, stands still when paused
//       co_await engine::WaitUntil{[&] { return ready; }};
//       co_await engine::NextFrame{};
//       co_await Other();                           // start a child Routine and wait for its end
//   }
//   StartRoutine(Blink());
//
// Starting a Routine runs it at once up to its first wait, before the start call
// returns. Waits are tested once per frame from the frame after they began.
// A Routine ends when it runs out, when its owner stops it (StopRoutine,
// StopAllRoutines), or when its owner is deactivated, disabled or destroyed.
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/scene/Handle.h"

namespace engine {

// Identifies one started Routine; stays valid (reads as not running) after it ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The waits a Routine can co_await.
struct NextFrame {};
struct WaitSeconds {
    float seconds;
};  // game time (scaled)
struct WaitRealSeconds {
    float seconds;
};  // real time, runs while paused
struct WaitWhile {
    std::function<bool()> condition;
};  // resume once it is false
struct WaitUntil {
    std::function<bool()> condition;
};  // resume once it is true
struct WaitRoutine {
    RoutineHandle routine;
};  // resume once that Routine has ended

class RoutineScheduler;

class Routine {
public:
    struct Wait {
        enum class Kind { None, Frame, Seconds, RealSeconds, While, Until, Routine } kind = Kind::None;
        float seconds = 0;
        float elapsed = 0;
        std::function<bool()> condition;
        RoutineHandle routine;
        uint64_t sinceFrame = 0;
    };

    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Awaiter {
        bool ready = false;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(Handle) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Wait wait;
        std::exception_ptr exception;
        RoutineScheduler* scheduler = nullptr;
        ComponentRefBase owner;

        // Routine frames come from the block pool: starting one during play
        // takes nothing from the heap once the pool has warmed up.
        static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { BlockPool::Free(frame, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitSeconds w);
        Awaiter await_transform(WaitRealSeconds w);
        Awaiter await_transform(WaitWhile w);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitRoutine w);
        Awaiter await_transform(Routine child);  // start under the same owner and wait for it
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// Holds every running Routine of a scene, in the order they were started.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(const Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const { return m_live; }

    // The frame being run, from its very start: a wait begun anywhere in it
    // (a per-frame or fixed step, a contact, an input handler, Awake) is
    // stamped with it, so it is first tested in the next frame.
    void BeginFrame(uint64_t frame) { m_frame = frame; }
    // Resumes every Routine whose wait is over. `frame` is the number of the
    // frame being run; `deltaTime` and `unscaledDeltaTime` its elapsed times.
    void Tick(uint64_t frame, float deltaTime, float unscaledDeltaTime);
    void Clear();

    uint64_t CurrentFrame() const { return m_frame; }

private:
    struct State;
    void Resume(State& state);
    void Finish(State& state);
    bool IsReady(State& state, float deltaTime, float unscaledDeltaTime);
    void Compact();
    // The live Routine of that id, or nullptr: m_states is in start order, so
    // in order of id, and a binary search finds it.
    State* Find(uint64_t id) const;

    std::vector<std::unique_ptr<State>> m_states;
    std::vector<std::unique_ptr<State>> m_spare;  // records of ended Routines, for the next ones
    size_t m_live = 0;
    uint64_t m_lastId = 0;
    uint64_t m_frame = 0;
    int m_ticking = 0;
};

}  // namespace engine
