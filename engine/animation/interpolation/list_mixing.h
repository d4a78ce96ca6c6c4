// List mixing: the values of list properties (shadows, filters, layers, positions) convert into a
// MixList with one item per entry and a FixedPartList with one part per entry. Lists of
// different lengths still mix: in repeat mode (0) both are repeated to the least common multiple
// of their lengths, in pad mode (non-zero) the shorter is padded with neutral (zeroed) items.
// The list interpolators pass their per-item rules in as functions.
//
//   ConvertedPair pair = ListMixing::MergeSingles(std::move(a), std::move(b), 0, MergeItems);
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_LIST_MIXING_H_
#define ENGINE_ANIMATION_INTERPOLATION_LIST_MIXING_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include "engine/animation/interpolation/converted_value.h"

namespace engine {

class PropertyInterpolator;
class UnderlyingSlot;

namespace ListMixing {

inline constexpr int32_t kRepeat = 0;
inline constexpr int32_t kPad = 1;

using ItemMerge = std::function<ConvertedPair(ConvertedValue start, ConvertedValue end)>;
using ItemMatch = std::function<bool(const FixedPart* a, const FixedPart* b)>;
using ItemComposite =
    std::function<void(std::unique_ptr<MixValue>& underlying_mix,
                       base::RefPtr<FixedPart>& underlying_fixed, double underlying_fraction,
                       const MixValue& value, const FixedPart* value_fixed)>;

// Pad: the larger length; repeat: the least common multiple (0 when either is 0).
size_t MatchLength(size_t a, size_t b, int32_t mode);
// Consumes both list values; the empty pair when one pair of items does not merge.
ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end, int32_t mode,
                           const ItemMerge& merge);
bool FixedPartsMatch(const FixedPartList& a, const FixedPartList& b, size_t length, int32_t mode,
                     const ItemMatch& match);
void RepeatToLength(ConvertedValue& value, size_t length);
void PadWithNeutral(ConvertedValue& value, const ConvertedValue& longer);
void Composite(UnderlyingSlot& slot, double underlying_fraction,
               const PropertyInterpolator* interpolator, const ConvertedValue& value,
               int32_t mode, const ItemMatch& match, const ItemComposite& composite);

}  // namespace ListMixing

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LIST_MIXING_H_
