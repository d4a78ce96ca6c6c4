/*
 * Converts the four-sided border and mask image widths and outsets to a list of four mixable
 * entries, and writes mixed lists back to a style. Each side is classed as number, auto or length,
 * and these kinds travel beside the entries in the fixed part. Merging and adding demand equal
 * kinds on all four sides, so an entry can be read according to its kind without asking for its
 * type first. Both conversion paths, from parsed values and from style quads, must therefore class
 * a side exactly as they build its entry. Entries are in the order top, right, bottom, left, and
 * the side table maps them to the quad's own indices.
 */
#include "engine/animation/interpolation/image_side_quad_interpolator.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "engine/animation/interpolation/edge_image_data_access.h"
#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

using runtime_base::ImageSide;
using runtime_base::ImageSideQuad;
using runtime_base::Length;

namespace {

// The quad side of each list position: top, right, bottom, left.
constexpr int kListSides[4] = {runtime_base::kTopSide, runtime_base::kRightSide,
                               runtime_base::kBottomSide, runtime_base::kLeftSide};

// Percentages and lengths are numeric values too, so the unit decides. They fail here and are left
// to the length conversion.
bool IsNumberItem(const StyleValue& item) {
  if (!item.IsA(StyleValueClass::kNumeric)) return false;
  const int32_t unit = To<NumericStyleValue>(item).UnitType();
  return unit == kUnitNumber || unit == kUnitInteger;
}

bool IsAutoItem(const StyleValue& item) {
  return item.IsA(StyleValueClass::kIdentifier) &&
         To<IdentifierStyleValue>(item).keyword() == kKeywordAuto;
}

// The four items of a quad value; null for any other value or a quad with an empty side.
const QuadStyleValue* QuadOf(const StyleValue& value) {
  if (!value.IsA(StyleValueClass::kQuad)) return nullptr;
  const auto& quad = To<QuadStyleValue>(value);
  // Checking all four sides here lets callers dereference any side of the returned quad.
  for (int i = 0; i < 4; ++i) {
    if (quad.side(i) == nullptr) return nullptr;
  }
  return &quad;
}

// Whether `entry` has the shape of a length mix list.
bool IsLengthMix(const MixValue& entry) {
  // The size check also turns away the empty list that stands for auto.
  return entry.IsList() && entry.AsList().size() == LengthComponentCount;
}

const ImageSideKindsPart* KindsPartOf(const ConvertedValue& value) {
  // An empty value and a value with another kind of fixed part both give null, so callers need a
  // single test before they use the mix as a list of four.
  return value ? ImageSideKindsPart::From(value.fixed.get()) : nullptr;
}

bool IsMaskQuad(int32_t property) {
  return property == kPropertyWebkitMaskBoxImageWidth ||
         property == kPropertyWebkitMaskBoxImageOutset;
}

}  // namespace

// --- ImageSideKindsPart ---

ImageSideKindsPart::ImageSideKindsPart(const ImageSideKinds& kinds,
                                       std::vector<base::RefPtr<FixedPart>> parts)
    : kinds_(kinds), parts_(std::move(parts)) {
  // Exactly four parts are kept whatever was passed in, so that part() may be called with any
  // index from 0 to 3. Missing ones become null.
  parts_.resize(4);
}

const void* ImageSideKindsPart::Tag() {
  // The address of this static is the tag; its value does not matter. It must be one object for
  // the whole program for the comparison in From() to work.
  static const char kMarker = 0;
  return &kMarker;
}

const ImageSideKindsPart* ImageSideKindsPart::From(const FixedPart* part) {
  // The tag has to match before the cast, since static_cast does not check the real type.
  if (part == nullptr || part->KindTag() != Tag()) return nullptr;
  return static_cast<const ImageSideKindsPart*>(part);
}

// --- Style access ---

const ImageSideQuad& GetImageSideQuad(int32_t property, const runtime_base::ComputedStyle& style) {
  switch (property) {
    case kPropertyBorderImageWidth:
      return ReadEdgeImageData(style, false).widths;
    case kPropertyBorderImageOutset:
      return ReadEdgeImageData(style, false).outsets;
    case kPropertyWebkitMaskBoxImageWidth:
      return ReadEdgeImageData(style, true).widths;
    case kPropertyWebkitMaskBoxImageOutset:
      return ReadEdgeImageData(style, true).outsets;
    default:
      // The result is a reference, so even an unknown property needs a quad that outlives the
      // call. The initial style provides one.
      return ReadEdgeImageData(runtime_base::ComputedStyle::InitialStyle(), false).outsets;
  }
}

