// The partitioned allocator (runtime_base/heap/partitioned_allocator.h) against glibc malloc/free
// on the same work, side by side: each thread keeps a ring of 256 live blocks of mixed small sizes
// (8 to 512 bytes, from a fixed seed) and replaces one per iteration (a free, then an allocation).
// Run with one thread and with four threads (the threads share the allocator).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "runtime_base/heap/partitioned_allocator.h"

namespace {

constexpr size_t kRing = 256;

std::vector<uint32_t> Sizes(int thread) {
  std::mt19937 random(2700 + thread);
  std::vector<uint32_t> sizes(4096);
  for (uint32_t& size : sizes) size = 8 + random() % 505;
  return sizes;
}

template <typename Allocate, typename Free>
void Churn(benchmark::State& state, Allocate allocate, Free free_block) {
  std::vector<uint32_t> sizes = Sizes(state.thread_index());
  std::vector<void*> ring(kRing);
  for (size_t i = 0; i < kRing; ++i) ring[i] = allocate(sizes[i]);
  size_t next = 0;
  for (auto _ : state) {
    size_t slot = next % kRing;
    free_block(ring[slot]);
    void* block = allocate(sizes[next % sizes.size()]);
    *static_cast<char*>(block) = 1;
    ring[slot] = block;
    benchmark::DoNotOptimize(block);
    ++next;
  }
  for (void* block : ring) free_block(block);
  state.SetItemsProcessed(state.iterations());
}

void BM_PartitionedAllocator(benchmark::State& state) {
  Churn(
      state, [](uint32_t size) { return runtime_base::PartitionedAllocator::Allocate(size); },
      [](void* block) { runtime_base::PartitionedAllocator::Free(block); });
}

void BM_GlibcMalloc(benchmark::State& state) {
  Churn(
      state, [](uint32_t size) { return malloc(size); }, [](void* block) { free(block); });
}

BENCHMARK(BM_PartitionedAllocator)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_GlibcMalloc)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
