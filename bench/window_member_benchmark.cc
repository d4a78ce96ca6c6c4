// A DesktopWindow member call against a plain bound function of the binding frame, side by side:
// bench/apps/window_member runs in kiln's application mode (a window needs the application host)
// and times a million calls of each in script; every iteration here is one such run, and its
// figure, the time of one call, is the iteration's time.
//
//   build/bench/window_member_benchmark
//
// The member is `isModal` (the receiver check, no argument, a boolean result); the plain
// function `DesktopWindow.findById` with an id no window has (one integer argument, a registry
// lookup, null). Both go through the same bound-method frame.

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <benchmark/benchmark.h>

namespace {

// The run's per-call times in nanoseconds; false when kiln did not print them.
bool RunOnce(double* member_ns, double* plain_ns) {
  const std::string app = std::string(KILN_BENCH_SOURCE_DIR) + "/apps/window_member";
  const std::string run =
      std::string("KILN_BENCH_ROUNDS=1000000 '") + KILN_EXECUTABLE + "' '" + app + "' 2>/dev/null";
  FILE* output = popen(run.c_str(), "r");
  if (output == nullptr) return false;
  char line[256];
  bool found = false;
  while (fgets(line, sizeof(line), output) != nullptr) {
    if (sscanf(line, "{\"memberNs\":%lf,\"plainNs\":%lf", member_ns, plain_ns) == 2) found = true;
  }
  return pclose(output) == 0 && found;
}

void Measure(benchmark::State& state, bool member) {
  for (auto _ : state) {
    double member_ns = 0;
    double plain_ns = 0;
    if (!RunOnce(&member_ns, &plain_ns)) {
      state.SkipWithError("kiln did not run the window member application");
      return;
    }
    state.SetIterationTime((member ? member_ns : plain_ns) * 1e-9);
  }
}

void BM_DesktopWindowMemberCall(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_DesktopWindowMemberCall)->UseManualTime()->Iterations(3)->Unit(benchmark::kNanosecond);

void BM_PlainBoundFunctionCall(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_PlainBoundFunctionCall)->UseManualTime()->Iterations(3)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
