/*
 * Builds and reads back the ordered list of property sets matched for one element. Appending fills
 * the entries, while the author start and the boundaries mark positions among them as plain entry
 * counts, which the scope readers turn back into ranges. Each count must therefore be recorded
 * between the appends it separates.
 */
#include "engine/css/resolver/matched_declaration_list.h"

#include "base/check/check.h"

namespace engine {

namespace {

// Each step can be undone modulo 2^32, so two different keys never give the same result.
uint32_t AvalancheHash(uint32_t key) {
  key += ~(key << 15);
  key ^= (key >> 10);
  key += (key << 3);
  key ^= (key >> 6);
  key += ~(key << 11);
  key ^= (key >> 16);
  return key;
}

}  // namespace

void MatchedDeclarationList::Append(const PropertySet* properties, uint32_t link_match_kind,
                                    uint32_t allowed_kind) {
  // Checked before the null test, so a bad kind traps even with a null set. Link-match kind 2 with
  // allowed kind 1 packs to 2 | (1 << 2) = 6.
  KILN_CHECK(link_match_kind <= 3 && allowed_kind <= 3, "matched entry kinds fit in two bits");
  if (properties == nullptr) return;
  entries_.Append(MatchedDeclarationEntry{properties, link_match_kind | (allowed_kind << 2)});
}

void MatchedDeclarationList::AddDeclarations(const PropertySet* properties, bool cacheable) {
  // Returning here also keeps a null set from marking the list uncacheable.
  if (properties == nullptr) return;
  Append(properties, kLinkMatchAll, kAllowedAllProperties);
  if (!cacheable) cacheable_ = false;
}

void MatchedDeclarationList::AddOriginBoundary() {
  uint32_t b = entries_.size();
  uint32_t last = boundaries_.empty() ? author_start_ : boundaries_.back();
  if (b == last) return;
  boundaries_.Append(b);
}

uint32_t MatchedDeclarationList::AuthorScopeCount() const {
  uint32_t count = 0;
  uint32_t begin = Clamped(author_start_);
  for (uint32_t b : boundaries_) {
    if (b > begin) ++count;
    if (b > begin) begin = b;
  }
  if (size() > begin) ++count;
  return count;
}

MatchedDeclarationRange MatchedDeclarationList::AuthorScope(uint32_t index) const {
  uint32_t begin = Clamped(author_start_);
  uint32_t seen = 0;
  for (uint32_t b : boundaries_) {
    uint32_t end = Clamped(b);
    // With author start 1, boundaries 2 and 4 and size 5, the scopes are [1,2), [2,4) and the open
    // tail [4,5).
    if (end <= begin) continue;
    if (seen == index) return {begin, end};
    ++seen;
    begin = end;
  }
  KILN_CHECK(seen == index && size() > begin, "author scope index in range");
  return {begin, size()};
}

uint32_t MatchedDeclarationList::Hash() const {
  uint32_t hash = 0x9E3779B9u;
  for (const MatchedDeclarationEntry& e : entries_) {
    uintptr_t p = reinterpret_cast<uintptr_t>(e.properties);
    hash = AvalancheHash(hash ^ static_cast<uint32_t>(p));
    // Widening first keeps the shift by 32 defined where pointers have 32 bits.
    hash = AvalancheHash(hash ^ static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32));
    // The allowed kind stays out of the hash, as it does out of the cache's entry comparison.
    hash = AvalancheHash(hash ^ e.link_match_kind());
  }
  if (hash == 0 || hash == 0xFFFFFFFFu) hash = 1;
  return hash;
}

void MatchedDeclarationList::Clear() {
  entries_.Clear();
  boundaries_.Clear();
  author_start_ = 0;
  cacheable_ = true;
}

void MatchedDeclarationList::Trace(GcTracer* tracer) const {
  for (const MatchedDeclarationEntry& e : entries_) tracer->TraceMember(e.properties);
}

}  // namespace engine
