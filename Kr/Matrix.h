// Dense m x n matrix made of SArray rows: element (i, j) is row i, position j.
#pragma once

#include "Kr/Array.h"

template <typename T>
class Matrix {
 public:
  Matrix(int m = 0, int n = 0) { init(m, n); }
  // Frees every row and builds m rows of n elements anew.
  void init(int m, int n) {
    _rows.init(m);
    for (int i = 0; i < m; i++) _rows[i].init(n);
  }
  int num() const { return _rows.num(); }
  SArray<T>& operator[](int i) { return _rows[i]; }
  const SArray<T>& operator[](int i) const { return _rows[i]; }

 private:
  SArray<SArray<T>> _rows;
};
