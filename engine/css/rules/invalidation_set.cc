/*
 * Builds, merges, matches and frees the counted sets that say which elements a change makes stale.
 * A set is one block from the partitioned allocator. Its name tables are allocated on the first
 * add and dropped when the set is marked whole-subtree or loses its last reference. The sibling
 * kind is a private subclass holding one reference to each of two nested descendant sets, which
 * creation, merging and release all carry along. Matching tries tag, id, class and attribute in
 * turn, and the first hit passes through the trace reporter, which writes an event only while its
 * category is enabled.
 */
#include "engine/css/rules/invalidation_set.h"

#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>

#include "base/check/check.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

using runtime_base::PartitionedAllocator;

// Both nested pointers are either null or own one reference, given up in Release. Nested sets are
// always of the descendant kind, so recursion through them in MergeFrom and Release goes one level
// deep.
class InvalidationSet::Sibling : public InvalidationSet {
 public:
  explicit Sibling(InvalidationSet* own_descendants)
      : InvalidationSet(kSiblingKind), own_descendants_(own_descendants) {}

  uint32_t max_direct_adjacent_ = 1;
  InvalidationSet* sibling_descendants_ = nullptr;
  InvalidationSet* own_descendants_;
};

namespace {

constexpr char kMatchEventName[] = "InvalidationSetMatchedElement";
constexpr char kReasonTagName[] = "tag name in the invalidation set";
constexpr char kReasonId[] = "id in the invalidation set";
constexpr char kReasonClass[] = "class in the invalidation set";
constexpr char kReasonAttribute[] = "attribute in the invalidation set";

base::StringSpan SpanOf(const char* text, size_t length) { return base::StringSpan(text, length); }

// Trace texts are ASCII: other code units are written as '?'.
std::string Ascii(const RefString& text) {
  // Writes one character per code unit, so the length is kept: a unit of 0xE9 becomes a single
  // '?'.
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  }
  return out;
}

void AppendNames(base::TracedValue* value, const char* key, const StringHashSet* names) {
  // A table that was never allocated leaves the key out altogether, while an allocated but empty
  // one gives an empty list.
  if (names == nullptr) return;
  value->BeginList(key);
  const_cast<StringHashSet*>(names)->ForEach([&](const HashSetBucket<RefStringRecord*>& bucket) {
    std::string text = Ascii(RefString(bucket.key));
    value->AppendString(SpanOf(text.data(), text.size()));
  });
  value->EndList();
}

// The element as a traced value: its tag name, and its id when it has one.
void WriteElement(Element& element, base::TracedValue* value) {
  std::string tag = Ascii(element.localName().string());
  value->SetString("nodeName", SpanOf(tag.data(), tag.size()));
  ElementAttributeStore* store = element.attribute_store();
  if (store != nullptr && !store->style_id().IsEmpty()) {
    std::string id = Ascii(store->style_id());
    value->SetString("id", SpanOf(id.data(), id.size()));
  }
}

}  // namespace

InvalidationSet* InvalidationSet::CreateDescendant() {
  // Raw allocation plus placement new means the set must end through Release, which runs the
  // destructor by hand and returns the block with Free; a plain delete would not match.
  void* memory = PartitionedAllocator::Allocate(sizeof(InvalidationSet), "InvalidationSet");
  return new (memory) InvalidationSet(0);
}

InvalidationSet* InvalidationSet::CreateSibling(InvalidationSet* own_descendants) {
  // Rejecting a sibling set here is what keeps nesting one level deep.
  KILN_CHECK(own_descendants == nullptr || !own_descendants->IsSibling(),
             "a sibling set's own descendants are a descendant set");
  void* memory = PartitionedAllocator::Allocate(sizeof(Sibling), "InvalidationSet");
  return new (memory) Sibling(own_descendants);
}

