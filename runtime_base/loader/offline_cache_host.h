// OfflineCacheHost: what a document loader's offline cache answers about itself: a summary (the
// manifest address that declared it, when it was made and last updated, its total size), the
// resources it keeps, each with the kinds it was kept as, and the cache's status.
//
//   runtime_base::OfflineCacheInfo info;
//   host->FillCacheInfo(&info);              // an empty manifest address: the loader has none
//   std::vector<runtime_base::OfflineCacheEntryInfo> entries;
//   host->FillEntries(&entries);             // in the host's own order
//   int32_t status = host->status_source() != nullptr ? host->status_source()->Status() : 0;
//
// The loader owns its host. Loaders keep no offline caches yet: the engine's inspection asks a
// lookup for a frame's host, and a frame whose lookup gives none reads as a loader without a
// cache. Main thread only.

#ifndef RUNTIME_BASE_LOADER_OFFLINE_CACHE_HOST_H_
#define RUNTIME_BASE_LOADER_OFFLINE_CACHE_HOST_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace runtime_base {

struct OfflineCacheInfo {
  // Empty when the loader has no offline cache.
  std::string manifest_address;
  // When the cache was made and last updated (seconds since the epoch).
  double first_time = 0;
  double second_time = 0;
  int64_t size = 0;
};

// One kept resource. The five kinds, in order: the document that declared the cache, the manifest
// itself, a resource the manifest lists, a resource kept from another cache, and a fallback
// resource. A resource may be kept as several kinds at once.
struct OfflineCacheEntryInfo {
  std::string address;
  bool kind1 = false;
  bool kind2 = false;
  bool kind3 = false;
  bool kind4 = false;
  bool kind5 = false;
  int32_t size = 0;
};

class OfflineCacheStatusSource {
 public:
  virtual ~OfflineCacheStatusSource() = default;
  virtual int32_t Status() const = 0;
};

class OfflineCacheHost {
 public:
  virtual ~OfflineCacheHost() = default;
  virtual void FillCacheInfo(OfflineCacheInfo* info) const = 0;
  // Replaces `entries` with the kept resources.
  virtual void FillEntries(std::vector<OfflineCacheEntryInfo>* entries) const = 0;
  // Null when the host keeps no status (its status then reads 0).
  virtual const OfflineCacheStatusSource* status_source() const = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_OFFLINE_CACHE_HOST_H_
