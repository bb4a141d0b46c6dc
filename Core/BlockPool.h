#ifndef TESKEL_CORE_BLOCKPOOL_H
#define TESKEL_CORE_BLOCKPOOL_H

#include <cstddef>
#include <new>

namespace Teskel {

// Fixed-size block allocator for the millions of small mesh elements and tree
// nodes a large mesh needs: blocks come from large slabs and freed blocks are
// reused by the next allocation of the same size. Slabs are kept for the life
// of the process. The system is single-threaded, so there is no locking.
// Under AddressSanitizer the plain allocator is used so that every misuse of
// an element is still caught.
template <size_t Size>
class BlockPool {
public:
    static void* alloc() {
#if defined(__SANITIZE_ADDRESS__)
        return ::operator new(Size);
#else
        if (!s_free) refill();
        Block* b = s_free;
        s_free = b->next;
        return b;
#endif
    }
    static void release(void* p) {
#if defined(__SANITIZE_ADDRESS__)
        ::operator delete(p);
#else
        if (!p) return;
        Block* b = static_cast<Block*>(p);
        b->next = s_free;
        s_free = b;
#endif
    }

private:
    struct Block {
        Block* next;
    };
    static constexpr size_t kBlock = Size < sizeof(Block) ? sizeof(Block) : Size;
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kStride = (kBlock + kAlign - 1) / kAlign * kAlign;

    static void refill() {
        const size_t n = 4096;
        char* slab = static_cast<char*>(::operator new(n * kStride));
        for (size_t i = n; i-- > 0;) {
            Block* b = reinterpret_cast<Block*>(slab + i * kStride);
            b->next = s_free;
            s_free = b;
        }
    }

    static inline Block* s_free = nullptr;
};

}  // namespace Teskel

// Gives a class pooled allocation.
#define TESKEL_BLOCK_POOLED(Class)                                                                 \
    static void* operator new(size_t n) {                                                    \
        return n == sizeof(Class) ? ::Teskel::BlockPool<sizeof(Class)>::alloc() : ::operator new(n); \
    }                                                                                        \
    static void operator delete(void* p, size_t n) {                                         \
        if (n == sizeof(Class))                                                              \
            ::Teskel::BlockPool<sizeof(Class)>::release(p);                                       \
        else                                                                                 \
            ::operator delete(p);                                                            \
    }

#endif