// Returns a borrowed pointer; the slot, or the sibling set stored in it, keeps the reference.
// Example: a slot holding descendant set D, asked for a sibling set, ends up holding a new set S
// whose own descendants are D, with D's count unchanged. Asking the same slot for a descendant set
// afterwards returns D through S, so names added earlier are kept.
InvalidationSet* InvalidationSet::EnsureOfKind(InvalidationSet** slot, bool sibling) {
  InvalidationSet* stored = *slot;
  if (stored == nullptr) {
    *slot = sibling ? CreateSibling(nullptr) : CreateDescendant();
    return *slot;
  }
  if (stored->IsSibling() == sibling) return stored;
  if (!sibling) return &stored->EnsureOwnDescendants();
  // The slot's reference of the descendant set passes to the new sibling set.
  *slot = CreateSibling(stored);
  return *slot;
}

// The slot is overwritten before the old set is released, so it never points at a freed set.
// Storing the set already held works if the caller brings a second reference: the count goes from
// 2 to 1.
void InvalidationSet::Assign(InvalidationSet** slot, InvalidationSet* set) {
  InvalidationSet* old = *slot;
  *slot = set;
  if (old != nullptr) old->Release();
}

void InvalidationSet::Reset(InvalidationSet** slot) { Assign(slot, nullptr); }

void InvalidationSet::ReleaseRange(InvalidationSet* const* begin, InvalidationSet* const* end) {
  for (InvalidationSet* const* it = begin; it != end; ++it) {
    if (*it != nullptr) (*it)->Release();
  }
}

void InvalidationSet::Release() {
  if (--count_ != 0) return;
  // Nested sets are released before this block is freed, because the pointers to them live inside
  // it.
  if (IsSibling()) {
    Sibling* sibling = AsSibling();
    if (sibling->own_descendants_ != nullptr) sibling->own_descendants_->Release();
    if (sibling->sibling_descendants_ != nullptr) sibling->sibling_descendants_->Release();
    sibling->own_descendants_ = nullptr;
    sibling->sibling_descendants_ = nullptr;
  }
  DestroyContents();
  // The destructor is not virtual, so the kind bit selects the right one. DestroyContents clears
  // only the alive bit, which leaves the kind readable here.
  if (IsSibling()) {
    AsSibling()->~Sibling();
  } else {
    this->~InvalidationSet();
  }
  PartitionedAllocator::Free(this);
}

// The defaulted destructor does not delete the name tables, so this must run exactly once per set.
// Nested sets are left to Release.
void InvalidationSet::DestroyContents() {
  KILN_CHECK(IsAlive(), "the invalidation set was already destroyed");
  flags_ &= ~kAlive;
  for (StringHashSet** field : {&attributes_, &tag_names_, &ids_, &classes_}) {
    delete *field;
    *field = nullptr;
  }
}

InvalidationSet::Sibling* InvalidationSet::AsSibling() {
  KILN_CHECK(IsSibling(), "not a sibling invalidation set");
  return static_cast<Sibling*>(this);
}

const InvalidationSet::Sibling* InvalidationSet::AsSibling() const {
  KILN_CHECK(IsSibling(), "not a sibling invalidation set");
  return static_cast<const Sibling*>(this);
}

StringHashSet& InvalidationSet::EnsureSet(StringHashSet** field) {
  if (*field == nullptr) *field = new StringHashSet();
  return **field;
}

void InvalidationSet::AddName(StringHashSet** field, const InternedString& name) {
  // The check comes before the whole-subtree test, so a bad name traps even on a set that would
  // ignore it.
  KILN_CHECK(!name.IsNull() && name.string().Length() != 0,
             "invalidation sets take non-empty names");
  if (WholeSubtree()) return;
  EnsureSet(field).Add(name.record());
}

void InvalidationSet::SetRecordedFlags(uint32_t flags) {
  if (WholeSubtree()) return;
  // The mask keeps the kind, alive and whole-subtree bits out of reach: passing 0x0A sets only
  // 0x08. The whole-subtree bit has to go through MarkWholeSubtree, which also drops the names.
  flags_ |= flags & kRecordedFlags;
}

