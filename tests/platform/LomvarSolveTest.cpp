/*
 * Tests the CSparseMatrix solve path that goes through the libLomvar component, and the
 * component's own triplet entry point. The fixture starts the runtime and then the component
 * before each test, and stops them in reverse order afterwards. The solve helper captures the
 * error stream, so each test checks both the numbers and any message. Singular systems must print
 * a message and leave the solution vector untouched. One plain test starts the two stages by hand
 * to see the message each missing stage gives.
 */
#include "platform/CSparseMatrix.h"
#include "platform/libLomvar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Teskel::CSparseMatrix;

class Lomvar : public ::testing::Test {
 protected:
  // The runtime has to be up before the component can start; TearDown stops them in the opposite
  // order.
  void SetUp() override {
    ASSERT_TRUE(mclInitializeApplication(nullptr, 0));
    ASSERT_TRUE(libLomvarInitialize());
  }
  void TearDown() override {
    libLomvarTerminate();
    mclTerminateApplication();
  }
};

// Solves through CGSolver2Matlab and returns what it wrote on the error
// stream.
std::string solve(CSparseMatrix& a, std::vector<double> b, std::vector<double>& x) {
  int iterations = 1000;
  testing::internal::CaptureStderr();
  // A false return is flagged here, but the captured text is still returned so the caller can
  // compare messages.
  EXPECT_TRUE(a.CGSolver2Matlab(b.data(), x.data(), 1e-8, iterations));
  return testing::internal::GetCapturedStderr();
}

TEST_F(Lomvar, SolvesSpdAndNonSymmetricSystems) {
  CSparseMatrix diag(2, 2, 0);
  diag.AddElementTail(1, 1, 4.0);  // not in row order
  diag.AddElementTail(0, 0, 2.0);
  std::vector<double> x(2, 0.0);
  // The diagonal gives 2x = 2 and 4y = 8, so x = {1, 2}; an empty capture means nothing was
  // reported.
  EXPECT_EQ(solve(diag, {2, 8}, x), "");
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 2.0);

  // A 1-D Laplacian with one end held (SPD) and an upwind convection
  // operator (non-symmetric), both against a known solution.
  const int n = 200;
  CSparseMatrix spd(n, n, 3 * n), conv(n, n, 3 * n);
  for (int i = 0; i < n; ++i) {
    // The last row keeps 1.0 instead of 2.0, which makes that end free while row 0 stays held.
    spd.AddElementTail(i, i, i + 1 < n ? 2.0 : 1.0);
    if (i > 0) spd.AddElementTail(i, i - 1, -1.0);
    if (i + 1 < n) spd.AddElementTail(i, i + 1, -1.0);
    conv.AddElementTail(i, i, 3.0);
    if (i > 0) conv.AddElementTail(i, i - 1, -2.0);
    // Row i couples to i-1 and i+2 only, so the operator is not symmetric; 3 > 2 + 0.5 keeps every
    // row diagonally dominant.
    if (i + 2 < n) conv.AddElementTail(i, i + 2, 0.5);
  }
  for (CSparseMatrix* a : {&spd, &conv}) {
    std::vector<double> truth(n), b(n), sol(n, 0.0);
    for (int i = 0; i < n; ++i) truth[std::size_t(i)] = std::sin(0.1 * i) + 1;
    // The right-hand side is built from the known solution, so the solver must give back truth
    // within 1e-9.
    a->Multiply(truth.data(), b.data());
    EXPECT_EQ(solve(*a, b, sol), "");
    for (int i = 0; i < n; ++i) EXPECT_NEAR(sol[std::size_t(i)], truth[std::size_t(i)], 1e-9);
  }
}

TEST_F(Lomvar, SingularSystemsAreReportedAndLeaveXAlone) {
  // A closed ring's Laplacian: singular even for a consistent right-hand
  // side, which a plain LU would turn into huge or undefined values.
  const int n = 12;
  CSparseMatrix ring(n, n, 3 * n);
  for (int i = 0; i < n; ++i) {
    ring.AddElementTail(i, i, 2.0);
    // Every row sums to zero, so any constant vector lies in the null space.
    ring.AddElementTail(i, (i + 1) % n, -1.0);
    ring.AddElementTail(i, (i + n - 1) % n, -1.0);
  }
  std::vector<double> b(n, 0.0), x(n, 5.0);
  // b sums to zero and so is consistent, yet the solver must still report singularity.
  b[0] = 1, b[6] = -1;
  EXPECT_EQ(solve(ring, b, x), "Matrix is singular to working precision.\n");
  // The 5.0 fill must survive, which shows that nothing is written to x on failure.
  EXPECT_EQ(x, std::vector<double>(n, 5.0));

  // The second row is twice the first, and b = {1, 2} follows the same ratio.
  CSparseMatrix twice(2, 2, 0);  // rank one
  twice.AddElementTail(0, 0, 1.0);
  twice.AddElementTail(0, 1, 2.0);
  twice.AddElementTail(1, 0, 2.0);
  twice.AddElementTail(1, 1, 4.0);
  std::vector<double> y(2, 3.0);
  EXPECT_EQ(solve(twice, {1, 2}, y), "Matrix is singular to working precision.\n");
  EXPECT_EQ(y, std::vector<double>(2, 3.0));
}

// This is a plain TEST without the fixture, so each start-up stage can be checked on its own.
TEST(LomvarStopped, MessagesWithoutARunningComponent) {
  CSparseMatrix a(1, 1, 0);
  a.AddElementTail(0, 0, 2.0);
  std::vector<double> x(1, 9.0);
  // No runtime: the arrays cannot be made.
  EXPECT_EQ(solve(a, {4}, x), "Internal Error\n");
  ASSERT_TRUE(mclInitializeApplication(nullptr, 0));
  // Runtime up, component not started.
  EXPECT_EQ(solve(a, {4}, x), "The component libLomvar is not initialized.\n");
  // Both failed calls left the 9.0 in place.
  EXPECT_EQ(x[0], 9.0);
  ASSERT_TRUE(libLomvarInitialize());
  EXPECT_EQ(solve(a, {4}, x), "");
  // Once both stages are up, 2x = 4 gives 2.
  EXPECT_EQ(x[0], 2.0);
  libLomvarTerminate();
  mclTerminateApplication();
}

// Triplets use one-based indices and repeated places add: (2,2) gets 1 + 3 = 4 and (1,1) gets 2.
// With B = {2, 8}, X comes out as {1, 2}.
TEST_F(Lomvar, TripletsAreOneBasedAndRepeatedPlacesAdd) {
  mwArray I(3, 1, mxDOUBLE_CLASS, mxREAL), J(3, 1, mxDOUBLE_CLASS, mxREAL), S(3, 1, mxDOUBLE_CLASS, mxREAL),
      B(2, 1, mxDOUBLE_CLASS, mxREAL), X;
  const double i[3] = {2, 1, 2}, j[3] = {2, 1, 2}, s[3] = {1, 2, 3}, b[2] = {2, 8};
  I.SetData(i, 3);
  J.SetData(j, 3);
  S.SetData(s, 3);
  B.SetData(b, 2);
  // The leading count is the number of output arrays passed after it: 1 here, and 3 for svdmatrix.
  linearsolvermatrix(1, X, I, J, S, B);
  double x[2];
  X.GetData(x, 2);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 2.0);

  const double zero[3] = {0, 1, 2};
  I.SetData(zero, 3);
  // A zero index is not valid under one-based numbering, so the call throws.
  EXPECT_THROW(linearsolvermatrix(1, X, I, J, S, B), mwException);
}

}  // namespace
