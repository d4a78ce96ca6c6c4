/*
 * Answers the four sibling position queries, either by walking element siblings or from a record
 * built earlier for the same parent. A query looks for the cache through the element's document;
 * with a record at hand it reads the position there, otherwise it counts, and a long enough walk
 * leaves a record for later queries. Positions from the end are derived from the front position
 * and the record's total, so one record serves both directions. A Scope owns the cache and
 * publishes it in the document's slot.
 */
#include "engine/dom/collections/sibling_position_cache.h"

#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

// Children walked before a parent's positions are worth recording.
constexpr uint32_t kRecordThreshold = 32;
// Every this-many-th element is recorded.
constexpr uint32_t kRecordStride = 3;

// Steps over text and other nodes that are not elements; null when no element comes before.
const Element* PreviousElement(const Node& node) {
  for (Node* n = node.previousSibling(); n != nullptr; n = n->previousSibling()) {
    if (n->IsElementNode()) return static_cast<const Element*>(n);
  }
  return nullptr;
}

const Element* NextElement(const Node& node) {
  for (Node* n = node.nextSibling(); n != nullptr; n = n->nextSibling()) {
    if (n->IsElementNode()) return static_cast<const Element*>(n);
  }
  return nullptr;
}

const Element* FirstElementChild(const Node& parent) {
  if (!parent.IsContainerNode()) return nullptr;
  for (Node* n = parent.firstChild(); n != nullptr; n = n->nextSibling()) {
    if (n->IsElementNode()) return static_cast<const Element*>(n);
  }
  return nullptr;
}

// The type is passed apart from the starting element, so a caller can move along the siblings and
// keep comparing with one fixed element.
const Element* PreviousSiblingOfType(const Element& element, const Element& type) {
  for (const Element* e = PreviousElement(element); e != nullptr; e = PreviousElement(*e)) {
    if (SiblingPositionCache::SameType(*e, type)) return e;
  }
  return nullptr;
}

const Element* NextSiblingOfType(const Element& element, const Element& type) {
  for (const Element* e = NextElement(element); e != nullptr; e = NextElement(*e)) {
    if (SiblingPositionCache::SameType(*e, type)) return e;
  }
  return nullptr;
}

// The first element child may match already, and NextSiblingOfType would miss it because it starts
// after its argument. The null case also returns here, before first is dereferenced.
const Element* FirstChildOfType(const Node& parent, const Element& type) {
  const Element* first = FirstElementChild(parent);
  if (first == nullptr || SiblingPositionCache::SameType(*first, type)) return first;
  return NextSiblingOfType(*first, type);
}

// Whether the element's position is fixed at 1: a pseudo-element or an element without parent.
bool HasNoSiblingPosition(const Element& element) {
  return element.PseudoElementKind() != 0 || element.parentNode() == nullptr;
}

}  // namespace

// Numbers the children in one pass. With a type given, a position is the rank among matching
// elements, so every third match is stored, not every third sibling. For 7 counted children,
// positions 3 and 6 are stored and count_ is 7.
SiblingPositionRecord::SiblingPositionRecord(const Node& parent, const Element* type_of)
    : of_type_(type_of != nullptr) {
  const Element* child =
      type_of != nullptr ? FirstChildOfType(parent, *type_of) : FirstElementChild(parent);
  uint32_t count = 0;
  while (child != nullptr) {
    ++count;
    if (count % kRecordStride == 0) positions_.Add(child, count);
    child = type_of != nullptr ? NextSiblingOfType(*child, *type_of) : NextElement(*child);
  }
  count_ = count;
}

// Walks back to a recorded element and adds the steps taken. From position 5, the elements at 5
// and 4 are not recorded and the one at 3 is, so the result is 2 + 3 = 5. In a record of one type,
// the element must be of that type.
uint32_t SiblingPositionRecord::Position(const Element& element) const {
  uint32_t steps = 0;
  const Element* current = &element;
  while (current != nullptr) {
    if (auto* bucket = positions_.Find(current)) return steps + bucket->value;
    // The walk must use the same rule as the constructor, or the steps would not fit the stored
    // ranks.
    current = of_type_ ? PreviousSiblingOfType(*current, element) : PreviousElement(*current);
    ++steps;
  }
  // Reached from positions 1 and 2, which have no recorded element at or before them. The step off
  // the front is counted too, so position 2 takes two steps and returns 2.
  return steps;
}

SiblingPositionCache::Scope::Scope(Document& document) : document_(document) {
  // cache_ stays null when the slot is taken, which tells the destructor that the slot belongs to
  // an outer scope.
  if (document.sibling_position_cache() != nullptr) return;
  cache_ = std::make_unique<SiblingPositionCache>(document);
  document.set_sibling_position_cache(cache_.get());
}

SiblingPositionCache::Scope::~Scope() {
  if (cache_ == nullptr) return;
  KILN_CHECK(document_.sibling_position_cache() == cache_.get(),
             "sibling position caches must nest");
  // The slot is cleared before cache_ is destroyed with the other members, so the document is not
  // left pointing at a freed cache.
  document_.set_sibling_position_cache(nullptr);
}

