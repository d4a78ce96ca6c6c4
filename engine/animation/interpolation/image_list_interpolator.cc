/*
 * Animates the image lists of background and mask layers by reading a layer chain into a list,
 * mixing it item by item and writing the result back to the chain. A converted list keeps numbers
 * and image parts in two lists matched by index, and a single item that does not convert fails the
 * whole list. The work on each item is left to the single-image functions, while this code handles
 * lengths, layers and guards. Neutral and inherit conversions add a guard that later tells whether
 * their source still shows the same images.
 */
#include "engine/animation/interpolation/image_list_interpolator.h"

#include <memory>
#include <utility>

#include "engine/animation/interpolation/image_interpolator.h"
#include "engine/animation/interpolation/list_mixing.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_group_access.h"
#include "runtime_base/style/style_layers.h"

namespace engine {

using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::LayerRecord;

namespace {

constexpr uint16_t kImageSetBit = LayerFieldBit(LayerField::kImage);

// Gives read access only; SetLayerImages reaches the same layers through StyleDataRef in order to
// write. Null for another property makes the loop in GetLayerImages end at once.
const LayerRecord* FirstLayerOf(int32_t property, const ComputedStyle& style) {
  switch (property) {
    case kPropertyBackgroundImage:
      return &style.layers().first;
    case kPropertyWebkitMaskImage:
      return &style.extra().mask_layers;
    default:
      return nullptr;
  }
}

// The tag check has to come before the cast. Null means either no part at all or a part of another
// kind, and callers treat both alike.
const FixedPartList* PartListOf(const FixedPart* part) {
  if (part == nullptr || part->KindTag() != FixedPartList::Tag()) return nullptr;
  return static_cast<const FixedPartList*>(part);
}

// Collects converted items; one that did not convert fails the whole list.
class ItemCollector {
 public:
  void Add(ConvertedValue item) {
    // Failure sticks: once one item is empty, later good items are dropped too, so the two vectors
    // stay equal in length.
    if (!item) failed_ = true;
    if (failed_) return;
    numbers_.push_back(std::move(item.mix));
    parts_.push_back(std::move(item.fixed));
  }
  ConvertedValue Finish() {
    if (failed_) return {};
    // Moves the collected items out, so a collector can be finished only once.
    return {std::make_unique<MixList>(std::move(numbers_)),
            FixedPartList::Create(std::move(parts_))};
  }

 private:
  std::vector<std::unique_ptr<MixValue>> numbers_;
  std::vector<base::RefPtr<FixedPart>> parts_;
  bool failed_ = false;
};

}  // namespace

// --- Style access ---

std::vector<runtime_base::StyleImage*> GetLayerImages(int32_t property,
                                                      const ComputedStyle& style) {
  std::vector<runtime_base::StyleImage*> images;
  // The walk stops at the first layer without the image bit, even if more layers follow. With bits
  // on, on, off the result has two entries, and a marked layer with a null image still counts as
  // one.
  for (const LayerRecord* layer = FirstLayerOf(property, style);
       layer != nullptr && (layer->is_set & kImageSetBit) != 0; layer = layer->next()) {
    images.push_back(layer->image);
  }
  return images;
}

void SetLayerImages(int32_t property, ComputedStyle* style,
                    const std::vector<runtime_base::StyleImage*>& images) {
  LayerRecord* layer = nullptr;
  bool mask = false;
  switch (property) {
    case kPropertyBackgroundImage:
      layer = &runtime_base::StyleDataRef::Access80(style)->first;
      break;
    case kPropertyWebkitMaskImage:
      layer = &runtime_base::StyleDataRef::Access(style)->mask_layers;
      mask = true;
      break;
    default:
      return;
  }
  LayerRecord* last = nullptr;
  for (runtime_base::StyleImage* image : images) {
    // The first layer is a member of the style's own data and so never null, which means `last` is
    // set by the time a layer has to be appended. Three images on a chain of two layers append
    // one.
    if (layer == nullptr) {
      // A new layer of the chain's kind: mask layers start with their own origin and operator.
      layer = last->AppendLayer();
      style_appliers::InitializeLayer(layer, mask);
    }
    layer->image = image;
    layer->is_set |= kImageSetBit;
    last = layer;
    layer = layer->next();
  }
  // Surplus layers stay in the chain, as other properties may still use them. Clearing the bit is
  // what makes GetLayerImages stop here: one image written over three layers reads back as one.
  for (; layer != nullptr; layer = layer->next()) {
    layer->image = nullptr;
    layer->is_set &= ~kImageSetBit;
  }
}

// --- Guards ---

bool UnderlyingImageListGuard::IsStillValid(const InterpolationContext&,
                                            const ConvertedValue& underlying) const {
  const FixedPartList* then = underlying_ ? PartListOf(underlying_.fixed.get()) : nullptr;
  const FixedPartList* now = underlying ? PartListOf(underlying.fixed.get()) : nullptr;
  // An empty image list carries no part list, so two empty lists meet here as null and null and
  // count as unchanged.
  if (then == nullptr || now == nullptr) return then == nullptr && now == nullptr;
  if (then->size() != now->size()) return false;
  for (size_t i = 0; i < then->size(); ++i) {
    // Only the images are compared, by value and position; the numbers beside them play no part.
    const ImagePairPart* a = ImagePairPart::From(then->Get(i));
    const ImagePairPart* b = ImagePairPart::From(now->Get(i));
    if (a == nullptr || b == nullptr || !ImagePairPart::Equals(*a, *b)) return false;
  }
  return true;
}

InheritedImageListGuard::InheritedImageListGuard(
    int32_t property, const std::vector<runtime_base::StyleImage*>& images)
    : property_(property) {
  images_.reserve(images.size());
  for (runtime_base::StyleImage* image : images) {
    // The root handle takes a non-const image, hence the cast; the guard itself does not modify
    // it.
    images_.emplace_back(const_cast<ComputedImage*>(ComputedImageOfSlot(image)));
  }
}

bool InheritedImageListGuard::IsStillValid(const InterpolationContext& context,
                                           const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  if (parent == nullptr) return false;
  std::vector<runtime_base::StyleImage*> now = GetLayerImages(property_, *parent);
  if (now.size() != images_.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    // Compares objects and not values, so an equal url held by another image object ends the
    // guard. The handles keep the old images alive, so a new image cannot turn up at an old
    // address and pass for one of them.
    if (now[i] != ToImageSlot(images_[i].Get())) return false;
  }
  return true;
}

// --- ImageListInterpolator ---

ConvertedValue ImageListInterpolator::ConvertImages(
    const std::vector<runtime_base::StyleImage*>& images) {
  if (images.empty()) return {std::make_unique<MixList>(), nullptr};
  ItemCollector items;
  // Generated images are refused, and an empty slot does not convert, so the layers url, none, url
  // give no value at all.
  for (runtime_base::StyleImage* image : images) items.Add(ConvertStyleImage(image, false));
  return items.Finish();
}

ConvertedValue ImageListInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                     ConversionGuardList& guards) const {
  // A converted value owns its numbers, so the guard needs a clone of its own beside the one
  // returned.
  guards.push_back(std::make_unique<UnderlyingImageListGuard>(underlying.Clone()));
  return underlying.Clone();
}

