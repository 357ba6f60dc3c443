/*
 * Keeps one mutex-guarded list of calls for the whole process, filled from any thread and emptied
 * by the frame loop.
 */
#include "game/online/MainThreadDispatcher.h"

#include <utility>

namespace quorvane {

std::mutex& MainThreadDispatcher::Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void()>>& MainThreadDispatcher::Queue() {
    static std::vector<std::function<void()>> queue;
    return queue;
}

void MainThreadDispatcher::Post(std::function<void()> call) {
    if (!call) return;
    std::lock_guard lock(Mutex());
    Queue().push_back(std::move(call));
}

void MainThreadDispatcher::RunPending() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(Mutex());
        // The calls run from a local list with the mutex free, so a call may itself Post without
        // deadlock.
        calls.swap(Queue());
    }
    for (auto& call : calls) call();
}

void MainThreadDispatcher::Clear() {
    std::lock_guard lock(Mutex());
    Queue().clear();
}

}  // namespace quorvane
