// Reading and writing a 1,000,000-face .m mesh (a 1000 x 500 torus grid).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Core/Solid.h"
#include "Core/SolidDelegate.h"

namespace {

// Relative to the working directory and shared by all four benchmarks; it is written once and
// removed at exit.
const char* kPath = "bench_torus_1M.m";
// kNx x kNy = 500,000 vertices; each grid cell gives two triangles, so 1,000,000 faces, the count
// the read benchmarks check.
const int kNx = 1000, kNy = 500;

// Writes the mesh text directly, so the reading benchmark does not depend on
// the writer under test.
void generate() {
    // Every benchmark calls generate(), but the static flag lets only the first call write the
    // file.
    static bool done = false;
    if (done) return;
    std::FILE* fp = std::fopen(kPath, "w");
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i) {
            // u and v are the angles around the torus; the major radius is 3 and the minor radius
            // is 1, and the uv attribute stores the two angles.
            double u = 2 * M_PI * i / kNx, v = 2 * M_PI * j / kNy;
            // Vertex ids are 1-based and row-major, id = 1 + i + j*kNx; for example i = 999, j = 0
            // gives 1000.
            std::fprintf(fp, "Vertex %d %g %g %g {uv=(%g %g)}\n", 1 + i + j * kNx, (3 + std::cos(v)) * std::cos(u),
                         (3 + std::cos(v)) * std::sin(u), std::sin(v), u, v);
        }
    int fid = 1;
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i) {
            // The modulo wraps the last column and row back to index 0, which closes the torus;
            // for i = 999 and j = 0, b = 1 rather than 1001.
            int a = 1 + i + j * kNx, b = 1 + (i + 1) % kNx + j * kNx;
            int c = 1 + (i + 1) % kNx + ((j + 1) % kNy) * kNx, d = 1 + i + ((j + 1) % kNy) * kNx;
            // Each cell is split along the diagonal a-c into the triangles a-b-c and a-c-d.
            std::fprintf(fp, "Face %d %d %d %d\n", fid++, a, b, c);
            std::fprintf(fp, "Face %d %d %d %d\n", fid++, a, c, d);
        }
    // Marks the 1000 edges of row j = 0 as sharp, so the file also exercises Edge lines with
    // attributes; the last one joins vertex 1000 back to vertex 1.
    for (int i = 0; i < kNx; ++i) std::fprintf(fp, "Edge %d %d {sharp}\n", 1 + i, 1 + (i + 1) % kNx);
    std::fclose(fp);
    // Registered once only, because the done flag stops later calls from reaching this line.
    std::atexit([] { std::remove(kPath); });
    done = true;
}

// The mesh is freed outside the timing: only reading is measured.
void BM_ReadPath(benchmark::State& state) {
    generate();
    for (auto _ : state) {
        // Heap allocation lets the delete happen inside the paused region, so freeing the mesh is
        // not timed.
        auto* s = new Teskel::Solid;
        s->read(kPath);
        state.PauseTiming();
        // The face count is checked with timing paused; a mismatch makes SkipWithError mark the
        // run as failed.
        if (s->numFaces() != 2 * kNx * kNy) state.SkipWithError("wrong face count");
        delete s;
        state.ResumeTiming();
    }
}

void BM_ReadStream(benchmark::State& state) {
    generate();
    for (auto _ : state) {
        auto* s = new Teskel::Solid;
        // The stream is opened inside the timed region, so the time to open the file counts as
        // part of reading.
        std::ifstream is(kPath);
        s->read(is);
        state.PauseTiming();
        if (s->numFaces() != 2 * kNx * kNy) state.SkipWithError("wrong face count");
        delete s;
        state.ResumeTiming();
    }
}

void BM_WritePath(benchmark::State& state) {
    generate();
    // The mesh is read once before the loop, so only write is timed; each iteration overwrites the
    // same output file.
    Teskel::Solid s;
    s.read(kPath);
    for (auto _ : state) s.write("bench_out_path.m");
    std::remove("bench_out_path.m");
}

void BM_WriteStream(benchmark::State& state) {
    generate();
    Teskel::Solid s;
    s.read(kPath);
    for (auto _ : state) {
        // Opening the stream truncates the file on every iteration, and its destructor flushes and
        // closes it at the end of the loop body, inside the timing.
        std::ofstream os("bench_out_stream.m");
        s.write(os);
    }
    std::remove("bench_out_stream.m");
}

}  // namespace

// A fixed 3 iterations, since each one processes a million faces.
BENCHMARK(BM_ReadPath)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WritePath)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteStream)->Unit(benchmark::kMillisecond)->Iterations(3);
