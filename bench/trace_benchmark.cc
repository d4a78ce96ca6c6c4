// The cost of a scoped trace event: with its category off (one byte test), and recorded, on a
// thread with a task loop (its own chunk, no lock) and on one without (the shared chunk under the
// recorder's lock). One iteration is one event; the time per iteration is the cost per event.
//
//   build/bench/trace_benchmark

#include <benchmark/benchmark.h>

#include "base/tasks/task_loop.h"
#include "base/time/thread_time.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/trace_scope.h"
#include "base/trace/trace_settings.h"

namespace {

void BM_ScopedEventDisabled(benchmark::State& state) {
  base::GetTraceRecorder()->DisableModes();
  for (auto _ : state) {
    KILN_TRACE_SCOPE("kiln.bench.off", "event");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScopedEventDisabled);

void RunEnabled(benchmark::State& state) {
  base::TraceRecorder* recorder = base::GetTraceRecorder();
  // The ring reuses its chunks, so the loop can run as long as the benchmark wants.
  recorder->EnableModes(base::TraceSettings("kiln.bench.on", base::RingBuffer),
                        base::kRecordingMode);
  for (auto _ : state) {
    KILN_TRACE_SCOPE("kiln.bench.on", "event");
    benchmark::ClobberMemory();
  }
  recorder->DisableModes();
  state.SetItemsProcessed(state.iterations());
}

void BM_ScopedEventEnabledWithTaskLoop(benchmark::State& state) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  RunEnabled(state);
}
BENCHMARK(BM_ScopedEventEnabledWithTaskLoop);

void BM_ScopedEventEnabledSharedChunk(benchmark::State& state) { RunEnabled(state); }
BENCHMARK(BM_ScopedEventEnabledSharedChunk);

// An enabled event reads the thread's processor-time clock twice (begin and end); on Linux that
// clock is a system call, which is most of an enabled event's cost. Shown here on its own.
void BM_ThreadClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(base::ThreadTime::Now());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThreadClockRead);

}  // namespace

BENCHMARK_MAIN();
