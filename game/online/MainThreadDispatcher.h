// Hands completions of the outside world (backend, game services, ads) to the
// main thread: Post may be called from any thread; the queued calls run in the
// frame loop, in the order they were posted, after the frame's tweens. A call
// posted while the queue runs waits for the next frame.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "engine/Engine.h"

namespace quorvane {

class MainThreadDispatcher : public engine::System {
public:
    // Queues `call` for the next run of the queue.
    static void Post(std::function<void()> call);
    // Runs what was queued before this call (the frame loop calls it each frame).
    static void RunPending();
    // Drops what is queued (at shutdown).
    static void Clear();

    void OnLateFrame(float, float) override { RunPending(); }
    void OnShutdown() override { Clear(); }

private:
    static std::mutex& Mutex();
    static std::vector<std::function<void()>>& Queue();
};

}  // namespace quorvane
