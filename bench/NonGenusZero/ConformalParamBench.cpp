// The whole canonical conformal parameterization on generated pants
// surfaces: time per step, conjugate-gradient iterations of every harmonic
// solve and the conformality of the uv map. The pipeline writes its files
// beside a generated mesh under the name bench_pants_<faces>.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "NonGenusZero/GSurfParam.h"
#include "tests/NonGenusZero/SurfaceGen.h"

using namespace Teskel;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_ConformalParam(benchmark::State& state)
{
    const int target = int(state.range(0));
    const std::string path = "bench_pants_" + std::to_string(target) + ".m";
    {
        std::ofstream out(path);
        out << gen::pants(target).text();
    }
    for (auto _ : state) {
        Solid mesh;
        mesh.read(path.c_str());
        auto t0 = std::chrono::steady_clock::now();
        GSurfParam param(&mesh);
        param.SetName(path.c_str());
        param.HolomorphicOneFormComputation();
        auto t1 = std::chrono::steady_clock::now();
        param.CanonicalHolomorphicOneFormComputation();
        auto t2 = std::chrono::steady_clock::now();
        param.CanonicalConformalParameterization();
        auto t3 = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(t0, t3));

        state.counters["faces"] = mesh.numFaces();
        state.counters["basis_s"] = seconds(t0, t1);
        state.counters["canonical_s"] = seconds(t1, t2);
        state.counters["uv_s"] = seconds(t2, t3);
        const std::vector<int>& its = param.harmonicIterations();
        for (size_t i = 0; i < its.size(); ++i) state.counters["cg" + std::to_string(i)] = its[i];
        Solid uv;
        uv.read((param.name() + "_wuv.m").c_str());
        state.counters["conformality"] = gen::conformalDistortion(uv);
    }
}

}  // namespace

BENCHMARK(BM_ConformalParam)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
