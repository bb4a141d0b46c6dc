#include "platform/EngineConnection.h"

#include "SphereMesh.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

mxArray* dense(mwSize rows, mwSize cols, const std::vector<double>& colMajor) {
  mxArray* a = mxCreateDoubleMatrix(rows, cols, mxREAL);
  std::copy(colMajor.begin(), colMajor.end(), mxGetPr(a));
  return a;
}

mxArray* sparse(int n, const std::vector<SphereMesh::Triplet>& t) {
  mxArray* a = mxCreateSparse(mwSize(n), mwSize(n), t.size(), mxREAL);
  for (const auto& e : t) ++mxGetJc(a)[e.col + 1];
  for (int c = 0; c < n; ++c) mxGetJc(a)[c + 1] += mxGetJc(a)[c];
  for (std::size_t k = 0; k < t.size(); ++k) {  // given column by column
    mxGetIr(a)[k] = mwIndex(t[k].row);
    mxGetPr(a)[k] = t[k].value;
  }
  return a;
}

void put(Engine* ep, const char* name, mxArray* a) {
  ASSERT_EQ(engPutVariable(ep, name, a), 0);
  mxDestroyArray(a);
}

std::vector<double> get(Engine* ep, const char* name, mwSize rows, mwSize cols) {
  mxArray* a = engGetVariable(ep, name);
  EXPECT_NE(a, nullptr) << name;
  if (!a) return {};
  EXPECT_EQ(mxGetM(a), rows) << name;
  EXPECT_EQ(mxGetN(a), cols) << name;
  std::vector<double> v(mxGetPr(a), mxGetPr(a) + mxGetNumberOfElements(a));
  mxDestroyArray(a);
  return v;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ep = engOpen(nullptr);
    ASSERT_NE(ep, nullptr);
    engOutputBuffer(ep, messages, sizeof messages);
  }
  void TearDown() override { engClose(ep); }
  Engine* ep = nullptr;
  char messages[512];
};

