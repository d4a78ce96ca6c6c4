/*
 * Animates the sizes of background and mask layers by turning them into a flat list with two
 * entries per layer, width then height, and back again. Each entry pairs numbers that can be mixed
 * with a fixed part that says whether it is a length or a keyword. Style values, computed styles
 * and neutral keyframes all end in this list form, so merging and compositing can work entry by
 * entry through ListMixing. Applying a result rebuilds one size per two entries and writes them to
 * the layer chain only if something differs. Guards record what a neutral or inherited conversion
 * relied on.
 */
#include "engine/animation/interpolation/layer_size_list_interpolator.h"

#include "engine/css/resolver/property_applier_groups.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"
#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/list_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/vector_allocation_size.h"
#include "runtime_base/style/style_group_access.h"
#include "runtime_base/style/style_layers.h"

namespace engine {

using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::LayerRecord;
using runtime_base::Length;
using runtime_base::LengthPair;
using runtime_base::LengthType;

namespace {

// The size kind of a layer is kept in bits 16-17 of its bit word.
constexpr int kSizeKindShift = 16;
// Two bits hold the kind; a kind of 2 is stored as 0x20000, and the bits around it belong to other
// layer data and must survive a write.
constexpr uint32_t kSizeKindMask = 3u << kSizeKindShift;
// Marks a layer that has a size of its own. The first layer without it ends the list of sizes,
// whatever its width and height hold.
constexpr uint16_t kSizeSetBit = LayerFieldBit(LayerField::kSize);

// Keeps the literal 20 in the growth arithmetic below in step with the real element size.
static_assert(sizeof(LayerSize) == 20, "a layer size is a kind and two lengths");

// Only these two properties have layer sizes; for any other the null result is read as an empty
// chain.
const LayerRecord* FirstLayerOf(int32_t property, const ComputedStyle& style) {
  switch (property) {
    case kPropertyBackgroundSize:
      return &style.layers().first;
    case kPropertyWebkitMaskSize:
      return &style.extra().mask_layers;
    default:
      return nullptr;
  }
}

// The tag is compared before the cast, so a null part or a part of another kind gives null instead
// of a wrong downcast.
const LayerSizeItemPart* ItemPartOf(const FixedPart* part) {
  if (part == nullptr || part->KindTag() != LayerSizeItemPart::Tag()) return nullptr;
  return static_cast<const LayerSizeItemPart*>(part);
}

// The keyword of an entry's part; -1 for a part that is no entry's.
int32_t KeywordOf(const FixedPart* part) {
  const LayerSizeItemPart* item = ItemPartOf(part);
  return item != nullptr ? item->keyword() : -1;
}

// Keyword 0 stands for a length, so two lengths match whatever their numbers. The test for x >= 0
// keeps two foreign parts, both -1, from counting as equal.
bool KeywordsMatch(const FixedPart* a, const FixedPart* b) {
  int32_t x = KeywordOf(a);
  int32_t y = KeywordOf(b);
  return x >= 0 && x == y;
}

// The empty list leaves nothing to mix: the keyword lives wholly in the fixed part.
ConvertedValue KeywordEntry(int32_t keyword) {
  return {std::make_unique<MixList>(), LayerSizeItemPart::Create(keyword)};
}

// An empty conversion is passed on as empty, which lets the collector notice the failure.
// Otherwise the length's own fixed part is wrapped, so it can be handed back when the length is
// rebuilt.
ConvertedValue LengthEntry(ConvertedValue length) {
  if (!length) return {};
  return {std::move(length.mix), LayerSizeItemPart::Create(0, std::move(length.fixed))};
}

// One width or height entry of a pair member: auto, or a length.
ConvertedValue ConvertMember(const StyleValue* member) {
  if (member == nullptr) return {};
  if (member->IsA(StyleValueClass::kIdentifier) &&
      static_cast<const IdentifierStyleValue&>(*member).keyword() == kKeywordAuto) {
    return KeywordEntry(kKeywordAuto);
  }
  // Any member other than auto goes through the numeric conversion.
  return LengthEntry(LengthMixing::ConvertNumeric(*member));
}

// Collects entries; the first that failed fails the whole list.
class EntryCollector {
 public:
  void Add(ConvertedValue entry) {
    // The flag is never reset, so entries added after a failure are dropped too, and a list with a
    // gap that would shift widths onto heights cannot arise.
    if (!entry) failed_ = true;
    if (failed_) return;
    mixes_.push_back(std::move(entry.mix));
    parts_.push_back(std::move(entry.fixed));
  }
  ConvertedValue Finish() {
    if (failed_) return {};
    // Mixes and parts were pushed together, so index i in one list belongs to index i in the
    // other. Both vectors are moved out, so this is called once, at the end.
    return {std::make_unique<MixList>(std::move(mixes_)), FixedPartList::Create(std::move(parts_))};
  }

