// Hash structure of elements keyed by a user hash and compared by a user
// function, so that elements with equal contents are found; several elements
// may share one key.
#pragma once

#include "Kr/Map.h"

class BHashStruct {
 public:
  BHashStruct() = default;
  virtual ~BHashStruct();
  BHashStruct(const BHashStruct&) = delete;
  BHashStruct& operator=(const BHashStruct&) = delete;
  void enter(Univ e);
  // Stored element equal to e, or null.
  Univ retrieve(Univ e) const;
  // 1 when inserted, 0 when an equal element is stored.
  int add(Univ e);
  // 1 when an equal element was removed, else 0.
  int remove(Univ e);
  Univ getone() const;
  Univ removeone();
  int num() const { return _m.num(); }
  int empty() const { return _m.empty(); }
  void clear() { _m.clear(); }

 protected:
  virtual Univ hashf(Univ e) const = 0;
  virtual int cmpf(Univ a, Univ b) const = 0;

 private:
  friend class BHashStructIter;
  BMap _m;
};

class BHashStructIter {
 public:
  explicit BHashStructIter(const BHashStruct& s) : _mi(s._m) {}
  operator void*() const { return _mi; }
  Univ operator()() const { return _mi.value(); }
  Univ next() {
    Univ e = _mi.value();
    _mi.next();
    return e;
  }

 private:
  BMapIter _mi;
};

template <typename T>
class HashStruct : public BHashStruct {
 public:
  typedef Univ (*HASHF)(const T*);
  typedef int (*CMPF)(const T*, const T*);
  HashStruct(HASHF h, CMPF c) : _h(h), _c(c) {}
  void enter(T* e) { BHashStruct::enter(Conv<T*>::e(e)); }
  T* retrieve(const T* e) const { return Conv<T*>::d(BHashStruct::retrieve(Conv<const T*>::e(e))); }
  int add(T* e) { return BHashStruct::add(Conv<T*>::e(e)); }
  int remove(const T* e) { return BHashStruct::remove(Conv<const T*>::e(e)); }
  T* getone() const { return Conv<T*>::d(BHashStruct::getone()); }
  T* removeone() { return Conv<T*>::d(BHashStruct::removeone()); }

 protected:
  Univ hashf(Univ e) const override { return _h(Conv<const T*>::d(e)); }
  int cmpf(Univ a, Univ b) const override { return _c(Conv<const T*>::d(a), Conv<const T*>::d(b)); }

 private:
  HASHF _h;
  CMPF _c;
};

template <typename T>
class HashStructIter : public BHashStructIter {
 public:
  explicit HashStructIter(const HashStruct<T>& s) : BHashStructIter(s) {}
  T* operator()() const { return Conv<T*>::d(BHashStructIter::operator()()); }
  T* next() { return Conv<T*>::d(BHashStructIter::next()); }
};

// String hash for HashStruct<char> (with strcmp as the compare function).
Univ HashString(const char* s);
