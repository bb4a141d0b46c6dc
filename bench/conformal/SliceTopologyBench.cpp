// Slicing and homology on generated tori of about a million faces. The
// reported time is the computation (construction and the algorithm's calls);
// tearing the objects down again is reported apart as teardown_ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "conformal/Topology.h"
#include "conformal/WSolid.h"
#include "tests/conformal/Fixtures.h"

using namespace Teskel;

namespace {

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
    // Building the source mesh through the mesh's own creation calls, the
    // same calls that build the sliced mesh: the reference for the slicer.
    const double b0 = seconds();
    std::unique_ptr<Solid> s = makeTorus(nu, nv, true);
    state.counters["source_build_ms"] = (seconds() - b0) * 1e3;
    double teardown = 0;
    for (auto _ : state) {
        const double a = seconds();
        auto w = std::make_unique<WSolid>(s.get());
        w->split();
        const double b = seconds();
        benchmark::DoNotOptimize(w->wsolid()->numVertices());
        w.reset();
        teardown = seconds() - b;
        state.SetIterationTime(b - a);
    }
    state.counters["faces"] = s->numFaces();
    state.counters["teardown_ms"] = teardown * 1e3;
}

void BM_HomologyBasis(benchmark::State& state)
{
    const int nu = int(state.range(0)), nv = nu / 2;
    std::unique_ptr<Solid> s = makeTorus(nu, nv, false);
    double teardown = 0;
    for (auto _ : state) {
        const double a = seconds();
        auto t = std::make_unique<Topology>(s.get(), *SolidFaceIterator(s.get()));
        t->sortFaces();
        t->homology();
        const double b = seconds();
        benchmark::DoNotOptimize(t->m_loops.size());
        t.reset();
        teardown = seconds() - b;
        state.SetIterationTime(b - a);
    }
    state.counters["faces"] = s->numFaces();
    state.counters["teardown_ms"] = teardown * 1e3;
}

}  // namespace

BENCHMARK(BM_SliceAlongOneLoop)->Arg(100)->Arg(316)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomologyBasis)->Arg(100)->Arg(316)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
