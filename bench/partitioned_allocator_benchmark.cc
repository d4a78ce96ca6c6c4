// The partitioned allocator (runtime_base/heap/partitioned_allocator.h) against glibc's malloc,
// jemalloc, tcmalloc and a one-lock size-class yardstick on the same work, side by side at 1, 4
// and 8 threads: each thread keeps a ring of 256 live blocks of mixed small sizes (8 to 512
// bytes, from a fixed seed) and replaces one per operation (a free, then an allocation); the
// threads share the allocator.
//
// The yardstick is the plainest allocator of the same kind: one free list per 16-byte size class,
// its links stored as they are, the class of a request found by one shift and the class of a
// block by its address (each class carves its blocks from an address range of its own), and one
// lock for everything, the partitioned allocator's SpinLock, taken and released around each list
// operation as a partition's lock is. What the partitioned allocator does beyond it (the bucket
// lookup tables, byte-swapped links, span metadata and its counts, the double-free check, the
// hooks) is what the ratio between the two measures.
//
//   build-rel/bench/partitioned_allocator_benchmark
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//
// jemalloc and tcmalloc replace the whole process's malloc, so every side runs in a child process
// of its own: each benchmark iteration starts this program again with --churn-child (under
// LD_PRELOAD for those two), the child times the threads' operations alone and prints the wall
// time, and the iteration's time is that figure (start-up is left out). "ns_per_op" is the wall
// time of one operation as each thread sees it (as for a multi-threaded benchmark in real time);
// "yields_per_kop" how often the partitioned allocator's waiters gave up their time slice.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sys/mman.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "runtime_base/heap/partitioned_allocator.h"

extern char** environ;

namespace {

constexpr size_t kRing = 256;
constexpr uint64_t kOperationsPerThread = 2'000'000;
constexpr char kChildSwitch[] = "--churn-child=";

enum class Side { kPartitioned, kGlibc, kJemalloc, kTcmalloc, kYardstick };

// The one-lock size-class yardstick (see the top of the file). Blocks of class k (sizes up to
// 16 x k bytes) come from the k-th range of kRangeSize bytes of one reserved mapping, whose
// memory the system brings in as it is touched; a class's range never runs out here (the
// benchmark holds at most 256 blocks per thread).
class SizeClassYardstick {
 public:
  static constexpr uint32_t kLargestSize = 512;
  static constexpr size_t kClassCount = kLargestSize / 16 + 1;
  static constexpr int kRangeShift = 28;
  static constexpr uintptr_t kRangeSize = uintptr_t{1} << kRangeShift;

  static SizeClassYardstick& Get() {
    static SizeClassYardstick* yardstick = new SizeClassYardstick;
    return *yardstick;
  }

  // Sizes 1 to kLargestSize (size 0 would take class 0, whose blocks have no room for a link).
  void* Allocate(uint32_t size) {
    const size_t size_class = (size + 15) >> 4;
    runtime_base::SpinLockGuard guard(&lock_);
    FreeBlock* block = free_lists_[size_class];
    if (block != nullptr) [[likely]] {
      free_lists_[size_class] = block->next;
      return block;
    }
    const uintptr_t address = next_[size_class];
    next_[size_class] = address + (size_class << 4);
    return reinterpret_cast<void*>(address);
  }

