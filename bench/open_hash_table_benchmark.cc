// OpenHashTable (engine/heap/open_hash_table.h) against std::unordered_map with 64-bit keys and
// values, side by side: building a table of N keys, then looking up every key plus as many absent
// ones, with keys from a fixed seed.

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "engine/heap/open_hash_table.h"

namespace {

// Keys for all four benchmarks: the same count and seed give the same sequence, so both tables are
// timed on identical input. The shift leaves 62 bits, so the largest output becomes 2^62 - 1 and,
// after the addition, 2^62, still a positive int64_t. Repeated keys are not filtered out.
std::vector<int64_t> Keys(size_t count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<int64_t> keys(count);
  for (int64_t& key : keys) key = static_cast<int64_t>(random() >> 2) + 1;  // never 0 or -1
  return keys;
}

void BM_OpenHashTableInsert(benchmark::State& state) {
  std::vector<int64_t> keys = Keys(state.range(0), 1);
  for (auto _ : state) {
    // Built inside the timed loop, so each iteration starts from an empty table and also pays for
    // growth and destruction.
    engine::Int64HashMap<int64_t> table;
    for (int64_t key : keys) table.Add(key, key);
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_UnorderedMapInsert(benchmark::State& state) {
  std::vector<int64_t> keys = Keys(state.range(0), 1);
  for (auto _ : state) {
    std::unordered_map<int64_t, int64_t> table;
    for (int64_t key : keys) table.emplace(key, key);
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_OpenHashTableLookup(benchmark::State& state) {
  std::vector<int64_t> keys = Keys(state.range(0), 1);
  // A second seed supplies the misses. Nothing checks that the two sets are disjoint; a shared key
  // would just count as a hit.
  std::vector<int64_t> absent = Keys(state.range(0), 2);
  engine::Int64HashMap<int64_t> table;
  for (int64_t key : keys) table.Add(key, key);
  for (auto _ : state) {
    int64_t sum = 0;
    // The result is dereferenced unchecked, which holds only because every one of these keys was
    // added above.
    for (int64_t key : keys) sum += table.Find(key)->value;
    for (int64_t key : absent) sum += table.Find(key) != nullptr;
    benchmark::DoNotOptimize(sum);
  }
  // Two lookups per key, one present and one absent: an Arg of 1000 counts 2000 items per
  // iteration.
  state.SetItemsProcessed(state.iterations() * keys.size() * 2);
}

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::vector<int64_t> keys = Keys(state.range(0), 1);
  std::vector<int64_t> absent = Keys(state.range(0), 2);
  std::unordered_map<int64_t, int64_t> table;
  for (int64_t key : keys) table.emplace(key, key);
  for (auto _ : state) {
    int64_t sum = 0;
    // Dereferencing end() would be undefined, so this loop must use only keys emplaced above.
    for (int64_t key : keys) sum += table.find(key)->second;
    for (int64_t key : absent) sum += table.find(key) != table.end();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * keys.size() * 2);
}

// Each Arg reaches its benchmark as state.range(0), the number of keys; both tables get the same
// sizes so that their rows compare.
BENCHMARK(BM_OpenHashTableInsert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMapInsert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_OpenHashTableLookup)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMapLookup)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
