// Chained hash map from word to word. Keys are hashed and compared as words,
// so pointer keys mean identity. Table sizes are 0, 4, 16, 64, ...; the table
// grows beyond two entries per bucket and shrinks by 4 below half load.
#pragma once

#include "Kr/Pool.h"
#include "Kr/Univ.h"

class Random;

class BMap {
 public:
  BMap() : _b(nullptr), _size(0), _num(0), _fbuckn(0) {}
  ~BMap() {
    if (_b) clear();
  }
  BMap(const BMap&) = delete;
  BMap& operator=(const BMap&) = delete;

  // k must be absent.
  void enter(Univ k, Univ v) {
    if (++_num > 2 * _size) resize(_size ? 4 * _size : 4);
    Node* n = new Node;
    n->k = k;
    n->v = v;
    Node*& head = _b[hash(k)];
    n->n = head;
    head = n;
    _fbuckn = 0;
  }
  // Inserts k when absent: returns 1; 0 (and nothing changed) when present.
  int add(Univ k, Univ v) {
    if (_b && find(k)) return 0;
    if (!_b) resize(4);
    Node* n = new Node;
    n->k = k;
    n->v = v;
    Node*& head = _b[hash(k)];
    n->n = head;
    head = n;
    _fbuckn = 0;
    if (++_num > 2 * _size) resize(4 * _size);
    return 1;
  }
  // Old value of a present key; 0 and nothing stored when absent.
  Univ replace(Univ k, Univ v) {
    Node* n = _b ? find(k) : nullptr;
    if (!n) return nullptr;
    Univ old = n->v;
    n->v = v;
    return old;
  }
  // Removed value, or 0 when absent.
  Univ remove(Univ k);
  Univ retrieve(Univ k) const {
    Node* n = _b ? find(k) : nullptr;
    return n ? n->v : nullptr;
  }
  Univ retrieve(Univ k, int& present) const {
    Node* n = _b ? find(k) : nullptr;
    present = n != nullptr;
    return n ? n->v : nullptr;
  }
  // Value of a present key.
  KR_FORCE_INLINE Univ get(Univ k) const {
    Node* n = _b ? find(k) : nullptr;
    krdebug_assertx(n);
    return n->v;
  }
  int contains(Univ k) const { return _b && find(k); }
  int num() const { return _num; }
  int empty() const { return !_num; }
  void clear();
  // Consistency test; every failure is fatal.
  void OK() const;
  int special_memsize() const { return _b ? (3 * _num + _size) * 4 + 16 : 12 * _num + 16; }
  int buckets() const { return _size; }

  struct Node {
    Univ k;
    Univ v;
    Node* n;
    KR_POOL_ALLOCATION(Node, "Node");
  };

 protected:
  friend class BMapIter;
  friend class BHashStruct;
  Node** _b;
  int _size;
  int _num;
  mutable int _fbuckn;  // no bucket below this index holds an entry

  int hash(Univ k) const {
    return int(((uint32_t(reinterpret_cast<uintptr_t>(k)) * 259u) >> 8) & uint32_t(_size - 1));
  }
  Node* find(Univ k) const {
    for (Node* n = _b[hash(k)]; n; n = n->n)
      if (n->k == k) return n;
    return nullptr;
  }
  void resize(int newsize);
  // Unlinks node n, found in bucket b after prev (null at the head).
  void unlink(int b, Node* prev, Node* n);
  int first_bucket() const;  // first non-empty bucket from _fbuckn, stored back

 public:
  KR_POOL_ALLOCATION(BMap, "BMap");
};
KR_POOL_INIT(BMap::Node, kr_pool_init_BMap_Node)
KR_POOL_INIT(BMap, kr_pool_init_BMap)

class BMapIter {
 public:
  explicit BMapIter(const BMap& m);
  // Positioned at a pseudo-random entry.
  BMapIter(const BMap& m, Random& r);
  operator void*() const { return _n ? const_cast<BMap::Node*>(_n) : nullptr; }
  Univ key() const { return _n->k; }
  Univ value() const { return _n->v; }
  void next() {
    _n = _n->n;
    if (!_n) advance_bucket();
  }

 private:
  const BMap* _h;
  int _bn;
  const BMap::Node* _n;
  void advance_bucket();
  void next_wrap();
};

template <typename K, typename V>
class Map : public BMap {
 public:
  void enter(K k, V v) { BMap::enter(Conv<K>::e(k), Conv<V>::e(v)); }
  int add(K k, V v) { return BMap::add(Conv<K>::e(k), Conv<V>::e(v)); }
  V replace(K k, V v) { return Conv<V>::d(BMap::replace(Conv<K>::e(k), Conv<V>::e(v))); }
  V remove(K k) { return Conv<V>::d(BMap::remove(Conv<K>::e(k))); }
  V retrieve(K k) const { return Conv<V>::d(BMap::retrieve(Conv<K>::e(k))); }
  V retrieve(K k, int& present) const { return Conv<V>::d(BMap::retrieve(Conv<K>::e(k), present)); }
  KR_FORCE_INLINE V get(K k) const { return Conv<V>::d(BMap::get(Conv<K>::e(k))); }
  int contains(K k) const { return BMap::contains(Conv<K>::e(k)); }
};

template <typename K, typename V>
class MapIter : public BMapIter {
 public:
  explicit MapIter(const Map<K, V>& m) : BMapIter(m) {}
  MapIter(const Map<K, V>& m, Random& r) : BMapIter(m, r) {}
  K key() const { return Conv<K>::d(BMapIter::key()); }
  V value() const { return Conv<V>::d(BMapIter::value()); }
};