void SetImageSideQuad(int32_t property, runtime_base::ComputedStyle* style,
                      const ImageSideQuad& quad) {
  const bool widths =
      property == kPropertyBorderImageWidth || property == kPropertyWebkitMaskBoxImageWidth;
  switch (property) {
    case kPropertyBorderImageWidth:
    case kPropertyBorderImageOutset:
      // Returns before asking for a writable record, so an unchanged border quad leaves the record
      // shared with copies of the style.
      if (ImageSideQuad::Equals(GetImageSideQuad(property, *style), quad)) return;
      break;
    case kPropertyWebkitMaskBoxImageWidth:
    case kPropertyWebkitMaskBoxImageOutset:
      break;
    default:
      // Without this return an unknown property would reach the write below and change the border
      // image's outsets.
      return;
  }
  runtime_base::EdgeImageData* record = WritableEdgeImageData(style, IsMaskQuad(property));
  // Only one member of the record is assigned; its other quad keeps its value.
  ImageSideQuad::Assign(widths ? &record->widths : &record->outsets, quad);
}

ImageSideKinds ImageSideKindsOfValue(const StyleValue& value) {
  // Length is the starting kind and stays for every item that is neither a number nor auto. A
  // value that is not a full quad therefore gives four lengths, which does not mean that it
  // converts.
  ImageSideKinds kinds{kImageSideLength, kImageSideLength, kImageSideLength, kImageSideLength};
  const QuadStyleValue* quad = QuadOf(value);
  if (quad == nullptr) return kinds;
  for (int i = 0; i < 4; ++i) {
    const StyleValue& item = *quad->side(i);
    if (IsNumberItem(item)) {
      kinds[i] = kImageSideNumber;
    } else if (IsAutoItem(item)) {
      kinds[i] = kImageSideAuto;
    }
  }
  return kinds;
}

ImageSideKinds ImageSideKindsOfQuad(const ImageSideQuad& quad) {
  ImageSideKinds kinds;
  for (int i = 0; i < 4; ++i) {
    // The loop counts list positions and the quad is indexed by side constants, so the lookup must
    // go through the table to keep the kinds in list order.
    const ImageSide& side = quad[kListSides[i]];
    // The number test comes first because a number side also carries a length, which says nothing
    // about its kind.
    if (side.kind == 1) {
      kinds[i] = kImageSideNumber;
    } else if (side.length.IsAuto()) {
      kinds[i] = kImageSideAuto;
    } else {
      kinds[i] = kImageSideLength;
    }
  }
  return kinds;
}

// --- Guards ---

bool UnderlyingImageSideKindsGuard::IsStillValid(const InterpolationContext&,
                                                 const ConvertedValue& underlying) const {
  const ImageSideKindsPart* part = KindsPartOf(underlying);
  // Only the kinds are compared: with "1 10px auto 2" as the origin, "7 1em auto 3" still holds,
  // and "7 1 auto 3" does not. A missing underlying value does not hold either.
  return part != nullptr && part->kinds() == kinds_;
}

bool InheritedImageSideKindsGuard::IsStillValid(const InterpolationContext& context,
                                                const ConvertedValue&) const {
  // Without a parent there is nothing to compare with, so the conversion counts as outdated.
  if (context.state == nullptr || context.state->parent_style() == nullptr) return false;
  return ImageSideKindsOfQuad(GetImageSideQuad(property_, *context.state->parent_style())) ==
         kinds_;
}

// --- ImageSideQuadInterpolator ---