TEST(EngineConnection, OpensOnceAndClosesWhatIsOpen) {
  CloseMatlabEngine();  // nothing open: nothing happens
  EXPECT_EQ(GetEngine(), nullptr);
  ASSERT_TRUE(InitMatlabEngine());
  Engine* first = GetEngine();
  ASSERT_TRUE(InitMatlabEngine());
  EXPECT_EQ(GetEngine(), first);
  double data[6] = {1, 2, 3, 4, 5, 6};
  char name[] = "M";
  mxArray* m = _CreateDoubleMatrix(2, 3, data, name);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(get(GetEngine(), "M", 2, 3), std::vector<double>(data, data + 6));
  mxDestroyArray(m);
  CloseMatlabEngine();
  EXPECT_EQ(GetEngine(), nullptr);

  setenv("TESKEL_PLATFORM_UNAVAILABLE", "engine", 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(InitMatlabEngine());
  EXPECT_EQ(_CreateDoubleMatrix(2, 3, data, name), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Starting Engine FailsStarting Engine Fails");
  EXPECT_EQ(GetEngine(), nullptr);
  unsetenv("TESKEL_PLATFORM_UNAVAILABLE");
}

TEST_F(EngineTest, OtherCommandsAndFailuresAreErrors) {
  put(ep, "A", dense(2, 2, {1, 2, 2, 4}));
  put(ep, "b", dense(2, 1, {1, 1}));
  const struct {
    const char* command;
    bool clearsB;  // a failed command drops what it was to assign
  } cases[] = {
      {"B = pinv(A)", true},                            // unknown function
      {"B = inv(C)", true},                             // undefined variable
      {"B = inv(A)", true},                             // singular
      {"B = A\\b", true},                             // singular system
      {"B = griddata(A, A, A, A, A, 'linear')", true},  // other method
      {"[V, B] = eigs(A, 1, 'lm')", true},              // not the smallest
      {"B = inv(A", false},                             // malformed
      {"disp(A)", false},                               // no assignment
      {"B = inv(A); system('ls')", false},              // more than one command
  };
  for (const auto& c : cases) {
    put(ep, "B", dense(1, 1, {42}));
    EXPECT_EQ(engEvalString(ep, c.command), 1) << c.command;
    EXPECT_EQ(std::string(messages).rfind("Error: ", 0), 0u) << c.command;
    mxArray* b = engGetVariable(ep, "B");
    EXPECT_EQ(b == nullptr, c.clearsB) << c.command;
    mxDestroyArray(b);
  }
  EXPECT_EQ(engGetVariable(ep, "V"), nullptr);
  mxArray* a = engGetVariable(ep, "A");
  EXPECT_NE(a, nullptr);
  mxDestroyArray(a);
}

TEST_F(EngineTest, InverseAndSolve) {
  put(ep, "A", dense(2, 2, {4, 2, 7, 6}));
  ASSERT_EQ(engEvalString(ep, "B = inv(A)"), 0) << messages;
  const std::vector<double> b = get(ep, "B", 2, 2);
  const double expected[4] = {0.6, -0.2, -0.7, 0.4};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], expected[i], 1e-14);

  // Sparse non-symmetric system, then an SPD one, each x = A\b.
  const std::vector<SphereMesh::Triplet> nonsym = {{0, 0, 2}, {2, 0, 1}, {1, 1, 3}, {0, 2, -1}, {2, 2, 4}};
  put(ep, "A", sparse(3, nonsym));
  put(ep, "b", dense(3, 1, {0, 6, 9}));  // x = (1, 2, 2)
  ASSERT_EQ(engEvalString(ep, "x = A\\b;"), 0) << messages;
  std::vector<double> x = get(ep, "x", 3, 1);
  EXPECT_NEAR(x[0], 1, 1e-14);
  EXPECT_NEAR(x[1], 2, 1e-14);
  EXPECT_NEAR(x[2], 2, 1e-14);
  const std::vector<SphereMesh::Triplet> spd = {{0, 0, 4}, {1, 0, -1}, {0, 1, -1}, {1, 1, 4}, {2, 1, -1}, {1, 2, -1}, {2, 2, 4}};
  put(ep, "A", sparse(3, spd));
  put(ep, "b", dense(3, 1, {3, 2, 3}));  // x = (1, 1, 1)
  ASSERT_EQ(engEvalString(ep, "x = A\\b;"), 0) << messages;
  x = get(ep, "x", 3, 1);
  for (double v : x) EXPECT_NEAR(v, 1, 1e-14);
}

// Pairs of smallest magnitude of a symmetric matrix from the engine, in the
// engine's order.
void eigs(Engine* ep, const std::vector<SphereMesh::Triplet>& t, int n, int k, std::vector<double>& values,
          std::vector<double>& vectors) {
  put(ep, "A", sparse(n, t));
  put(ep, "k", dense(1, 1, {double(k)}));
  ASSERT_EQ(engEvalString(ep, "[V, D] = eigs(A, k, 'sm')"), 0);
  vectors = get(ep, "V", mwSize(n), mwSize(k));
  const std::vector<double> d = get(ep, "D", mwSize(k), mwSize(k));
  values.clear();
  for (int c = 0; c < k; ++c) values.push_back(d[std::size_t(c * k + c)]);
}

TEST_F(EngineTest, EigsAgreesWithADenseSolver) {
  // A jittered sphere of 362 vertices has simple eigenvalues, so the
  // eigenvectors are fixed up to sign.
  SphereMesh::Mesh mesh = SphereMesh::geodesicSphere(6);
  SphereMesh::jitter(mesh, 0.15, 7);
  const int n = int(mesh.points.size()), k = 8;
  const auto t = SphereMesh::cotangentLaplacian(mesh);
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(n, n);
  for (const auto& e : t) dense(e.row, e.col) += e.value;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ref(dense);  // ascending
  std::vector<double> values, vectors;
  eigs(ep, t, n, k, values, vectors);
  ASSERT_EQ(values.size(), std::size_t(k));
  for (int c = 0; c < k; ++c) {
    const int r = k - 1 - c;  // the smallest comes last
    EXPECT_NEAR(values[std::size_t(c)], ref.eigenvalues()(r), 1e-9) << c;
    Eigen::Map<const Eigen::VectorXd> v(&vectors[std::size_t(c) * std::size_t(n)], n);
    EXPECT_NEAR(std::fabs(v.dot(ref.eigenvectors().col(r))), 1.0, 1e-8) << c;
    EXPECT_NEAR(v.norm(), 1.0, 1e-10);
  }
}

