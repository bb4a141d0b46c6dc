/*
 * Implements the entry-list sparse matrix. Entries go in through AddElement or AddElementTail, and
 * a presence table of one byte per hash slot lets AddElement skip the search for places never
 * used. The list then drives the products, the two conjugate-gradient loops and the conversion to
 * compressed columns, which CSparseMatrixEigen sends to the engine for an eigen solve.
 */
#include "platform/CSparseMatrix.h"

#include "platform/Assert.h"
#include "platform/EngineConnection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Teskel {

namespace {

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

double norm(const std::vector<double>& a) { return std::sqrt(dot(a, a)); }

// Subtracts the sum of all elements from every element.
void shift(std::vector<double>& v) {
  double s = 0.0;
  for (double e : v) s += e;
  for (double& e : v) e -= s;
}

}  // namespace

CSparseMatrix::CSparseMatrix(int nRows, int nCols, int hint) : m_nRows(nRows), m_nCols(nCols) {
  TESKEL_PLATFORM_ASSERT(nRows > 0);
  TESKEL_PLATFORM_ASSERT(nCols > 0);
  // The table holds six slots per row or column unless a hint above 1024 is given; e.g. 100 x 80
  // with hint 0 gives 600, bumped to 601.
  std::int64_t size = hint > 1024 ? std::int64_t(hint) : 6 * std::int64_t(std::max(nRows, nCols));
  if (size % 2 == 0) ++size;
  if (size > 2147483647) size = 2147483647;  // odd, and every slot index fits an int
  m_presenceSize = int(size);
  m_presence.assign(std::size_t(m_presenceSize), 0);
  m_entries = new std::vector<_Entry>;
  if (hint > 0) m_entries->reserve(std::size_t(hint));
}

CSparseMatrix::~CSparseMatrix() { delete m_entries; }

int CSparseMatrix::CalcHashCode(int row, int col) const {
  // 64-bit arithmetic: large indices must not overflow into negative slots.
  const std::int64_t h = (std::int64_t(col) * 103 + std::int64_t(row) * 37) % m_presenceSize;
  // Negative indices give a negative remainder, which is moved back into range here.
  return int(h < 0 ? h + m_presenceSize : h);
}

void CSparseMatrix::AddElementTail(int nRow, int nCol, double value) {
  TESKEL_PLATFORM_ASSERT(nRow >= 0 && nRow < m_nRows);
  TESKEL_PLATFORM_ASSERT(nCol >= 0 && nCol < m_nCols);
  m_entries->push_back({nRow, nCol, value});
  m_presence[std::size_t(CalcHashCode(nRow, nCol))] = 1;
}

void CSparseMatrix::AddElement(int nRow, int nCol, double value) {
  TESKEL_PLATFORM_ASSERT(nRow >= 0 && nRow < m_nRows);
  TESKEL_PLATFORM_ASSERT(nCol >= 0 && nCol < m_nCols);
  const std::size_t slot = std::size_t(CalcHashCode(nRow, nCol));
  // A clear slot proves the place has no entry, while a set slot only means some place hashing
  // there was used, so the list is scanned. Slots are never cleared, even when entries are
  // removed.
  if (m_presence[slot]) {
    std::vector<_Entry>& e = *m_entries;
    for (std::size_t i = 0; i < e.size(); ++i) {
      if (e[i].row != nRow || e[i].col != nCol) continue;
      e[i].value += value;
      if (std::fabs(e[i].value) < 1e-9) {
        // A sum that cancels to near zero removes the entry by moving the last one into its place,
        // so the list order changes.
        e[i] = e.back();
        e.pop_back();
      }
      return;
    }
  }
  m_presence[slot] = 1;
  m_entries->push_back({nRow, nCol, value});
}

void CSparseMatrix::Multiply(double* x, double* y) {
  std::fill(y, y + m_nRows, 0.0);
  for (const _Entry& e : *m_entries) y[e.row] += e.value * x[e.col];
}

void CSparseMatrix::TransMul(double* x, double* y) {
  std::fill(y, y + m_nCols, 0.0);
  for (const _Entry& e : *m_entries) y[e.col] += e.value * x[e.row];
}

bool CSparseMatrix::CGSolver(double* b, double* xOut, double tol, int& maxIter) {
  if (m_nRows != m_nCols) return false;
  const std::size_t n = std::size_t(m_nRows);
  // The iteration starts from x = b, and residuals are measured relative to |b|.
  std::vector<double> bv(b, b + n), x(bv), q(n), r(n), p(n), t(n);
  Multiply(x.data(), q.data());
  for (std::size_t i = 0; i < n; ++i) r[i] = bv[i] - q[i];
  p = r;
  const double a = norm(bv);
  int k = 0;
  double e = 0.0;
  // A zero right-hand side has the zero solution, which x already holds.
  while (a > 0.0 && (maxIter < 0 || k < maxIter)) {
    e = norm(r) / a;
    if (e < tol) break;
    const double rho = dot(r, r);
    Multiply(p.data(), q.data());
    // alpha = r.r / p.Ap; below, beta is the new r.r over the old one kept in t, and it builds the
    // next search direction.
    const double alpha = rho / dot(p, q);
    for (std::size_t i = 0; i < n; ++i) x[i] += alpha * p[i];
    t = r;
    for (std::size_t i = 0; i < n; ++i) r[i] = t[i] - alpha * q[i];
    const double beta = dot(r, r) / dot(t, t);
    for (std::size_t i = 0; i < n; ++i) p[i] = beta * p[i] + r[i];
    ++k;
  }
  std::printf("CG iter_num: %d error: %.10f\n", k, e);
  std::copy(x.begin(), x.end(), xOut);
  return true;
}

