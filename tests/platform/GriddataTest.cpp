#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

mxArray* column(const std::vector<double>& v, bool row = false) {
  mxArray* a = mxCreateDoubleMatrix(row ? 1 : v.size(), row ? v.size() : 1, mxREAL);
  std::copy(v.begin(), v.end(), mxGetPr(a));
  return a;
}

struct Grid {
  std::vector<double> xi, yi;  // xi along columns, yi along rows
  std::vector<double> values;  // yi.size() x xi.size(), column-major
};

// Scattered samples of f on the unit square (with sites along its sides, so
// the hull is the square and its border triangles are not slivers),
// interpolated on a grid by the engine's cubic
// "griddata" exactly as the resampling command sends it.
Grid interpolate(const std::function<double(double, double)>& f, int samples, const std::vector<double>& xi,
                 const std::vector<double>& yi, std::vector<std::pair<double, double>> extra = {}) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  std::vector<double> u, v;
  const int side = int(std::sqrt(double(samples)));
  for (int i = 0; i < side; ++i) {
    const double t = double(i) / side;
    const double su[4] = {t, 1, 1 - t, 0}, sv[4] = {0, t, 1, 1 - t};
    u.insert(u.end(), su, su + 4);
    v.insert(v.end(), sv, sv + 4);
  }
  for (int i = 0; i < samples; ++i) {
    u.push_back(d(gen));
    v.push_back(d(gen));
  }
  for (auto& p : extra) {
    u.push_back(p.first);
    v.push_back(p.second);
  }
  std::vector<double> x;
  for (std::size_t i = 0; i < u.size(); ++i) x.push_back(f(u[i], v[i]));
  Engine* ep = engOpen(nullptr);
  const std::pair<const char*, mxArray*> puts[] = {
      {"X", column(x)}, {"U", column(u)}, {"V", column(v)}, {"XI", column(xi)}, {"YI", column(yi, true)}};
  for (auto& p : puts) {
    engPutVariable(ep, p.first, p.second);
    mxDestroyArray(p.second);
  }
  Grid g{xi, yi, {}};
  EXPECT_EQ(engEvalString(ep, "NX = griddata(U, V, X, XI, YI, 'cubic')"), 0);
  mxArray* nx = engGetVariable(ep, "NX");
  EXPECT_NE(nx, nullptr);
  if (nx) {
    EXPECT_EQ(mxGetM(nx), yi.size());
    EXPECT_EQ(mxGetN(nx), xi.size());
    g.values.assign(mxGetPr(nx), mxGetPr(nx) + mxGetNumberOfElements(nx));
  }
  mxDestroyArray(nx);
  engClose(ep);
  return g;
}

std::vector<double> steps(double a, double b, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(n == 1 ? b : a + i * (b - a) / (n - 1));
  v.back() = b;
  return v;
}

TEST(Griddata, LinearDataIsReproducedExactly) {
  auto f = [](double x, double y) { return 3.0 - 2.0 * x + 0.5 * y; };
  const Grid g = interpolate(f, 200, steps(0, 1, 17), steps(0, 1, 9));
  ASSERT_EQ(g.values.size(), 17u * 9u);
  for (std::size_t k = 0; k < g.xi.size(); ++k)
    for (std::size_t j = 0; j < g.yi.size(); ++j)
      EXPECT_NEAR(g.values[j + k * g.yi.size()], f(g.xi[k], g.yi[j]), 1e-12) << k << " " << j;
}

TEST(Griddata, SmoothDataToInterpolationAccuracyAndNaNOutside) {
  auto f = [](double x, double y) { return std::sin(3 * x) * std::cos(2 * y) + x * y; };
  // Queries run a little past the square on both sides.
  const Grid coarse = interpolate(f, 400, steps(-0.1, 1.1, 25), steps(-0.1, 1.1, 25));
  const Grid fine = interpolate(f, 1600, steps(-0.1, 1.1, 25), steps(-0.1, 1.1, 25));
  double errCoarse = 0, errFine = 0;
  for (std::size_t k = 0; k < 25; ++k)
    for (std::size_t j = 0; j < 25; ++j) {
      const double x = coarse.xi[k], y = coarse.yi[j];
      const double a = coarse.values[j + k * 25], b = fine.values[j + k * 25];
      const double tol = 1e-12;  // grid steps land on the hull up to rounding
      const bool inside = x >= -tol && x <= 1 + tol && y >= -tol && y <= 1 + tol;
      if (!inside) {
        EXPECT_TRUE(std::isnan(a) && std::isnan(b)) << x << " " << y;
        continue;
      }
      ASSERT_TRUE(std::isfinite(a) && std::isfinite(b)) << x << " " << y;
      errCoarse = std::max(errCoarse, std::fabs(a - f(x, y)));
      errFine = std::max(errFine, std::fabs(b - f(x, y)));
    }
  EXPECT_LT(errCoarse, 2e-3);
  // Four times the samples halve the spacing: a cubic interpolant's error
  // falls about eightfold, a piecewise-linear one's only fourfold.
  EXPECT_LT(errFine, errCoarse / 6);
}

TEST(Griddata, RepeatedSitesAreAveraged) {
  // The plane z = x + y with one site given twice, once 1 too high and once
  // 1 too low: the averaged value keeps the plane.
  Engine* ep = engOpen(nullptr);
  const std::vector<double> u = {0, 1, 0, 1, 0.5, 0.5}, v = {0, 0, 1, 1, 0.5, 0.5};
  const std::vector<double> z = {0, 1, 1, 2, 2, 0};
  const std::pair<const char*, mxArray*> puts[] = {{"U", column(u)}, {"V", column(v)}, {"Z", column(z)},
                                                   {"XI", column({0.5, 0.25})}, {"YI", column({0.5, 0.75})}};
  for (auto& p : puts) {
    engPutVariable(ep, p.first, p.second);
    mxDestroyArray(p.second);
  }
  // XI and YI of one shape: values at the pairs (0.5, 0.5) and (0.25, 0.75).
  ASSERT_EQ(engEvalString(ep, "NZ = griddata(U, V, Z, XI, YI, 'cubic')"), 0);
  mxArray* nz = engGetVariable(ep, "NZ");
  ASSERT_NE(nz, nullptr);
  ASSERT_EQ(mxGetNumberOfElements(nz), 2u);
  EXPECT_NEAR(mxGetPr(nz)[0], 1.0, 1e-12);
  EXPECT_NEAR(mxGetPr(nz)[1], 1.0, 1e-12);
  mxDestroyArray(nz);
  engClose(ep);
}

}  // namespace
