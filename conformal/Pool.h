// Fast allocation for the many small per-element objects (traits, wedges)
// that an algorithm hangs on a whole mesh: a class declared with
// TESKEL_POOLED takes its storage from large chunks with a free list instead of one heap
// block each. The chunks are released once the last object is freed. Single
// threaded, as the mesh library is.
#ifndef TESKEL_CONFORMAL_POOL_H
#define TESKEL_CONFORMAL_POOL_H

#include <cstddef>
#include <new>
#include <vector>

namespace Teskel {

class PoolStore {
public:
    explicit PoolStore(size_t size) : m_size(size < sizeof(void*) ? sizeof(void*) : size), m_free(nullptr), m_live(0) {}
    ~PoolStore() { release(); }

    void* take()
    {
        if (!m_free) grow();
        void* p = m_free;
        m_free = *static_cast<void**>(p);
        ++m_live;
        return p;
    }
    void give(void* p)
    {
        *static_cast<void**>(p) = m_free;
        m_free = p;
        if (--m_live == 0) release();
    }

private:
    enum { kChunk = 4096 };
    void grow()
    {
        char* c = static_cast<char*>(::operator new(m_size * kChunk));
        m_chunks.push_back(c);
        for (size_t i = kChunk; i-- > 0;) {
            void* p = c + i * m_size;
            *static_cast<void**>(p) = m_free;
            m_free = p;
        }
    }
    void release()
    {
        for (char* c : m_chunks) ::operator delete(c);
        m_chunks.clear();
        m_free = nullptr;
    }

    size_t m_size;
    void* m_free;
    size_t m_live;
    std::vector<char*> m_chunks;
};

inline size_t poolSlotSize(size_t size)
{
    const size_t a = alignof(std::max_align_t);
    return (size + a - 1) / a * a;
}

}  // namespace Teskel

// Declares class-specific allocation functions for class T from a pool of
// its own; use inside the class body.
#define TESKEL_POOLED(T)                                                          \
    static ::Teskel::PoolStore& poolStore()                                       \
    {                                                                             \
        static ::Teskel::PoolStore s(::Teskel::poolSlotSize(sizeof(T)));          \
        return s;                                                                 \
    }                                                                             \
    static void* operator new(size_t size)                                        \
    {                                                                             \
        return size == sizeof(T) ? poolStore().take() : ::operator new(size);     \
    }                                                                             \
    static void operator delete(void* p, size_t size)                             \
    {                                                                             \
        if (!p) return;                                                           \
        if (size == sizeof(T)) poolStore().give(p);                               \
        else ::operator delete(p);                                                \
    }

#endif
