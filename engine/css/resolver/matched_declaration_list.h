// MatchedDeclarationList: the property sets that apply to one element, in cascade order, as rule
// collection hands them to the cascade. The default-origin entries come first; the author entries
// follow from the author start index on, split into author scopes by the recorded boundaries
// (the entry count at each closed scope). The list also says whether the style built from it may
// be cached (a mutable inline style or an animated-attribute set makes it uncacheable).
//
//   MatchedDeclarationList list;
//   list.Append(default_rules, kLinkMatchAll, kAllowedAllProperties);
//   list.SetAuthorStartIndex();                 // the default origin ends here
//   list.Append(author_rules, kLinkMatchAll, kAllowedAllProperties);
//   list.AddOriginBoundary();                   // closes the author scope
//   list.AddDeclarations(inline_style, /*cacheable=*/!inline_style->is_mutable());
//   list.AddOriginBoundary();
//
// An entry's word keeps the link-match kind in bits 0-1 (1 unvisited links, 2 visited links,
// 3 both) and the allowed-property kind in bits 2-3 (0 every property, 1 the subset allowed in
// ::first-line and similar, 2 the subset allowed for ::cue); the other bits are zero. Entries
// refer to property sets without owning them: a list lives on the stack of one resolution, and
// whoever keeps a copy traces the sets (Trace). Main thread only.

#ifndef ENGINE_CSS_RESOLVER_MATCHED_DECLARATION_LIST_H_
#define ENGINE_CSS_RESOLVER_MATCHED_DECLARATION_LIST_H_

#include <stdint.h>

#include "engine/css/values/property_set.h"
#include "engine/heap/buffer_vector.h"

namespace engine {

// Link-match kinds (bits 0-1 of an entry's word).
inline constexpr uint32_t kLinkMatchUnvisited = 1;
inline constexpr uint32_t kLinkMatchVisited = 2;
inline constexpr uint32_t kLinkMatchAll = 3;

// Allowed-property kinds (bits 2-3 of an entry's word).
inline constexpr uint32_t kAllowedAllProperties = 0;
inline constexpr uint32_t kAllowedFirstLineProperties = 1;
inline constexpr uint32_t kAllowedCueProperties = 2;

struct MatchedDeclarationEntry {
  const PropertySet* properties = nullptr;
  uint32_t word = 0;

  uint32_t link_match_kind() const { return word & 3; }
  uint32_t allowed_kind() const { return (word >> 2) & 3; }
};

// A half-open range of entry indexes [begin, end).
struct MatchedDeclarationRange {
  uint32_t begin = 0;
  uint32_t end = 0;
  bool empty() const { return begin >= end; }
};

class MatchedDeclarationList {
 public:
  MatchedDeclarationList() = default;
  MatchedDeclarationList(const MatchedDeclarationList&) = delete;
  MatchedDeclarationList& operator=(const MatchedDeclarationList&) = delete;

  uint32_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const MatchedDeclarationEntry& entry(uint32_t i) const { return entries_[i]; }
  const MatchedDeclarationEntry* begin() const { return entries_.begin(); }
  const MatchedDeclarationEntry* end() const { return entries_.end(); }

  // Appends one entry (a null set is not stored). Kinds above 3 trap.
  void Append(const PropertySet* properties, uint32_t link_match_kind, uint32_t allowed_kind);
  // Appends a set as the collector's direct addition (link-match kind 3, every property); an
  // addition that is not cacheable makes the whole list uncacheable.
  void AddDeclarations(const PropertySet* properties, bool cacheable);

  // Ends the default origin at the current entry count (also the initial boundary value).
  void SetAuthorStartIndex() { author_start_ = entries_.size(); }
  uint32_t author_start_index() const { return author_start_; }

  // Closes an author scope: records the current count unless it equals the last boundary (or,
  // with none yet, the author start index), so an empty scope leaves no boundary.
  void AddOriginBoundary();
  uint32_t boundary_count() const { return boundaries_.size(); }
  uint32_t boundary(uint32_t i) const { return boundaries_[i]; }

  // The default-origin entries, and the author entries as a whole.
  MatchedDeclarationRange DefaultRange() const { return {0, Clamped(author_start_)}; }
  MatchedDeclarationRange AuthorRange() const { return {Clamped(author_start_), size()}; }
  // The author scopes in collection order: one per boundary, plus the entries after the last
  // boundary when a scope was left open. Never an empty range.
  uint32_t AuthorScopeCount() const;
  MatchedDeclarationRange AuthorScope(uint32_t index) const;

  bool is_cacheable() const { return cacheable_; }
  void SetUncacheable() { cacheable_ = false; }

  // The hash the matched style cache files the list under: over the sets and link-match kinds,
  // never 0 or 0xFFFFFFFF (the table's empty and deleted markers).
  uint32_t Hash() const;

  // Empties the list (boundaries, author start and the cacheable flag too).
  void Clear();

  void Trace(GcTracer* tracer) const;

 private:
  uint32_t Clamped(uint32_t index) const { return index < size() ? index : size(); }

  InlineVector<MatchedDeclarationEntry, 64> entries_;
  InlineVector<uint32_t, 16> boundaries_;
  uint32_t author_start_ = 0;
  bool cacheable_ = true;
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_MATCHED_DECLARATION_LIST_H_
