// EngineSchemeRegistry and EngineMemoryCache: the document engine's process-wide registry of
// scheme privileges (secure, bypassing the content security policy, service workers, the fetch
// interface, cross-origin sharing) and its memory cache's per-type statistics.
//
//   runtime_base::EngineSchemeRegistry::RegisterSecure("app");
//   bool secure = runtime_base::EngineSchemeRegistry::Has("app", runtime_base::kSchemeSecure);
//   runtime_base::EngineMemoryCache::Evict();        // counts the purge, zeroes the statistics
//
// A stand-in for the document engine's registries, which replace it: it records what is
// registered for the page process's readers and tests. The page process's main thread only.

#ifndef RUNTIME_BASE_PAGE_ENGINE_CACHES_H_
#define RUNTIME_BASE_PAGE_ENGINE_CACHES_H_

#include <stdint.h>

#include <array>
#include <string>

namespace runtime_base {

enum SchemePrivilege : uint32_t {
  kSchemeSecure = 1u << 0,
  kSchemeBypassesPolicy = 1u << 1,
  kSchemeAllowsServiceWorkers = 1u << 2,
  kSchemeSupportsFetch = 1u << 3,
  kSchemeCorsEnabled = 1u << 4,
};

class EngineSchemeRegistry {
 public:
  static void RegisterSecure(const std::string& scheme);
  // `policy_areas` -1 is every area.
  static void RegisterBypassingPolicy(const std::string& scheme, int32_t policy_areas);
  static void RegisterAllowingServiceWorkers(const std::string& scheme);
  static void RegisterSupportingFetch(const std::string& scheme);
  static void RegisterCorsEnabled(const std::string& scheme);
  // The privileges registered for `scheme` (a SchemePrivilege mask).
  static uint32_t PrivilegesOf(const std::string& scheme);
  static bool Has(const std::string& scheme, SchemePrivilege privilege) {
    return (PrivilegesOf(scheme) & privilege) != 0;
  }
  static void ResetForTesting();
};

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
