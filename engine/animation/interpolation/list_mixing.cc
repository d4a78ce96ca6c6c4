/*
 * Combines list values item by item, leaving the work on a single item to the callbacks. Under
 * kRepeat both lists cycle up to their least common multiple; in any other mode the shorter list
 * is extended to the longer one with zeroed clones of the longer list's items. MergeSingles builds
 * a start and end pair of equal length, while Composite applies a value onto an underlying slot,
 * checking the parts before it changes the slot's items. Mixes and parts stay parallel: part i
 * belongs to item i.
 */
#include "engine/animation/interpolation/list_mixing.h"

#include <utility>
#include <vector>

#include "base/check/check.h"
#include "engine/animation/interpolation/underlying_slot.h"

namespace engine {
namespace ListMixing {
namespace {

const FixedPartList* PartsOf(const ConvertedValue& value) {
  if (value.fixed == nullptr) return nullptr;
  // static_cast verifies nothing, so the tag is compared first; a part of another kind stops here
  // instead of being read as a list.
  KILN_CHECK(value.fixed->KindTag() == FixedPartList::Tag(), "a list value needs a part list");
  return static_cast<const FixedPartList*>(value.fixed.get());
}

// Part `index` of a list value (null when the value has no part list).
FixedPart* PartAt(const ConvertedValue& value, size_t index) {
  const FixedPartList* parts = PartsOf(value);
  return parts != nullptr ? parts->Get(index) : nullptr;
}

// A missing mix counts as 0, so callers treat the empty value and an empty list alike.
size_t SizeOf(const ConvertedValue& value) {
  return value.mix != nullptr ? value.mix->AsList().size() : 0;
}

// Euclid's algorithm: (4, 6) becomes (6, 4), (4, 2), (2, 0) and gives 2. With both arguments 0 the
// result is 0, which must not be used as a divisor.
size_t GreatestCommonDivisor(size_t a, size_t b) {
  while (b != 0) {
    size_t remainder = a % b;
    a = b;
    b = remainder;
  }
  return a;
}

}  // namespace

size_t MatchLength(size_t a, size_t b, int32_t mode) {
  if (mode != kRepeat) return a > b ? a : b;
  if (a == 0 || b == 0) return 0;
  // Lengths 4 and 6 give 4 / 2 * 6 = 12. Dividing first is exact and keeps the intermediate value
  // smaller than a * b would be.
  return a / GreatestCommonDivisor(a, b) * b;
}

ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end, int32_t mode,
                           const ItemMerge& merge) {
  size_t m = SizeOf(start);
  size_t n = SizeOf(end);
  if (m == 0 && n == 0) return {std::move(start.mix), std::move(end.mix), nullptr};
  if (m == 0) {
    // The zeroed clone must be made before `end.mix` is moved away in the return. It gives the
    // empty side a list of matching length and item kinds, and the parts come from the side that
    // has items.
    std::unique_ptr<MixValue> zero = end.mix->CloneAndZero();
    return {std::move(zero), std::move(end.mix), std::move(end.fixed)};
  }
  if (n == 0) {
    std::unique_ptr<MixValue> zero = start.mix->CloneAndZero();
    return {std::move(start.mix), std::move(zero), std::move(start.fixed)};
  }
  size_t length = MatchLength(m, n, mode);
  const MixList& start_list = start.mix->AsList();
  const MixList& end_list = end.mix->AsList();
  auto starts = std::make_unique<MixList>(length);
  auto ends = std::make_unique<MixList>(length);
  std::vector<base::RefPtr<FixedPart>> parts(length);
  for (size_t i = 0; i < length; ++i) {
    // Under kRepeat each position has an item on both sides: with m = 2 and n = 3 the length is 6,
    // and i = 4 merges start item 0 with end item 1. In other modes only the common positions are
    // merged.
    if (mode == kRepeat || (i < m && i < n)) {
      // Cloned rather than taken, because a repeated item is needed again at a later index.
      ConvertedValue a{start_list.Get(i % m).Clone(), PartAt(start, i % m)};
      ConvertedValue b{end_list.Get(i % n).Clone(), PartAt(end, i % n)};
      ConvertedPair item = merge(std::move(a), std::move(b));
      // One pair that cannot be merged fails the whole merge; the lists built so far are dropped
      // with the locals.
      if (!item) return {};
      starts->Set(i, std::move(item.start));
      ends->Set(i, std::move(item.end));
      parts[i] = std::move(item.fixed);
    } else if (i < m) {
      starts->Set(i, start_list.Get(i).Clone());
      // Only the start has this item, so the end gets its zeroed clone and the start's part
      // describes both. The last branch mirrors this.
      ends->Set(i, start_list.Get(i).CloneAndZero());
      parts[i] = PartAt(start, i);
    } else {
      starts->Set(i, end_list.Get(i).CloneAndZero());
      ends->Set(i, end_list.Get(i).Clone());
      parts[i] = PartAt(end, i);
    }
  }
  return {std::move(starts), std::move(ends), FixedPartList::Create(std::move(parts))};
}

bool FixedPartsMatch(const FixedPartList& a, const FixedPartList& b, size_t length, int32_t mode,
                     const ItemMatch& match) {
  for (size_t i = 0; i < length; ++i) {
    // Outside kRepeat, positions beyond the shorter list have no counterpart and cannot cause a
    // mismatch.
    if (mode != kRepeat && (i >= a.size() || i >= b.size())) continue;
    // Guards the modulo below against a zero size.
    KILN_CHECK(a.size() != 0 && b.size() != 0, "matching an empty part list");
    if (!match(a.Get(i % a.size()), b.Get(i % b.size()))) return false;
  }
  return true;
}

void RepeatToLength(ConvertedValue& value, size_t length) {
  size_t old_length = SizeOf(value);
  if (old_length == length) return;
  KILN_CHECK(old_length != 0, "repeating an empty list");
  MixList& old_list = value.mix->AsList();
  auto list = std::make_unique<MixList>(length);
  std::vector<base::RefPtr<FixedPart>> parts(length);
  // From the top down, so the old items can be moved out once their clones are made.
  for (size_t i = length; i-- > 0;) {
    if (i < old_length) {
      list->Set(i, old_list.Take(i));
    } else {
      list->Set(i, old_list.Get(i % old_length).Clone());
    }
    parts[i] = PartAt(value, i % old_length);
  }
  // Replaced only after the loop, which still reads the old mixes and parts through `value`.
  value.mix = std::move(list);
  value.fixed = FixedPartList::Create(std::move(parts));
}

// The result has the length of `longer`, so `value` must not have more items than it; surplus ones
// would be dropped.
void PadWithNeutral(ConvertedValue& value, const ConvertedValue& longer) {
  size_t old_length = SizeOf(value);
  size_t length = SizeOf(longer);
  auto list = std::make_unique<MixList>(length);
  std::vector<base::RefPtr<FixedPart>> parts(length);
  for (size_t i = 0; i < length; ++i) {
    if (i < old_length) {
      list->Set(i, value.mix->AsList().Take(i));
      parts[i] = PartAt(value, i);
    } else {
      // Zeroing the longer list's own item gives a neutral of the right kind for that position.
      list->Set(i, longer.mix->AsList().Get(i).CloneAndZero());
      parts[i] = PartAt(longer, i);
    }
  }
  value.mix = std::move(list);
  value.fixed = FixedPartList::Create(std::move(parts));
}

void Composite(UnderlyingSlot& slot, double underlying_fraction,
               const PropertyInterpolator* interpolator, const ConvertedValue& value,
               int32_t mode, const ItemMatch& match, const ItemComposite& composite) {
  size_t b = SizeOf(UnderlyingSlot::Value(slot));
  size_t n = SizeOf(value);
  if (b == 0) {
    // Nothing underlies the value, so it takes the slot as it is and the fraction plays no role.
    UnderlyingSlot::Replace(slot, interpolator, &value);
    return;
  }
  if (n == 0) {
    // Nothing to add: the underlying items are only scaled, and their number and parts stay.
    UnderlyingSlot::MutableValue(slot).mix->Scale(underlying_fraction);
    return;
  }
  size_t length = MatchLength(b, n, mode);
  const FixedPartList* slot_parts = PartsOf(UnderlyingSlot::Value(slot));
  const FixedPartList* value_parts = PartsOf(value);
  if (slot_parts == nullptr || value_parts == nullptr ||
      !FixedPartsMatch(*slot_parts, *value_parts, length, mode, match)) {
    // Lists whose parts are missing or do not match cannot be combined, so the underlying value is
    // discarded in favour of the new one.
    UnderlyingSlot::Replace(slot, interpolator, &value);
    return;
  }
  // `slot_parts` must not be used from here on, since extending the list replaces `own.fixed`; the
  // parts are fetched again below.
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  if (b < length) {
    if (mode != kRepeat) {
      PadWithNeutral(own, value);
    } else {
      RepeatToLength(own, length);
    }
  }
  // The item composites write parts in place: work on a copy of the part vector.
  std::vector<base::RefPtr<FixedPart>> parts = PartsOf(own)->parts();
  MixList& items = own.mix->AsList();
  const MixList& value_items = value.mix->AsList();
  for (size_t i = 0; i < length; ++i) {
    size_t j = mode == kRepeat ? i % n : i;
    // With 3 underlying items and 2 in `value`, item 2 has nothing to combine with and is only
    // scaled by the fraction.
    if (mode != kRepeat && i >= n) {
      items.Get(i).Scale(underlying_fraction);
      continue;
    }
    // Taking the item leaves its place in the list empty until the Set below, so both steps belong
    // together.
    std::unique_ptr<MixValue> item = items.Take(i);
    composite(item, parts[i], underlying_fraction, value_items.Get(j), value_parts->Get(j));
    items.Set(i, std::move(item));
  }
  // Stores the edited copy as a new part list; without this the changes made by the item
  // composites would be lost.
  own.fixed = FixedPartList::Create(std::move(parts));
}

}  // namespace ListMixing
}  // namespace engine