 private:
  std::vector<std::unique_ptr<MixValue>> mixes_;
  std::vector<base::RefPtr<FixedPart>> parts_;
  bool failed_ = false;
};

const FixedPartList* PartListOf(const FixedPart* part) {
  if (part == nullptr || part->KindTag() != FixedPartList::Tag()) return nullptr;
  return static_cast<const FixedPartList*>(part);
}

Length CreateSide(const MixValue& entry, const LayerSizeItemPart* part,
                  const LengthConversionData& data) {
  // An auto side and a missing part both become auto. Lengths are limited to the non-negative
  // range because mixing past an end can go below zero: 10 towards 0 at 1.5 gives -5.
  if (part == nullptr || part->keyword() != 0) return Length::Auto();
  return LengthMixing::CreateLength(entry, part->inner(), data, kValueRangeNonNegative);
}

}  // namespace

const void* LayerSizeItemPart::Tag() {
  // The address of this static is the tag, unique to the type; its value is never read.
  static const char kMarker = 0;
  return &kMarker;
}

// --- LayerSizeVector ---

uint64_t VectorAllocationSize20(uint64_t count) { return VectorAllocationSize<20>(count); }

const LayerSize& LayerSizeVector::operator[](size_t index) const {
  KILN_CHECK(index < items_.size(), "layer size index in range");
  return items_[index];
}

LayerSize& LayerSizeVector::operator[](size_t index) {
  KILN_CHECK(index < items_.size(), "layer size index in range");
  return items_[index];
}

// At least doubles the capacity and then uses whatever else fits in the allocation. With capacity
// 4 and a request for 5, wanted is 8, and room may raise it further but never lower it.
void LayerSizeVector::Grow(size_t request) {
  size_t wanted = std::max<size_t>({request, 4, 2 * items_.capacity()});
  size_t room = static_cast<size_t>(VectorAllocationSize20(wanted) / 20);
  items_.reserve(std::max(room, wanted));
}

void LayerSizeVector::Append(const LayerSize& size) {
  if (items_.size() == items_.capacity()) {
    // The element may live in this vector's buffer: copy it before the buffer moves.
    LayerSize copy = size;
    Grow(items_.size() + 1);
    items_.push_back(std::move(copy));
    return;
  }
  items_.push_back(size);
}

void LayerSizeVector::Resize(size_t count) {
  // Growing first keeps the capacity on the same steps as Append; shrinking keeps the buffer.
  if (count > items_.capacity()) Grow(count);
  items_.resize(count);
}

bool LayerSizeVector::Equals(const LayerSizeVector& a, const LayerSizeVector& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Kinds are compared before lengths, and the lengths count even for contain and cover.
    if (a[i].kind != b[i].kind ||
        !LengthPair::Equals({a[i].width, a[i].height}, {b[i].width, b[i].height})) {
      return false;
    }
  }
  return true;
}

// --- Style access ---

LayerSizeVector GetLayerSizes(int32_t property, const ComputedStyle& style) {
  LayerSizeVector sizes;
  // Stops at the first layer without a size of its own, so with sizes on layers one, two and four
  // the result has two entries.
  for (const LayerRecord* layer = FirstLayerOf(property, style);
       layer != nullptr && (layer->is_set & kSizeSetBit) != 0; layer = layer->next()) {
    LayerSize size;
    size.kind = static_cast<int32_t>((layer->bits & kSizeKindMask) >> kSizeKindShift);
    size.width = layer->width;
    size.height = layer->height;
    sizes.Append(size);
  }
  return sizes;
}

