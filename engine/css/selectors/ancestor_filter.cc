/*
 * Hashes the names on elements and in selectors the same way, so that a selector's required
 * ancestors can be looked up among the pushed elements. Pushing an element adds its hashes to the
 * counters and to a stack; popping takes the same hashes off again, so elements leave in reverse
 * order. Wherever the selector side is unsure it leaves a hash out, which can cost a matcher run
 * but not lose a match.
 */
#include "engine/css/selectors/ancestor_filter.h"

#include <string.h>

#include "base/check/check.h"
#include "engine/css/selectors/selector.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ascii_case.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

uint32_t NameHash(const RefString& name) {
  // 0 means "no hash" to the callers, since it also ends a selector's hash list.
  if (name.IsEmpty()) return 0;
  return runtime_base::RecordHash(name.record());
}

// The parent element for the filter: the parent element, or a shadow root's host.
Element* FilterParentOf(const Element& element) { return element.ParentElementOrShadowHost(); }

bool NamespaceTakesClasses(const Element& element) {
  const DomNames& names = GetDomNames();
  const InternedString& uri = element.namespaceURI();
  return uri == names.html_namespace || uri == names.svg_namespace;
}

}  // namespace

void CollectElementIdentifierHashes(const Element& element, IdentifierHashes* hashes) {
  // Tags hash in lower case on both sides: a selector keeps the case it was written in and
  // matches HTML elements without regard to it, and a false "maybe" costs only a matcher run.
  RefString tag = AsciiLowerCase(element.localName().string());
  if (uint32_t hash = NameHash(tag)) hashes->Append(hash * kTagHashSalt);
  ElementAttributeStore* store = element.attribute_store();
  if (store == nullptr) return;
  if (uint32_t hash = NameHash(store->style_id())) hashes->Append(hash * kIdHashSalt);
  if (!NamespaceTakesClasses(element)) return;
  if (SharedTokenSet* classes = store->class_tokens()) {
    for (uint32_t i = 0; i < classes->size(); ++i) {
      if (uint32_t hash = NameHash((*classes)[i].string())) hashes->Append(hash * kClassHashSalt);
    }
  }
}

// Writes at most one hash and moves the caller's cursor past it. It does not check for room, so
// the caller must have a free slot.
void CollectSimpleSelectorHash(const Selector& selector, uint32_t** cursor) {
  switch (selector.match()) {
    case kMatchTag: {
      QualifiedName* name = selector.TagName();
      if (name == nullptr || name->local_name().string().EqualsCString("*")) return;
      uint32_t hash = NameHash(AsciiLowerCase(name->local_name().string()));
      if (hash != 0) *(*cursor)++ = hash * kTagHashSalt;
      return;
    }
    case kMatchId:
    case kMatchClass: {
      uint32_t hash = NameHash(selector.MatchingValue());
      if (hash == 0) return;
      *(*cursor)++ = hash * (selector.match() == kMatchId ? kIdHashSalt : kClassHashSalt);
      return;
    }
    default:
      return;
  }
}

void CollectSelectorIdentifierHashes(const Selector* first, uint32_t out[4]) {
  uint32_t* cursor = out;
  uint32_t* end = out + 4;
  if (first->HasRelationMark()) {
    out[0] = 0;
    return;
  }
  // The first compound describes the element being styled, not an ancestor, so its parts are
  // skipped until a relation leads to an ancestor.
  bool skipping = true;
  const Selector* current = first;
  while (!current->IsLastInComplexSelector()) {
    uint32_t relation = current->relation();
    const Selector* next = current + 1;
    if (next->HasRelationMark()) {
      out[0] = 0;
      return;
    }
    switch (relation) {
      case kRelationSubSelector:
        if (!skipping) CollectSimpleSelectorHash(*next, &cursor);
        break;
      case kRelationDescendant:
      case kRelationChild:
      case kRelationShadowPiercing:
      case kRelationDeep:
      case kRelationImplicitPseudo:
        skipping = false;
        CollectSimpleSelectorHash(*next, &cursor);
        break;
      case kRelationDirectAdjacent:
      case kRelationIndirectAdjacent:
        // A sibling is not on the ancestor path, so its whole compound is skipped. For "ul > li +
        // li" only "ul" is collected, giving one hash and then 0.
        skipping = true;
        break;
      case kRelationImplicitSlotted:
        out[0] = 0;
        return;
      default:
        break;
    }
    // Four hashes fill the list, which then has no closing 0. Requirements further out are
    // dropped, which only makes the filter less selective.
    if (cursor == end) return;
    current = next;
  }
  *cursor = 0;
}

void AncestorFilter::Adjust(uint32_t hash, int delta) {
  // Hash 0x0A123456 uses counters 0x456 and 0xA12. If both indexes are equal, that counter moves
  // by two on push and on pop.
  for (uint32_t index : {hash & (kCounterCount - 1), (hash >> 16) & (kCounterCount - 1)}) {
    uint8_t& counter = counters_[index];
    // At 255 the true count is lost, so counting down could reach 0 while an ancestor with this
    // hash is still pushed, and MayMatch would reject a matching selector.
    if (counter == 255) continue;  // saturated: stays set for good
    counter = static_cast<uint8_t>(counter + delta);
  }
}

void AncestorFilter::PushParent(Element* element) {
  // An ignored push adds no frame, so a PopParent paired with it would remove an outer ancestor
  // instead.
  if (!frames_.empty() && FilterParentOf(*element) != frames_.back().element) return;
  if (frames_.empty()) {
    counters_ = std::make_unique<uint8_t[]>(kCounterCount);
    memset(counters_.get(), 0, kCounterCount);
  }
  IdentifierHashes hashes;
  CollectElementIdentifierHashes(*element, &hashes);
  frames_.push_back(Frame{element, hashes_.size()});
  for (uint32_t hash : hashes) {
    // Kept so that PopParent subtracts exactly what was added, even if the element's id or classes
    // have changed since.
    hashes_.push_back(hash);
    Adjust(hash, 1);
  }
}

void AncestorFilter::PopParent() {
  KILN_CHECK(!frames_.empty(), "popping an empty ancestor filter");
  size_t first = frames_.back().first_hash;
  for (size_t i = first; i < hashes_.size(); ++i) Adjust(hashes_[i], -1);
  hashes_.resize(first);
  frames_.pop_back();
  // Dropping the counters also clears saturated ones; the next first push starts from zeros.
  if (frames_.empty()) counters_.reset();
}

bool AncestorFilter::MayContain(uint32_t hash) const {
  if (counters_ == nullptr) return false;
  return counters_[hash & (kCounterCount - 1)] != 0 &&
         counters_[(hash >> 16) & (kCounterCount - 1)] != 0;
}

bool AncestorFilter::MayMatch(const uint32_t hashes[4]) const {
  // A list starting with 0 passes even on an empty filter, while any nonzero hash fails there.
  for (int i = 0; i < 4 && hashes[i] != 0; ++i) {
    if (!MayContain(hashes[i])) return false;
  }
  return true;
}

}  // namespace engine
