/*
 * Tests Pqueue, a min-priority queue, and HPqueue, which also indexes its elements so they can be
 * looked up, re-prioritised and removed. drain empties either kind through removemin. The tests
 * check ordering and first-in-first-out ties, capacity doubling, bulk unsorted entry followed by
 * sort, and indexed operations checked against a plain reference array. The last test checks how
 * an HPqueue shrinks after removals.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kr/Pqueue.h"
#include "Kr/Random.h"

using testing::ExitedWithCode;

namespace {

template <typename Q>
std::vector<int> drain(Q& q) {
  std::vector<int> v;
  while (!q.empty()) v.push_back(q.removemin());
  return v;
}

}  // namespace

TEST(Pqueue, OrderTiesAndCapacity) {
  struct Case {
    std::vector<float> pri;  // element i gets pri[i]
    std::vector<int> order;
  } cases[] = {
      {{3, 1, 2}, {1, 2, 0}},
      {{5, 5}, {0, 1}},           // first entered leaves first
      {{2, 1, 1, 1}, {1, 2, 3, 0}},
      {{0, 4, 0, 4, 0}, {0, 2, 4, 1, 3}},
  };
  for (const Case& c : cases) {
    Pqueue<int> q(0);
    for (int i = 0; i < int(c.pri.size()); i++) q.enter(i, c.pri[i]);
    EXPECT_EQ(drain(q), c.order);
    HPqueue<int> h;
    for (int i = 0; i < int(c.pri.size()); i++) h.enter(i, c.pri[i]);
    EXPECT_EQ(drain(h), c.order);
  }
  Pqueue<int> q(0);
  // Asked for capacity 0, the queue still reports 1. Entering a second and then a third element
  // doubles it to 2 and then 4.
  EXPECT_EQ(q.size(), 1);
  q.enter(1, 1.f);
  q.enter(2, 1.f);
  EXPECT_EQ(q.size(), 2);
  q.enter(3, 1.f);
  EXPECT_EQ(q.size(), 4);
  EXPECT_EQ(q.minpriority(), 1.f);
  q.clear();
  // clear empties the queue but keeps its capacity.
  EXPECT_EQ(q.size(), 4);
  EXPECT_EXIT(q.removemin(), ExitedWithCode(1), "assertx\\(_num\\)");
  // Negative priorities are rejected on enter and on update, and resize may not drop below the
  // current count.
  EXPECT_EXIT(q.enter(1, -1.f), ExitedWithCode(1), "assertx\\(pri>=0\\)");
  q.enter(1, 1.f);
  EXPECT_EXIT(q.resize(0), ExitedWithCode(1), "assertx\\(newsize>=_num\\)");
}

TEST(Pqueue, BulkFillMatchesSortedOrder) {
  Random r(3);
  std::vector<float> pri;
  Pqueue<int> q;
  HPqueue<int> h;
  for (int i = 0; i < 500; i++) {
    // 500 values drawn from only 50 priorities make many ties.
    pri.push_back(float(r.getuint() % 50));  // many ties
    q.enterUnsorted(i, pri.back());
    h.enterUnsorted(i, pri.back());
  }
  // sort turns the run of enterUnsorted calls into queue order; minpriority and removemin are only
  // used after it.
  q.sort();
  h.sort();
  float last = -1.f;
  while (!q.empty()) {
    float p = q.minpriority();
    EXPECT_GE(p, last);
    last = p;
    EXPECT_EQ(pri[q.removemin()], p);
  }
  // After sort, the indexed queue still finds each element's priority by element.
  for (int i = 0; i < 500; i++) EXPECT_EQ(h.retrieve(i), pri[i]);
  last = -1.f;
  while (!h.empty()) {
    float p = h.minpriority();
    EXPECT_GE(p, last);
    last = p;
    int e = h.removemin();
    EXPECT_EQ(pri[e], p);
    EXPECT_FALSE(h.contains(e));
  }
}

TEST(Pqueue, IndexedUpdatesAndRemovals) {
  HPqueue<int> h;
  for (int i = 0; i < 5; i++) h.enter(i, float(i));
  // update returns the old priority and returns −1 for an absent element without inserting it, as
  // num stays 5 below.
  EXPECT_EQ(h.update(0, 10.f), 0.f);   // moves down
  EXPECT_EQ(h.update(4, 0.5f), 4.f);   // moves up
  EXPECT_EQ(h.update(9, 1.f), -1.f);   // absent
  EXPECT_EQ(h.num(), 5);
  // enterupdate inserts an absent element and returns −1; for an element already present it
  // changes the priority and returns the old one.
  EXPECT_EQ(h.enterupdate(7, 2.5f), -1.f);
  EXPECT_EQ(h.enterupdate(7, 3.5f), 2.5f);
  EXPECT_EQ(h.remove(8), -1.f);
  EXPECT_EQ(h.remove(2), 2.f);
  EXPECT_EQ(h.retrieve(2), -1.f);
  // What remains is 4 (0.5), 1 (1), 3 (3), 7 (3.5) and 0 (10), so they leave in that order.
  EXPECT_EQ(drain(h), (std::vector<int>{4, 1, 3, 7, 0}));
  EXPECT_EXIT(h.update(1, -2.f), ExitedWithCode(1), "assertx\\(pri>=0\\)");

  // Removing the last-positioned entry moves nothing else.
  HPqueue<int> l;
  for (int i = 0; i < 4; i++) l.enter(i, float(i));
  EXPECT_EQ(l.remove(3), 3.f);
  EXPECT_EQ(drain(l), (std::vector<int>{0, 1, 2}));

  Random r(11);
  HPqueue<int> big;
  // pri mirrors the queue: −1 marks an element that is not in it, matching what enterupdate and
  // remove return for absent elements.
  std::vector<float> pri(3000, -1.f);
  for (int step = 0; step < 20000; step++) {
    int e = int(r.getuint() % 3000);
    float p = float(r.getuint() % 1000);
    int op = int(r.getuint() % 3);
    if (op == 0) {
      EXPECT_EQ(big.enterupdate(e, p), pri[e]);
      pri[e] = p;
    } else if (op == 1) {
      EXPECT_EQ(big.remove(e), pri[e]);
      pri[e] = -1.f;
    } else if (!big.empty()) {
      float m = big.minpriority();
      int x = big.removemin();
      EXPECT_EQ(pri[x], m);
      pri[x] = -1.f;
    }
  }
  float last = -1.f;
  while (!big.empty()) {
    float p = big.minpriority();
    EXPECT_GE(p, last);
    last = p;
    big.removemin();
  }
}

TEST(Pqueue, IndexedQueueShrinks) {
  HPqueue<int> h(256);
  for (int i = 0; i < 104; i++) h.enter(i, float(i));
  // A removal halves the size once the count falls below 0.4 of it: 256 × 0.4 = 102.4, so 103 left
  // keeps 256 and 102 left gives 128.
  EXPECT_EQ(h.remove(103), 103.f);  // 103 left: 103 >= 102.4
  EXPECT_EQ(h.size(), 256);
  h.remove(102);  // 102 < 102.4
  EXPECT_EQ(h.size(), 128);

  HPqueue<int> s(100);
  for (int i = 0; i < 10; i++) s.enter(i, 1.f);
  for (int i = 0; i < 9; i++) s.remove(i);
  // Down to one entry, this queue still keeps the 100 it was constructed with.
  EXPECT_EQ(s.size(), 100);
}
