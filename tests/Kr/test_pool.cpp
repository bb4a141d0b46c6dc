/*
 * Tests a fixed-size element pool and the per-class attribute areas built on it. Requested element
 * sizes are rounded up to a multiple of 8, and each chunk holds a fixed number of elements: 2043 ×
 * 8 = 16344 bytes, or 681 × 24 = 16344 bytes. Freed elements are handed out again first. destroy
 * reports outstanding elements on stderr and keeps its chunks while any remain. A pool built with
 * size 0 takes its size from the first growSize. A pooled class draws from its pool only at its
 * own size. Sac areas place aligned attributes and run their constructors and destructors.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kr/BSac.h"
#include "Kr/Pool.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(Pool, ElementSizesAndChunkCounts) {
  struct Case {
    unsigned esize, rounded;
    int per_chunk;
  } cases[] = {{8, 8, 2043}, {10, 16, 1021}, {12, 16, 1021}, {16, 16, 1021}, {24, 24, 681}, {1, 8, 2043}};
  for (const Case& c : cases) {
    Pool pool;
    pool.construct(c.esize, "T");
    EXPECT_EQ(pool.esize(), c.rounded) << c.esize;
    std::vector<void*> v;
    v.push_back(pool.alloc());
    // nalloc counts elements in allocated chunks, not elements handed out, so the very first alloc
    // already reports a full chunk.
    EXPECT_EQ(pool.nalloc(), c.per_chunk) << c.esize;
    for (int i = 1; i < c.per_chunk; i++) v.push_back(pool.alloc());
    EXPECT_EQ(pool.nalloc(), c.per_chunk);
    // The per_chunk + 1st request finds the free list empty and grows a second whole chunk.
    v.push_back(pool.alloc());  // second chunk
    EXPECT_EQ(pool.nalloc(), 2 * c.per_chunk);
    for (void* p : v) pool.free(p);
    CaptureStderr();
    // With every element freed, destroy prints nothing and releases all chunks, which brings
    // nalloc back to 0.
    pool.destroy();
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(pool.nalloc(), 0);
  }
}

TEST(Pool, ReuseAndLeakReport) {
  Pool pool;
  pool.construct(8, "Leaky");
  void* a = pool.alloc();
  void* b = pool.alloc();
  pool.free(a);
  EXPECT_EQ(pool.alloc(), a);  // freed elements come back first
  pool.free(a);
  CaptureStderr();
  pool.destroy();
  // The report pads the name, then gives the element size and outstanding/allocated counts: b is
  // still out of the 2043 elements in the one chunk.
  EXPECT_EQ(GetCapturedStderr(), "Pool Leaky               : (size  8)      1/2043   elements outstanding **\n");
  // Chunks survive a destroy that found elements outstanding; a later destroy, once b is freed,
  // releases them.
  EXPECT_EQ(pool.nalloc(), 2043);  // chunks kept
  pool.free(b);
  pool.destroy();
  EXPECT_EQ(pool.nalloc(), 0);
}

TEST(Pool, SizeFixedAtFirstGrowth) {
  Pool open;
  // Size 0 leaves the element size open until the first growth.
  open.construct(0, "Open");
  EXPECT_EQ(open.esize(), 0u);
  // 20 rounds up to 24, and the growth allocates one chunk of 681 elements of that size.
  open.growSize(20);
  EXPECT_EQ(open.esize(), 24u);
  EXPECT_EQ(open.nalloc(), 681);
  std::vector<void*> v;
  for (int i = 0; i < 681; i++) v.push_back(open.alloc());
  open.growSize(100);  // known size: n is ignored
  EXPECT_EQ(open.esize(), 24u);
  EXPECT_EQ(open.nalloc(), 2 * 681);
  for (void* p : v) open.free(p);
  open.destroy();

  Pool twice;
  twice.construct(8, "Twice");
  // EXPECT_EXIT runs the statement in a child process, so the parent's pool stays usable after the
  // assertion exits there.
  EXPECT_EXIT(twice.construct(8, "Twice"), ExitedWithCode(1), "assertx\\(!_esize && !_name\\)");
  // The first growSize leaves free elements on the pool, and a growSize made while any are free
  // fails the assertion.
  EXPECT_EXIT(
      {
        twice.growSize(8);
        twice.growSize(8);  // free elements remain
      },
      ExitedWithCode(1), "assertx\\(!_h\\)");
  twice.destroy();
}

namespace {

struct Base {
  long a, b;
  KR_POOL_ALLOCATION(Base, "Base");
};
KR_POOL_INIT(Base, kr_pool_init_test_Base)

struct Derived : Base {
  long c;
};

}  // namespace

TEST(Pool, PooledClassAndLargerDerived) {
  Base* b = new Base;
  int n = Base::pool.nalloc();
  EXPECT_GT(n, 0);
  int nfree = Base::pool.nfree();
  // Derived adds a field to Base, so it is larger than Base's pool element, and neither new nor
  // delete touches Base's free count.
  Derived* d = new Derived;  // does not fit an element: general allocator
  EXPECT_EQ(Base::pool.nfree(), nfree);
  delete d;
  EXPECT_EQ(Base::pool.nfree(), nfree);
  delete b;
  // Deleting the pooled Base puts exactly one element back on the free list.
  EXPECT_EQ(Base::pool.nfree(), nfree + 1);
}

namespace {

struct Elem {};
int constructed = 0, destroyed = 0;
// Writes a marker that dtor checks, which proves the constructor ran on the same bytes the
// destructor later sees.
void ctor(void* p) {
  *static_cast<int*>(p) = 42;
  constructed++;
}
void dtor(void* p) {
  EXPECT_EQ(*static_cast<int*>(p), 42);
  destroyed++;
}

}  // namespace

TEST(Pool, AttributeAreas) {
  int plain = Sac<Elem>::allocate(1);
  // allocate returns the byte offset of a new attribute in each Sac<Elem>; the first, one byte
  // wide, sits at offset 0.
  int key = Sac<Elem>::allocate(int(sizeof(int)), ctor, dtor);
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(key % kSacAlign, 0);  // aligned after the one-byte attribute
  EXPECT_GE(key, 1);
  // The extra kSacAlign bytes let the start be moved up to an aligned address; if kSacAlign were 8
  // and data() % 8 were 3, the offset would be 5, and an already aligned address gives (8 − 0) % 8
  // = 0.
  std::vector<char> mem(sizeof(Sac<Elem>) + Sac<Elem>::size + kSacAlign);
  void* at = mem.data() + (kSacAlign - reinterpret_cast<uintptr_t>(mem.data()) % kSacAlign) % kSacAlign;
  // Constructing the area runs each registered attribute constructor, here only ctor for the int
  // attribute.
  Sac<Elem>* sac = new (at) Sac<Elem>;
  EXPECT_EQ(constructed, 1);
  EXPECT_EQ(sac->access<int>(key), 42);
  sac->~Sac<Elem>();
  EXPECT_EQ(destroyed, 1);

  // After 50 allocations with constructors, cnum is 50, and the 51st allocation trips the limit
  // assertion in the child process.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 50; i++) Sac<Base>::allocate(4, ctor, dtor);
        EXPECT_EQ(Sac<Base>::cnum, 50);
        Sac<Base>::allocate(4, ctor, dtor);
      },
      ExitedWithCode(1), "assertx\\(cnum<MAX\\)");
}
