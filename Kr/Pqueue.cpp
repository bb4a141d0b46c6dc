/*
 * Implements the two binary min-heaps. Both keep entries in one array where the children of
 * position i are 2i+1 and 2i+2. Every change is an append or a swap followed by adjust, which
 * sifts one entry up or down. BHPqueue passes a swap that also rewrites each moved element's index
 * entry, so the map from element to position stays correct after every step.
 */
#include "Kr/Pqueue.h"

#include <cstring>

namespace {

int kr_init = Kr_init();
int marker = f_optimize_this_file();

// Moves the entry at position i up (towards smaller priorities) and, when it
// did not move up, down. An entry never passes an equal priority; between two
// children of equal priority the right one is taken. swap(i, j) exchanges two
// positions.
template <typename Node, typename Swap>
void adjust(Node* ar, int num, int i, bool up, bool down, Swap swap) {
  // Reading x once is enough: the entry being moved carries its priority with it, so ar[i].pri
  // stays x wherever i goes.
  float x = ar[i].pri;
  if (up) {
    bool moved = false;
    // Only a strictly smaller priority rises, so an equal parent stops the climb.
    while (i > 0 && x < ar[(i - 1) / 2].pri) {
      int p = (i - 1) / 2;
      swap(i, p);
      i = p;
      moved = true;
    }
    if (moved) return;
  }
  if (!down) return;
  for (;;) {
    int c1 = 2 * i + 1, c2 = c1 + 1;
    if (c2 < num) {
      float a = ar[c1].pri, b = ar[c2].pri;
      // With a == b this test fails and the right child is tried next, so ties go right.
      if (x > a && a < b) {
        swap(i, c1);
        i = c1;
      } else if (x > b) {
        swap(i, c2);
        i = c2;
      } else {
        return;
      }
    } else if (c1 < num && x > ar[c1].pri) {
      swap(i, c1);
      i = c1;
    } else {
      return;
    }
  }
}

}  // namespace

// Size 0 becomes 1, so the doubling in append never stays at 0.
BPqueue::BPqueue(int size) : _size(size ? size : 1), _num(0), _ar(new Node[_size]) {}

BPqueue::~BPqueue() { delete[] _ar; }

void BPqueue::resize(int newsize) {
  assertx(newsize>=_num);
  // A new size of 0 is stored as 1, like in the constructor; nodes are copied bytewise.
  Node* na = new Node[newsize ? newsize : 1];
  if (_num) memcpy(static_cast<void*>(na), _ar, sizeof(Node) * size_t(_num));
  delete[] _ar;
  _ar = na;
  _size = newsize ? newsize : 1;
}

void BPqueue::enter_aux(Univ e, float pri) {
  append(e, pri);
  Node* ar = _ar;
  // A new entry can only be too small for its place, so it only sifts up.
  adjust(ar, _num, _num - 1, true, false, [ar](int i, int j) { std::swap(ar[i], ar[j]); });
}

void BPqueue::sort() {
  Node* ar = _ar;
  // Bottom-up heap build from the last parent down to the root; e.g. _num = 6 starts at (6-2)/2 =
  // 2, the parent of positions 5 and 6.
  for (int i = (_num - 2) / 2; i >= 0 && _num >= 2; i--)
    adjust(ar, _num, i, false, true, [ar](int a, int b) { std::swap(ar[a], ar[b]); });
}

Univ BPqueue::removemin() {
  assertx(_num);
  Univ e = _ar[0].e;
  // The last entry fills the root, the count shrinks, and the root then sifts down.
  if (_num > 1) std::swap(_ar[0], _ar[_num - 1]);
  _num--;
  Node* ar = _ar;
  if (_num > 1) adjust(ar, _num, 0, false, true, [ar](int a, int b) { std::swap(ar[a], ar[b]); });
  return e;
}

Univ BPqueue::min() const {
  assertx(_num);
  return _ar[0].e;
}

float BPqueue::minpriority() const {
  assertx(_num);
  return _ar[0].pri;
}

// ------------------------------------------------------------ indexed queue

