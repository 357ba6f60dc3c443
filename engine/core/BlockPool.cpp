/*
 * Serves small blocks from per-thread free lists, one for each power-of-two size class, and leaves
 * larger ones to the heap. Free pushes a block on its list and Allocate pops the latest one, so
 * both must derive the same class from the size. No locking is needed, as the lists are
 * thread-local.
 */
#include "engine/core/BlockPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_BLOCKPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_BLOCKPOOL_ASAN 1
#endif
#endif
#ifdef QV_BLOCKPOOL_ASAN
#include <sanitizer/asan_interface.h>
#define QV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QV_POISON(p, n) ((void)(p), (void)(n))
#define QV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

// Size classes: 64, 128, 256, 512, 1024 and 2048 bytes.
constexpr std::size_t kSmallest = 64;
constexpr int kClasses = 6;
constexpr std::size_t kLargest = kSmallest << (kClasses - 1);

// Rounds up to the next class: 64 gives 0, 65 gives 1, 2048 gives 5. Sizes above kLargest must be
// turned away beforehand.
int ClassOf(std::size_t size) {
    int c = 0;
    for (std::size_t s = kSmallest; s < size; s <<= 1) ++c;
    return c;
}

std::size_t ClassSize(int c) { return kSmallest << c; }

// The link lies inside the free block itself, so the lists need no memory of their own.
struct FreeBlock {
    FreeBlock* next;
};

// Set when this thread's lists are gone (at thread exit): blocks freed after
// that, by objects that outlive them, go straight back to the heap.
thread_local bool t_listsGone = false;

struct Lists {
    FreeBlock* heads[kClasses] = {};
    std::size_t counts[kClasses] = {};
    ~Lists() {
        t_listsGone = true;
        for (int c = 0; c < kClasses; ++c)
            while (FreeBlock* b = heads[c]) {
                // The link is in poisoned memory and can be read only after this.
                QV_UNPOISON(b, ClassSize(c));
                heads[c] = b->next;
                ::operator delete(static_cast<void*>(b));
            }
    }
};

Lists& ThreadLists() {
    thread_local Lists lists;
    return lists;
}

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
    if (size > kLargest || t_listsGone) return ::operator new(size);
    const int c = ClassOf(size);
    Lists& lists = ThreadLists();
    if (FreeBlock* b = lists.heads[c]) {
        QV_UNPOISON(b, ClassSize(c));
        lists.heads[c] = b->next;
        --lists.counts[c];
        return b;
    }
    // Takes the full class size, 128 for a request of 100, so the block can later serve another
    // request of its class.
    return ::operator new(ClassSize(c));
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest || t_listsGone) {
        ::operator delete(block);
        return;
    }
    const int c = ClassOf(size);
    Lists& lists = ThreadLists();
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = lists.heads[c];
    lists.heads[c] = b;
    ++lists.counts[c];
    // Poisoning comes last, since the link is written into the block first.
    QV_POISON(b, ClassSize(c));
}

std::size_t BlockPool::FreeBlocks() {
    std::size_t n = 0;
    for (std::size_t count : ThreadLists().counts) n += count;
    return n;
}

}  // namespace engine
