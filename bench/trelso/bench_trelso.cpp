// Whole runs of the Trelso program on a generated torus: reading, set-up and
// sampling, the collapse loop down to 1000 faces, without writing the result.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Torus of n x m quads split in two triangles (2 n m faces).
std::string make_torus(int n, int m) {
  // The process id and the grid size in the name keep different runs and sizes apart.
  std::string name = "/tmp/trelso_bench_" + std::to_string(getpid()) + "_" + std::to_string(n) + "x" +
                     std::to_string(m) + ".m";
  std::ofstream os(name);
  // vid wraps both indices, so i + 1 = n maps back to row 0; the id is (i%n)*m + j%m + 1.
  auto vid = [&](int i, int j) { return (i % n) * m + (j % m) + 1; };
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
      // Major radius 2 and minor radius 0.7.
      os << "Vertex " << vid(i, j) << "  " << (2 + 0.7 * cos(v)) * cos(u) << " " << (2 + 0.7 * cos(v)) * sin(u)
         << " " << 0.7 * sin(v) << "\n";
    }
  int k = 1;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      os << "Face " << k++ << "  " << vid(i, j) << " " << vid(i + 1, j) << " " << vid(i + 1, j + 1) << "\n";
      os << "Face " << k++ << "  " << vid(i, j) << " " << vid(i + 1, j + 1) << " " << vid(i, j + 1) << "\n";
    }
  return name;
}

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  // TRELSO_BIN is supplied at build time as the path of the program.
  std::string bin = TRELSO_BIN;
  // execv takes mutable char pointers; these point into bin and args, which stay alive until execv
  // runs.
  argv.push_back(&bin[0]);
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout and stderr both go to /dev/null, so the program's output does not enter
    // the benchmark log.
    int fd = open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    dup2(fd, 2);
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit leaves the child without running the parent's exit
    // handlers or flushing its buffers.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // Returns -1 when the child ends without a normal exit, such as on a signal; any nonzero result
  // counts as a failure.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void simplify(benchmark::State& state, const char* mode) {
  int n = int(state.range(0)), m = int(state.range(1));
  std::string name = make_torus(n, m);
  for (auto _ : state) {
    std::vector<std::string> args = {name, "-nfaces", "1000", "-simplify", "-nooutput"};
    // A non-empty mode is inserted right after the input file name; an empty string runs the
    // default method.
    if (*mode) args.insert(args.begin() + 1, mode);
    if (run(args)) state.SkipWithError("Trelso failed");
  }
  state.counters["faces"] = 2. * n * m;
  // Faces removed per second, with the iteration count ignored; for 250 x 200 that is 100,000 -
  // 1000 = 99,000 faces.
  state.counters["faces/s"] = benchmark::Counter(2. * n * m - 1000., benchmark::Counter::kIsIterationInvariantRate);
  std::remove(name.c_str());
}

void BM_SampleFit(benchmark::State& state) { simplify(state, ""); }
void BM_Quadric(benchmark::State& state) { simplify(state, "-minqem"); }

}  // namespace

// A single iteration timed in real time, because the work runs in a child process whose CPU time
// the parent does not see.
BENCHMARK(BM_SampleFit)->Args({250, 200})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Quadric)->Args({250, 200})->Args({1000, 500})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
