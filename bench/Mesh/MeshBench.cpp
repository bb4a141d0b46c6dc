/*
 * Times CMesh reading and writing .m grid meshes, plus a pass that builds a boundary and walks
 * every vertex ring, at grids of 100, 300 and 700 cells per side. Each benchmark writes its own
 * grid file with gridFile and removes it at the end.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Mesh/Boundary.h"
#include "Mesh/Mesh.h"
#include "Mesh/iterators.h"

using namespace Teskel;

namespace {

// An n x n grid of unit cells, two triangles each, with uv attribute texts.
std::string gridFile(int n) {
  // The name depends only on n, so runs of the same size reuse one file name.
  std::string path = "grid" + std::to_string(n) + ".m";
  std::FILE* fp = std::fopen(path.c_str(), "w");
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c <= n; ++c)
      std::fprintf(fp, "Vertex %d %d %d 0 {uv=(%g %g)}\n", r * (n + 1) + c + 1, c, r, double(c) / n, double(r) / n);
  int f = 1;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      // e is the corner diagonally opposite a; for n = 2 and the first cell, a = 1, b = 2, d = 4
      // and e = 5.
      int a = r * (n + 1) + c + 1, b = a + 1, d = a + n + 1, e = d + 1;
      std::fprintf(fp, "Face %d %d %d %d\nFace %d %d %d %d\n", f, a, b, e, f + 1, a, e, d);
      f += 2;
    }
  std::fclose(fp);
  return path;
}

void BM_ReadM(benchmark::State& state) {
  std::string path = gridFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CMesh m;
    m.read_m(path.c_str());
    benchmark::DoNotOptimize(m.numFaces());
  }
  // 2n² faces; for example, n = 700 gives 980,000.
  state.counters["faces"] = 2.0 * state.range(0) * state.range(0);
  std::remove(path.c_str());
}

void BM_WriteM(benchmark::State& state) {
  std::string path = gridFile(static_cast<int>(state.range(0)));
  CMesh m;
  m.read_m(path.c_str());
  for (auto _ : state) m.write_m("out.m");
  state.counters["faces"] = 2.0 * state.range(0) * state.range(0);
  std::remove(path.c_str());
  std::remove("out.m");
}

void BM_BoundaryAndRings(benchmark::State& state) {
  std::string path = gridFile(static_cast<int>(state.range(0)));
  CMesh m;
  m.read_m(path.c_str());
  for (auto _ : state) {
    // The boundary is rebuilt on every iteration, so its construction is timed together with the
    // ring walk.
    CBoundary b(&m);
    long n = 0;
    for (CVertex* v : m.m_vertices)
      for (VertexVertexIterator it(v); !it.end(); ++it) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.counters["faces"] = 2.0 * state.range(0) * state.range(0);
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_ReadM)->Arg(100)->Arg(300)->Arg(700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteM)->Arg(100)->Arg(300)->Arg(700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundaryAndRings)->Arg(100)->Arg(300)->Arg(700)->Unit(benchmark::kMillisecond);