BMap::Node* BHPqueue::IndexMap::enter_node(Univ k, int pos) {
  // Returns the map node so later position changes can write straight into it without a new
  // lookup.
  enter(k, Conv<int>::e(pos));
  Node* n = find(k);
  return n;
}

BHPqueue::~BHPqueue() { delete[] _mn; }

void BHPqueue::resize(int newsize) {
  BPqueue::resize(newsize);
  // The base resize has already set _size; only the _num live node pointers are carried over.
  BMap::Node** nm = new BMap::Node*[_size];
  for (int i = 0; i < _num; i++) nm[i] = _mn[i];
  delete[] _mn;
  _mn = nm;
}

void BHPqueue::append_indexed(Univ e, float pri) {
  // Grows through BHPqueue::resize before append runs, so append never grows the array by itself
  // and leaves _mn too short. The first call creates _mn at the current size.
  if (!_mn || _num == _size) resize(_mn ? 2 * _size : _size);
  // The position recorded is _num before append increments it, i.e. the new last slot.
  BMap::Node* n = _m.enter_node(e, _num);
  append(e, pri);
  _mn[_num - 1] = n;
}

// Swap of two positions keeping the element-to-position index current; the
// index entries are reached through the node pointers kept per position.
void BHPqueue::swap_entries(int n1, int n2) {
  std::swap(_ar[n1], _ar[n2]);
  std::swap(_mn[n1], _mn[n2]);
  // Each index entry must still hold the other position before it is rewritten; a mismatch reports
  // through krassertx.
  if (Conv<int>::d(_mn[n1]->v) != n2) krassertx("assertx(_m.replace(_ar[n1].e,n1)==n2)", __FILE__, __LINE__);
  _mn[n1]->v = Conv<int>::e(n1);
  if (Conv<int>::d(_mn[n2]->v) != n1) krassertx("assertx(_m.replace(_ar[n2].e,n2)==n1)", __FILE__, __LINE__);
  _mn[n2]->v = Conv<int>::e(n2);
}

#define HPQ_SWAP [this](int n1, int n2) { swap_entries(n1, n2); }

void BHPqueue::enter_aux(Univ e, float pri) {
  append_indexed(e, pri);
  adjust(_ar, _num, _num - 1, true, false, HPQ_SWAP);
}

void BHPqueue::sort() {
  for (int i = (_num - 2) / 2; i >= 0 && _num >= 2; i--) adjust(_ar, _num, i, false, true, HPQ_SWAP);
}

Univ BHPqueue::removemin() {
  assertx(_num);
  Univ e = _ar[0].e;
  if (_num > 1) swap_entries(0, _num - 1);
  _num--;
  if (_num > 1) adjust(_ar, _num, 0, false, true, HPQ_SWAP);
  // The element's index entry is removed only after the heap has settled.
  _m.remove(e);
  return e;
}

float BHPqueue::retrieve(Univ e) const {
  int i = position(e);
  return i < 0 ? -1.f : _ar[i].pri;
}

float BHPqueue::update(Univ e, float pri) {
  assertx(pri>=0);
  int i = position(e);
  if (i < 0) return -1.f;
  float old = _ar[i].pri;
  _ar[i].pri = pri;
  // A new priority may be smaller or larger than the old one, so the entry may move either way.
  adjust(_ar, _num, i, true, true, HPQ_SWAP);
  return old;
}

float BHPqueue::enterupdate(Univ e, float pri) {
  if (_m.contains(e)) return update(e, pri);
  enter(e, pri);
  return -1.f;
}

float BHPqueue::remove(Univ e) {
  int i = position(e);
  if (i < 0) return -1.f;
  float pri = _ar[i].pri;
  if (i != _num - 1) swap_entries(i, _num - 1);
  _num--;
  // The last entry now at i is re-placed up or down; nothing moves when the removed entry was the
  // last.
  if (i < _num) adjust(_ar, _num, i, true, true, HPQ_SWAP);
  _m.remove(e);
  // Shrinks by half below 40% use; e.g. _size 256 shrinks to 128 once _num drops to 102.
  if (_num < .4 * _size && _size > 100) resize(_size / 2);
  return pri;
}
