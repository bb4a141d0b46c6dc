// Reads a 1,000,000-face .m mesh, makes 100,000 random legal edge collapses
// and writes the result; each phase is reported as a counter (seconds), and
// so is destroying the mesh, which is not part of the timed loop.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Kr/GMesh.h"
#include "Kr/Random.h"

namespace {

// A 501 x 1001 vertex grid with a gentle bump: 1,000,000 triangles.
std::string mesh_file() {
  // The process id in the name keeps concurrent runs from sharing one file.
  std::string name = "/tmp/kr_bench_mesh_" + std::to_string(getpid()) + ".m";
  std::ofstream os(name);
  // 501 x 1001 vertices span 500 x 1000 cells, and two triangles per cell give 1,000,000 faces.
  const int nx = 501, ny = 1001;
  for (int y = 0; y < ny; y++)
    for (int x = 0; x < nx; x++)
      os << "Vertex " << y * nx + x + 1 << "  " << x << " " << y << " "
         << 0.01f * float((x * 7 + y * 13) % 17) << "\n";
  int f = 1;
  for (int y = 0; y + 1 < ny; y++)
    for (int x = 0; x + 1 < nx; x++) {
      int a = y * nx + x + 1, b = a + 1, c = a + nx, d = c + 1;
      // Each cell is split along the diagonal a-d into a-b-d and a-d-c.
      os << "Face " << f++ << "  " << a << " " << b << " " << d << "\n";
      os << "Face " << f++ << "  " << a << " " << d << " " << c << "\n";
    }
  return name;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MeshReadCollapseWrite(benchmark::State& state) {
  const std::string in = mesh_file();
  std::string out = in + ".out";
  // These times accumulate over all iterations and are divided by the iteration count when
  // reported.
  double tread = 0, tcollapse = 0, twrite = 0, tclear = 0;
  // faces keeps the count of the last read; attempts keeps growing across iterations.
  int faces = 0, attempts = 0;
  for (auto _ : state) {
    GMesh mesh;
    auto t0 = std::chrono::steady_clock::now();
    {
      std::ifstream is(in);
      mesh.read(is, in.c_str());
    }
    tread += seconds_since(t0);
    faces = mesh.numFaces();

    t0 = std::chrono::steady_clock::now();
    // A fresh generator with seed 1 makes every iteration draw the same edge sequence on the same
    // input mesh.
    Random r(1);
    int done = 0;
    while (done < 100000) {
      attempts++;
      Edge e = mesh.randomEdge(r);
      // Rejected edges count as attempts but not toward done, so the loop runs until 100,000
      // collapses have succeeded.
      if (!mesh.niceEdgeCollapse(e)) continue;
      Vertex vs = mesh.vertex1(e);
      // The midpoint is computed before the collapse, because vertex2 of the edge no longer exists
      // after it.
      Point p = interp(mesh.point(vs), mesh.point(mesh.vertex2(e)), 0.5f);
      mesh.collapseEdgeVertex(e, vs);
      mesh.setPoint(vs, p);
      done++;
    }
    tcollapse += seconds_since(t0);

    t0 = std::chrono::steady_clock::now();
    {
      std::ofstream os(out);
      mesh.write(os);
    }
    twrite += seconds_since(t0);
    // clear is timed by the steady clock but kept out of the benchmark's own time, and is reported
    // as clear_s.
    state.PauseTiming();
    t0 = std::chrono::steady_clock::now();
    mesh.clear();
    tclear += seconds_since(t0);
    state.ResumeTiming();
  }
  double n = double(state.iterations());
  state.counters["faces_in"] = faces;
  state.counters["read_s"] = tread / n;
  state.counters["collapse_s"] = tcollapse / n;
  state.counters["write_s"] = twrite / n;
  // Average number of edges tried per iteration to reach the 100,000 collapses.
  state.counters["attempts"] = attempts / n;
  state.counters["clear_s"] = tclear / n;
  std::remove(out.c_str());
  std::remove(in.c_str());
}

BENCHMARK(BM_MeshReadCollapseWrite)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
