/*
 * Converts compound style values by running a per-item converter over each index and collecting
 * the results into parallel lists of mixes and parts. The pair and position functions only choose
 * the items and the converter for each; ConvertListItems does the assembling and gives up at the
 * first failure. A null item becomes the empty value before it could be dereferenced, so it fails
 * the list like an unconvertible one.
 */
#include "engine/animation/interpolation/list_conversions.h"

#include <utility>
#include <vector>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/mix_value.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/values/style_value.h"

namespace engine {

ConvertedValue ConvertListItems(size_t n, const std::function<ConvertedValue(size_t)>& convert) {
  // Still a successful conversion, since the result has a mix; only the part is null.
  if (n == 0) return {std::make_unique<MixList>(), nullptr};
  auto list = std::make_unique<MixList>(n);
  std::vector<base::RefPtr<FixedPart>> parts(n);
  for (size_t k = 0; k < n; ++k) {
    ConvertedValue item = convert(k);
    // The item's part, the parts so far and the list go with the locals.
    if (!item) return {};
    list->Set(k, std::move(item.mix));
    parts[k] = std::move(item.fixed);
  }
  return {std::move(list), FixedPartList::Create(std::move(parts))};
}

ConvertedValue LengthToBlendable(const StyleValue& value) {
  return LengthMixing::ConvertNumeric(value);
}

ConvertedValue PositionCoordinateToBlendable(const StyleValue& value) {
  return ConvertPositionComponent(value);
}

ConvertedValue ConvertLengthPair(const StyleValue& value) {
  // Both slots start at the value itself, so a single 10px becomes a list of two 10px items; a
  // real pair overwrites both.
  const StyleValue* members[2] = {&value, &value};
  if (value.IsA(StyleValueClass::kPair)) {
    const auto& pair = static_cast<const StyleValuePair&>(value);
    members[0] = pair.first();
    members[1] = pair.second();
  }
  return ConvertListItems(2, [&](size_t k) -> ConvertedValue {
    return members[k] != nullptr ? LengthToBlendable(*members[k]) : ConvertedValue();
  });
}

ConvertedValue ConvertPositionPair(const StyleValue& value) {
  if (!value.IsA(StyleValueClass::kPair)) return {};
  const auto& pair = static_cast<const StyleValuePair&>(value);
  const StyleValue* members[2] = {pair.first(), pair.second()};
  return ConvertListItems(2, [&](size_t k) -> ConvertedValue {
    return members[k] != nullptr ? PositionCoordinateToBlendable(*members[k]) : ConvertedValue();
  });
}

ConvertedValue ConvertPositionList(size_t n, const StyleValue* const* items) {
  // With `n` of 0 this lambda never runs, so `items` may then be null.
  return ConvertListItems(n, [&](size_t k) -> ConvertedValue {
    if (items[k] == nullptr) return {};
    return k < 2 ? PositionCoordinateToBlendable(*items[k]) : LengthToBlendable(*items[k]);
  });
}

ConvertedValue ConvertValueNoOp(const StyleValue&) { return {}; }

size_t BlendableListLength(const ConvertedValue& value) {
  // 0 also stands for a mix that is no list and for an empty list; test the value itself to tell
  // whether a conversion failed.
  if (value.mix == nullptr || !value.mix->IsList()) return 0;
  return value.mix->AsList().size();
}

}  // namespace engine
