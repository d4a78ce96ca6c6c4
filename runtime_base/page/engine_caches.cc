/*
 * Keeps one process-wide record of statistics and a purge count, which the static methods share
 * through Cache().
 */
#include "runtime_base/page/engine_caches.h"

namespace runtime_base {

namespace {

struct CacheState {
  std::array<MemoryCacheTypeStatistics, EngineMemoryCache::kTypeCount> statistics;
  int32_t evictions = 0;
};

CacheState& Cache() {
  // Made on first use and never deleted, so no destructor runs at exit.
  static auto* cache = new CacheState();
  return *cache;
}

}  // namespace

std::array<MemoryCacheTypeStatistics, EngineMemoryCache::kTypeCount>
EngineMemoryCache::GetStatistics() {
  return Cache().statistics;
}

void EngineMemoryCache::SetStatisticsForTesting(
    const std::array<MemoryCacheTypeStatistics, kTypeCount>& statistics) {
  Cache().statistics = statistics;
}

void EngineMemoryCache::Evict() {
  Cache().statistics = {};
  // The count sits outside `statistics`, so the reset above leaves it.
  ++Cache().evictions;
}

int32_t EngineMemoryCache::evict_count() { return Cache().evictions; }

}  // namespace runtime_base