void InvalidationSet::MarkWholeSubtree() {
  if (WholeSubtree()) return;
  // The kind, self and alive bits survive: 0x8C (alive, self, tree boundary) becomes 0x86.
  flags_ = (flags_ | kWholeSubtree) & ~kRecordedFlags;
  for (StringHashSet** field : {&classes_, &ids_, &tag_names_, &attributes_}) {
    delete *field;
    *field = nullptr;
  }
}

uint32_t InvalidationSet::max_direct_adjacent() const { return AsSibling()->max_direct_adjacent_; }

void InvalidationSet::set_max_direct_adjacent(uint32_t distance) {
  AsSibling()->max_direct_adjacent_ = distance;
}

InvalidationSet* InvalidationSet::sibling_descendants() const {
  return AsSibling()->sibling_descendants_;
}

InvalidationSet* InvalidationSet::own_descendants() const { return AsSibling()->own_descendants_; }

InvalidationSet& InvalidationSet::EnsureSiblingDescendants() {
  Sibling* sibling = AsSibling();
  if (sibling->sibling_descendants_ == nullptr) sibling->sibling_descendants_ = CreateDescendant();
  return *sibling->sibling_descendants_;
}

InvalidationSet& InvalidationSet::EnsureOwnDescendants() {
  Sibling* sibling = AsSibling();
  if (sibling->own_descendants_ == nullptr) sibling->own_descendants_ = CreateDescendant();
  return *sibling->own_descendants_;
}

// The target is changed in place, so every holder of it sees the result; the source is only read.
void InvalidationSet::MergeFrom(const InvalidationSet& source) {
  KILN_CHECK(IsAlive() && source.IsAlive(), "merging a destroyed invalidation set");
  KILN_CHECK(this != &source, "merging an invalidation set into itself");
  KILN_CHECK(IsSibling() == source.IsSibling(), "merging invalidation sets of different kinds");
  if (IsSibling()) {
    const Sibling* from = source.AsSibling();
    Sibling* to = AsSibling();
    // The larger distance wins, so 1 merged with 3 gives 3, and kUnboundedDistance, the largest
    // 32-bit value, beats any other.
    if (from->max_direct_adjacent_ > to->max_direct_adjacent_) {
      to->max_direct_adjacent_ = from->max_direct_adjacent_;
    }
    if (from->sibling_descendants_ != nullptr) {
      // The nested merge runs the same checks, so the two sibling sets must not share a nested
      // set, or the merge into itself traps.
      EnsureSiblingDescendants().MergeFrom(*from->sibling_descendants_);
    }
    if (from->own_descendants_ != nullptr) {
      EnsureOwnDescendants().MergeFrom(*from->own_descendants_);
    }
  }
  // The self flag and the nested sets are merged before the early returns below, since a
  // whole-subtree mark replaces only the names and recorded flags.
  if (source.InvalidatesSelf()) SetInvalidatesSelf();
  if (WholeSubtree()) return;
  if (source.WholeSubtree()) {
    MarkWholeSubtree();
    return;
  }
  flags_ |= source.flags_ & kRecordedFlags;
  auto merge = [&](const StringHashSet* names, StringHashSet** field) {
    if (names == nullptr) return;
    const_cast<StringHashSet*>(names)->ForEach([&](const HashSetBucket<RefStringRecord*>& bucket) {
      AddName(field, InternedString(RefString(bucket.key)));
    });
  };
  merge(source.classes_, &classes_);
  merge(source.ids_, &ids_);
  merge(source.tag_names_, &tag_names_);
  merge(source.attributes_, &attributes_);
}

