// A pool of small memory blocks for things made and dropped at a steady rate
// during play (tween tracks, Routine frames): a freed block goes on a free list
// of its size class and the next request of that class takes it back, so once
// play has warmed up, starting a tween or a Routine takes nothing from the heap.
// Blocks over the largest class come from the heap as usual. Memory on the
// free lists stays with the pool until the thread ends. One pool per thread;
// a block is freed on the thread that took it. Under AddressSanitizer a block
// on a free list is poisoned, so a use after free is still caught.
//
//   struct Track { static void* operator new(size_t n) { return BlockPool::Allocate(n); }
//                  static void operator delete(void* p, size_t n) { BlockPool::Free(p, n); } };
#pragma once
#include <cstddef>

namespace engine {

class BlockPool {
public:
    static void* Allocate(std::size_t size);
    // `size` as given to Allocate.
    static void Free(void* block, std::size_t size) noexcept;

    // Blocks of each class held on this thread's free lists (for tests).
    static std::size_t FreeBlocks();
};

}  // namespace engine