ConvertedValue ImageSideQuadInterpolator::ConvertQuad(const ImageSideQuad& quad, float zoom) {
  const ImageSideKinds kinds = ImageSideKindsOfQuad(quad);
  // For "1 10px auto 2" the entries become the number 1, a length list, an empty list and the
  // number 2.
  auto list = std::make_unique<MixList>(4);
  std::vector<base::RefPtr<FixedPart>> parts(4);
  for (int i = 0; i < 4; ++i) {
    const ImageSide& side = quad[kListSides[i]];
    switch (kinds[i]) {
      case kImageSideNumber:
        list->Set(i, std::make_unique<MixNumber>(side.number));
        break;
      case kImageSideAuto:
        // Auto has nothing to mix. The empty list fills its place so that the later sides keep
        // their positions.
        list->Set(i, std::make_unique<MixList>());
        break;
      default: {
        // Style lengths are held zoomed, so 20 pixels at zoom 2 are converted as 10.
        ConvertedValue length = LengthMixing::ConvertLength(side.length, zoom);
        // One length that cannot be mixed rejects the whole quad, since the four sides are only
        // handled together.
        if (!length) return {};
        list->Set(i, std::move(length.mix));
        parts[i] = std::move(length.fixed);
        break;
      }
    }
  }
  return {std::move(list), base::MakeRefCounted<ImageSideKindsPart>(kinds, std::move(parts))};
}

ConvertedValue ImageSideQuadInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                         ConversionGuardList& guards) const {
  const ImageSideKindsPart* part = KindsPartOf(underlying);
  if (part == nullptr) return {};
  guards.push_back(std::make_unique<UnderlyingImageSideKindsGuard>(part->kinds()));
  // Adding the neutral value must leave the underlying one as it is, so its amounts are zero: an
  // underlying 7 plus 0 stays 7. The fixed part is shared, which gives both values the same kinds.
  return {underlying.mix->CloneAndZero(), underlying.fixed};
}

ConvertedValue ImageSideQuadInterpolator::ConvertInitial(const StyleResolutionState&,
                                                         ConversionGuardList&) const {
  // The zoom is 1 because the quad comes from the initial style, and no guard is added because the
  // state is not consulted.
  return ConvertQuad(
      GetImageSideQuad(PropertyIdOfKey(), runtime_base::ComputedStyle::InitialStyle()), 1);
}

ConvertedValue ImageSideQuadInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                         ConversionGuardList& guards) const {
  const runtime_base::ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  const ImageSideQuad& quad = GetImageSideQuad(PropertyIdOfKey(), *parent);
  // Added before the quad is converted, so that a conversion that then fails has its guard as
  // well.
  guards.push_back(std::make_unique<InheritedImageSideKindsGuard>(PropertyIdOfKey(),
                                                                  ImageSideKindsOfQuad(quad)));
  // The parent's own zoom is the one that scaled these lengths, so it is the one to take out
  // again, whatever the zoom of the child.
  return ConvertQuad(quad, parent->EffectiveZoom());
}

ConvertedValue ImageSideQuadInterpolator::ConvertValue(const StyleValue& value,
                                                       const StyleResolutionState*,
                                                       ConversionGuardList&) const {
  const QuadStyleValue* quad = QuadOf(value);
  if (quad == nullptr) return {};
  auto list = std::make_unique<MixList>(4);
  std::vector<base::RefPtr<FixedPart>> parts(4);
  for (int i = 0; i < 4; ++i) {
    const StyleValue& item = *quad->side(i);
    // Must be tested before the length conversion, because plain numbers are numeric values as
    // well and have to stay numbers.
    if (IsNumberItem(item)) {
      // A calculation is evaluated; a non-negative one that comes out below 0 gives 0.
      list->Set(i, std::make_unique<MixNumber>(To<NumericStyleValue>(item).DoubleValue()));
    } else if (IsAutoItem(item)) {
      list->Set(i, std::make_unique<MixList>());
    } else {
      ConvertedValue length = LengthMixing::ConvertNumeric(item);
      // An item that is neither number nor auto and does not convert as a length ends the
      // conversion for all four sides.
      if (!length) return {};
      list->Set(i, std::move(length.mix));
      parts[i] = std::move(length.fixed);
    }
  }
  // The kinds come from a second pass that uses the same two item tests as the loop, in the same
  // order. A new kind of side has to be added in both places.
  return {std::move(list),
          base::MakeRefCounted<ImageSideKindsPart>(ImageSideKindsOfValue(value), std::move(parts))};
}

