// Set of words, a hash map whose values are all 1.
#pragma once

#include "Kr/Map.h"

class BSet {
 public:
  BSet() = default;
  BSet(const BSet&) = delete;
  BSet& operator=(const BSet&) = delete;
  // e must be absent.
  void enter(Univ e) { _m.enter(e, one()); }
  // 1 when inserted, 0 when already present.
  int add(Univ e) { return _m.add(e, one()); }
  int contains(Univ e) const { return _m.contains(e); }
  // 1 when removed, 0 when absent.
  int remove(Univ e) { return _m.remove(e) ? 1 : 0; }
  int num() const { return _m.num(); }
  int empty() const { return _m.empty(); }
  void clear() { _m.clear(); }
  void OK() const { _m.OK(); }
  int buckets() const { return _m.buckets(); }

 private:
  friend class BSetIter;
  BMap _m;
  // Every stored value is this one constant, so only the keys matter.
  static Univ one() { return Conv<int>::e(1); }

 public:
  // Whole BSet objects created with new come from the "BSet" pool.
  KR_POOL_ALLOCATION(BSet, "BSet");
};
// Each file including this header gets a PoolInit, which sets up the BSet pool.
KR_POOL_INIT(BSet, kr_pool_init_BSet)

class BSetIter {
 public:
  explicit BSetIter(const BSet& s) : _mi(s._m) {}
  // Passes r on to the map iterator.
  BSetIter(const BSet& s, Random& r) : _mi(s._m, r) {}
  // Non-null while entries remain, so the iterator serves as a loop test.
  operator void*() const { return _mi; }
  Univ operator()() const { return _mi.key(); }
  Univ next() {
    Univ e = _mi.key();
    _mi.next();
    return e;
  }

 private:
  BMapIter _mi;
};

template <typename T>
class Set : public BSet {
 public:
  void enter(T e) { BSet::enter(Conv<T>::e(e)); }
  int add(T e) { return BSet::add(Conv<T>::e(e)); }
  int contains(T e) const { return BSet::contains(Conv<T>::e(e)); }
  int remove(T e) { return BSet::remove(Conv<T>::e(e)); }
};

template <typename T>
class SetIter : public BSetIter {
 public:
  explicit SetIter(const Set<T>& s) : BSetIter(s) {}
  SetIter(const Set<T>& s, Random& r) : BSetIter(s, r) {}
  // Decodes the current key back to T through Conv.
  T operator()() const { return Conv<T>::d(BSetIter::operator()()); }
  T next() { return Conv<T>::d(BSetIter::next()); }
};
