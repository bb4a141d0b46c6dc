// Slicing and homology on generated tori of about a million faces.
#include <benchmark/benchmark.h>

#include <memory>

#include "conformal/Topology.h"
#include "conformal/WSolid.h"
#include "tests/conformal/Fixtures.h"

using namespace Teskel;

namespace {

// nu x nv cells, 2 nu nv faces.
std::unique_ptr<Solid> makeTorus(int nu, int nv, bool sharpMeridian)
{
    auto s = std::make_unique<Solid>();
    fixtures::torus(nu, nv).build(*s);
    if (sharpMeridian)
        for (int j = 0; j < nv; ++j) s->idEdge(1 + j, 1 + (j + 1) % nv)->string() = "sharp";
    return s;
}

void BM_SliceAlongOneLoop(benchmark::State& state)
{
    const int nu = int(state.range(0)), nv = nu / 2;
    std::unique_ptr<Solid> s = makeTorus(nu, nv, true);
    for (auto _ : state) {
        WSolid w(s.get());
        w.split();
        benchmark::DoNotOptimize(w.wsolid()->numVertices());
    }
    state.counters["faces"] = s->numFaces();
}

void BM_HomologyBasis(benchmark::State& state)
{
    const int nu = int(state.range(0)), nv = nu / 2;
    std::unique_ptr<Solid> s = makeTorus(nu, nv, false);
    for (auto _ : state) {
        Topology t(s.get(), *SolidFaceIterator(s.get()));
        t.sortFaces();
        t.homology();
        benchmark::DoNotOptimize(t.m_loops.size());
    }
    state.counters["faces"] = s->numFaces();
}

}  // namespace

BENCHMARK(BM_SliceAlongOneLoop)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HomologyBasis)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
