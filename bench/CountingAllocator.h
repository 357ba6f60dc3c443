// Heap allocations counted in the bench program: every global operator new
// (plain, array, aligned, nothrow) adds one, so a stretch of frames can be
// measured in allocations. Counting is one relaxed atomic add per call.
#pragma once
#include <cstdint>

namespace bench {

// Allocations since the program began.
uint64_t AllocationCount();

// While on, every allocation also writes its call stack to standard error
// (to find where a stretch of frames allocates; QV_BENCH_TRACE_ALLOCS=1 turns
// it on around the measured frames of the game benches).
void TraceAllocations(bool on);
bool TraceRequested();

}  // namespace bench