bool InvalidationSet::MatchesElement(Element& element) const {
  // Returns without a trace event, as no single name caused the match.
  if (WholeSubtree()) return true;
  if (tag_names_ != nullptr && tag_names_->Contains(element.localName().record())) {
    return ReportMatch(element, kReasonTagName, element.localName().string());
  }
  ElementAttributeStore* store = element.attribute_store();
  if (ids_ != nullptr && store != nullptr && !store->style_id().IsEmpty()) {
    // The id is interned so that its record can be looked up against those AddName stored, which
    // also come from interned names.
    InternedString id(store->style_id());
    if (ids_->Contains(id.record())) return ReportMatch(element, kReasonId, id.string());
  }
  SharedTokenSet* classes = store != nullptr ? store->class_tokens() : nullptr;
  if (classes_ != nullptr && classes != nullptr) {
    for (uint32_t i = 0; i < classes->size(); ++i) {
      if (classes_->Contains((*classes)[i].record())) {
        return ReportMatch(element, kReasonClass, (*classes)[i].string());
      }
    }
  }
  // The walk goes over the set's names and asks the element for each, so only the presence of an
  // attribute counts, not its value.
  if (attributes_ != nullptr && element.AttributeEntries().count != 0) {
    const RefString* matched = nullptr;
    RefString name;
    const_cast<StringHashSet*>(attributes_)
        ->ForEach([&](const HashSetBucket<RefStringRecord*>& bucket) {
          // The walk is not cut short after a hit; the remaining calls just return, which keeps
          // the first name found.
          if (matched != nullptr) return;
          RefString candidate(bucket.key);
          if (element.HasAttributeByName(candidate)) {
            name = candidate;
            matched = &name;
          }
        });
    if (matched != nullptr) return ReportMatch(element, kReasonAttribute, name);
  }
  return false;
}

// Returns true in every case, so MatchesElement can return its result directly whether or not
// tracing is on.
bool InvalidationSet::ReportMatch(Element& element, const char* reason,
                                  const RefString& name) const {
  static const base::TraceCategory* category = base::GetCategoryEnabled(kTraceCategory);
  // The category is looked up once, but its state is tested on each match, before any string is
  // built.
  if (!category->IsEnabledForScope()) return true;
  auto value = std::make_unique<base::TracedValue>();
  WriteElement(element, value.get());
  value->SetString("reason", SpanOf(reason, strlen(reason)));
  WriteTraceDescription(value.get(), "invalidationSet");
  std::string matched = Ascii(name);
  value->SetString("matchedName", SpanOf(matched.data(), matched.size()));
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue()};
  // Ownership of the value moves into the array, so everything must be written to it before this
  // point. Each array has one entry, matching the argument count of 1 passed below.
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(value)};
  base::GetTraceRecorder()->AddTraceEventNow('I', category, kMatchEventName, nullptr, 0, 1, names,
                                             types, values, objects, 0);
  return true;
}

void InvalidationSet::WriteTraceDescription(base::TracedValue* value, const char* key) const {
  // The set gets a dictionary of its own, so its "id", the address, does not collide with the
  // element's "id" written by WriteElement.
  value->BeginDict(key);
  char address[32];
  int length = snprintf(address, sizeof(address), "%p", static_cast<const void*>(this));
  value->SetString("id", SpanOf(address, static_cast<size_t>(length)));
  struct Bit {
    uint32_t mask;
    const char* name;
  };
  static const Bit kBits[] = {{kWholeSubtree, "wholeSubtree"},
                              {kTreeBoundaryCrossing, "crossesTreeBoundaries"},
                              {kInsertionPointCrossing, "crossesInsertionPoints"},
                              {kSlottedContent, "reachesSlottedContent"},
                              {kPartContent, "reachesParts"}};
  // Only set bits are written: flags of 0xA8 give crossesTreeBoundaries and reachesSlottedContent,
  // and nothing for the alive bit. The sibling and self bits are not in the table either, so they
  // do not show up in the trace.
  for (const Bit& bit : kBits) {
    if ((flags_ & bit.mask) != 0) value->SetBool(bit.name, true);
  }
  AppendNames(value, "ids", ids_);
  AppendNames(value, "classes", classes_);
  AppendNames(value, "tagNames", tag_names_);
  AppendNames(value, "attributes", attributes_);
  value->EndDict();
}

}  // namespace engine
