/*
 * Gives each element its presentation-attribute style, sharing one property set between elements
 * whose keys match. A call builds a key from the tag and the sorted attributes, hashes it and
 * looks in the thread's table. A hit replays the feature counts noted with the set; a miss builds
 * a new set and files it, unless the key may not be cached or another key holds its hash. Hits
 * also feed a one-shot timer whose run empties a little-used table.
 */
#include "engine/html/presentation_attribute_cache.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/html/html_names.h"
#include "runtime_base/strings/string_hasher.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

// The element kind and the attribute whose styles are never cached.
const InternedString& UncachedTag() {
  static QualifiedName* const tag = HtmlTagName("input");
  return tag->local_name();
}

const InternedString& UncachedAttribute() {
  static QualifiedName* const name = AttributeName("background");
  return name->local_name();
}

// The pairs as the bytes the hash and the comparison read: the name and value record addresses.
std::vector<const void*> PairWords(const std::vector<PresentationAttributePair>& pairs) {
  std::vector<const void*> words;
  words.reserve(pairs.size() * 2);
  for (const PresentationAttributePair& pair : pairs) {
    words.push_back(pair.name.record());
    words.push_back(pair.value.record());
  }
  return words;
}

// Comparing position by position is enough because both lists were sorted by name record when
// their keys were made.
bool SamePairs(const std::vector<PresentationAttributePair>& a,
               const std::vector<PresentationAttributePair>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name.record() != b[i].name.record() || a[i].value.record() != b[i].value.record()) {
      return false;
    }
  }
  return true;
}

void TracePresentationStyle(runtime_base::GcTracer* tracer, void* object) {
  static_cast<const PropertySet*>(object)->Trace(tracer);
}

}  // namespace

void MakePresentationAttributeCacheKey(const Element& element, PresentationAttributeCacheKey* key) {
  // The tag stays null until the last line, so each early return leaves a key that hashes to 0 and
  // is neither looked up nor stored.
  key->tag = InternedString();
  key->pairs.clear();
  if (!element.IsHtmlElement() || element.localName() == UncachedTag()) return;
  for (const AttributeEntry& entry : element.StoredAttributeEntries()) {
    const QualifiedName* name = entry.name.get();
    if (!element.IsPresentationAttribute(name)) continue;
    // A pair keeps only the local name, so a namespaced attribute would look like the plain one.
    // One such attribute makes the whole element uncacheable.
    if (!name->namespace_uri().IsNull() || name->local_name() == UncachedAttribute()) {
      key->pairs.clear();
      return;
    }
    key->pairs.push_back(
        PresentationAttributePair{name->local_name(), InternedString(entry.value)});
  }
  if (key->pairs.empty()) return;
  // Sorting takes attribute order out of the key: width then height gives the same pairs as height
  // then width. std::less orders unrelated pointers totally, which a plain < does not guarantee.
  std::sort(key->pairs.begin(), key->pairs.end(),
            [](const PresentationAttributePair& a, const PresentationAttributePair& b) {
              return std::less<const void*>()(a.name.record(), b.name.record());
            });
  key->tag = element.localName();
}

uint32_t PresentationAttributeCacheHash(const PresentationAttributeCacheKey& key) {
  if (key.tag.IsNull()) return 0;
  uint64_t tag_hash = runtime_base::RecordHash(key.tag.record());
  std::vector<const void*> words = PairWords(key.pairs);
  // The hash reads the address bytes as 16-bit units: with 8-byte pointers, two pairs make 4
  // words, 32 bytes, so 16 units.
  uint64_t pairs_hash = runtime_base::ComputeStringHash16(
      reinterpret_cast<const char16_t*>(words.data()),
      static_cast<uint32_t>(words.size() * sizeof(const void*) / sizeof(char16_t)));
  uint64_t mixed = tag_hash * 0x476ad3e5f09409f7ull + pairs_hash * 0xf68623c75fc16b22ull;
  // The upper half is kept, as carries from the lower bits reach it. A real key that comes out as
  // 0 is treated as uncached.
  return static_cast<uint32_t>(mixed >> 32);
}

// PresentationAttributeCache. ---------------------------------------------------------------------

PresentationAttributeCache& PresentationAttributeCache::Instance() {
  // Kept to the end of the process: its root handles must not outlive the heap's root pool.
  static thread_local PresentationAttributeCache* const cache = new PresentationAttributeCache;
  return *cache;
}

PresentationAttributeCacheEntry* PresentationAttributeCache::Find(uint32_t hash) {
  auto it = table_.find(hash);
  return it != table_.end() ? it->second.get() : nullptr;
}

void PresentationAttributeCache::Store(uint32_t hash,
                                       std::unique_ptr<PresentationAttributeCacheEntry> entry) {
  // At 4096 keys a new hash clears the table and ends up as its only entry; a hash already present
  // just replaces its entry.
  if (table_.size() >= kPresentationCacheMaxKeys && table_.count(hash) == 0) table_.clear();
  table_[hash] = std::move(entry);
}