  void Free(void* pointer) {
    const size_t size_class = (reinterpret_cast<uintptr_t>(pointer) - base_) >> kRangeShift;
    auto* block = static_cast<FreeBlock*>(pointer);
    runtime_base::SpinLockGuard guard(&lock_);
    block->next = free_lists_[size_class];
    free_lists_[size_class] = block;
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  SizeClassYardstick() {
    void* start = mmap(nullptr, kRangeSize * kClassCount, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (start == MAP_FAILED) abort();
    base_ = reinterpret_cast<uintptr_t>(start);
    // Each class starts one page and one cache line after the one before within its range: ranges
    // that all began at the same offset would put every class's first blocks in the same cache
    // sets, and the yardstick would measure conflict misses.
    for (size_t k = 0; k < kClassCount; ++k) next_[k] = base_ + k * (kRangeSize + 4096 + 64);
  }

  runtime_base::SpinLock lock_;
  uintptr_t base_ = 0;
  FreeBlock* free_lists_[kClassCount] = {};
  uintptr_t next_[kClassCount] = {};
};

std::vector<uint32_t> Sizes(int thread) {
  std::mt19937 random(2700 + thread);
  std::vector<uint32_t> sizes(4096);
  for (uint32_t& size : sizes) size = 8 + random() % 505;
  return sizes;
}

uint64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

template <typename Allocate, typename Free>
void Churn(int thread, uint64_t operations, Allocate allocate, Free free_block) {
  std::vector<uint32_t> sizes = Sizes(thread);
  std::vector<void*> ring(kRing);
  for (size_t i = 0; i < kRing; ++i) ring[i] = allocate(sizes[i]);
  for (uint64_t next = 0; next < operations; ++next) {
    const size_t slot = next % kRing;
    free_block(ring[slot]);
    void* block = allocate(sizes[next % sizes.size()]);
    *static_cast<char*>(block) = 1;
    ring[slot] = block;
    benchmark::DoNotOptimize(block);
  }
  for (void* block : ring) free_block(block);
}

// The side's own allocator: the partitioned allocator, the yardstick, or the process's malloc
// (glibc's, or the one preloaded in the child).
void ChurnOnce(Side side, int thread, uint64_t operations) {
  switch (side) {
    case Side::kPartitioned:
      Churn(
          thread, operations,
          [](uint32_t size) { return runtime_base::PartitionedAllocator::Allocate(size); },
          [](void* block) { runtime_base::PartitionedAllocator::Free(block); });
      return;
    case Side::kYardstick:
      Churn(
          thread, operations,
          [](uint32_t size) { return SizeClassYardstick::Get().Allocate(size); },
          [](void* block) { SizeClassYardstick::Get().Free(block); });
      return;
    case Side::kGlibc:
    case Side::kJemalloc:
    case Side::kTcmalloc:
      Churn(
          thread, operations, [](uint32_t size) { return malloc(size); },
          [](void* block) { free(block); });
      return;
  }
}

// The child: `threads` threads churn together after a common start; prints the wall time from
// the start to the last thread's end, and how many times the partitioned allocator's threads
// gave their time slice up waiting for its lock meanwhile (the yardstick's waiters count too).
int RunChild(const char* arguments) {
  int side_number = 0, threads = 0;
  if (sscanf(arguments, "%d,%d", &side_number, &threads) != 2 || threads < 1 || side_number < 0 ||
      side_number > static_cast<int>(Side::kYardstick)) {
    return 2;
  }
  const Side side = static_cast<Side>(side_number);
  // A short warm-up on the same threads' sizes: the allocator's first spans, caches and arenas.
  for (int t = 0; t < threads; ++t) ChurnOnce(side, t, 10'000);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load(std::memory_order_acquire)) {
      }
      ChurnOnce(side, t, kOperationsPerThread);
    });
  }
  while (ready.load() != threads) {
  }
  const uint64_t yields = runtime_base::SpinLock::YieldCountForTesting();
  const uint64_t start = NowNanoseconds();
  go.store(true, std::memory_order_release);
  for (std::thread& worker : workers) worker.join();
  printf("%llu %llu\n", static_cast<unsigned long long>(NowNanoseconds() - start),
         static_cast<unsigned long long>(runtime_base::SpinLock::YieldCountForTesting() - yields));
  return 0;
}

// Runs one child and gives its wall time in seconds, or a negative figure when it failed, and
// the lock's yields in `*yields`.
double RunChildOnce(Side side, int threads, uint64_t* yields) {
  const std::string self = SelfExecutablePath();
  const std::string switch_text = std::string(kChildSwitch) +
                                  std::to_string(static_cast<int>(side)) + "," +
                                  std::to_string(threads);
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(switch_text.c_str()), nullptr};
  std::vector<std::string> extra;
  if (side == Side::kJemalloc) extra.push_back("LD_PRELOAD=" KILN_BENCH_JEMALLOC);
  if (side == Side::kTcmalloc) extra.push_back("LD_PRELOAD=" KILN_BENCH_TCMALLOC);
  std::vector<char*> envp;
  for (std::string& entry : extra) envp.push_back(entry.data());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (strncmp(*entry, "LD_PRELOAD=", 11) != 0) envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  char text[64] = {};
  size_t got = 0;
  ssize_t n;
  while (got < sizeof(text) - 1 && (n = read(out[0], text + got, sizeof(text) - 1 - got)) > 0) {
    got += static_cast<size_t>(n);
  }
  close(out[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  char* rest = nullptr;
  const uint64_t nanoseconds = strtoull(text, &rest, 10);
  *yields = strtoull(rest, nullptr, 10);
  return static_cast<double>(nanoseconds) / 1e9;
}

void BM_Churn(benchmark::State& state, Side side) {
  const int threads = static_cast<int>(state.range(0));
  double total = 0;
  uint64_t yields = 0;
  for (auto _ : state) {
    uint64_t child_yields = 0;
    const double seconds = RunChildOnce(side, threads, &child_yields);
    yields += child_yields;
    if (seconds < 0) {
      state.SkipWithError("the child process failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double operations = static_cast<double>(state.iterations()) * kOperationsPerThread;
  state.counters["ns_per_op"] = total * 1e9 / operations;
  // Time slices given up per thousand operations of all threads (the two SpinLock sides only).
  state.counters["yields_per_kop"] = static_cast<double>(yields) * 1000 / (operations * threads);
  state.SetItemsProcessed(state.iterations() * threads * kOperationsPerThread);
}

void BM_PartitionedAllocator(benchmark::State& state) { BM_Churn(state, Side::kPartitioned); }
void BM_GlibcMalloc(benchmark::State& state) { BM_Churn(state, Side::kGlibc); }
void BM_Jemalloc(benchmark::State& state) { BM_Churn(state, Side::kJemalloc); }
void BM_Tcmalloc(benchmark::State& state) { BM_Churn(state, Side::kTcmalloc); }
void BM_SizeClassYardstick(benchmark::State& state) { BM_Churn(state, Side::kYardstick); }

BENCHMARK(BM_PartitionedAllocator)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GlibcMalloc)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Jemalloc)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Tcmalloc)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SizeClassYardstick)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strncmp(argv[1], kChildSwitch, strlen(kChildSwitch)) == 0) {
    return RunChild(argv[1] + strlen(kChildSwitch));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
