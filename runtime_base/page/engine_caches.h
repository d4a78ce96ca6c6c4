// EngineMemoryCache: the per-type statistics of the page process's memory cache of loaded
// resources, and its purge.
//
//   auto statistics = runtime_base::EngineMemoryCache::GetStatistics();
//   runtime_base::EngineMemoryCache::Evict();        // counts the purge, zeroes the statistics
//
// A stand-in until the loader keeps a memory cache of its own, which replaces it: the page
// process's loads go through the main process and no cache of decoded resources exists here, so
// the statistics are what was set (zero outside tests) and a purge only counts. Scheme privileges
// live in runtime_base/url/scheme_registry.h. The page process's main thread only.

#ifndef RUNTIME_BASE_PAGE_ENGINE_CACHES_H_
#define RUNTIME_BASE_PAGE_ENGINE_CACHES_H_

#include <stdint.h>

#include <array>

namespace runtime_base {

// Per-type statistics in the order images, style sheets, scripts, transformation sheets, fonts,
// other.
struct MemoryCacheTypeStatistics {
  uint32_t count = 0;
  uint64_t size = 0;
  uint64_t live_size = 0;
};

class EngineMemoryCache {
 public:
  static constexpr int kTypeCount = 6;
  static std::array<MemoryCacheTypeStatistics, kTypeCount> GetStatistics();
  static void SetStatisticsForTesting(const std::array<MemoryCacheTypeStatistics, kTypeCount>&);
  // Drops everything: the statistics go to zero and the purge is counted.
  static void Evict();
  static int32_t evict_count();
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_ENGINE_CACHES_H_
