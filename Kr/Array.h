// Contiguous containers: the growable Array, the fixed-size SArray and the
// single-object owner DynamicAlloc. Indexing is not tested.
#pragma once

#include <algorithm>

#include "Kr/Kr.h"

template <typename T>
class Array {
 public:
  explicit Array(int n = 0) : _size(n), _a(n ? new T[n] : nullptr), _n(n) {}
  ~Array() { delete[] _a; }
  Array(const Array& a) : _size(a._n), _a(a._n ? new T[a._n] : nullptr), _n(a._n) {
    for (int i = 0; i < _n; i++) _a[i] = a._a[i];
  }
  Array& operator=(const Array& a) {
    if (&a != this) {
      init(a._n);
      for (int i = 0; i < _n; i++) _a[i] = a._a[i];
    }
    return *this;
  }

  int num() const { return _n; }
  int capacity() const { return _size; }
  T& operator[](int i) { return _a[i]; }
  const T& operator[](int i) const { return _a[i]; }
  T& last() { return _a[_n - 1]; }
  const T& last() const { return _a[_n - 1]; }
  operator T*() { return _a; }
  operator const T*() const { return _a; }
  int ok(int i) const { return i >= 0 && i < _n; }
  int contains(const T& e) const {
    for (int i = 0; i < _n; i++)
      if (_a[i] == e) return 1;
    return 0;
  }

  void operator+=(const T& e) {
    if (_n < _size) {
      _a[_n++] = e;
    } else {
      T copy = e;  // e may be an element of this array
      resize_aux(_n + 1);
      _a[_n++] = copy;
    }
  }
  // Appends k elements (left as they are in storage); index of the first.
  int add(int k) {
    int first = _n;
    if (_n + k > _size) resize_aux(_n + k);
    _n += k;
    return first;
  }
  void sub(int k) { _n -= k; }
  // Count k, contents preserved.
  void need(int k) {
    if (k > _size) resize_aux(k);
    _n = k;
  }
  // Makes index i valid, contents preserved.
  void access(int i) {
    if (i + 1 > _size) resize_aux(i + 1);
    if (_n < i + 1) _n = i + 1;
  }
  // Count n; the contents are lost when the storage must grow.
  void init(int n) {
    if (n > _size) {
      delete[] _a;
      _a = new T[n];
      _size = n;
    }
    _n = n;
  }
  // Capacity exactly s (contents preserved) when the count is below s.
  void preallocate(int s) {
    if (_n < s)
      resize(s);
    else
      assertx(_n==s);
  }
  void clearcompletely() {
    delete[] _a;
    _a = nullptr;
    _size = 0;
    _n = 0;
  }
  // Capacity n, the elements in use copied.
  void resize(int n) {
    T* na = n ? new T[n] : nullptr;
    int keep = std::min(_n, n);
    for (int i = 0; i < keep; i++) na[i] = _a[i];
    delete[] _a;
    _a = na;
    _size = n;
    _n = keep;
  }
  void resize_aux(int required) { resize(std::max(required, _n + _n / 2 + 3)); }

 private:
  int _size;
  T* _a;
  int _n;
};

template <typename T>
class SArray {
 public:
  explicit SArray(int n = 0) : _size(n), _a(n ? new T[n] : nullptr) {}
  ~SArray() { delete[] _a; }
  SArray(const SArray& a) : _size(a._size), _a(a._size ? new T[a._size] : nullptr) {
    for (int i = 0; i < _size; i++) _a[i] = a._a[i];
  }
  SArray& operator=(const SArray& a) {
    if (&a != this) {
      init(a._size);
      for (int i = 0; i < _size; i++) _a[i] = a._a[i];
    }
    return *this;
  }
  // Always new storage of n elements; contents are lost.
  void init(int n) {
    delete[] _a;
    _a = n ? new T[n] : nullptr;
    _size = n;
  }
  int num() const { return _size; }
  T& operator[](int i) { return _a[i]; }
  const T& operator[](int i) const { return _a[i]; }
  operator T*() { return _a; }
  operator const T*() const { return _a; }

 private:
  int _size;
  T* _a;
};

// Owns one object made on the free store (may be null).
template <typename T>
class DynamicAlloc {
 public:
  explicit DynamicAlloc(T* p = nullptr) : _p(p) {}
  ~DynamicAlloc() { delete _p; }
  DynamicAlloc(const DynamicAlloc&) = delete;
  DynamicAlloc& operator=(const DynamicAlloc&) = delete;
  T* operator()() const { return _p; }

 private:
  T* _p;
};
