/*
 * Stores finished styles under a caller-supplied key and finds them again for an equal declaration
 * list. IsCacheable is a separate gate: neither Find nor Add calls it, so the caller has to. Add
 * copies the list and clones both styles, and replacement, selective clearing and destruction all
 * give the clones back through ReleaseEntry.
 */
#include "engine/css/resolver/matched_style_cache.h"

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/style_resolution_state.h"

namespace engine {

bool MatchedStyleCache::IsCacheable(const StyleResolutionState& state) {
  const ComputedStyle* style = state.style();
  const ComputedStyle* parent = state.parent_style();
  if (style == nullptr || parent == nullptr) return false;
  if (UniqueFlag(*style)) return false;
  // A unique parent rules out pseudo-element styles only; an element under such a parent can still
  // be stored.
  if (PseudoKind(*style) != 0 && UniqueFlag(*parent)) return false;
  // The zoom must be exactly the initial one (NaN compares unequal).
  if (!(style->rect().zoom == runtime_base::kInitialZoom)) return false;
  if (WritingModeKind(*style) != runtime_base::kHorizontalWritingMode) return false;
  if (!CacheAllowedFlag(*style)) return false;
  if (!state.HasParentNode()) return false;
  if (ChildrenUncacheableFlag(*parent)) return false;
  if (ExplicitInheritanceFlag(*style)) return false;
  return true;
}

const MatchedStyleCacheEntry* MatchedStyleCache::Find(uint32_t key, const ComputedStyle& style,
                                                      const MatchedDeclarationList& list) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  const MatchedStyleCacheEntry& entry = it->second;
  // Equal sizes keep the index below valid in both lists.
  if (entry.matched.size() != list.size()) return nullptr;
  if (entry.style->LinkState() != style.LinkState()) return nullptr;
  for (uint32_t i = 0; i < list.size(); ++i) {
    // Sets are compared by address, so a separately parsed set with the same declarations misses.
    // The parent style is not compared here; it comes back with the entry.
    if (entry.matched[i].properties != list.entry(i).properties ||
        entry.matched[i].link_match_kind() != list.entry(i).link_match_kind()) {
      return nullptr;
    }
  }
  return &entry;
}

void MatchedStyleCache::Add(const ComputedStyle& style, const ComputedStyle& parent_style,
                            uint32_t key, const MatchedDeclarationList& list) {
  MatchedStyleCacheEntry& entry = entries_[key];
  // A new key starts with null styles, while a known key still holds clones whose pointers the
  // assignments below overwrite, so they are released first.
  ReleaseEntry(&entry);
  entry.matched.assign(list.begin(), list.end());
  entry.style = ComputedStyle::CreateCopy(style);
  entry.parent_style = ComputedStyle::CreateCopy(parent_style);
}

void MatchedStyleCache::ReleaseEntry(MatchedStyleCacheEntry* entry) {
  entry->matched.clear();
  ComputedStyle::Release(entry->style);
  ComputedStyle::Release(entry->parent_style);
  entry->style = nullptr;
  entry->parent_style = nullptr;
}

void MatchedStyleCache::Clear() {
  // The entries hold raw style pointers, so erasing them without this step would leak the clones.
  for (auto& [key, entry] : entries_) ReleaseEntry(&entry);
  entries_.clear();
}

void MatchedStyleCache::ClearViewportDependent() {
  ClearWhere([](const ComputedStyle& style) { return HasViewportUnitsFlag(style); });
}

void MatchedStyleCache::ClearRootFontDependent() {
  ClearWhere([](const ComputedStyle& style) { return style.UsesRootFontUnits(); });
}

void MatchedStyleCache::ClearWhere(bool (*drop)(const ComputedStyle& style)) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Dereferences the stored style, so an entry must have one; Add sets it before returning.
    if (drop(*it->second.style)) {
      ReleaseEntry(&it->second);
      // Erasing invalidates the current iterator, so the loop goes on from the one returned.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void MatchedStyleCache::Trace(GcTracer* tracer) const {
  // Only the property sets are traced; the cloned styles are held by reference and released
  // explicitly.
  for (const auto& [key, entry] : entries_) {
    for (const MatchedDeclarationEntry& matched : entry.matched) {
      tracer->TraceMember(matched.properties);
    }
  }
}

}  // namespace engine
