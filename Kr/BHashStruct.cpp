/*
 * Keeps user elements in a BMap under the key hashf returns, and finds one by walking that key's
 * bucket chain, matching both the stored key and cmpf returning 0. enter stores without this test,
 * so equal elements can pile up; add and remove rely on it.
 */
#include "Kr/BHashStruct.h"

namespace {
int kr_init = Kr_init();
}

BHashStruct::~BHashStruct() {
  // Expects every element to be removed before destruction.
  assertw1(!num());
  _m.clear();
}

void BHashStruct::enter(Univ s) {
  assertx(s);
  _m.enter(hashf(s), s);
}

Univ BHashStruct::retrieve(Univ s) const {
  assertx(s);
  if (!_m._b) return nullptr;
  Univ k = hashf(s);
  for (BMap::Node* n = _m._b[_m.hash(k)]; n; n = n->n)
    if (n->k == k && !cmpf(n->v, s)) return n->v;
  return nullptr;
}

int BHashStruct::add(Univ s) {
  assertx(s);
  if (retrieve(s)) return 0;
  _m.enter(hashf(s), s);
  return 1;
}

int BHashStruct::remove(Univ s) {
  assertx(s);
  if (!_m._b) return 0;
  Univ k = hashf(s);
  int b = _m.hash(k);
  BMap::Node* prev = nullptr;
  for (BMap::Node* n = _m._b[b]; n; prev = n, n = n->n) {
    if (n->k == k && !cmpf(n->v, s)) {
      _m.unlink(b, prev, n);
      return 1;
    }
  }
  return 0;
}

Univ BHashStruct::getone() const {
  BMapIter mi(_m);
  return mi ? mi.value() : nullptr;
}

Univ BHashStruct::removeone() {
  Univ e = getone();
  if (e) remove(e);
  return e;
}

Univ HashString(const char* s) {
  uint32_t h = 0;
  // Multiplies by 31 and adds each byte, wrapping at 32 bits: "ab" gives 97*31+98 = 3105.
  for (; *s; s++) h = h * 31u + uint32_t(static_cast<unsigned char>(*s));
  return Conv<unsigned>::e(h);
}
