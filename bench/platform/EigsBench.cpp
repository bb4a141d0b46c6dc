// Sparse eigenpairs and sparse solves of the numeric layer on cotangent
// Laplacians of geodesic spheres.
#include "platform/Engine.h"

#include "tests/platform/SphereMesh.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <random>

namespace {

// The Laplacian of a sphere of 10 f^2 + 2 vertices; with skew > 0 a
// non-symmetric, non-singular variant: a convection term along the vertex
// order and a small shift.
mxArray* laplacian(int frequency, double skew = 0.0) {
  const SphereMesh::Mesh mesh = SphereMesh::geodesicSphere(frequency);
  auto t = SphereMesh::cotangentLaplacian(mesh);
  if (skew > 0)
    for (auto& e : t) e.value += e.row == e.col ? 1e-3 : (e.row < e.col ? skew : -skew);
  const mwSize n = mesh.points.size();
  mxArray* a = mxCreateSparse(n, n, t.size(), mxREAL);
  for (const auto& e : t) ++mxGetJc(a)[e.col + 1];
  for (mwSize c = 0; c < n; ++c) mxGetJc(a)[c + 1] += mxGetJc(a)[c];
  for (std::size_t k = 0; k < t.size(); ++k) {
    mxGetIr(a)[k] = mwIndex(t[k].row);
    mxGetPr(a)[k] = t[k].value;
  }
  return a;
}

void put(Engine* ep, const char* name, mxArray* a) {
  engPutVariable(ep, name, a);
  mxDestroyArray(a);
}

// The 20 eigenpairs of smallest magnitude of a 100002-vertex Laplacian.
void BM_Eigs20Smallest100kVertices(benchmark::State& state) {
  Engine* ep = engOpen(nullptr);
  put(ep, "A", laplacian(100));
  put(ep, "k", mxCreateDoubleScalar(20));
  for (auto _ : state) {
    if (engEvalString(ep, "[V, D] = eigs(A, k, 'sm')") != 0) state.SkipWithError("eigs failed");
  }
  if (mxArray* d = engGetVariable(ep, "D")) {
    state.counters["lambda20"] = mxGetPr(d)[0];
    mxDestroyArray(d);
  }
  engClose(ep);
}
BENCHMARK(BM_Eigs20Smallest100kVertices)->Unit(benchmark::kSecond)->Iterations(3);

// Threads the loaded BLAS may use: the layer pins it to one on first use;
// Arg(n) > 1 lets it loose again to show what that pinning saves. Only a
// BLAS with thread control (OpenBLAS) can be compared.
bool setBlasThreads(benchmark::State& state, Engine* ep) {
  engEvalString(ep, "x = A\\b");  // first use: the layer pins the BLAS
  if (state.range(0) == 1) return true;
  typedef void (*SetThreads)(int);
  void* f = dlsym(RTLD_DEFAULT, "openblas_set_num_threads");
  if (!f) return false;
  reinterpret_cast<SetThreads>(f)(int(state.range(0)));
  return true;
}

// Non-symmetric solves (LU) of a 10242-vertex system, as the slit-map
// programs send them one after another.
void BM_NonsymmetricSolve10kVertices(benchmark::State& state) {
  Engine* ep = engOpen(nullptr);
  mxArray* a = laplacian(32, 0.05);
  const mwSize n = mxGetM(a);
  put(ep, "A", a);
  mxArray* b = mxCreateDoubleMatrix(n, 1, mxREAL);
  for (mwSize i = 0; i < n; ++i) mxGetPr(b)[i] = double(i % 7) - 3.0;
  put(ep, "b", b);
  if (!setBlasThreads(state, ep)) {
    state.SkipWithError("the loaded BLAS has no thread control");
  } else {
    for (auto _ : state) {
      if (engEvalString(ep, "x = A\\b;") != 0) state.SkipWithError("solve failed");
    }
  }
  engClose(ep);
  typedef void (*SetThreads)(int);
  if (void* f = dlsym(RTLD_DEFAULT, "openblas_set_num_threads")) reinterpret_cast<SetThreads>(f)(1);
}
BENCHMARK(BM_NonsymmetricSolve10kVertices)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// Cubic "griddata" of 10^5 scattered sites onto a 256 x 256 grid, as the
// cubic resampling command sends it.
void BM_CubicGriddata100kSites(benchmark::State& state) {
  const mwSize n = 100000, w = 256;
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  mxArray *u = mxCreateDoubleMatrix(n, 1, mxREAL), *v = mxCreateDoubleMatrix(n, 1, mxREAL),
          *x = mxCreateDoubleMatrix(n, 1, mxREAL);
  for (mwSize i = 0; i < n; ++i) {
    mxGetPr(u)[i] = d(gen);
    mxGetPr(v)[i] = d(gen);
    mxGetPr(x)[i] = std::sin(4 * mxGetPr(u)[i]) * mxGetPr(v)[i];
  }
  mxArray *xi = mxCreateDoubleMatrix(w, 1, mxREAL), *yi = mxCreateDoubleMatrix(1, w, mxREAL);
  for (mwSize i = 0; i < w; ++i) mxGetPr(xi)[i] = mxGetPr(yi)[i] = double(i) / double(w - 1);
  Engine* ep = engOpen(nullptr);
  put(ep, "U", u);
  put(ep, "V", v);
  put(ep, "X", x);
  put(ep, "XI", xi);
  put(ep, "YI", yi);
  for (auto _ : state) {
    if (engEvalString(ep, "NX = griddata(U, V, X, XI, YI, 'cubic')") != 0) state.SkipWithError("griddata failed");
  }
  engClose(ep);
}
BENCHMARK(BM_CubicGriddata100kSites)->Unit(benchmark::kMillisecond);

}  // namespace
