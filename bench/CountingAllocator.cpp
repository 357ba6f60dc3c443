// The bench program's replacement of the global allocation operators: each
// counts the call and takes the memory from malloc (aligned_alloc for the
// aligned forms); each delete gives it back with free.
#include "bench/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

namespace {
// Each form of operator new here ends in Allocate or AllocateAligned, which bump one global
// counter, let Trace print the call stack if that is on, and then ask the C heap for memory. Since
// free accepts blocks from both malloc and aligned_alloc, the delete forms are all alike and
// ignore the size and alignment they are given. The counter only grows, so a stretch of work is
// measured as the difference of two readings. The counter and the trace switch are shared by all
// threads.
std::atomic<uint64_t> g_allocations{0};
std::atomic<bool> g_trace{false};
// Set while this thread is inside Trace: an operator new reached from the stack walk is still
// counted but does not start another trace, which could recurse without end.
thread_local bool t_inTrace = false;

void Trace() {
    if (!g_trace.load(std::memory_order_relaxed) || t_inTrace) return;
    t_inTrace = true;
    void* frames[24];
    const int n = ::backtrace(frames, 24);
    // The text goes straight to descriptor 2, and backtrace_symbols_fd is used because, unlike
    // backtrace_symbols, it does not malloc an array for its result.
    static const char kLine[] = "-- allocation:\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
    ::backtrace_symbols_fd(frames, n, 2);
    t_inTrace = false;
}

void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
    // malloc(0) may return null, which the throwing forms would take for a failure, so an empty
    // request asks for one byte.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
    const std::size_t a = static_cast<std::size_t>(align);
    // 20 bytes at alignment 16 give (20 + 15) / 16 * 16 = 32; 0 bytes count as 1 and give 16.
    const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;  // aligned_alloc wants a multiple
    return std::aligned_alloc(a, rounded);
}
}  // namespace

uint64_t bench::AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
void bench::TraceAllocations(bool on) { g_trace.store(on, std::memory_order_relaxed); }
bool bench::TraceRequested() {
    const char* v = std::getenv("QV_BENCH_TRACE_ALLOCS");
    // Unset, empty or starting with 0 means off; other values, such as 1, mean on.
    return v && *v && *v != '0';
}

// GCC cannot see that these replace the global operators as a pair, and warns
// where an inlined delete frees what new took from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
// Forwards to the plain form, so an array allocation is counted once and fails with the same
// bad_alloc.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
