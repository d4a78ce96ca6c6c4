// List conversions of compound style values: each item converts on its own into the length mix
// form, and the items together make one MixList with a parallel FixedPartList. A pair of lengths,
// a pair of position coordinates (a value pair), and a list whose first two items are position
// coordinates and whose further items are lengths. One item that does not convert fails the
// whole conversion (the empty value); nothing converted so far is kept.
//
//   ConvertedValue origin = ConvertPositionPair(*pair_value);      // empty unless a value pair
//   ConvertedValue items = ConvertListItems(3, [&](size_t k) { return Convert(k); });
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_LIST_CONVERSIONS_H_
#define ENGINE_ANIMATION_INTERPOLATION_LIST_CONVERSIONS_H_

#include <stddef.h>

#include <functional>

#include "engine/animation/interpolation/converted_value.h"

namespace engine {

class StyleValue;

// Converts items 0 .. n-1 with `convert`: a list of n mixes and a FixedPartList of their parts;
// the empty value as soon as one item gives no mix. No items: an empty list without a part.
ConvertedValue ConvertListItems(size_t n, const std::function<ConvertedValue(size_t)>& convert);

// A length-like value (a length, percentage or their calculation) as one length mix; empty
// otherwise.
ConvertedValue LengthToBlendable(const StyleValue& value);
// A position coordinate (a length, an edge keyword, or an edge keyword with an offset).
ConvertedValue PositionCoordinateToBlendable(const StyleValue& value);

// The two members of a value pair as lengths (a single value stands for both).
ConvertedValue ConvertLengthPair(const StyleValue& value);
// The two members of a value pair as position coordinates; empty for any other value.
ConvertedValue ConvertPositionPair(const StyleValue& value);
// `n` items: the first two as position coordinates, the rest as lengths.
ConvertedValue ConvertPositionList(size_t n, const StyleValue* const* items);

// Conversions that give nothing, and the item count of a converted list (0 without one).
ConvertedValue ConvertValueNoOp(const StyleValue& value);
size_t BlendableListLength(const ConvertedValue& value);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LIST_CONVERSIONS_H_