// Whether the layers of `first` already hold exactly `sizes`, the layers past them none.
bool HoldsSizes(const LayerRecord* first, const LayerSizeVector& sizes) {
  const LayerRecord* layer = first;
  // The chain may be shorter than the sizes; the null test inside comes before any read, so
  // running out of layers counts as a difference.
  for (size_t i = 0; i < sizes.size(); ++i, layer = layer->next()) {
    if (layer == nullptr || (layer->is_set & kSizeSetBit) == 0) return false;
    const LayerSize& size = sizes[i];
    if (static_cast<int32_t>((layer->bits & kSizeKindMask) >> kSizeKindShift) != size.kind ||
        !(layer->width == size.width) || !(layer->height == size.height)) {
      return false;
    }
  }
  // A leftover layer with its bit set would still be read as a further size, so it counts as a
  // difference too.
  for (; layer != nullptr; layer = layer->next()) {
    if ((layer->is_set & kSizeSetBit) != 0) return false;
  }
  return true;
}

void SetLayerSizes(int32_t property, ComputedStyle* style, const LayerSizeVector& sizes) {
  const LayerRecord* current = FirstLayerOf(property, *style);
  // Unchanged sizes leave the shared group alone.
  if (current == nullptr || HoldsSizes(current, sizes)) return;
  // The chain read above is const and only served the comparison; the one to write to is fetched
  // through the style's data access for the group that holds it.
  LayerRecord* layer = nullptr;
  bool mask = false;
  switch (property) {
    case kPropertyBackgroundSize:
      layer = &runtime_base::StyleDataRef::Access80(style)->first;
      break;
    case kPropertyWebkitMaskSize:
      layer = &runtime_base::StyleDataRef::Access(style)->mask_layers;
      mask = true;
      break;
    default:
      return;
  }
  LayerRecord* last = nullptr;
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Cannot happen on the first pass, since layer then points at the group's own first record;
    // last is therefore set before it is used.
    if (layer == nullptr) {
      // A new layer of the chain's kind: mask layers start with their own origin and operator.
      layer = last->AppendLayer();
      style_appliers::InitializeLayer(layer, mask);
    }
    const LayerSize& size = sizes[i];
    // Clears the two kind bits and puts in the new ones, leaving the rest of the word as it was.
    layer->bits = (layer->bits & ~kSizeKindMask) |
                  ((static_cast<uint32_t>(size.kind) << kSizeKindShift) & kSizeKindMask);
    layer->width = size.width;
    layer->height = size.height;
    layer->is_set |= kSizeSetBit;
    last = layer;
    layer = layer->next();
  }
  // Layers past the new sizes stay in the chain because other properties may use them. Clearing
  // the bit is enough for GetLayerSizes to stop there, even though the old width and height
  // remain.
  for (; layer != nullptr; layer = layer->next()) layer->is_set &= ~kSizeSetBit;
}

// --- Conversions ---

ConvertedValue ConvertLayerSizes(const LayerSizeVector& sizes, float zoom) {
  EntryCollector entries;
  // The loop runs over entries, not layers: i / 2 picks the layer, and an even i means width. A
  // contain layer followed by one of 10px by auto gives contain, contain, length, auto.
  for (size_t i = 0; i < 2 * sizes.size(); ++i) {
    const LayerSize& size = sizes[i / 2];
    switch (size.kind) {
      case LayerSize::kContain:
        entries.Add(KeywordEntry(kKeywordContain));
        break;
      case LayerSize::kCover:
        entries.Add(KeywordEntry(kKeywordCover));
        break;
      case LayerSize::kExplicit: {
        const Length& side = i % 2 == 0 ? size.width : size.height;
        if (side.type() == LengthType::kAuto) {
          entries.Add(KeywordEntry(kKeywordAuto));
        } else {
          entries.Add(LengthEntry(LengthMixing::ConvertLength(side, zoom)));
        }
        break;
      }
      default:
        // A kind without an entry form makes the whole conversion fail.
        return {};
    }
  }
  return entries.Finish();
}

