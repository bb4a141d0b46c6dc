// Binary min-heaps on float priorities. BPqueue is the plain heap; BHPqueue
// adds an index from element to heap position, so that any element can be
// found, re-prioritised or removed in logarithmic time. Priorities are
// non-negative; -1 returned by a lookup means the element is absent.
#pragma once

#include "Kr/Map.h"

class BPqueue {
 public:
  explicit BPqueue(int size = 0);
  ~BPqueue();
  BPqueue(const BPqueue&) = delete;
  BPqueue& operator=(const BPqueue&) = delete;
  KR_FORCE_INLINE void enter(Univ e, float pri) {
    krdebug_assertx(pri>=0);
    enter_aux(e, pri);
  }
  // Appends without restoring the heap order; sort() must follow before the
  // next removal.
  KR_FORCE_INLINE void enterUnsorted(Univ e, float pri) {
    krdebug_assertx(pri>=0);
    append(e, pri);
  }
  void sort();
  Univ removemin();
  Univ min() const;
  float minpriority() const;
  int num() const { return _num; }
  int empty() const { return !_num; }
  int size() const { return _size; }
  void clear() { _num = 0; }
  void resize(int newsize);

 protected:
  struct Node {
    Univ e;
    float pri;
  };
  int _size;
  int _num;
  Node* _ar;
  void append(Univ e, float pri) {
    if (_num == _size) resize(2 * _size);
    _ar[_num].e = e;
    _ar[_num].pri = pri;
    _num++;
  }

 private:
  void enter_aux(Univ e, float pri);
};

class BHPqueue : public BPqueue {
 public:
  explicit BHPqueue(int size = 0) : BPqueue(size) {}
  // e must not be in the queue.
  KR_FORCE_INLINE void enter(Univ e, float pri) {
    krdebug_assertx(pri>=0);
    enter_aux(e, pri);
  }
  KR_FORCE_INLINE void enterUnsorted(Univ e, float pri) {
    krdebug_assertx(pri>=0);
    append_indexed(e, pri);
  }
  ~BHPqueue();
  void sort();
  Univ removemin();
  int contains(Univ e) const { return _m.contains(e); }
  // Priority of e, or -1 when absent.
  float retrieve(Univ e) const;
  // New priority; returns the old one, or -1 (nothing changed) when absent.
  float update(Univ e, float pri);
  // update when present, else enter and -1.
  float enterupdate(Univ e, float pri);
  // Removes e and returns its priority, or -1 when absent.
  float remove(Univ e);
  void clear() {
    BPqueue::clear();
    _m.clear();
  }
  void resize(int newsize);

 private:
  struct IndexMap : BMap {
    Node* enter_node(Univ k, int pos);
  };
  IndexMap _m;                // element to position
  BMap::Node** _mn = nullptr;  // index node of the element at each position
  void enter_aux(Univ e, float pri);
  void append_indexed(Univ e, float pri);
  void swap_entries(int n1, int n2);
  int position(Univ e) const {
    int present;
    int i = Conv<int>::d(_m.retrieve(e, present));
    return present ? i : -1;
  }
};

template <typename T>
class Pqueue : public BPqueue {
 public:
  explicit Pqueue(int size = 0) : BPqueue(size) {}
  KR_FORCE_INLINE void enter(T e, float pri) { BPqueue::enter(Conv<T>::e(e), pri); }
  KR_FORCE_INLINE void enterUnsorted(T e, float pri) { BPqueue::enterUnsorted(Conv<T>::e(e), pri); }
  T removemin() { return Conv<T>::d(BPqueue::removemin()); }
  T min() const { return Conv<T>::d(BPqueue::min()); }
};

template <typename T>
class HPqueue : public BHPqueue {
 public:
  explicit HPqueue(int size = 0) : BHPqueue(size) {}
  KR_FORCE_INLINE void enter(T e, float pri) { BHPqueue::enter(Conv<T>::e(e), pri); }
  KR_FORCE_INLINE void enterUnsorted(T e, float pri) { BHPqueue::enterUnsorted(Conv<T>::e(e), pri); }
  T removemin() { return Conv<T>::d(BHPqueue::removemin()); }
  T min() const { return Conv<T>::d(BHPqueue::min()); }
  int contains(T e) const { return BHPqueue::contains(Conv<T>::e(e)); }
  float retrieve(T e) const { return BHPqueue::retrieve(Conv<T>::e(e)); }
  float update(T e, float pri) { return BHPqueue::update(Conv<T>::e(e), pri); }
  float enterupdate(T e, float pri) { return BHPqueue::enterupdate(Conv<T>::e(e), pri); }
  float remove(T e) { return BHPqueue::remove(Conv<T>::e(e)); }
};
