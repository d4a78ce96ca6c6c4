// MatchedStyleCache: styles built from a matched declaration list, kept under the list's hash
// with the parent style they were built under, so that an element matching exactly the same
// declarations (same sets in the same order, same link-match kinds, same link state) under a
// compatible parent reuses the result instead of running the cascade again.
//
//   uint32_t key = list.Hash();
//   if (const MatchedStyleCacheEntry* hit = cache.Find(key, *state.style(), list)) ...
//   if (MatchedStyleCache::IsCacheable(state)) cache.Add(style, parent, key, list);
//
// Entries hold references to clones of both styles, and the property sets of their lists; the
// owner traces them (Trace) so the sets stay alive while an entry names them. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_MATCHED_STYLE_CACHE_H_
#define ENGINE_CSS_RESOLVER_MATCHED_STYLE_CACHE_H_

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "engine/css/resolver/matched_declaration_list.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class StyleResolutionState;
using runtime_base::ComputedStyle;

struct MatchedStyleCacheEntry {
  std::vector<MatchedDeclarationEntry> matched;
  ComputedStyle* style = nullptr;
  ComputedStyle* parent_style = nullptr;
};

class MatchedStyleCache {
 public:
  MatchedStyleCache() = default;
  ~MatchedStyleCache() { Clear(); }
  MatchedStyleCache(const MatchedStyleCache&) = delete;
  MatchedStyleCache& operator=(const MatchedStyleCache&) = delete;

  // Whether the style being built in `state` may be stored or reused.
  static bool IsCacheable(const StyleResolutionState& state);

  // The entry of `key` when its list equals `list` (same sets in order, same link-match kinds)
  // and its style has the link state of `style`; null otherwise.
  const MatchedStyleCacheEntry* Find(uint32_t key, const ComputedStyle& style,
                                     const MatchedDeclarationList& list) const;
  // Stores clones of `style` and `parent_style` with a copy of the list under `key`, replacing
  // what the key held.
  void Add(const ComputedStyle& style, const ComputedStyle& parent_style, uint32_t key,
           const MatchedDeclarationList& list);
  void Clear();
  // Drops the entries whose style used viewport units, and those whose style used root font
  // units.
  void ClearViewportDependent();
  void ClearRootFontDependent();

  uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
  void Trace(GcTracer* tracer) const;

 private:
  static void ReleaseEntry(MatchedStyleCacheEntry* entry);
  // Drops the entries whose style `drop` answers true for.
  void ClearWhere(bool (*drop)(const ComputedStyle& style));
  std::unordered_map<uint32_t, MatchedStyleCacheEntry> entries_;
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_MATCHED_STYLE_CACHE_H_