SiblingPositionCache* SiblingPositionCache::CacheOf(const Element& element) {
  Document* document = element.document();
  return document != nullptr ? document->sibling_position_cache() : nullptr;
}

bool SiblingPositionCache::SameType(const Element& a, const Element& b) {
  return &a == &b || (a.localName() == b.localName() && a.namespaceURI() == b.namespaceURI());
}

uint32_t SiblingPositionCache::PositionAmongSiblings(const Element& element) {
  // This also ensures that parentNode() is not null where it is dereferenced below and in
  // RecordParent.
  if (HasNoSiblingPosition(element)) return 1;
  SiblingPositionCache* cache = CacheOf(element);
  if (cache != nullptr) {
    if (const SiblingPositionRecord* record = cache->RecordOfParent(*element.parentNode())) {
      return record->Position(element);
    }
  }
  uint32_t index = 1;
  for (const Element* e = PreviousElement(element); e != nullptr; e = PreviousElement(*e)) ++index;
  // The index is one more than the number of siblings walked, so position 33 is the first to build
  // a record. This call already has its answer; the record is for later ones.
  if (cache != nullptr && index > kRecordThreshold) cache->RecordParent(element);
  return index;
}

uint32_t SiblingPositionCache::PositionFromEnd(const Element& element) {
  if (HasNoSiblingPosition(element)) return 1;
  SiblingPositionCache* cache = CacheOf(element);
  if (cache != nullptr) {
    if (const SiblingPositionRecord* record = cache->RecordOfParent(*element.parentNode())) {
      // With 40 children, position 33 from the front is 40 - 33 + 1 = 8 from the end.
      return record->count() - record->Position(element) + 1;
    }
  }
  uint32_t index = 1;
  for (const Element* e = NextElement(element); e != nullptr; e = NextElement(*e)) ++index;
  if (cache != nullptr && index > kRecordThreshold) cache->RecordParent(element);
  return index;
}

uint32_t SiblingPositionCache::PositionAmongSameType(const Element& element) {
  if (HasNoSiblingPosition(element)) return 1;
  SiblingPositionCache* cache = CacheOf(element);
  if (cache != nullptr) {
    if (const SiblingPositionRecord* record = cache->FindSameTypeRecord(element)) {
      return record->Position(element);
    }
  }
  uint32_t index = 1;
  // Counts the siblings passed, matching or not, because they are the cost of the walk. An element
  // of a rare type can have a small index after a long walk.
  uint32_t walked = 0;
  for (const Element* e = PreviousElement(element); e != nullptr; e = PreviousElement(*e)) {
    ++walked;
    if (SameType(*e, element)) ++index;
  }
  if (cache != nullptr && walked > kRecordThreshold) cache->RecordParentForType(element);
  return index;
}

uint32_t SiblingPositionCache::PositionFromEndAmongSameType(const Element& element) {
  if (HasNoSiblingPosition(element)) return 1;
  SiblingPositionCache* cache = CacheOf(element);
  if (cache != nullptr) {
    if (const SiblingPositionRecord* record = cache->FindSameTypeRecord(element)) {
      // Both numbers come from the record of this type, so the total covers matching elements and
      // not the other siblings.
      return record->count() - record->Position(element) + 1;
    }
  }
  uint32_t index = 1;
  uint32_t walked = 0;
  for (const Element* e = NextElement(element); e != nullptr; e = NextElement(*e)) {
    ++walked;
    if (SameType(*e, element)) ++index;
  }
  if (cache != nullptr && walked > kRecordThreshold) cache->RecordParentForType(element);
  return index;
}

const SiblingPositionRecord* SiblingPositionCache::RecordOfParent(const Node& parent) const {
  auto* bucket = parent_map_.Find(&parent);
  return bucket != nullptr ? bucket->value.get() : nullptr;
}

const SiblingPositionRecord* SiblingPositionCache::FindSameTypeRecord(
    const Element& element) const {
  const Node* parent = element.parentNode();
  if (parent == nullptr) return nullptr;
  auto* bucket = type_map_.Find(parent);
  if (bucket == nullptr) return nullptr;
  // A linear search by SameType, since elements of equal type are different pointers and the
  // element asked about need not be the representative.
  for (const TypeRecords& entry : *bucket->value) {
    if (SameType(*entry.representative, element)) return entry.record.get();
  }
  return nullptr;
}

// Both callers get here after RecordOfParent returned null, so the bucket has no earlier record to
// replace.
void SiblingPositionCache::RecordParent(const Element& element) {
  const Node& parent = *element.parentNode();
  auto [bucket, added] = parent_map_.Add(&parent);
  bucket->value = std::make_unique<SiblingPositionRecord>(parent, nullptr);
}

void SiblingPositionCache::RecordParentForType(const Element& element) {
  const Node& parent = *element.parentNode();
  auto [bucket, added] = type_map_.Add(&parent);
  // The list is made with the first type recorded under this parent, and later types append to it.
  // The callers have already found no record for this type, so it gets a single entry.
  if (bucket->value == nullptr) bucket->value = std::make_unique<std::vector<TypeRecords>>();
  bucket->value->push_back({&element, std::make_unique<SiblingPositionRecord>(parent, &element)});
}

}  // namespace engine
