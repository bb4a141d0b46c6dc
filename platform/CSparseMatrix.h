// Sparse matrix held as a list of (row, column, value) entries in the order
// they were added, with multiplication, conjugate-gradient solves and the
// bridges to the numeric engine and the sparse-solve component.
#pragma once

#include "platform/Array.h"

#include <vector>

namespace Teskel {

struct _Entry {
  int row;
  int col;
  double value;
};

class CSparseMatrix {
 public:
  // nRows and nCols must be positive; hint is the expected entry count.
  CSparseMatrix(int nRows, int nCols, int hint);
  virtual ~CSparseMatrix();
  CSparseMatrix(const CSparseMatrix&) = delete;
  CSparseMatrix& operator=(const CSparseMatrix&) = delete;

  // Appends the entry without looking for one at the same place.
  void AddElementTail(int nRow, int nCol, double value);
  // Adds value to the entry at the place when there is one (removing it
  // when the sum is below 1e-9 in magnitude), appends it otherwise.
  void AddElement(int nRow, int nCol, double value);
  // Presence-table slot of a place.
  int CalcHashCode(int row, int col) const;

  // y = A x (y of m_nRows values) and y = A^T x (y of m_nCols values).
  void Multiply(double* x, double* y);
  void TransMul(double* x, double* y);

  // Conjugate-gradient solves of A x = b starting from x = b; false for a
  // matrix that is not square. maxIter < 0 means no limit.
  bool CGSolver(double* b, double* x, double tol, int& maxIter);
  bool CGSolverStable(double* b, double* x, double tol, int& maxIter);
  // Direct solve by the numeric service the program links: the engine or
  // the sparse-solve component. tol and maxIter are not used.
  bool CGSolver2Matlab(double* b, double* x, double tol, int& maxIter);

  // The matrix as a real sparse array in compressed columns; entries of one
  // column keep their list order. The caller owns the array.
  mxArray* CreateSparseArray() const;

  int m_nRows;
  int m_nCols;
  std::vector<unsigned char> m_presence;
  int m_presenceSize;
  std::vector<_Entry>* m_entries;
};

class CSparseMatrixEigen : public CSparseMatrix {
 public:
  CSparseMatrixEigen(int nRows, int nCols, int hint);
  ~CSparseMatrixEigen() override;

  // Appends the k eigenpairs of smallest magnitude from the engine:
  // vectors[r][c] is component r of eigenvector c, values[c] its eigenvalue,
  // the pair of smallest magnitude last. False, with nothing appended, when
  // the engine cannot be had or cannot compute them.
  bool SolveEigen2Matlab(int k, std::vector<std::vector<double>>& vectors, std::vector<double>& values);
};

}  // namespace Teskel
