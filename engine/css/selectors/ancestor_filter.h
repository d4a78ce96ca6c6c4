// AncestorFilter: a counting filter of the identifiers (tag, id, classes) of every element on the
// path from the root to the element being styled, so that a rule whose selector names an ancestor
// the path lacks is skipped without running the selector matcher. Each identifier is a 32-bit
// hash: the 24-bit hash of the name times a salt (13 tag, 17 id, 19 class); a hash occupies two
// of 4096 one-byte counters (its low 12 bits and bits 16-27), which saturate at 255.
//
//   AncestorFilter filter;
//   filter.PushParent(html); filter.PushParent(body);
//   if (!filter.MayMatch(rule.ancestor_hashes)) continue;   // some required ancestor is missing
//   filter.PopParent(); filter.PopParent();
//
// The filter never rejects a selector that matches: a hash only says "maybe present". The
// counters exist while at least one element is pushed. Main thread only; the pushed elements
// must stay alive while pushed (the walk that pushes them holds them in the tree).

#ifndef ENGINE_CSS_SELECTORS_ANCESTOR_FILTER_H_
#define ENGINE_CSS_SELECTORS_ANCESTOR_FILTER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/heap/buffer_vector.h"

namespace engine {

class Element;
class Selector;

inline constexpr uint32_t kTagHashSalt = 13;
inline constexpr uint32_t kIdHashSalt = 17;
inline constexpr uint32_t kClassHashSalt = 19;

using IdentifierHashes = InlineVector<uint32_t, 4>;

// Appends the element's identifier hashes: tag (in lower case), id, then its classes (HTML and
// SVG elements only).
void CollectElementIdentifierHashes(const Element& element, IdentifierHashes* hashes);
// Up to four hashes of the ancestors the complex selector starting at `first` requires, ended by
// 0 when fewer than four; out[0] = 0 (no filtering) for selectors the filter cannot reason about.
void CollectSelectorIdentifierHashes(const Selector* first, uint32_t out[4]);
// Appends the hash of one simple selector (tag, id or class), if it has one.
void CollectSimpleSelectorHash(const Selector& selector, uint32_t** cursor);

class AncestorFilter {
 public:
  AncestorFilter() = default;
  AncestorFilter(const AncestorFilter&) = delete;
  AncestorFilter& operator=(const AncestorFilter&) = delete;

  // Makes `element` the innermost ancestor. Ignored unless the filter is empty or the element's
  // parent element (a shadow root's host for a shadow root's child) is the innermost one.
  void PushParent(Element* element);
  // Removes the innermost ancestor; an empty filter is a fatal trap.
  void PopParent();
  bool IsEmpty() const { return frames_.empty(); }
  Element* InnermostParent() const { return frames_.empty() ? nullptr : frames_.back().element; }
  size_t Depth() const { return frames_.size(); }

  // Whether the hash may be on the path.
  bool MayContain(uint32_t hash) const;
  // Whether every hash of a 0-ended (or full) four-slot list may be on the path.
  bool MayMatch(const uint32_t hashes[4]) const;

 private:
  struct Frame {
    Element* element;
    size_t first_hash;  // where the frame's hashes start in hashes_
  };
  static constexpr uint32_t kCounterCount = 4096;

  void Adjust(uint32_t hash, int delta);

  std::vector<Frame> frames_;
  std::vector<uint32_t> hashes_;
  std::unique_ptr<uint8_t[]> counters_;
};

}  // namespace engine

#endif  // ENGINE_CSS_SELECTORS_ANCESTOR_FILTER_H_
