// InvalidationSet: which elements must have their style recomputed when a feature (class, id,
// attribute, state) of an element changes: descendants, or for the sibling kind later siblings,
// named by class, id, tag and attribute, or the whole subtree.
//
//   InvalidationSet* set = InvalidationSet::CreateDescendant();
//   set->AddClass(InternedString("item"));
//   if (set->MatchesElement(element)) ...   // element has class "item"
//   set->Release();
//
//   InvalidationSet* slot = nullptr;           // a holder owning one reference
//   InvalidationSet::EnsureOfKind(&slot, /*sibling=*/true)->set_max_direct_adjacent(2);
//
// Sets are counted records on the partitioned allocator, built once per group of sheets by the
// feature collection and then read, except that MergeFrom grows a target. The whole-subtree mark
// is one-way: such a set stores no names again. Broken invariants trap: merging or destroying a
// dead set, merging a set into itself or across kinds, and adding a null or empty name. Main
// thread only; counts and flags are plain.

#ifndef ENGINE_CSS_RULES_INVALIDATION_SET_H_
#define ENGINE_CSS_RULES_INVALIDATION_SET_H_

#include <stdint.h>

#include "engine/heap/pointer_hash_set.h"
#include "engine/heap/ref_string.h"

namespace base {
class TracedValue;
}

namespace engine {

class Element;

class InvalidationSet {
 public:
  // Flag bits.
  static constexpr uint32_t kSiblingKind = 0x01;
  static constexpr uint32_t kWholeSubtree = 0x02;
  static constexpr uint32_t kInvalidatesSelf = 0x04;
  // Recorded for the scheduler, which decides what they extend the invalidation to.
  static constexpr uint32_t kTreeBoundaryCrossing = 0x08;    // pseudo types 72, 73
  static constexpr uint32_t kInsertionPointCrossing = 0x10;  // relations 6, 7; pseudo types 80, 81
  static constexpr uint32_t kSlottedContent = 0x20;  // relation 8, flag bit 21; pseudo types 79, 81
  static constexpr uint32_t kPartContent = 0x40;     // pseudo type 86
  static constexpr uint32_t kRecordedFlags = 0x78;
  static constexpr uint32_t kAlive = 0x80;
  static constexpr uint32_t kUnboundedDistance = 0xFFFFFFFFu;

  // A descendant set with count 1 and no names.
  static InvalidationSet* CreateDescendant();
  // A sibling set with count 1, maximum distance 1, taking over the caller's reference of
  // `own_descendants` (a descendant set, or null).
  static InvalidationSet* CreateSibling(InvalidationSet* own_descendants);

  // The set in a holder slot (which owns one reference), of the wanted kind: created when the slot
  // is empty; the own-descendants set of a stored sibling set when a descendant set is wanted; and
  // a stored descendant set becomes the own-descendants set of a new sibling set stored in its
  // place when a sibling set is wanted.
  static InvalidationSet* EnsureOfKind(InvalidationSet** slot, bool sibling);
  // Stores `set` (its reference moves in) and releases what the slot held.
  static void Assign(InvalidationSet** slot, InvalidationSet* set);
  static void Reset(InvalidationSet** slot);

  void AddRef() { ++count_; }
  void Release();
  // Releases one reference of each set in [begin, end) (null entries are passed over).
  static void ReleaseRange(InvalidationSet* const* begin, InvalidationSet* const* end);
  // Drops the names and clears the alive bit (Release does this at the last reference); a set
  // that is no longer alive traps.
  void DestroyContents();

  int32_t count() const { return count_; }
  uint32_t flags() const { return flags_; }
  bool IsAlive() const { return (flags_ & kAlive) != 0; }
  bool IsSibling() const { return (flags_ & kSiblingKind) != 0; }
  bool WholeSubtree() const { return (flags_ & kWholeSubtree) != 0; }
  bool InvalidatesSelf() const { return (flags_ & kInvalidatesSelf) != 0; }
  void SetInvalidatesSelf() { flags_ |= kInvalidatesSelf; }
  // Sets some of bits 3 to 6; ignored on a whole-subtree set, which drops them.
  void SetRecordedFlags(uint32_t flags);

  StringHashSet& EnsureClassSet() { return EnsureSet(&classes_); }
  StringHashSet& EnsureIdSet() { return EnsureSet(&ids_); }
  StringHashSet& EnsureTagNameSet() { return EnsureSet(&tag_names_); }
  StringHashSet& EnsureAttributeSet() { return EnsureSet(&attributes_); }
  const StringHashSet* classes() const { return classes_; }
  const StringHashSet* ids() const { return ids_; }
  const StringHashSet* tag_names() const { return tag_names_; }
  const StringHashSet* attributes() const { return attributes_; }

  // One name each, never null or empty; ignored on a whole-subtree set.
  void AddClass(const InternedString& name) { AddName(&classes_, name); }
  void AddId(const InternedString& name) { AddName(&ids_, name); }
  void AddTagName(const InternedString& name) { AddName(&tag_names_, name); }
  void AddAttribute(const InternedString& name) { AddName(&attributes_, name); }
  // Every descendant is invalid from now on: the names and bits 3 to 6 are dropped.
  void MarkWholeSubtree();

  // Sibling sets only.
  uint32_t max_direct_adjacent() const;
  void set_max_direct_adjacent(uint32_t distance);
  InvalidationSet* sibling_descendants() const;
  InvalidationSet* own_descendants() const;
  InvalidationSet& EnsureSiblingDescendants();
  InvalidationSet& EnsureOwnDescendants();

  // Folds `source` into this set; both alive, distinct and of one kind.
  void MergeFrom(const InvalidationSet& source);
  // True when `element` must be restyled because of this set.
  bool MatchesElement(Element& element) const;
  // The set's address, its set flags and its names, as a dictionary under `key`.
  void WriteTraceDescription(base::TracedValue* value, const char* key) const;

  // The trace category of the matches.
  static constexpr const char kTraceCategory[] = "kiln.style.invalidation";

 protected:
  explicit InvalidationSet(uint32_t flags) : flags_(flags | kAlive) {}
  ~InvalidationSet() = default;

 private:
  class Sibling;
  Sibling* AsSibling();
  const Sibling* AsSibling() const;
  static StringHashSet& EnsureSet(StringHashSet** field);
  void AddName(StringHashSet** field, const InternedString& name);
  bool ReportMatch(Element& element, const char* reason, const RefString& name) const;

  int32_t count_ = 1;
  StringHashSet* classes_ = nullptr;
  StringHashSet* ids_ = nullptr;
  StringHashSet* tag_names_ = nullptr;
  StringHashSet* attributes_ = nullptr;
  uint32_t flags_;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_INVALIDATION_SET_H_
