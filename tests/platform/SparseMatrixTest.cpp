/*
 * Unit tests for CSparseMatrix and CSparseMatrixEigen, reading the members m_presenceSize,
 * m_presence and m_entries directly. They cover the presence table's length for a given size hint,
 * slot codes for indices near the int limit, and how AddElement sums entries and drops those that
 * cancel. They also cover products over repeated entries, assertions on bad sizes and indices, and
 * the CG solvers. The last tests cover compressed-column export and the engine-backed solve and
 * eigen calls, including their failure when the engine is marked unavailable. The path helper
 * builds the Laplacians that the solver tests use.
 */
#include "platform/CSparseMatrix.h"
#include "platform/EngineConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using Teskel::CSparseMatrix;
using Teskel::CSparseMatrixEigen;

TEST(CSparseMatrix, PresenceTableLength) {
  struct Case {
    int rows, cols, hint, length;
  } cases[] = {{1, 1, 0, 7}, {10, 20, 1024, 121}, {10, 20, 2000, 2001}, {10, 20, 2001, 2001}, {3, 2, -5, 19}};
  for (const Case& c : cases) {
    CSparseMatrix m(c.rows, c.cols, c.hint);
    // The stored length and the vector's real size must agree.
    EXPECT_EQ(m.m_presenceSize, c.length);
    EXPECT_EQ(m.m_presence.size(), std::size_t(c.length));
  }
}

TEST(CSparseMatrix, SlotsOfLargeIndicesStayInTheTable) {
  // 103 * col overflows 32 bits here; the slot must still be the true
  // remainder of the place's code.
  const int big = 2000000000;
  // A hint of 2001 gives a 2001-long table, which is the modulus the expected slots use.
  CSparseMatrix m(big, big, 2001);
  const int places[][2] = {{big - 1, big - 1}, {0, big - 1}, {big - 1, 0}, {123456789, 987654321}};
  for (auto& p : places) {
    // The code is computed in 64 bits; for place (0, big-1), 103 * col is about 2.06e11, far
    // beyond 32 bits.
    const long long code = 103LL * p[1] + 37LL * p[0];
    EXPECT_EQ(m.CalcHashCode(p[0], p[1]), int(code % 2001));
  }
  m.AddElement(big - 1, big - 1, 2.0);
  // The second add at the same place merges into the first, giving one entry holding 5.0.
  m.AddElement(big - 1, big - 1, 3.0);
  ASSERT_EQ(m.m_entries->size(), 1u);
  EXPECT_EQ((*m.m_entries)[0].value, 5.0);
}

TEST(CSparseMatrix, AddElementSumsAndRemovesCancelledEntries) {
  CSparseMatrix m(4, 4, 0);
  m.AddElement(0, 0, 2.0);
  m.AddElement(1, 2, 7.0);
  m.AddElement(3, 3, 9.0);
  m.AddElement(0, 0, -2.0);  // cancels: the last entry moves into its place
  ASSERT_EQ(m.m_entries->size(), 2u);
  // The cancelled entry was replaced by the last one, so m_entries does not keep insertion order
  // after a removal.
  EXPECT_EQ((*m.m_entries)[0].row, 3);
  EXPECT_EQ((*m.m_entries)[0].value, 9.0);

  struct Case {
    double first, second;
    bool kept;
  } cases[] = {{2.5e-10, 2.5e-10, false},
               {5e-10, 5e-10, true},
               {std::numeric_limits<double>::quiet_NaN(), 1.0, true}};
  for (const Case& c : cases) {
    CSparseMatrix s(2, 2, 0);
    s.AddElement(1, 1, c.first);
    s.AddElement(1, 1, c.second);
    EXPECT_EQ(s.m_entries->size(), c.kept ? 1u : 0u) << c.second;
  }
}

TEST(CSparseMatrix, ProductsAddRepeatedEntries) {
  CSparseMatrix m(2, 3, 0);
  m.AddElementTail(0, 2, 1.5);
  // AddElementTail never merges, so the same place appears as two entries, and products must add
  // them both.
  m.AddElementTail(0, 2, 0.5);  // same place twice: two entries
  m.AddElementTail(1, 0, -1.0);
  EXPECT_EQ(m.m_entries->size(), 3u);
  double x[3] = {1, 2, 3}, y[2] = {9, 9};
  m.Multiply(x, y);
  // y is overwritten, not added to: y0 = (1.5 + 0.5) * 3 = 6 and y1 = -1 * 1 = -1.
  EXPECT_EQ(y[0], 6.0);
  EXPECT_EQ(y[1], -1.0);
  double u[2] = {1, 2}, w[3] = {9, 9, 9};
  m.TransMul(u, w);
  // TransMul gives w0 = -1 * u1 = -2, w1 = 0 and w2 = 2 * u0 = 2.
  EXPECT_EQ(w[0], -2.0);
  EXPECT_EQ(w[1], 0.0);
  EXPECT_EQ(w[2], 2.0);
  CSparseMatrix empty(2, 2, 0);
  // A matrix with no entries still writes zeros over y's old values.
  empty.Multiply(x, y);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
}

