// LayerSizeListInterpolator: the interpolator of the layer size lists (background-size 58 and the
// mask size 381). Each layer's size is one of two keywords (contain, cover) or a width and a
// height, each a Length or auto. A list of n sizes mixes as 2n entries (width, height, width,
// height, ...); keyword and auto entries do not mix (an empty MixList beside their keyword), length
// entries mix as length mix lists. Lists of different lengths repeat to the least common multiple
// of their lengths.
//
//   LayerSizeVector sizes = GetLayerSizes(kPropertyBackgroundSize, *style);
//   ConvertedValue value = ConvertLayerSizes(sizes, style->EffectiveZoom());
//   SetLayerSizes(kPropertyBackgroundSize, writable_style, sizes);
//
// A layer's size is read only while a size list reached it (the size bit of its `is_set`); layers
// past the list are the layers without a size. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_LAYER_SIZE_LIST_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_LAYER_SIZE_LIST_INTERPOLATOR_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/animation/interpolation/converted_value.h"
#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_length.h"

namespace engine {

struct LengthConversionData;

// One layer's size: kind 0 contain, 1 cover, 2 explicit (width and height, auto where the Length
// is of type auto).
struct LayerSize {
  static constexpr int32_t kContain = 0;
  static constexpr int32_t kCover = 1;
  static constexpr int32_t kExplicit = 2;

  int32_t kind = kExplicit;
  runtime_base::Length width = runtime_base::Length::Auto();
  runtime_base::Length height = runtime_base::Length::Auto();
};

// The byte size of a buffer for `count` layer sizes of 20 bytes.
uint64_t VectorAllocationSize20(uint64_t count);

// A vector of layer sizes. Growing takes the largest of the request, 4 and twice the capacity,
// rounded up to the room its buffer's slot gives. Copies retain the lengths' calculations.
class LayerSizeVector {
 public:
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  size_t capacity() const { return items_.capacity(); }
  const LayerSize& operator[](size_t index) const;
  LayerSize& operator[](size_t index);
  // Appends a copy of `size`, which may be an element of this vector.
  void Append(const LayerSize& size);
  // Resizes to `count` sizes; new ones are explicit with auto width and height.
  void Resize(size_t count);

  // Equal counts and, index by index, equal kinds, widths and heights.
  static bool Equals(const LayerSizeVector& a, const LayerSizeVector& b);

 private:
  void Grow(size_t request);

  std::vector<LayerSize> items_;
};

// The fixed part of one entry: its keyword (0 for a length entry, else 462 contain, 463 cover or
// 261 auto) and, for a length entry, the length's own part.
class LayerSizeItemPart final : public FixedPart {
 public:
  LayerSizeItemPart(int32_t keyword, base::RefPtr<FixedPart> inner)
      : keyword_(keyword), inner_(std::move(inner)) {}
  static base::RefPtr<LayerSizeItemPart> Create(int32_t keyword,
                                                base::RefPtr<FixedPart> inner = nullptr) {
    return base::MakeRefCounted<LayerSizeItemPart>(keyword, std::move(inner));
  }
  int32_t keyword() const { return keyword_; }
  const FixedPart* inner() const { return inner_.get(); }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  int32_t keyword_;
  base::RefPtr<FixedPart> inner_;
};

// The sizes of the layers of `property` (58 or 381) in `style` from the first up to the first
// layer without a size; empty for other properties.
LayerSizeVector GetLayerSizes(int32_t property, const ComputedStyle& style);
// Writes `sizes` into the layers of `property` (58 or 381) of `style`, a style the caller may
// modify, appending layers as needed and marking the layers past the last size as having none.
// Other properties: nothing.
void SetLayerSizes(int32_t property, ComputedStyle* style, const LayerSizeVector& sizes);

ConvertedValue ConvertLayerSizes(const LayerSizeVector& sizes, float zoom);
ConvertedValue ConvertLayerSizeValue(const StyleValue& value);
// Neutral entries with the keywords of `parts` (a FixedPartList of LayerSizeItemParts).
ConvertedValue CreateNeutralLayerSizes(const FixedPartList& parts);
LayerSize CreateLayerSize(const MixValue& width, const LayerSizeItemPart* width_part,
                          const MixValue& height, const LayerSizeItemPart* height_part,
                          const LengthConversionData& data);

// The per-entry rules given to the list mixing.
ConvertedPair MergeLayerSizeEntries(ConvertedValue start, ConvertedValue end);
bool LayerSizeItemPartsMatch(const FixedPart* a, const FixedPart* b);
void CompositeLayerSizeEntry(std::unique_ptr<MixValue>& underlying_mix,
                             base::RefPtr<FixedPart>& underlying_fixed, double underlying_fraction,
                             const MixValue& value, const FixedPart* value_fixed);

// Holds while the underlying entries have the stored count and matching keywords.
class UnderlyingLayerSizeGuard final : public ConversionGuard {
 public:
  explicit UnderlyingLayerSizeGuard(base::RefPtr<FixedPart> parts) : parts_(std::move(parts)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  base::RefPtr<FixedPart> parts_;
};

// Holds while the parent style's sizes of `property` equal the stored ones.
class InheritedLayerSizeGuard final : public ConversionGuard {
 public:
  InheritedLayerSizeGuard(int32_t property, LayerSizeVector sizes)
      : property_(property), sizes_(std::move(sizes)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  LayerSizeVector sizes_;
};

class LayerSizeListInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInitial(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInherit(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                              ConversionGuardList& guards) const override;
  ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end) const override;
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle& style) const override;
  void Composite(UnderlyingSlot& slot, double underlying_fraction, const ConvertedValue& value,
                 double interpolation_fraction) const override;
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LAYER_SIZE_LIST_INTERPOLATOR_H_
