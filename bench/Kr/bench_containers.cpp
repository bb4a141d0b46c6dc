/*
 * Microbenchmarks for the Kr containers and file streams: a Map keyed by pointers, a Set of ints,
 * an HPqueue driven the way a simplifier drives it, and WFile/RFile round trips using plain, .gz
 * and .Z file names. Every benchmark builds its container inside the timed loop, so construction
 * and destruction are timed along with the operations.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Kr/FileIO.h"
#include "Kr/Map.h"
#include "Kr/Pqueue.h"
#include "Kr/Random.h"
#include "Kr/Set.h"

namespace {

struct Item {
  int a[4];
};

void BM_MapEnterRetrieveRemove(benchmark::State& state) {
  int n = int(state.range(0));
  // The items only supply distinct addresses as keys; each holds four ints, which spaces the keys
  // apart in memory.
  std::vector<Item> items(n);
  for (auto _ : state) {
    Map<Item*, int> m;
    for (int i = 0; i < n; i++) m.enter(&items[i], i);
    long sum = 0;
    for (int i = 0; i < n; i++) sum += m.get(&items[i]);
    for (int i = 0; i < n; i++) m.remove(&items[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MapEnterRetrieveRemove)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SetAdd(benchmark::State& state) {
  int n = int(state.range(0));
  for (auto _ : state) {
    Set<int> s;
    // The second pass adds the same values again, so it times the duplicate path of add; the set
    // still holds n elements.
    for (int i = 0; i < n; i++) s.add(i * 7);
    for (int i = 0; i < n; i++) s.add(i * 7);
    benchmark::DoNotOptimize(s.num());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SetAdd)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The simplifier's pattern: bulk fill, one sort, then extractions each
// followed by a few re-prioritisations.
void BM_HPqueueCollapseLoop(benchmark::State& state) {
  int n = int(state.range(0));
  for (auto _ : state) {
    // A fixed seed gives every iteration the same priorities and the same random picks.
    Random r(1);
    HPqueue<int> q;
    // All n entries go in unsorted and are ordered by the single sort call, rather than being
    // sorted one insert at a time.
    for (int i = 0; i < n; i++) q.enterUnsorted(i, r.unif());
    q.sort();
    // The loop stops with 10 entries left, so it makes n - 10 extractions.
    while (q.num() > 10) {
      q.removemin();
      for (int k = 0; k < 6; k++) {
        // The random element may already have been extracted, so update runs only when contains
        // finds it.
        int e = int(r.getuint() % unsigned(n));
        if (q.contains(e)) q.update(e, r.unif());
      }
    }
    benchmark::DoNotOptimize(q.num());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HPqueueCollapseLoop)->Arg(300000)->Arg(1500000)->Unit(benchmark::kMillisecond);

void BM_FileRoundTrip(benchmark::State& state, const char* name) {
  std::string line = "Vertex 123456 0.123456 -1.234567 2.345678 {normal=(0.1 0.2 0.3)}\n";
  int nlines = 200000;  // about 13 MB
  for (auto _ : state) {
    {
      WFile w(name);
      for (int i = 0; i < nlines; i++) w() << line;
    }
    RFile r(name);
    std::string s;
    long n = 0;
    while (std::getline(r(), s)) n++;
    benchmark::DoNotOptimize(n);
  }
  // The byte count is the text handed to the writer per iteration, about 13 MB for any file name,
  // whatever ends up on disk.
  state.SetBytesProcessed(state.iterations() * int64_t(line.size()) * nlines);
}
BENCHMARK_CAPTURE(BM_FileRoundTrip, plain, "kr_bench.m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FileRoundTrip, gz, "kr_bench.m.gz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FileRoundTrip, Z, "kr_bench.m.Z")->Unit(benchmark::kMillisecond);

}  // namespace