ConvertedValue ConvertLayerSizeValue(const StyleValue& value) {
  // A value that is no list stands for a list of itself alone.
  std::vector<const StyleValue*> items;
  if (value.IsA(StyleValueClass::kList)) {
    const auto& list = static_cast<const StyleValueList&>(value);
    for (uint32_t i = 0; i < list.size(); ++i) items.push_back(list.item(i));
  } else {
    items.push_back(&value);
  }
  EntryCollector entries;
  for (size_t i = 0; i < 2 * items.size(); ++i) {
    const StyleValue* item = items[i / 2];
    // A missing item fails the whole list, as skipping it would move the later sizes to the wrong
    // layers.
    if (item == nullptr) return {};
    if (item->IsA(StyleValueClass::kPair)) {
      const auto& pair = static_cast<const StyleValuePair&>(*item);
      entries.Add(ConvertMember(i % 2 == 0 ? pair.first() : pair.second()));
      continue;
    }
    if (item->IsA(StyleValueClass::kIdentifier)) {
      // A lone keyword is visited for both i values of its item and so fills both entries, which
      // is what CreateLayerSize expects of contain and cover.
      entries.Add(KeywordEntry(static_cast<const IdentifierStyleValue&>(*item).keyword()));
      continue;
    }
    if (!item->IsA(StyleValueClass::kNumeric)) return {};
    // Note: a lone length is the width; the height it leaves is auto, as the computed size has
    // it, so the two ends of an animation agree with the sizes that are not animated.
    entries.Add(i % 2 == 0 ? ConvertMember(item) : KeywordEntry(kKeywordAuto));
  }
  return entries.Finish();
}

// Copies the shape of the underlying list: keywords stay, and lengths become neutral ones that add
// nothing. A neutral end thus has the same keywords as the underlying value and can be composited
// onto it.
ConvertedValue CreateNeutralLayerSizes(const FixedPartList& parts) {
  EntryCollector entries;
  for (size_t i = 0; i < parts.size(); ++i) {
    int32_t keyword = KeywordOf(parts.Get(i));
    if (keyword < 0) return {};
    if (keyword != 0) {
      entries.Add(KeywordEntry(keyword));
    } else {
      entries.Add({LengthMixing::CreateNeutral(), LayerSizeItemPart::Create(0)});
    }
  }
  return entries.Finish();
}

LayerSize CreateLayerSize(const MixValue& width, const LayerSizeItemPart* width_part,
                          const MixValue& height, const LayerSizeItemPart* height_part,
                          const LengthConversionData& data) {
  LayerSize size;
  // The width's part alone decides on contain or cover, because the conversions write such a
  // keyword to both entries. The lengths then keep their defaults.
  int32_t keyword = width_part != nullptr ? width_part->keyword() : -1;
  if (keyword == kKeywordContain || keyword == kKeywordCover) {
    size.kind = keyword == kKeywordContain ? LayerSize::kContain : LayerSize::kCover;
    return size;
  }
  size.kind = LayerSize::kExplicit;
  size.width = CreateSide(width, width_part, data);
  size.height = CreateSide(height, height_part, data);
  return size;
}

// --- Entry rules ---

ConvertedPair MergeLayerSizeEntries(ConvertedValue start, ConvertedValue end) {
  // Two lengths or two equal keywords merge; auto against a length, or contain against cover,
  // gives an empty pair because there is nothing halfway between them.
  if (!KeywordsMatch(start.fixed.get(), end.fixed.get())) return {};
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

bool LayerSizeItemPartsMatch(const FixedPart* a, const FixedPart* b) { return KeywordsMatch(a, b); }

void CompositeLayerSizeEntry(std::unique_ptr<MixValue>& underlying_mix,
                             base::RefPtr<FixedPart>& underlying_fixed, double underlying_fraction,
                             const MixValue& value, const FixedPart* value_fixed) {
  const LayerSizeItemPart* value_part = ItemPartOf(value_fixed);
  const LayerSizeItemPart* underlying_part = ItemPartOf(underlying_fixed.get());
  // Only a length changes the underlying entry. For a keyword there are no numbers to add, so the
  // entry stays as it is.
  if (value_part == nullptr || value_part->keyword() != 0 || underlying_part == nullptr) return;
  // The inner part is held by its own reference while the lengths are composited, then wrapped in
  // a new entry part, as CompositeItem may put another part in its place.
  base::RefPtr<FixedPart> inner(const_cast<FixedPart*>(underlying_part->inner()));
  LengthMixing::CompositeItem(underlying_mix, inner, underlying_fraction, value,
                              value_part->inner());
  underlying_fixed = LayerSizeItemPart::Create(0, std::move(inner));
}

// --- Guards ---

bool UnderlyingLayerSizeGuard::IsStillValid(const InterpolationContext&,
                                            const ConvertedValue& underlying) const {
  const FixedPartList* stored = PartListOf(parts_.get());
  const FixedPartList* current = underlying ? PartListOf(underlying.fixed.get()) : nullptr;
  // Neutral conversion depends only on the number of entries and their keywords, so only these are
  // compared. A change from 10px to 20px underneath keeps the cache valid; a change from 10px to
  // auto does not.
  if (stored == nullptr || current == nullptr || stored->size() != current->size()) return false;
  for (size_t i = 0; i < stored->size(); ++i) {
    if (!KeywordsMatch(stored->Get(i), current->Get(i))) return false;
  }
  return true;
}

bool InheritedLayerSizeGuard::IsStillValid(const InterpolationContext& context,
                                           const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  if (parent == nullptr) return false;
  // Reads the parent's sizes afresh and compares them with those stored at conversion time.
  return LayerSizeVector::Equals(sizes_, GetLayerSizes(property_, *parent));
}

// --- LayerSizeListInterpolator ---

ConvertedValue LayerSizeListInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                         ConversionGuardList& guards) const {
  const FixedPartList* parts = underlying ? PartListOf(underlying.fixed.get()) : nullptr;
  if (parts == nullptr) return {};
  // Added before converting, so the dependence on the underlying parts is recorded whether or not
  // the conversion succeeds.
  guards.push_back(std::make_unique<UnderlyingLayerSizeGuard>(underlying.fixed));
  return CreateNeutralLayerSizes(*parts);
}