TEST(CSparseMatrixDeathTest, BadSizesAndIndicesAreAssertions) {
  EXPECT_DEATH(CSparseMatrix(0, 3, 0), "nRows > 0");
  EXPECT_DEATH(CSparseMatrix(3, -1, 0), "nCols > 0");
  CSparseMatrix m(2, 3, 0);
  // The message pattern is a regex; it also requires the class name to appear after the condition.
  EXPECT_DEATH(m.AddElementTail(2, 0, 1.0), "nRow >= 0 && nRow < m_nRows.*CSparseMatrix");
  EXPECT_DEATH(m.AddElement(0, 3, 1.0), "nCol >= 0 && nCol < m_nCols");
}

// Path-graph Laplacian of n nodes plus diag on the diagonal.
void path(CSparseMatrix& m, int n, double diag) {
  for (int i = 0; i < n; ++i) {
    double d = diag;
    // Each neighbour adds -1 off the diagonal and raises the diagonal by 1, so every row sums to
    // diag.
    if (i > 0) m.AddElementTail(i, i - 1, -1.0), d += 1;
    if (i + 1 < n) m.AddElementTail(i, i + 1, -1.0), d += 1;
    m.AddElementTail(i, i, d);
  }
}

TEST(CSparseMatrix, ConjugateGradients) {
  const int n = 50;
  CSparseMatrix a(n, n, 0);
  path(a, n, 0.1);
  std::vector<double> b(n), x(n), ax(n);
  for (int i = 0; i < n; ++i) b[std::size_t(i)] = std::sin(i);
  // A limit of -1 is used for full solves here, while 0 below runs no iteration.
  int limit = -1;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(a.CGSolver(b.data(), x.data(), 1e-12, limit));
  // rfind(prefix, 0) == 0 checks only that the output starts with the prefix.
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("CG iter_num: ", 0), 0u);
  a.Multiply(x.data(), ax.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(ax[std::size_t(i)], b[std::size_t(i)], 1e-9);

  // No iteration: x is b and the error is the unmeasured 0.
  int none = 0;
  testing::internal::CaptureStdout();
  a.CGSolver(b.data(), x.data(), 1e-12, none);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CG iter_num: 0 error: 0.0000000000\n");
  EXPECT_EQ(x, b);

  // A zero right-hand side ends at once with the zero solution.
  std::vector<double> zero(n, 0.0);
  testing::internal::CaptureStdout();
  a.CGSolver(zero.data(), x.data(), 1e-12, limit);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(x, zero);

  // Singular Laplacian: the stable form solves for right-hand sides that
  // sum to zero.
  CSparseMatrix l(n, n, 0);
  // With diag 0 every row sums to zero, so constants form the null space.
  path(l, n, 0.0);
  for (int i = 0; i < n; ++i) b[std::size_t(i)] = std::cos(0.3 * i);
  double mean = 0;
  for (double v : b) mean += v / n;
  // Subtracting the mean makes b sum to zero, which puts it in the range of the singular matrix.
  for (double& v : b) v -= mean;
  ASSERT_TRUE(l.CGSolverStable(b.data(), x.data(), 1e-13, limit));
  l.Multiply(x.data(), ax.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(ax[std::size_t(i)], b[std::size_t(i)], 1e-8);

  CSparseMatrix rect(2, 3, 0);
  double keep[2] = {5, 6}, rhs[2] = {1, 1};
  // A non-square matrix makes both solvers return false without writing x.
  EXPECT_FALSE(rect.CGSolver(rhs, keep, 1e-8, limit));
  EXPECT_FALSE(rect.CGSolverStable(rhs, keep, 1e-8, limit));
  EXPECT_EQ(keep[0], 5.0);
  EXPECT_EQ(keep[1], 6.0);
}

TEST(CSparseMatrix, CompressedColumnsKeepListOrder) {
  CSparseMatrix m(3, 2, 0);
  m.AddElementTail(2, 1, 5.0);
  m.AddElementTail(0, 0, 1.0);
  m.AddElementTail(1, 1, 4.0);
  m.AddElementTail(2, 0, 3.0);
  // Column starts are {0, 2, 4}. Within a column the entries keep list order, so column 1 holds
  // row 2 before row 1. The caller owns the array and destroys it.
  mxArray* a = m.CreateSparseArray();
  ASSERT_TRUE(mxIsSparse(a));
  EXPECT_EQ(mxGetNzmax(a), 4u);
  const std::vector<mwIndex> jc(mxGetJc(a), mxGetJc(a) + 3), ir(mxGetIr(a), mxGetIr(a) + 4);
  const std::vector<double> pr(mxGetPr(a), mxGetPr(a) + 4);
  EXPECT_EQ(jc, (std::vector<mwIndex>{0, 2, 4}));
  EXPECT_EQ(ir, (std::vector<mwIndex>{0, 2, 2, 1}));
  EXPECT_EQ(pr, (std::vector<double>{1, 3, 5, 4}));
  mxDestroyArray(a);
}

TEST(CSparseMatrix, EngineSolveAndEigenpairs) {
  CSparseMatrix a(2, 2, 0);
  a.AddElementTail(1, 1, 4.0);
  a.AddElementTail(0, 0, 2.0);
  double b[2] = {2, 8}, x[2] = {0, 0};
  int iterations = 100;
  ASSERT_TRUE(a.CGSolver2Matlab(b, x, 1e-8, iterations));
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 2.0);

  // Grid Laplacian of 9 x 7 nodes with Dirichlet ends: its eigenvalues are
  // 4 - 2 cos(i pi / 10) - 2 cos(j pi / 8); asked twice, the results append.
  const int nx = 9, ny = 7, n = nx * ny;
  CSparseMatrixEigen g(n, n, 5 * n);
  // Row neighbours r = c ± 1 that fall in a different grid row are skipped below, since they are
  // not adjacent nodes.
  for (int c = 0; c < n; ++c)  // column by column, rows ascending
    for (int r : {c - nx, c - 1, c, c + 1, c + nx}) {
      if (r < 0 || r >= n) continue;
      if ((r == c - 1 || r == c + 1) && r / nx != c / nx) continue;
      g.AddElementTail(r, c, r == c ? 4.0 : -1.0);
    }
  std::vector<std::vector<double>> vectors;
  std::vector<double> values;
  // Called twice with the same vectors, so values grows to 6 and vectors to 2n rows.
  ASSERT_TRUE(g.SolveEigen2Matlab(3, vectors, values));
  ASSERT_TRUE(g.SolveEigen2Matlab(3, vectors, values));
  ASSERT_EQ(values.size(), 6u);
  ASSERT_EQ(vectors.size(), std::size_t(2 * n));
  const double pi = std::acos(-1.0);
  auto lambda = [&](int i, int j) { return 4 - 2 * std::cos(i * pi / (nx + 1)) - 2 * std::cos(j * pi / (ny + 1)); };
  // With nx + 1 = 10 and ny + 1 = 8 these are about 0.684, 0.534 and 0.250: the three smallest, in
  // descending order.
  const double expected[3] = {lambda(1, 2), lambda(2, 1), lambda(1, 1)};  // descending
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(values[std::size_t(c)], expected[c], 1e-10);
    // The second call must repeat the first call's values exactly.
    EXPECT_EQ(values[std::size_t(c + 3)], values[std::size_t(c)]);
    // A x = lambda x for the returned vector.
    std::vector<double> v(n), av(n);
    for (int r = 0; r < n; ++r) v[std::size_t(r)] = vectors[std::size_t(r)][std::size_t(c)];
    g.Multiply(v.data(), av.data());
    for (int r = 0; r < n; ++r) EXPECT_NEAR(av[std::size_t(r)], expected[c] * v[std::size_t(r)], 1e-9);
  }
  // The engine is closed before the unavailable case below.
  CloseMatlabEngine();

  setenv("TESKEL_PLATFORM_UNAVAILABLE", "engine", 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(g.SolveEigen2Matlab(3, vectors, values));
  x[0] = x[1] = 7;
  EXPECT_FALSE(a.CGSolver2Matlab(b, x, 1e-8, iterations));
  // Each failed call prints the same text with no line break, so the two messages run together.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Starting Engine FailsStarting Engine Fails");
  unsetenv("TESKEL_PLATFORM_UNAVAILABLE");
  // Failed calls leave the earlier results and x = {7, 7} as they were.
  EXPECT_EQ(values.size(), 6u);
  EXPECT_EQ(x[0], 7.0);
}

}  // namespace
