// Pools of fixed-size elements for the small objects the library creates and
// destroys in large numbers. A pool hands out elements from 16352-byte chunks,
// keeps freed elements on a free list, never returns memory while the program
// runs and, when its last user goes away, reports elements never given back.
#pragma once

#include <cstddef>

#include "Kr/Kr.h"

class Pool {
 public:
  // Constant-initialised, so a pool is usable by static objects of other
  // source files before (and regardless of when) its own constructor runs.
  constexpr Pool() : _esize(0), _name(nullptr), _h(nullptr), _chunkh(nullptr), _nalloc(0), _offset(0) {}
  ~Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  static constexpr int chunk_size = 16352;

  // Sets the pool up; with esize 0 the element size stays open until growSize.
  void construct(unsigned esize, const char* name);
  void* alloc() {
    if (!_h) grow();
    Link* r = _h;
    _h = r->next;
    return r;
  }
  void free(void* p) {
    Link* l = static_cast<Link*>(p);
    l->next = _h;
    _h = l;
  }
  // Fixes an open element size to n, then adds a chunk.
  void growSize(int n);
  // Objects whose size differs from the element size bypass the pool.
  void* specialalloc(unsigned size);
  void specialfree(void* p, unsigned size);
  // Leak report; releases the chunks when every element came back.
  void destroy();

  unsigned esize() const { return _esize; }
  const char* name() const { return _name; }
  int nalloc() const { return _nalloc; }
  int nfree() const;

 private:
  struct Link {
    Link* next;
  };
  struct Chunk;
  void init();
  void grow();
  unsigned _esize;
  const char* _name;
  Link* _h;
  Chunk* _chunkh;
  int _nalloc;
  int _offset;
};

// Pooled class protocol: inside the class body of X,
//   KR_POOL_ALLOCATION(X, "Name")
// and after the class, in the header,
//   KR_POOL_INIT(X, unique_identifier)
// which gives every source file that includes the header one PoolInit object:
// the first one constructed sets the pool up, the last one destroyed tests it
// for leaks.
#define KR_POOL_ALLOCATION(X, poolname)                                          \
 public:                                                                        \
  static inline Pool pool;                                                      \
  static void* operator new(size_t s) {                                         \
    return s == pool.esize() ? pool.alloc() : pool.specialalloc(unsigned(s));  \
  }                                                                             \
  static void operator delete(void* p, size_t s) {                              \
    if (s == pool.esize())                                                      \
      pool.free(p);                                                             \
    else                                                                        \
      pool.specialfree(p, unsigned(s));                                         \
  }                                                                             \
  class PoolInit {                                                              \
   public:                                                                      \
    PoolInit() {                                                                \
      if (!count++) pool.construct(unsigned(sizeof(X)), poolname);              \
    }                                                                           \
    ~PoolInit() {                                                               \
      if (!--count) pool.destroy();                                             \
    }                                                                           \
    PoolInit(const PoolInit&) = delete;                                         \
    PoolInit& operator=(const PoolInit&) = delete;                              \
                                                                                \
   private:                                                                     \
    static inline int count = 0;                                                \
  }

#define KR_POOL_INIT(X, id) \
  namespace {               \
  X::PoolInit id;           \
  }
