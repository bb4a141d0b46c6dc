/*
 * Times read4D and write4D of ZRK4DStr contour files with 10, 100 or 1000 levels of 1000 points
 * each. contourFile fills the structure's fields directly and saves it with write4D, so the read
 * benchmark reads a file produced by the writer being measured.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZRKStat/ZRKStr.h"

using namespace Teskel;

namespace {

// levels x points contour file with one feature per point.
std::string contourFile(int levels, int points) {
  ZRK4DStr z;
  z.m_width = points;
  z.m_height = levels;
  for (int l = 0; l < levels; ++l) {
    std::vector<ZRKPoint> c;
    std::vector<std::vector<double>> f;
    for (int p = 0; p < points; ++p) {
      // x steps by 0.1 per point and y by 0.2 per level; the third value is the level index.
      c.emplace_back(p * 0.1, l * 0.2, l);
      f.push_back({p * 0.001});
    }
    z.m_contours.push_back(c);
    z.m_features.push_back(f);
    z.m_levels.push_back(l + 1);
    // Maps the 1-based level number to the index l of its contour.
    z.m_levelContours.emplace(l + 1, l);
  }
  z.m_levelNum = levels;
  std::string path = "c" + std::to_string(levels) + ".zrk";
  z.write4D(path.c_str());
  return path;
}

void BM_Read4D(benchmark::State& state) {
  std::string path = contourFile(static_cast<int>(state.range(0)), 1000);
  for (auto _ : state) {
    ZRK4DStr z;
    z.read4D(path.c_str());
    // Fetching FeatureList(0) makes the result of the read observable, so it is not optimised
    // away.
    benchmark::DoNotOptimize(z.FeatureList(0).size());
  }
  state.counters["points"] = 1000.0 * state.range(0);
  std::remove(path.c_str());
}

void BM_Write4D(benchmark::State& state) {
  std::string path = contourFile(static_cast<int>(state.range(0)), 1000);
  ZRK4DStr z;
  z.read4D(path.c_str());
  for (auto _ : state) z.write4D("out.zrk");
  state.counters["points"] = 1000.0 * state.range(0);
  std::remove(path.c_str());
  std::remove("out.zrk");
}

}  // namespace

BENCHMARK(BM_Read4D)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write4D)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