bool CSparseMatrix::CGSolverStable(double* b, double* xOut, double tol, int& maxIter) {
  if (m_nRows != m_nCols) return false;
  const std::size_t n = std::size_t(m_nRows);
  // Every product with A below is wrapped in shift before and after, so the loop iterates with the
  // operator v -> shift(A shift(v)). The start is x = b, and the residual is measured against the
  // norm of A times the shifted start, not against |b|.
  std::vector<double> bv(b, b + n), x(bv), q(n), r(n), p(n), t(x);
  shift(t);
  Multiply(t.data(), q.data());
  const double a = norm(q);
  t = q;
  shift(t);
  for (std::size_t i = 0; i < n; ++i) r[i] = bv[i] - t[i];
  p = r;
  int k = 0;
  while (a > 0.0 && (maxIter < 0 || k < maxIter)) {
    const double e = norm(r) / a;
    if (e < tol) break;
    const double rho = dot(r, r);
    t = p;
    shift(t);
    Multiply(t.data(), q.data());
    t = q;
    shift(t);
    const double alpha = rho / dot(p, t);
    for (std::size_t i = 0; i < n; ++i) x[i] += alpha * p[i];
    q = r;
    for (std::size_t i = 0; i < n; ++i) r[i] = q[i] - alpha * t[i];
    const double beta = dot(r, r) / dot(q, q);
    for (std::size_t i = 0; i < n; ++i) p[i] = beta * p[i] + r[i];
    ++k;
  }
  std::copy(x.begin(), x.end(), xOut);
  return true;
}

mxArray* CSparseMatrix::CreateSparseArray() const {
  const std::vector<_Entry>& e = *m_entries;
  mxArray* a = mxCreateSparse(mwSize(m_nRows), mwSize(m_nCols), e.size(), mxREAL);
  mwIndex* jc = mxGetJc(a);
  mwIndex* ir = mxGetIr(a);
  double* pr = mxGetPr(a);
  // Counting sort by column: each entry first counts in jc[col + 1], the running sum then turns
  // counts into starts, and next hands out slots in list order. E.g. entries in columns 1, 0, 1
  // with two columns give counts [0, 1, 2] and starts [0, 1, 3]; the column-0 entry lands in slot
  // 0 and the column-1 entries in slots 1 and 2.
  for (const _Entry& en : e) ++jc[en.col + 1];
  for (int c = 0; c < m_nCols; ++c) jc[c + 1] += jc[c];
  std::vector<mwIndex> next(jc, jc + m_nCols);
  for (const _Entry& en : e) {
    const mwIndex pos = next[std::size_t(en.col)]++;
    ir[pos] = mwIndex(en.row);
    pr[pos] = en.value;
  }
  return a;
}

CSparseMatrixEigen::CSparseMatrixEigen(int nRows, int nCols, int hint) : CSparseMatrix(nRows, nCols, hint) {}

CSparseMatrixEigen::~CSparseMatrixEigen() {}

bool CSparseMatrixEigen::SolveEigen2Matlab(int k, std::vector<std::vector<double>>& vectors,
                                           std::vector<double>& values) {
  if (!InitMatlabEngine()) return false;
  Engine* ep = GetEngine();
  if (!ep) return false;
  mxArray* a = CreateSparseArray();
  // engPutVariable stores its own copy, so the local array is freed at once.
  engPutVariable(ep, "A", a);
  mxDestroyArray(a);
  mxArray* kk = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(kk)[0] = k;
  engPutVariable(ep, "k", kk);
  mxDestroyArray(kk);
  if (engEvalString(ep, "[V, D] = eigs(A, k, 'sm')") != 0) return false;
  mxArray* v = engGetVariable(ep, "V");
  mxArray* d = engGetVariable(ep, "D");
  // The results are used only when both came back dense and shaped n x nk and nk x nk.
  const bool ok = v && d && !mxIsSparse(v) && !mxIsSparse(d) && mxGetM(v) == mwSize(m_nRows) &&
                  mxGetM(d) == mxGetN(v) && mxGetN(d) == mxGetN(v);
  if (ok) {
    const mwSize nk = mxGetN(v);
    const double* pv = mxGetPr(v);
    const double* pd = mxGetPr(d);
    for (int r = 0; r < m_nRows; ++r) {
      std::vector<double> row(nk);
      // V is column-major, so component r of eigenvector c sits at c * n + r; each appended row
      // gathers one component across all eigenvectors.
      for (mwSize c = 0; c < nk; ++c) row[c] = pv[c * mwSize(m_nRows) + mwSize(r)];
      vectors.push_back(std::move(row));
    }
    // Eigenvalues are the diagonal of D: with nk = 2 they are pd[0] and pd[3].
    for (mwSize c = 0; c < nk; ++c) values.push_back(pd[c * nk + c]);
  }
  mxDestroyArray(v);
  mxDestroyArray(d);
  return ok;
}

}  // namespace Teskel