ConvertedValue LayerSizeListInterpolator::ConvertInitial(const StyleResolutionState&,
                                                         ConversionGuardList&) const {
  // The initial style does not vary with the element, so no guard is needed, and its lengths are
  // taken at zoom 1.
  return ConvertLayerSizes(GetLayerSizes(PropertyIdOfKey(), ComputedStyle::InitialStyle()), 1);
}

ConvertedValue LayerSizeListInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                         ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  LayerSizeVector sizes = GetLayerSizes(PropertyIdOfKey(), *parent);
  // The guard is given the same sizes that are converted below, so it tests exactly what the
  // result was built from.
  guards.push_back(std::make_unique<InheritedLayerSizeGuard>(PropertyIdOfKey(), sizes));
  // The zoom comes from the style being built, not from the parent, with 1 standing in when there
  // is no style yet.
  float zoom = state.style() != nullptr ? state.style()->EffectiveZoom() : 1;
  return ConvertLayerSizes(sizes, zoom);
}

ConvertedValue LayerSizeListInterpolator::ConvertValue(const StyleValue& value,
                                                       const StyleResolutionState*,
                                                       ConversionGuardList&) const {
  // Uses neither the state nor the guards: the result follows from the value alone.
  return ConvertLayerSizeValue(value);
}

ConvertedPair LayerSizeListInterpolator::MergeSingles(ConvertedValue start,
                                                      ConvertedValue end) const {
  // Lists of different lengths are matched by repeating them. Each has an even number of entries,
  // so repetition keeps widths against widths and heights against heights.
  return ListMixing::MergeSingles(std::move(start), std::move(end), ListMixing::kRepeat,
                                  MergeLayerSizeEntries);
}

ConvertedValue LayerSizeListInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ConvertLayerSizes(GetLayerSizes(PropertyIdOfKey(), style), style.EffectiveZoom());
}

void LayerSizeListInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                          const ConvertedValue& value, double) const {
  // Passes itself along as the interpolator for the slot, and lets entries combine only where
  // their keywords match.
  ListMixing::Composite(slot, underlying_fraction, this, value, ListMixing::kRepeat,
                        LayerSizeItemPartsMatch, CompositeLayerSizeEntry);
}

void LayerSizeListInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                             StyleResolutionState& state) const {
  const FixedPartList* parts = PartListOf(fixed);
  // Each of these checks leaves the style untouched; the sizes must agree because both lists are
  // read with the same index below.
  if (parts == nullptr || !mix.IsList() || state.style() == nullptr) return;
  const MixList& list = mix.AsList();
  if (parts->size() != list.size()) return;
  LayerSizeVector sizes;
  // Two entries make one layer, so layer 1 is built from entries 2 and 3.
  sizes.Resize(list.size() / 2);
  for (size_t i = 0; i < sizes.size(); ++i) {
    sizes[i] = CreateLayerSize(list.Get(2 * i), ItemPartOf(parts->Get(2 * i)), list.Get(2 * i + 1),
                               ItemPartOf(parts->Get(2 * i + 1)), state.conversion_data());
  }
  // Written in one go after all sizes are built, so the comparison with the current layers sees
  // the complete list.
  SetLayerSizes(PropertyIdOfKey(), state.style(), sizes);
}

}  // namespace engine
