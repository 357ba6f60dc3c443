// A counting allocator for a test program: every operator new adds one to
// g_allocations, so a stretch of frames can be shown to allocate nothing.
// It replaces the global operators, so include it from exactly one source
// file of a test program, and only where the count is wanted.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace testing_support {
inline std::atomic<long> g_allocations{0};
}  // namespace testing_support

// GCC cannot see that these replace the global operators as a pair, and warns
// where an inlined delete frees what new took from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++testing_support::g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
