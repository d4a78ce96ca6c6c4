// The presentation-attribute style of HTML elements, and the per-thread cache that lets elements
// with the same tag and the same presentation attributes (names and value strings, in any order)
// share one property set. A cleaner counts the hits once the cache is large and empties it when
// a cleaning period saw few of them.
//
//   const engine::PropertySet* style = engine::ComputePresentationAttributeStyle(*element);
//
// The cache is emptied as a whole (above kPresentationCacheMaxKeys keys, or by a cleaning run
// with at most kPresentationCacheCleaningHits hits); entries are never removed one by one. The
// `input` element and the `background` attribute are never cached: an input's presentation
// depends on its type and an image address on the document it resolves against. Main thread
// only; the sets live on the thread's collected heap, kept by the cache's root handles.

#ifndef ENGINE_HTML_PRESENTATION_ATTRIBUTE_CACHE_H_
#define ENGINE_HTML_PRESENTATION_ATTRIBUTE_CACHE_H_

#include <stdint.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "base/tasks/loop_timer.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class PropertySet;

inline constexpr uint32_t kPresentationCacheMaxKeys = 4096;
// Below this many keys hits are not counted.
inline constexpr uint32_t kPresentationCacheCountedSize = 100;
// A cleaning period with at most this many hits empties the cache.
inline constexpr uint32_t kPresentationCacheCleaningHits = 100;
inline constexpr int64_t kPresentationCacheCleaningDelaySeconds = 60;

// A presentation attribute of a key: its local name and its value, interned so that equal texts
// are one record and keys compare by identity.
struct PresentationAttributePair {
  InternedString name;
  InternedString value;
};

// The cache key of an element: a null tag when its style may not be cached (or it has no
// presentation attributes); else its tag's local name and its presentation attributes sorted by
// the identity of their name strings.
struct PresentationAttributeCacheKey {
  InternedString tag;
  std::vector<PresentationAttributePair> pairs;
};

void MakePresentationAttributeCacheKey(const Element& element, PresentationAttributeCacheKey* key);
// The 32-bit hash the key is filed under (0: not cached).
uint32_t PresentationAttributeCacheHash(const PresentationAttributeCacheKey& key);

struct PresentationAttributeCacheEntry {
  InternedString tag;
  std::vector<PresentationAttributePair> pairs;
  GcRootHandle<PropertySet> style;
  // The features that making the set counted, counted again for each element that takes it.
  std::vector<uint16_t> features;
};

class PresentationAttributeCache {
 public:
  // The calling thread's cache.
  static PresentationAttributeCache& Instance();

  uint32_t size() const { return static_cast<uint32_t>(table_.size()); }
  void Clear() { table_.clear(); }
  // The entry filed under `hash`, or null.
  PresentationAttributeCacheEntry* Find(uint32_t hash);
  // Files an entry; above the key limit the cache is emptied first and holds only it.
  void Store(uint32_t hash, std::unique_ptr<PresentationAttributeCacheEntry> entry);

 private:
  std::unordered_map<uint32_t, std::unique_ptr<PresentationAttributeCacheEntry>> table_;
};

class PresentationAttributeCacheCleaner {
 public:
  // The calling thread's cleaner (made on first use).
  static PresentationAttributeCacheCleaner& Instance();
  PresentationAttributeCacheCleaner();

  // Counts a hit of a large cache and starts the cleaning timer when it is not running (only on
  // a thread with a task runner).
  void DidHitCache();
  // Ends a cleaning period: keeps the cache after more than kPresentationCacheCleaningHits hits,
  // else empties it.
  void CleanCache();

  // Stops the timer and forgets the hits (tests start from a quiet cleaner).
  void ResetForTesting();
  uint32_t hit_count() const { return hit_count_; }
  bool IsTimerRunning() const { return timer_.IsRunning(); }

 private:
  uint32_t hit_count_ = 0;
  base::LoopTimer timer_;
};

// The element's presentation-attribute style: the cached set for its key, or a new set of the
// declarations of every presentation attribute in attribute order (empty without any).
const PropertySet* ComputePresentationAttributeStyle(Element& element);

// Counts `feature` as used by the document of `element` (one with a frame). Called by the
// mapping of presentation attributes to style: while a set for the cache is being made the
// feature is noted with it, so that every later element taking the cached set counts it for its
// own document too.
void CountPresentationFeatureUse(const Element& element, uint16_t feature);

}  // namespace engine

#endif  // ENGINE_HTML_PRESENTATION_ATTRIBUTE_CACHE_H_
