// Per-element attribute areas. Code that needs its own data on the elements of
// a class T registers it during static initialisation through Sac<T>; every
// element of T ends with a Sac<T> member, and the element is allocated with
// the size of its members before that area plus Sac<T>::size bytes.
#pragma once

#include "Kr/Kr.h"

class BSac {
 public:
  typedef void (*Func)(void*);
  // Calls funcs[i] with the address of the area plus keys[i], for i < num.
  void callfuncs(int num, const int* keys, const Func* funcs) {
    char* base = reinterpret_cast<char*>(this);
    for (int i = 0; i < num; i++) funcs[i](base + keys[i]);
  }
  template <typename A>
  A& access(int key) {
    return *reinterpret_cast<A*>(reinterpret_cast<char*>(this) + key);
  }
};

// Attribute offsets are kept aligned for any scalar or pointer attribute (the
// alignment pooled elements get).
constexpr int kSacAlign = alignof(void*) > alignof(double) ? int(alignof(void*)) : int(alignof(double));

template <typename T>
class alignas(kSacAlign) Sac : public BSac {
 public:
  static constexpr int MAX = 50;
  static inline int size = 0;
  static inline int cnum = 0;
  static inline int ckeys[MAX];
  static inline Func cfuncs[MAX];
  static inline int dnum = 0;
  static inline int dkeys[MAX];
  static inline Func dfuncs[MAX];

  Sac() {
    if (cnum) callfuncs(cnum, ckeys, cfuncs);
  }
  ~Sac() {
    if (dnum) callfuncs(dnum, dkeys, dfuncs);
  }
  Sac(const Sac&) = delete;
  Sac& operator=(const Sac&) = delete;

  // Offset of a new attribute of n bytes.
  static int allocate(int n) {
    constexpr int a = kSacAlign;
    size = (size + a - 1) / a * a;
    int r = size;
    size += n;
    return r;
  }
  // An attribute with a constructor and a destructor run on every element.
  static int allocate(int n, Func construct, Func destruct) {
    constexpr int a = kSacAlign;
    size = (size + a - 1) / a * a;
    assertx(cnum<MAX);
    ckeys[cnum] = size;
    cfuncs[cnum++] = construct;
    assertx(dnum<MAX);
    dkeys[dnum] = size;
    dfuncs[dnum++] = destruct;
    return allocate(n);
  }
};