ConvertedValue ImageListInterpolator::ConvertInitial(const StyleResolutionState&,
                                                     ConversionGuardList&) const {
  // The initial layers carry no images, which do not convert.
  return {};
}

ConvertedValue ImageListInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                     ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  std::vector<runtime_base::StyleImage*> images =
      GetLayerImages(PropertyIdOfKey(), *state.parent_style());
  // The guard is added before the conversion and stays even if that fails, so a failed result is
  // also tied to the parent images it came from.
  guards.push_back(std::make_unique<InheritedImageListGuard>(PropertyIdOfKey(), images));
  return ConvertImages(images);
}

ConvertedValue ImageListInterpolator::ConvertValue(const StyleValue& value,
                                                   const StyleResolutionState*,
                                                   ConversionGuardList&) const {
  if (value.IsA(StyleValueClass::kIdentifier) &&
      static_cast<const IdentifierStyleValue&>(value).keyword() == kKeywordNone) {
    return {};
  }
  // A value that is no list stands for a list of itself alone.
  std::vector<const StyleValue*> values;
  // The cast relies on the list classes being those ordered from kList upwards.
  if (value.value_class() >= StyleValueClass::kList) {
    const auto& list = static_cast<const StyleValueList&>(value);
    for (uint32_t i = 0; i < list.size(); ++i) values.push_back(list.item(i));
  } else {
    values.push_back(&value);
  }
  ItemCollector items;
  for (const StyleValue* item : values) {
    // Only plain images are list items: none or a generated image fails the list.
    if (item == nullptr || !item->IsA(StyleValueClass::kImage)) return {};
    items.Add(ConvertImageValue(*item, false));
  }
  return items.Finish();
}

ConvertedPair ImageListInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  // Repeating lets unequal lengths merge: 2 and 3 images give 6 pairs, where pair 4 joins start
  // image 0 with end image 1. Each pair is then merged as two single images.
  return ListMixing::MergeSingles(std::move(start), std::move(end), ListMixing::kRepeat,
                                  ImageInterpolator::MergeSingleImages);
}

ConvertedValue ImageListInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  // A style whose first layer lacks the image bit gives an empty list here, not a failed
  // conversion.
  return ConvertImages(GetLayerImages(PropertyIdOfKey(), style));
}

void ImageListInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                         StyleResolutionState& state) const {
  if (!mix.IsList() || state.style() == nullptr) return;
  const MixList& numbers = mix.AsList();
  const FixedPartList* parts = PartListOf(fixed);
  // An empty list may come without parts; any other list has one part per number.
  if (parts == nullptr ? numbers.size() != 0 : parts->size() != numbers.size()) return;
  std::vector<runtime_base::StyleImage*> images;
  images.reserve(numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    // `parts` can be null only when there are no numbers, and then this loop does not run.
    const ImagePairPart* part = ImagePairPart::From(parts->Get(i));
    // Returning here leaves the style untouched, because nothing is written until every item has
    // been resolved.
    if (part == nullptr || !numbers.Get(i).IsNumber()) return;
    images.push_back(ToImageSlot(
        ResolveImage(PropertyIdOfKey(), numbers.Get(i).AsNumber().value(), *part, state)));
  }
  // Runs for an empty list too, which clears the image and the bit on every layer of the property.
  SetLayerImages(PropertyIdOfKey(), state.style(), images);
}

}  // namespace engine
