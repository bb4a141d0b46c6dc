/*
 * Holds a C string pointer set by newString and freed with delete[]; copying and assignment call
 * newString on the source text instead of sharing the pointer, and += replaces the buffer with a
 * new one holding both texts.
 */
#include "Kr/HString.h"

#include <cstring>

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
}

HString::HString(const char* s) : _s(newString(s)) {}

HString::HString(const HString& s) : _s(newString(s._s)) {}

HString::~HString() { delete[] _s; }

HString& HString::operator=(const HString& s) {
  // Without the self-check, delete[] would free s._s before it is copied.
  if (&s != this) {
    delete[] _s;
    _s = newString(s._s);
  }
  return *this;
}

HString& HString::operator+=(const HString& s) {
  assertx(s && _s);
  size_t l1 = strlen(_s), l2 = strlen(s._s);
  char* r = new char[l1 + l2 + 1];
  memcpy(r, _s, l1);
  // Copying l2+1 bytes brings along the terminator, so the new buffer is terminated.
  memcpy(r + l1, s._s, l2 + 1);
  delete[] _s;
  _s = r;
  return *this;
}

HString operator+(const HString& a, const HString& b) {
  HString r(a);
  r += b;
  return r;
}
