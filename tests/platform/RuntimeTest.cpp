/*
 * Tests the libKerrat component and the array type it works with. The fixture starts the runtime
 * and then the component for each test. Its matrix and data helpers copy column-major values into
 * and out of arrays. The tests check inverse for values, for layout and for its error texts, check
 * that svdmatrix factors rebuild the input with orthonormal U and V, and check bounds on array
 * copies. The last test checks the start order and how the TESKEL_PLATFORM_UNAVAILABLE variable
 * makes the runtime or the component fail to start.
 */
#include "platform/libKerrat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Runtime and component up for the length of one test.
class Kerrat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mclInitializeApplication(nullptr, 0));
    ASSERT_TRUE(libKerratInitialize());
  }
  void TearDown() override {
    libKerratTerminate();
    mclTerminateApplication();
  }

  // The values are taken in column-major order; SetData copies colMajor.size() elements.
  static mwArray matrix(int rows, int cols, const std::vector<double>& colMajor) {
    mwArray a(rows, cols, mxDOUBLE_CLASS, mxREAL);
    a.SetData(colMajor.data(), colMajor.size());
    return a;
  }
  // The vector is sized from NumberOfElements so that GetData reads the whole array.
  static std::vector<double> data(const mwArray& a) {
    std::vector<double> v(a.NumberOfElements());
    a.GetData(v.data(), v.size());
    return v;
  }
};

TEST_F(Kerrat, InverseOfTheFourByFourTestMatrix) {
  // Symmetric, so row and column order agree; the determinant is -10.952
  // and the inverse is an integer matrix over 296.
  const std::vector<double> a = {1001.4, 61.6, 4.3, 53.4, 61.6, 5.5, 0.3, 4.9,
                                 4.3,    0.3,  0,   0.2,  53.4, 4.9, 0.2, 4.5};
  // These are numerators; each inverse entry is the value here divided by 296.
  const double expected[16] = {1, -23, 4, 13, -23, 849, 2868, -779, 4, 2868, -5904, -2908, 13, -779, -2908, 889};
  mwArray A = matrix(4, 4, a), B;
  inverse(1, B, A);
  ASSERT_EQ(B.Rows(), 4u);
  ASSERT_EQ(B.Cols(), 4u);
  const std::vector<double> b = data(B);
  // The tolerance is relative to each entry's size, and the index is streamed so a failure names
  // the entry.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(b[i], expected[i] / 296.0, 1e-9 * std::fabs(expected[i])) << i;
}

TEST_F(Kerrat, InverseIsColumnMajor) {
  // [[4, 7], [2, 6]] has the inverse [[0.6, -0.7], [-0.2, 0.4]].
  mwArray A = matrix(2, 2, {4, 2, 7, 6}), B;
  // Column-major {4, 2, 7, 6} is [[4, 7], [2, 6]], with determinant 24 - 14 = 10.
  inverse(1, B, A);
  const std::vector<double> b = data(B);
  // The expected inverse is in column-major order, so -0.2 comes before -0.7.
  const double expected[4] = {0.6, -0.2, -0.7, 0.4};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], expected[i], 1e-14);
}

// Each case must throw with the given text, leave the same text as the runtime's last error
// message, and leave B empty.
TEST_F(Kerrat, SingularAndNonSquareMatricesAreReported) {
  struct Case {
    int rows, cols;
    std::vector<double> values;
    const char* text;
  } cases[] = {
      {2, 2, {1, 2, 2, 4}, "Matrix is singular to working precision."},
      {3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "Matrix is singular to working precision."},
      {2, 2, {1, 1, 2, 2 + 4.5e-16}, "Matrix is singular to working precision."},
      {2, 3, {1, 2, 3, 4, 5, 6}, "Matrix must be square."},
  };
  for (const Case& c : cases) {
    mwArray A = matrix(c.rows, c.cols, c.values), B;
    try {
      inverse(1, B, A);
      // This line is reached only when inverse returns without throwing.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const mwException& e) {
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_STREQ(mclGetLastErrorMessage(), c.text);
    }
    // A failed call must not fill the output array.
    EXPECT_TRUE(B.IsEmpty());
  }
}

