/*
 * Implements the out-of-line parts of BMap: removal with shrinking, clearing, rehashing into a new
 * table, the cached lower bound on the first non-empty bucket, and a consistency check. Iterators
 * walk bucket chains in index order from first_bucket, and one constructor starts at a
 * pseudo-random entry.
 */
#include "Kr/Map.h"

#include "Kr/Random.h"
#include "Kr/Set.h"

namespace {
int kr_init = Kr_init();
}

Univ BMap::remove(Univ k) {
  if (!_b) return nullptr;
  int b = hash(k);
  Node* prev = nullptr;
  for (Node* n = _b[b]; n; prev = n, n = n->n) {
    if (n->k == k) {
      Univ v = n->v;
      unlink(b, prev, n);
      return v;
    }
  }
  return nullptr;
}

void BMap::unlink(int b, Node* prev, Node* n) {
  (prev ? prev->n : _b[b]) = n->n;
  delete n;
  // Removing the last entry frees the whole table; otherwise size 64 falling to 31 entries shrinks
  // to 16 buckets.
  if (!--_num)
    clear();
  else if (_num < _size / 2 && _size > 4)
    resize(_size / 4);
}

void BMap::clear() {
  if (_b) {
    // Buckets below _fbuckn are empty and are skipped.
    for (int i = _fbuckn; i < _size; i++) {
      for (Node* n = _b[i]; n;) {
        Node* nn = n->n;
        delete n;
        n = nn;
      }
    }
    delete[] _b;
  }
  _b = nullptr;
  _size = 0;
  _num = 0;
  _fbuckn = 0;
}

void BMap::resize(int newsize) {
  // The new table starts zeroed; nodes are relinked rather than copied, and _fbuckn resets because
  // bucket positions change.
  Node** nb = new Node*[newsize]();
  Node** ob = _b;
  int osize = _size;
  _b = nb;
  _size = newsize;
  if (ob) {
    for (int i = _fbuckn; i < osize; i++) {
      for (Node* n = ob[i]; n;) {
        Node* nn = n->n;
        Node*& head = _b[hash(n->k)];
        n->n = head;
        head = n;
        n = nn;
      }
    }
    delete[] ob;
  }
  _fbuckn = 0;
}

int BMap::first_bucket() const {
  int i = _fbuckn;
  while (i < _size && !_b[i]) i++;
  // The bound is stored back through the mutable member; when every bucket is empty it becomes 0.
  _fbuckn = i < _size ? i : 0;
  return i;
}

void BMap::OK() const {
  Set<Univ> set;
  for (BMapIter mi(*this); mi; mi.next()) assertx(set.add(mi.key()));
  assertx(set.num()==_num);
  assertx((_b?1:0)==(_size?1:0));
  assertx((_b?1:0)==(_num?1:0));
  if (!_b) {
    assertx(!_fbuckn);
    return;
  }
  int i = 0;
  while (i < _size && !_b[i]) i++;
  assertx(_fbuckn>=0 && _fbuckn<=i);
}

BMapIter::BMapIter(const BMap& m) : _h(&m), _bn(0), _n(nullptr) {
  if (!m._b) return;
  _bn = m.first_bucket();
  _n = _bn < m._size ? m._b[_bn] : nullptr;
}

void BMapIter::advance_bucket() {
  while (++_bn < _h->_size)
    if (_h->_b[_bn]) {
      _n = _h->_b[_bn];
      return;
    }
  _n = nullptr;
}

// Next entry, restarting at the first non-empty bucket past the last one.
void BMapIter::next_wrap() {
  const BMap& h = *_h;
  assertx(h._num);
  if (_n && _n->n) {
    _n = _n->n;
    return;
  }
  advance_bucket();
  if (!_n) {
    _bn = h.first_bucket();
    _n = _bn < h._size ? h._b[_bn] : nullptr;
  }
  assertx(_n);
}

BMapIter::BMapIter(const BMap& m, Random& r) : BMapIter(m) {
  if (!m._b) return;
  // Picks a bucket in [_fbuckn, _size), then moves 0 to c + 19 steps, wrapping past the end, where
  // c is that bucket's chain length.
  _bn = m._fbuckn + int(r.getuint() % unsigned(m._size - m._fbuckn));
  int c = 0;
  for (BMap::Node* n = m._b[_bn]; n; n = n->n) c++;
  _n = m._b[_bn];
  if (!_n) next_wrap();
  unsigned s = r.getuint() % unsigned(c + 20);
  for (unsigned i = 0; i < s; i++) next_wrap();
}