ConvertedPair ImageSideQuadInterpolator::MergeSingles(ConvertedValue start,
                                                      ConvertedValue end) const {
  const ImageSideKindsPart* from = KindsPartOf(start);
  const ImageSideKindsPart* to = KindsPartOf(end);
  // A single differing side is enough to refuse the pair: "1 2 3 4" does not merge with "10px 2 3
  // 4", although three sides agree.
  if (from == nullptr || to == nullptr || from->kinds() != to->kinds()) return {};
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

// Takes out the zoom of the style itself, so the result can be mixed with values converted from
// unzoomed text.
ConvertedValue ImageSideQuadInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ConvertQuad(GetImageSideQuad(PropertyIdOfKey(), style), style.EffectiveZoom());
}

void ImageSideQuadInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                          const ConvertedValue& value, double) const {
  const ImageSideKindsPart* under = KindsPartOf(UnderlyingSlot::Value(slot));
  const ImageSideKindsPart* part = KindsPartOf(value);
  if (under == nullptr || part == nullptr || under->kinds() != part->kinds()) {
    // Sides of different kinds cannot be added, so the new value takes the place of the underlying
    // one as a whole.
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  // Requested only once it is certain that the sides will be added. The value the slot was given
  // may be cached elsewhere and must not change.
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  MixList& list = own.mix->AsList();
  const MixList& added = value.mix->AsList();
  // Lengths may take a percentage from the added value, so the sides' parts are rebuilt.
  std::vector<base::RefPtr<FixedPart>> parts = under->parts();
  const ImageSideKinds kinds = under->kinds();
  for (size_t i = 0; i < 4; ++i) {
    switch (kinds[i]) {
      case kImageSideNumber:
        // The underlying number is scaled and the added one is taken in full: 1 at fraction 1 plus
        // 2 gives 3.
        list.Get(i).ScaleAndAdd(underlying_fraction, added.Get(i));
        break;
      case kImageSideLength: {
        // The entry is taken out of the list because the length code may replace the object as
        // well as its part. It has to be put back below, or the side would be left without an
        // entry.
        std::unique_ptr<MixValue> entry = list.Take(i);
        LengthMixing::CompositeItem(entry, parts[i], underlying_fraction, added.Get(i),
                                    part->part(i));
        list.Set(i, std::move(entry));
        break;
      }
      default:
        break;
    }
  }
  // Fixed parts are shared by reference count, so a new one is made from the copied parts and the
  // old one is left unchanged for its other holders.
  own.fixed = base::MakeRefCounted<ImageSideKindsPart>(kinds, std::move(parts));
}

void ImageSideQuadInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                             StyleResolutionState& state) const {
  const ImageSideKindsPart* part = ImageSideKindsPart::From(fixed);
  // A value of another shape is ignored and the style keeps the quad it has.
  if (part == nullptr || !mix.IsList() || mix.AsList().size() != 4 || state.style() == nullptr) {
    return;
  }
  // The sides are gathered here and written together at the end, so that the early return for a
  // malformed length leaves no half-written quad.
  ImageSide sides[4];
  for (size_t i = 0; i < 4; ++i) {
    const MixValue& entry = mix.AsList().Get(i);
    ImageSide& side = sides[i];
    switch (part->kinds()[i]) {
      case kImageSideNumber: {
        // An entry that is not a number is read as 0 and does not stop the other sides.
        double n = entry.IsNumber() ? entry.AsNumber().value() : 0;
        // Never below 0 (NaN included), never above the largest side number.
        side.number = n > 0 ? std::min(n, kLargestImageSideNumber) : 0;
        side.kind = 1;
        side.length = Length();
        break;
      }
      case kImageSideLength:
        if (!IsLengthMix(entry)) return;
        // Extrapolation can take a length below 0, which the non-negative range prevents: 10px to
        // 20px at fraction -2 is -10 pixels and is written as 0.
        side.length = LengthMixing::CreateLength(entry, part->part(i), state.conversion_data(),
                                                 kValueRangeNonNegative);
        break;
      default:
        side.length = Length::Auto();
        break;
    }
  }
  // The sides are passed in list order, top, right, bottom, left, which is the order Create()
  // takes.
  SetImageSideQuad(PropertyIdOfKey(), state.style(),
                   ImageSideQuad::Create(sides[0], sides[1], sides[2], sides[3]));
}

}  // namespace engine