TEST_F(Kerrat, SvdFactorsInDecreasingOrder) {
  const std::vector<std::vector<double>> inputs = {
      {1, 0, 0, 0, 3, 0, 0, 0, 2},                   // diagonal, values out of order
      {2, -1, 0, -1, 2, -1, 0, -1, 2},               // symmetric tridiagonal
      {1, 2, 3, 2, 4, 6, 3, 6, 9},                   // rank one
      {0.3, 1.7, -2.2, 4.1, 0.05, 0.9, -1.3, 2.5, 3.3},
  };
  for (const auto& m : inputs) {
    mwArray M = matrix(3, 3, m), U, S, V;
    // Three outputs are requested: U, S and V.
    svdmatrix(3, U, S, V, M);
    const std::vector<double> u = data(U), s = data(S), v = data(V);
    ASSERT_EQ(u.size(), 9u);
    ASSERT_EQ(s.size(), 9u);
    ASSERT_EQ(v.size(), 9u);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double usv = 0, utu = 0, vtv = 0;
        for (int k = 0; k < 3; ++k) {
          // Column-major indexing: u[k*3+i] is U(i,k), s[k*3+k] is S(k,k) and v[k*3+j] is V(j,k).
          // The sum is therefore (U S V^T)(i,j), which is compared with M(i,j) = m[j*3+i].
          usv += u[k * 3 + i] * s[k * 3 + k] * v[k * 3 + j];
          // These sums are (U^T U)(i,j) and (V^T V)(i,j), which must give the identity.
          utu += u[i * 3 + k] * u[j * 3 + k];
          vtv += v[i * 3 + k] * v[j * 3 + k];
        }
        EXPECT_NEAR(usv, m[j * 3 + i], 1e-12 * 10);
        EXPECT_NEAR(utu, i == j ? 1 : 0, 1e-12);
        EXPECT_NEAR(vtv, i == j ? 1 : 0, 1e-12);
        if (i != j) {
          // The off-diagonal entries of S must be exactly zero, not just small.
          EXPECT_EQ(s[j * 3 + i], 0.0);
        }
      }
    // s[0], s[4] and s[8] are the diagonal of S; they must not increase and must not be negative.
    EXPECT_GE(s[0], s[4]);
    EXPECT_GE(s[4], s[8]);
    EXPECT_GE(s[8], 0.0);
  }
  // The first column of U is the principal direction.
  mwArray M = matrix(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), U, S, V;
  svdmatrix(3, U, S, V, M);
  const std::vector<double> u = data(U), s = data(S);
  EXPECT_DOUBLE_EQ(s[0], 3.0);
  EXPECT_DOUBLE_EQ(s[4], 2.0);
  EXPECT_DOUBLE_EQ(s[8], 1.0);
  // The largest value, 3, sits at place (1,1), so the first column of U is plus or minus the
  // second unit vector; the sign is free, hence fabs.
  EXPECT_NEAR(std::fabs(u[1]), 1.0, 1e-15);
}

TEST_F(Kerrat, ArrayAccessBeyondTheArrayRaises) {
  mwArray a(2, 2, mxDOUBLE_CLASS, mxREAL);
  std::vector<double> five(5, 1.0);
  // The array holds 4 elements, so copying 5 in either direction throws.
  EXPECT_THROW(a.SetData(five.data(), 5), mwException);
  EXPECT_THROW(a.GetData(five.data(), 5), mwException);
  double two[2] = {7, 8};
  a.SetData(two, 2);  // a shorter copy fills the leading elements
  const std::vector<double> got = data(a);
  EXPECT_EQ(got, (std::vector<double>{7, 8, 0, 0}));
  // The test only checks that the text form holds a line break.
  EXPECT_EQ(a.ToString().find('\n') != std::string::npos, true);
}

TEST(Runtime, StartOrderAndUnavailableServices) {
  // No component without a runtime, and no array either.
  EXPECT_FALSE(libKerratInitialize());
  try {
    mwArray a(2, 2, mxDOUBLE_CLASS, mxREAL);
    ADD_FAILURE() << "array made without a runtime";
  } catch (const mwException& e) {
    EXPECT_STREQ(e.what(), "Internal Error");
  }

  // A component that was not started raises from its entry.
  ASSERT_TRUE(mclInitializeApplication(nullptr, 0));
  {
    // The arrays live in this scope so that they are destroyed before the runtime stops.
    mwArray A(1, 1, mxDOUBLE_CLASS, mxREAL), B;
    EXPECT_THROW(inverse(1, B, A), mwException);
  }
  mclTerminateApplication();

  // The variable holds a comma-separated list of services to treat as unavailable. Listing kerrat
  // lets the runtime start but makes the component fail; listing runtime makes the runtime start
  // fail.
  setenv("TESKEL_PLATFORM_UNAVAILABLE", "engine,kerrat", 1);
  EXPECT_TRUE(mclInitializeApplication(nullptr, 0));
  EXPECT_FALSE(libKerratInitialize());
  mclTerminateApplication();
  setenv("TESKEL_PLATFORM_UNAVAILABLE", "runtime", 1);
  EXPECT_FALSE(mclInitializeApplication(nullptr, 0));
  // The variable is cleared so that the restart below, and later tests, see every service.
  unsetenv("TESKEL_PLATFORM_UNAVAILABLE");

  // The runtime can be started again after a stop.
  EXPECT_TRUE(mclInitializeApplication(nullptr, 0));
  EXPECT_TRUE(libKerratInitialize());
  libKerratTerminate();
  EXPECT_TRUE(mclTerminateApplication());
}

}  // namespace
