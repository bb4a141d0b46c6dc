// One closed one-form made harmonic on generated tori of 10^4 to 10^6 faces,
// against one sparse product of the same cotangent Laplacian with Eigen.
#include <benchmark/benchmark.h>

#include <Eigen/Sparse>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "conformal/CGHarmonic.h"
#include "conformal/Topology.h"
#include "tests/conformal/Fixtures.h"

using namespace Teskel;

namespace {

// Seconds since the steady clock's epoch; only differences between two calls mean anything.
double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_HarmonicOneForm(benchmark::State& state)
{
    // nv is half of nu, so the three arguments give tori whose face counts grow roughly tenfold
    // from one argument to the next.
    const int nu = int(state.range(0)), nv = nu / 2;
    Solid s;
    fixtures::torus(nu, nv).build(s);

    // A closed form: the dual of the first homology loop.
    std::vector<double> form;
    {
        // Topology is seeded with the first face and needs sortFaces and homology to run before
        // cohomology.
        Topology t(&s, *SolidFaceIterator(&s));
        t.sortFaces();
        t.homology();
        std::ostringstream sink;
        // cout is pointed at a string stream so cohomology's printing is discarded, then restored.
        std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
        t.cohomology(0);
        std::cout.rdbuf(old);
        // The form is stored in edge-iteration order, the same order the timed loop uses to put it
        // back.
        for (SolidEdgeIterator it(&s); !it.end(); ++it) form.push_back(trait<TopologyEdgeTrait>(*it).m_w);
    }

    // Constructing CGHarmonic computes the cotangent weights and the vertex indices read below.
    CGHarmonic cg(&s);
    // The same cotangent Laplacian as an Eigen matrix.
    const int V = s.numVertices();
    std::vector<Eigen::Triplet<double>> trip;
    for (SolidEdgeIterator it(&s); !it.end(); ++it) {
        const double k = trait<HarmonicEdgeTrait>(*it).m_weight;
        const int a = trait<HarmonicVertexTrait>(s.edgeVertex1(*it)).m_index;
        const int b = trait<HarmonicVertexTrait>(s.edgeVertex2(*it)).m_index;
        // Each edge adds -k to both off-diagonal entries and +k to both diagonals; setFromTriplets
        // sums duplicate entries, so each diagonal entry becomes the sum of its incident weights,
        // the same operator CGHarmonic::laplacian applies.
        trip.emplace_back(a, b, -k);
        trip.emplace_back(b, a, -k);
        trip.emplace_back(a, a, k);
        trip.emplace_back(b, b, k);
    }
    Eigen::SparseMatrix<double, Eigen::RowMajor> L(V, V);
    L.setFromTriplets(trip.begin(), trip.end());
    Eigen::VectorXd x = Eigen::VectorXd::Random(V), y(V);
    // The product is averaged over 50 repetitions to get a stable reference time.
    const int reps = 50;
    double t0 = seconds();
    for (int r = 0; r < reps; ++r) {
        y.noalias() = L * x;
        benchmark::DoNotOptimize(y.data());
    }
    const double spmv = (seconds() - t0) / reps;

    double iterTime = 0, startDiv = 0, endDiv = 0;
    int iterations = 0;
    for (auto _ : state) {
        size_t i = 0;
        // Every iteration restores the starting form and zeroes f, so each solve starts from the
        // same state.
        for (SolidEdgeIterator it(&s); !it.end(); ++it) trait<HarmonicEdgeTrait>(*it).m_w = form[i++];
        for (SolidVertexIterator it(&s); !it.end(); ++it) trait<HarmonicVertexTrait>(*it).m_f = 0.0;
        // Measured before the solve, on the raw form, since f is zero at this point.
        startDiv = cg.maxDivergence();
        std::ostringstream sink;
        std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
        const double a = seconds();
        cg.conjugate_gradient(1e-7);
        const double b = seconds();
        std::cout.rdbuf(old);
        state.SetIterationTime(b - a);
        iterations = cg.iterations();
        // Guards against a division by zero when the solve makes no iterations.
        iterTime = (b - a) / (iterations ? iterations : 1);
        endDiv = cg.maxDivergence();
    }
    state.counters["faces"] = s.numFaces();
    state.counters["cg_iterations"] = iterations;
    state.counters["ms_per_iteration"] = iterTime * 1e3;
    state.counters["spmv_ms"] = spmv * 1e3;
    // How many sparse matrix-vector products one CG iteration costs.
    state.counters["iteration_over_spmv"] = iterTime / spmv;
    // Fraction of the initial largest divergence still left after the solve.
    state.counters["divergence_left"] = endDiv / startDiv;
}

}  // namespace

BENCHMARK(BM_HarmonicOneForm)->Arg(100)->Arg(316)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
