/*
 * Tests Kr containers: Stack, Queue, Map, Set and HashStruct. It covers ordering, splicing one
 * queue into another, how Map's bucket count grows and shrinks with the number of entries, pointer
 * and zero keys, random-start iteration, and content-based lookup. OK() runs the containers' own
 * consistency checks after the heavier changes.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kr/BHashStruct.h"
#include "Kr/Map.h"
#include "Kr/Queue.h"
#include "Kr/Random.h"
#include "Kr/Set.h"
#include "Kr/Stack.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Walks the queue from front to rear.
std::vector<int> contents(const Queue<int>& q) {
  std::vector<int> v;
  for (QueueIter<int> qi(q); qi; qi.next()) v.push_back(qi());
  return v;
}

void fill(Queue<int>& q, std::vector<int> v) {
  for (int i : v) q.enqueue(i);
}

}  // namespace

TEST(Containers, StackOrderAndRemove) {
  Stack<int> s;
  // The 2 is pushed twice so that remove must choose between two equal entries.
  for (int i : {1, 2, 3, 2}) s.push(i);
  EXPECT_EQ(s.height(), 4);
  // remove deletes only one matching entry and returns 1, or 0 when none matches.
  EXPECT_EQ(s.remove(2), 1);  // the topmost 2
  EXPECT_EQ(s.remove(7), 0);
  std::vector<int> v;
  // Iteration goes from the top down.
  for (StackIter<int> si(s); si; si.next()) v.push_back(si());
  EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(s.contains(1));
  EXPECT_EQ(s.pop(), 3);
  EXPECT_EQ(s.top(), 2);
  Stack<int>* hs = new Stack<int>;  // header objects from their own pool
  hs->push(5);
  delete hs;
}

TEST(Containers, QueueSplicing) {
  struct Case {
    std::vector<int> into, from;
    bool tofront;
    std::vector<int> expect;
  } cases[] = {
      {{1, 2}, {3, 4}, true, {3, 4, 1, 2}},
      {{1, 2}, {3, 4}, false, {1, 2, 3, 4}},
      {{1, 2}, {}, true, {1, 2}},
      {{1, 2}, {}, false, {1, 2}},
      {{}, {3, 4}, true, {3, 4}},
      {{}, {3, 4}, false, {3, 4}},
  };
  for (const Case& c : cases) {
    Queue<int> a, b;
    fill(a, c.into);
    fill(b, c.from);
    // Splicing moves every element of b into a, at the front or at the end, and leaves b empty.
    if (c.tofront)
      a.addtofront(b);
    else
      a.addtoend(b);
    EXPECT_EQ(contents(a), c.expect);
    EXPECT_TRUE(b.empty());
    // Enqueueing after the splice checks the rear pointer, including the cases where a or b
    // started empty.
    a.enqueue(9);  // the rear is still right
    EXPECT_EQ(contents(a).back(), 9);
    EXPECT_EQ(a.length(), int(c.expect.size()) + 1);
  }
  Queue<int> q, r;
  fill(q, {5, 6});
  r.copy(q);
  EXPECT_EQ(contents(r), (std::vector<int>{5, 6}));
  EXPECT_EQ(r.dequeue(), 5);
  EXPECT_EQ(r.dequeue(), 6);
  EXPECT_TRUE(r.empty());
  r.enqueue(7);  // rear was reset with the last dequeue
  EXPECT_EQ(r.front(), 7);
}

TEST(Containers, MapGrowsAndShrinks) {
  Map<int, int> m;
  EXPECT_EQ(m.buckets(), 0);
  struct Grow {
    int n, buckets;
  } grow[] = {{1, 4}, {8, 4}, {9, 16}, {32, 16}, {33, 64}};
  int n = 0;
  for (const Grow& g : grow) {
    // Buckets start at 4 for the first entry, stay while entries are at most twice the buckets (8
    // in 4, 32 in 16), and quadruple past that: 9 entries give 16, 33 give 64.
    for (; n < g.n; n++) m.enter(n, n * 10);
    EXPECT_EQ(m.buckets(), g.buckets) << g.n << " entries";
    m.OK();
  }
  for (int i = 0; i < 33; i++) EXPECT_EQ(m.get(i), i * 10);

  Map<int, int> s;
  for (int i = 0; i < 9; i++) s.enter(i, i);
  ASSERT_EQ(s.buckets(), 16);
  // remove returns the removed entry's value.
  EXPECT_EQ(s.remove(0), 0);
  EXPECT_EQ(s.buckets(), 16);  // 8 entries: not below half
  EXPECT_EQ(s.remove(1), 1);
  // Below half the buckets (7 < 8) the table shrinks to 4; once empty it keeps no buckets.
  EXPECT_EQ(s.buckets(), 4);  // 7 entries
  s.OK();
  for (int i = 2; i < 9; i++) EXPECT_EQ(s.remove(i), i);
  EXPECT_EQ(s.buckets(), 0);
  EXPECT_TRUE(s.empty());
  s.OK();
}

TEST(Containers, MapLookupsAndZeroKeys) {
  Map<const char*, int> m;
  static const char* a = "a";
  static char b[] = "a";  // equal text, another key
  // replace on an absent key returns 0 and inserts nothing.
  EXPECT_EQ(m.replace(a, 3), 0);
  EXPECT_EQ(m.num(), 0);
  m.enter(a, 1);
  // Pointer keys compare by address, so b is a second key although its text equals a's.
  m.enter(b, 2);
  m.enter(nullptr, 5);  // null is a valid key
  EXPECT_EQ(m.retrieve(a), 1);
  EXPECT_EQ(m.retrieve(b), 2);
  EXPECT_EQ(m.get(nullptr), 5);
  // replace returns the old value and stores the new one.
  EXPECT_EQ(m.replace(a, 4), 1);
  EXPECT_EQ(m.get(a), 4);
  int present = -1;
  // This retrieve form sets the flag to 0 when the key is absent.
  EXPECT_EQ(m.retrieve("zz", present), 0);
  EXPECT_EQ(present, 0);
  EXPECT_EQ(m.remove("zz"), 0);
  Map<int, int> z;
  // A zero key with a zero value is still found by contains.
  z.enter(0, 0);
  EXPECT_TRUE(z.contains(0));
  EXPECT_FALSE(z.contains(1));
  // get on a missing key is fatal.
  EXPECT_DEATH(z.get(1), "assertx\\(n\\)");
}

TEST(Containers, MapIterationAndRandomStart) {
  Map<int, int> m;
  Random r(7);
  // Keys run from -50 in steps of 7, so negative keys are hashed too.
  for (int i = 0; i < 200; i++) m.enter(i * 7 - 50, i);
  Set<int> seen;
  for (MapIter<int, int> mi(m); mi; mi.next()) {
    EXPECT_EQ(mi.value() * 7 - 50, mi.key());
    // seen.add returns 1 only for a new key, so each key must be visited exactly once.
    EXPECT_TRUE(seen.add(mi.key()));
  }
  EXPECT_EQ(seen.num(), 200);
  for (int i = 0; i < 20; i++) {
    // An iterator started at a random position must still point at a valid entry; on a one-entry
    // map it always finds that entry, and on an empty map it is false at once.
    MapIter<int, int> mi(m, r);
    ASSERT_TRUE(mi);
    EXPECT_TRUE(m.contains(mi.key()));
  }
  Map<int, int> one;
  one.enter(42, 1);
  for (int i = 0; i < 10; i++) {
    MapIter<int, int> mi(one, r);
    ASSERT_TRUE(mi);
    EXPECT_EQ(mi.key(), 42);
  }
  Map<int, int> none;
  MapIter<int, int> ni(none, r);
  EXPECT_FALSE(ni);
}

TEST(Containers, SetAddRemove) {
  Set<int> s;
  EXPECT_EQ(s.add(3), 1);
  // add returns 1 for a new value and 0 for a duplicate.
  EXPECT_EQ(s.add(3), 0);
  EXPECT_EQ(s.num(), 1);
  EXPECT_EQ(s.remove(4), 0);
  EXPECT_EQ(s.remove(3), 1);
  EXPECT_TRUE(s.empty());
  Random r(1);
  // A random mix of adds and removes over 300 values tests the table after many removals.
  for (int i = 0; i < 1000; i++) {
    int v = int(r.getuint() % 300);
    if (r.getuint() % 2)
      s.add(v);
    else
      s.remove(v);
  }
  s.OK();
  int n = 0;
  for (SetIter<int> si(s); si; si.next()) {
    EXPECT_TRUE(s.contains(si()));
    n++;
  }
  EXPECT_EQ(n, s.num());
}

namespace {

int cmp_text(const char* a, const char* b) { return strcmp(a, b); }
// Hashes only the first character, so "apple" and "avocado" share a bucket and lookups must fall
// back on cmp_text.
Univ hash_first(const char* s) { return Conv<int>::e(s[0]); }  // many collisions

}  // namespace

TEST(Containers, HashStructByContents) {
  char s1[] = "apple", s2[] = "apple", s3[] = "avocado", s4[] = "banana";
  {
    // The table stores the caller's pointers and finds them by contents through cmp_text.
    HashStruct<char> h(hash_first, cmp_text);
    EXPECT_EQ(h.add(s1), 1);
    EXPECT_EQ(h.add(s2), 0);  // equal contents
    EXPECT_EQ(h.add(s3), 1);  // same key, other contents
    h.enter(s4);
    // A lookup by equal contents returns the pointer first stored, s1.
    EXPECT_EQ(h.retrieve(s2), s1);
    EXPECT_EQ(h.retrieve("avocado"), s3);
    EXPECT_EQ(h.retrieve("apricot"), nullptr);
    EXPECT_EQ(h.remove("avocado"), 1);
    EXPECT_EQ(h.remove("avocado"), 0);
    EXPECT_EQ(h.num(), 2);
    EXPECT_DEATH(h.add(nullptr), "assertx\\(s\\)");
    // Capture starts before the closing brace, so it includes the warning that the destructor
    // prints when elements remain.
    CaptureStderr();
  }  // destroyed holding two elements
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("assertion warning: assertw1(!num()) in line"), std::string::npos);

  HashStruct<char> h(HashString, cmp_text);
  h.add(s1);
  h.add(s4);
  std::vector<std::string> out;
  while (!h.empty()) out.push_back(h.removeone());
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(h.getone(), nullptr);
}
