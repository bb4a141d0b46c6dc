// Univ: the pointer-sized word the untyped containers store; Conv converts the
// element types the library stores (pointers, int, unsigned) to and from it.
#pragma once

#include <cstdint>

typedef void* Univ;

template <typename T>
struct Conv;

template <typename T>
struct Conv<T*> {
  static Univ e(T* p) { return (Univ)(p); }
  static T* d(Univ u) { return (T*)(u); }
};

template <>
struct Conv<int> {
  static Univ e(int i) { return reinterpret_cast<Univ>(intptr_t(i)); }
  static int d(Univ u) { return int(reinterpret_cast<intptr_t>(u)); }
};

template <>
struct Conv<unsigned> {
  static Univ e(unsigned i) { return reinterpret_cast<Univ>(uintptr_t(i)); }
  static unsigned d(Univ u) { return unsigned(reinterpret_cast<uintptr_t>(u)); }
};
