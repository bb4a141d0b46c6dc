/*
 * Times MarchingCubes::run on a 256³ grid of precomputed samples of two fields, a ball and a
 * gyroid. Each iteration resets the grid and refills it with timing paused, so only the run(0)
 * call is measured.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "source/MarchingCubes.h"

namespace {

const int kN = 256;

// Distance to a ball of radius 100 centred in the grid.
float ball(int i, int j, int k) {
  // The centre sits near (127.3, 128.1, 127.7); the value is negative inside the ball and positive
  // outside.
  float x = i - 127.3f, y = j - 128.1f, z = k - 127.7f;
  return std::sqrt(x * x + y * y + z * z) - 100;
}

// A gyroid of period 32 voxels: surface through much of the volume, with
// many ambiguous cubes.
float gyroid(int i, int j, int k) {
  // w turns a voxel index into an angle with one period per 32 voxels, so 256 voxels hold 8
  // periods along each axis.
  float const w = 2 * 3.14159265f / 32;
  float x = i * w, y = j * w, z = k * w;
  return std::sin(x) * std::cos(y) + std::sin(y) * std::cos(z) + std::sin(z) * std::cos(x);
}

void mesh256(benchmark::State& state, float (*f)(int, int, int)) {
  std::vector<float> values(static_cast<size_t>(kN) * kN * kN);
  for (int k = 0; k < kN; ++k)
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i) values[i + kN * (j + static_cast<size_t>(kN) * k)] = f(i, j, k);
  MarchingCubes mc;
  long triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mc.clean_all();
    mc.set_resolution(kN, kN, kN);
    mc.init_all();
    for (int k = 0; k < kN; ++k)
      for (int j = 0; j < kN; ++j)
        for (int i = 0; i < kN; ++i) mc.set_data(values[i + kN * (j + static_cast<size_t>(kN) * k)], i, j, k);
    state.ResumeTiming();
    mc.run(0);
    // Keeps the count from the last iteration; every iteration meshes the same data.
    triangles = mc.triangle_count;
  }
  // kIsRate divides the voxel total by the elapsed time, which gives voxels per second.
  state.counters["voxels/s"] = benchmark::Counter(static_cast<double>(kN) * kN * kN * state.iterations(),
                                                  benchmark::Counter::kIsRate);
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_MarchingCubesBall256(benchmark::State& state) { mesh256(state, ball); }
void BM_MarchingCubesGyroid256(benchmark::State& state) { mesh256(state, gyroid); }

BENCHMARK(BM_MarchingCubesBall256)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MarchingCubesGyroid256)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
