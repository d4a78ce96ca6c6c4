#include "runtime_base/page/engine_caches.h"

#include <map>

namespace runtime_base {

namespace {

std::map<std::string, uint32_t>& Privileges() {
  static auto* privileges = new std::map<std::string, uint32_t>();
  return *privileges;
}

struct CacheState {
  std::array<MemoryCacheTypeStatistics, EngineMemoryCache::kTypeCount> statistics;
  int32_t evictions = 0;
};

CacheState& Cache() {
  static auto* cache = new CacheState();
  return *cache;
}

}  // namespace

void EngineSchemeRegistry::RegisterSecure(const std::string& scheme) {
  Privileges()[scheme] |= kSchemeSecure;
}

void EngineSchemeRegistry::RegisterBypassingPolicy(const std::string& scheme, int32_t) {
  Privileges()[scheme] |= kSchemeBypassesPolicy;
}

void EngineSchemeRegistry::RegisterAllowingServiceWorkers(const std::string& scheme) {
  Privileges()[scheme] |= kSchemeAllowsServiceWorkers;
}

void EngineSchemeRegistry::RegisterSupportingFetch(const std::string& scheme) {
  Privileges()[scheme] |= kSchemeSupportsFetch;
}

void EngineSchemeRegistry::RegisterCorsEnabled(const std::string& scheme) {
  Privileges()[scheme] |= kSchemeCorsEnabled;
}

uint32_t EngineSchemeRegistry::PrivilegesOf(const std::string& scheme) {
  auto found = Privileges().find(scheme);
  return found == Privileges().end() ? 0 : found->second;
}

void EngineSchemeRegistry::ResetForTesting() { Privileges().clear(); }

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
  ++Cache().evictions;
}

int32_t EngineMemoryCache::evict_count() { return Cache().evictions; }

}  // namespace runtime_base