TEST_F(EngineTest, EigsOfANonSymmetricMatrix) {
  // Tridiagonal with diagonal 2, sub-diagonal -1 and super-diagonal -0.8:
  // similar to a symmetric one, its eigenvalues are
  // 2 - 2 sqrt(0.8) cos(j pi / (n + 1)), all real and simple.
  const int n = 60, k = 4;
  std::vector<SphereMesh::Triplet> t;
  for (int c = 0; c < n; ++c) {
    if (c > 0) t.push_back({c - 1, c, -0.8});
    t.push_back({c, c, 2.0});
    if (c + 1 < n) t.push_back({c + 1, c, -1.0});
  }
  std::vector<double> values, vectors;
  eigs(ep, t, n, k, values, vectors);
  ASSERT_EQ(values.size(), std::size_t(k));
  const double pi = std::acos(-1.0);
  for (int c = 0; c < k; ++c) {
    const int j = k - c;  // descending: the smallest last
    const double lambda = 2 - 2 * std::sqrt(0.8) * std::cos(j * pi / (n + 1));
    EXPECT_NEAR(values[std::size_t(c)], lambda, 1e-10) << c;
    const double* v = &vectors[std::size_t(c) * std::size_t(n)];
    double residual = 0;
    for (int r = 0; r < n; ++r) {
      const double av = 2 * v[r] - (r > 0 ? v[r - 1] : 0.0) - 0.8 * (r + 1 < n ? v[r + 1] : 0.0);
      residual = std::max(residual, std::fabs(av - lambda * v[r]));
    }
    EXPECT_LT(residual, 1e-9) << c;
  }

  // A rotation has complex eigenvalues only: an error, not their real parts.
  put(ep, "A", sparse(2, {{1, 0, 1.0}, {0, 1, -1.0}}));
  EXPECT_EQ(engEvalString(ep, "[V, D] = eigs(A, k, 'sm')"), 1);
  EXPECT_NE(std::string(messages).find("complex"), std::string::npos) << messages;
}

TEST_F(EngineTest, EigsOnASphereGivesItsEigenvalueGroups) {
  // About 10^4 vertices; the Laplace-Beltrami eigenvalues of the sphere are
  // l (l + 1) with multiplicity 2 l + 1: 0, 2 (3 times), 6 (5), 12 (7). The
  // Laplacian has no area weights and the vertex areas of a geodesic sphere
  // vary by some 20%, which splits the group of 7 along the icosahedral
  // symmetry into 3 + 4 values a few percent apart.
  const SphereMesh::Mesh mesh = SphereMesh::geodesicSphere(32);
  const int n = int(mesh.points.size()), k = 16;
  ASSERT_EQ(n, 10242);
  std::vector<double> values, vectors;
  eigs(ep, SphereMesh::cotangentLaplacian(mesh), n, k, values, vectors);
  ASSERT_EQ(values.size(), std::size_t(k));
  for (int c = 1; c < k; ++c) EXPECT_GE(values[std::size_t(c - 1)], values[std::size_t(c)]);
  std::vector<double> asc(values.rbegin(), values.rend());
  EXPECT_NEAR(asc[0], 0.0, 1e-10);
  const double unit = (asc[1] + asc[2] + asc[3]) / 6.0;  // one unit of l (l + 1)
  const double spread[4] = {0, 0.001, 0.01, 0.08};
  int first = 1;
  for (int l = 1; l <= 3; ++l) {
    const int last = first + 2 * l;
    for (int i = first; i <= last; ++i)
      EXPECT_NEAR(asc[std::size_t(i)] / unit, l * (l + 1), spread[l] * l * (l + 1)) << i;
    if (l < 3) {
      EXPECT_LT(asc[std::size_t(last)] * 1.3, asc[std::size_t(last + 1)]) << l;  // a clear gap
    }
    first = last + 1;
  }
}

}  // namespace