// PresentationAttributeCacheCleaner. --------------------------------------------------------------

PresentationAttributeCacheCleaner& PresentationAttributeCacheCleaner::Instance() {
  static thread_local PresentationAttributeCacheCleaner* const cleaner =
      new PresentationAttributeCacheCleaner;
  return *cleaner;
}

PresentationAttributeCacheCleaner::PresentationAttributeCacheCleaner()
    : timer_(/*retain_user_task=*/false, /*repeating=*/false) {}

void PresentationAttributeCacheCleaner::DidHitCache() {
  // With 99 keys a hit is ignored; with 100 it counts and can open a cleaning period. Further hits
  // in that period only raise the count.
  if (PresentationAttributeCache::Instance().size() < kPresentationCacheCountedSize) return;
  ++hit_count_;
  if (timer_.IsRunning() || !base::HasCurrentTaskRunner()) return;
  timer_.Start(
      KILN_FROM_HERE, base::Duration::FromSeconds(kPresentationCacheCleaningDelaySeconds),
      base::BindRepeating([] { PresentationAttributeCacheCleaner::Instance().CleanCache(); }));
}

void PresentationAttributeCacheCleaner::ResetForTesting() {
  timer_.Stop();
  hit_count_ = 0;
}

void PresentationAttributeCacheCleaner::CleanCache() {
  // Resetting the count first lets the next period start from zero. 100 hits empty the table, 101
  // keep it; the timer does not repeat, so a later counted hit must start it again.
  uint32_t hits = std::exchange(hit_count_, 0);
  if (hits > kPresentationCacheCleaningHits) return;
  PresentationAttributeCache::Instance().Clear();
}

// The style. --------------------------------------------------------------------------------------

namespace {

// The features counted while a set for the cache is made (null: none is being made).
thread_local std::vector<uint16_t>* g_features_of_new_set = nullptr;

void CountForDocument(const Element& element, uint16_t feature) {
  Document* document = element.document();
  if (document != nullptr && document->frame() != nullptr) document->CountFeatureUse(feature);
}

}  // namespace

void CountPresentationFeatureUse(const Element& element, uint16_t feature) {
  CountForDocument(element, feature);
  // The document is counted at each call, but the list takes a feature once: calls with 7, 7 and 9
  // leave 7 and 9.
  if (g_features_of_new_set != nullptr &&
      std::find(g_features_of_new_set->begin(), g_features_of_new_set->end(), feature) ==
          g_features_of_new_set->end()) {
    g_features_of_new_set->push_back(feature);
  }
}

const PropertySet* ComputePresentationAttributeStyle(Element& element) {
  static bool tracer_registered =
      (SetPresentationStyleTraceCallback(&TracePresentationStyle), true);
  (void)tracer_registered;
  PresentationAttributeCacheCleaner& cleaner = PresentationAttributeCacheCleaner::Instance();
  PresentationAttributeCacheKey key;
  MakePresentationAttributeCacheKey(element, &key);
  uint32_t hash = PresentationAttributeCacheHash(key);
  PresentationAttributeCache& cache = PresentationAttributeCache::Instance();
  if (hash != 0) {
    if (PresentationAttributeCacheEntry* entry = cache.Find(hash)) {
      // Different keys can share a 32-bit hash, so the full key is compared before its style is
      // handed out.
      if (entry->tag == key.tag && SamePairs(entry->pairs, key.pairs)) {
        cleaner.DidHitCache();
        for (uint16_t feature : entry->features) CountForDocument(element, feature);
        return entry->style.Get();
      }
      // Another key under the same hash keeps its place; this element's set stays uncached.
      hash = 0;
    }
  }
  MutablePropertySet* style = MutablePropertySet::Create(
      element.IsSecondKindElement() ? kUnitlessLengthParserMode : kStandardParserMode);
  std::vector<uint16_t> features;
  // The mapping code reports features into this local list. The earlier pointer is restored after
  // the loop, so a nested call would not disturb an outer one and no pointer to this stack vector
  // outlives the call.
  std::vector<uint16_t>* outer = std::exchange(g_features_of_new_set, &features);
  if (element.IsHtmlElement()) {
    auto& html = static_cast<HtmlElement&>(element);
    for (const AttributeEntry& entry : element.StoredAttributeEntries()) {
      if (html.IsPresentationAttribute(entry.name.get())) {
        html.ApplyPresentationAttributeStyle(entry.name.get(), entry.value, style);
      }
    }
  }
  g_features_of_new_set = outer;
  if (hash != 0) {
    auto entry = std::make_unique<PresentationAttributeCacheEntry>();
    entry->tag = key.tag;
    // The key can be moved from here because its hash is already taken and nothing below reads it.
    entry->pairs = std::move(key.pairs);
    entry->style = style;
    entry->features = std::move(features);
    cache.Store(hash, std::move(entry));
  }
  return style;
}

}  // namespace engine
