// The edge images: the border image and the mask box image, each one shared record in the
// style (its image, slices with the fill flag, widths, outsets and two repeat rules), set part
// by part by the longhands and as a whole by the prefixed whole-value properties.

#include "engine/css/resolver/property_applier_groups.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace style_appliers {

namespace {

using runtime_base::EdgeImageData;
using runtime_base::ImageSide;
using EdgeImageRef = runtime_base::StyleGroupRef<EdgeImageData>;

bool IsMaskBoxImageProperty(int32_t id) {
  return id == kPropertyWebkitMaskBoxImage ||
         (id >= kPropertyWebkitMaskBoxImageOutset && id <= kPropertyWebkitMaskBoxImageWidth);
}

// The border image's longhand that `id` (of either edge image) stands for: the mask box image's
// parts sit five ids above the border image's.
int32_t BorderImagePartOf(int32_t id) {
  if (id >= kPropertyWebkitMaskBoxImageOutset && id <= kPropertyWebkitMaskBoxImageWidth) {
    return id - (kPropertyWebkitMaskBoxImageOutset - kPropertyBorderImageOutset);
  }
  return id;
}

const EdgeImageRef& EdgeImageOf(const ComputedStyle& style, bool mask) {
  return mask ? style.extra().mask_image : style.box().edges.image;
}

// A private record to change: a copy of the style's (the initial record when it has none).
EdgeImageRef WritableCopyOf(const ComputedStyle& style, bool mask) {
  if (const EdgeImageRef& current = EdgeImageOf(style, mask)) {
    return EdgeImageRef::Create(*current);
  }
  EdgeImageRef record = EdgeImageRef::Create();
  runtime_base::ResetEdgeImageToInitial(EdgeImageData::MutableAccess(&record), mask);
  return record;
}

// Holds `image` in `record`, rooted in this thread's heap while the record holds it.
void SetRecordImage(EdgeImageData* record, const ComputedImage* image) {
  record->SetImage(ToImageSlot(image), &TraceStrongRoot<ComputedImage>,
                   &CurrentGcThreadData()->root_node_pool);
}

// A slice side: a percentage of the image stays one; a number, in the image's pixels, is
// rounded to a whole pixel. Negative results of a calculation are 0.
Length ConvertImageSliceSide(const StyleValue* side) {
  const NumericStyleValue* numeric = NumericOf(side);
  if (numeric == nullptr) return Length::Fixed(0);
  const double value = std::max(0.0, numeric->DoubleValue());
  if (numeric->UnitType() == kUnitPercentage) return Length::Percent(Finite(value));
  return Length::Fixed(Finite(std::round(value)));
}

// A width or outset side: auto, a number (of border widths) or a length.
ImageSide ConvertImageLength(StyleResolutionState& state, const StyleValue* side) {
  ImageSide result;
  result.length = Length::Auto();
  const NumericStyleValue* numeric = NumericOf(side);
  if (numeric == nullptr) return result;
  if (!numeric->IsCalculated() &&
      (numeric->UnitType() == kUnitNumber || numeric->UnitType() == kUnitInteger)) {
    result.kind = 1;
    result.number = std::max(0.0, numeric->DoubleValue());
    result.length = Length();
    return result;
  }
  Length length;
  if (ToLength(state, side, &length) && !length.IsNone()) result.length = length;
  return result;
}

// Quads hold their sides top, right, bottom, left; records left, right, top, bottom.
constexpr int kQuadSideOfRecordSide[4] = {3, 1, 0, 2};

bool MapImageSlices(const StyleValue* value, EdgeImageData* record) {
  if (value == nullptr || !value->IsA(StyleValueClass::kImageSlice)) return false;
  const auto& slice = To<ImageSliceValue>(*value);
  if (slice.slices() == nullptr || !slice.slices()->IsA(StyleValueClass::kQuad)) return false;
  const auto& quad = To<QuadStyleValue>(*slice.slices());
  for (int side = 0; side < 4; ++side) {
    record->slices[side] = ConvertImageSliceSide(quad.side(kQuadSideOfRecordSide[side]));
  }
  record->flags = (record->flags & ~1u) | (slice.fill() ? 1u : 0u);
  return true;
}

bool MapImageLengthQuad(StyleResolutionState& state, const StyleValue* value,
                        runtime_base::ImageSideQuad& box) {
  if (value == nullptr || !value->IsA(StyleValueClass::kQuad)) return false;
  const auto& quad = To<QuadStyleValue>(*value);
  for (int side = 0; side < 4; ++side) {
    box[side] = ConvertImageLength(state, quad.side(kQuadSideOfRecordSide[side]));
  }
  return true;
}

// The repeat rules: stretch 0, round 1, space 2, repeat (and anything else) 3; the first rule
// (bits 1-2) for the top, bottom and middle, the second (bits 3-4) for the sides.
uint32_t RepeatRuleOf(const StyleValue* value) {
  switch (KeywordOf(value)) {
    case kKeywordStretch:
      return 0;
    case kKeywordRound:
      return 1;
    case kKeywordSpace:
      return 2;
    default:
      return 3;
  }
}

bool MapImageRepeat(const StyleValue* value, EdgeImageData* record) {
  if (value == nullptr || !value->IsA(StyleValueClass::kPair)) return false;
  const auto& pair = To<StyleValuePair>(*value);
  record->flags = (record->flags & ~(0xFu << 1)) | (RepeatRuleOf(pair.first()) << 1) |
                  (RepeatRuleOf(pair.second()) << 3);
  return true;
}

// The source: none clears the image; an image value gives a placeholder until the cascade is
// done. False for a value that is no image.
bool ReadSource(StyleResolutionState& state, int32_t image_property, const StyleValue* value,
                EdgeImageData* record) {
  if (KeywordOf(value) == kKeywordNone) {
    record->SetImage(nullptr, nullptr, nullptr);
    return true;
  }
  const ComputedImage* image = state.pending_resources().GetStyleImage(image_property, *value);
  if (image == nullptr) return false;
  SetRecordImage(record, image);
  return true;
}

// Copies the part `part` (a border-image longhand) of `from` into `to`.
void CopyPart(int32_t part, const EdgeImageData& from, EdgeImageData* to) {
  switch (part) {
    case kPropertyBorderImageSource:
      to->SetImage(from.image(), &TraceStrongRoot<ComputedImage>,
                   &CurrentGcThreadData()->root_node_pool);
      return;
    case kPropertyBorderImageSlice:
      for (int side = 0; side < 4; ++side) to->slices[side] = from.slices[side];
      to->flags = (to->flags & ~1u) | (from.flags & 1u);
      return;
    case kPropertyBorderImageWidth:
      for (int side = 0; side < 4; ++side) to->widths[side] = from.widths[side];
      return;
    case kPropertyBorderImageOutset:
      for (int side = 0; side < 4; ++side) to->outsets[side] = from.outsets[side];
      return;
    default:
      to->flags = (to->flags & ~(0xFu << 1)) | (from.flags & (0xFu << 1));
      return;
  }
}

const EdgeImageData& InitialRecord(bool mask) {
  static const EdgeImageData* const initial_border = [] {
    auto* record = new EdgeImageData();
    runtime_base::ResetEdgeImageToInitial(record, false);
    return record;
  }();
  static const EdgeImageData* const initial_mask = [] {
    auto* record = new EdgeImageData();
    runtime_base::ResetEdgeImageToInitial(record, true);
    return record;
  }();
  return mask ? *initial_mask : *initial_border;
}

const EdgeImageData& RecordOrInitial(const ComputedStyle& style, bool mask) {
  const EdgeImageRef& record = EdgeImageOf(style, mask);
  return record ? *record : InitialRecord(mask);
}

// Whether the style's record (the initial one when it has none) differs from `record`.
bool Differs(const ComputedStyle& style, bool mask, const EdgeImageData& record) {
  return !(RecordOrInitial(style, mask) == record);
}

}  // namespace

void SetImageFrame(ComputedStyle& style, bool mask, EdgeImageRef record) {
  const EdgeImageRef& current = EdgeImageOf(style, mask);
  if (current == record) return;
  if (current && record && *current == *record) return;
  if (mask) {
    style.MutableExtra()->mask_image = std::move(record);
  } else {
    style.MutableBox()->edges.image = std::move(record);
  }
}

void ApplyInitialEdgeImage(StyleResolutionState& state, int32_t id) {
  ComputedStyle& style = S(state);
  const bool mask = IsMaskBoxImageProperty(id);
  if (id == kPropertyWebkitBorderImage || id == kPropertyWebkitMaskBoxImage) {
    if (!EdgeImageOf(style, mask)) return;
    return SetImageFrame(style, mask, EdgeImageRef());
  }
  EdgeImageRef record = WritableCopyOf(style, mask);
  CopyPart(BorderImagePartOf(id), InitialRecord(mask), EdgeImageData::MutableAccess(&record));
  if (Differs(style, mask, *record)) SetImageFrame(style, mask, std::move(record));
}

void ApplyInheritEdgeImage(StyleResolutionState& state, int32_t id, const ComputedStyle& parent) {
  ComputedStyle& style = S(state);
  const bool mask = IsMaskBoxImageProperty(id);
  if (id == kPropertyWebkitBorderImage || id == kPropertyWebkitMaskBoxImage) {
    return SetImageFrame(style, mask, EdgeImageOf(parent, mask));
  }
  EdgeImageRef record = WritableCopyOf(style, mask);
  CopyPart(BorderImagePartOf(id), RecordOrInitial(parent, mask),
           EdgeImageData::MutableAccess(&record));
  if (Differs(style, mask, *record)) SetImageFrame(style, mask, std::move(record));
}

// A whole edge image (-webkit-border-image, -webkit-mask-box-image): a list of a source, the
// slices (or a slash list of slices, widths and outsets) and the repeat rules. What the list
// leaves out keeps the style's current value. Fixed border image widths also set the border
// widths, as the prefixed property always did.
void SetNinePartImageFromValue(StyleResolutionState& state, int32_t id, const StyleValue* value,
                               EdgeImageRef* record) {
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return;
  const int32_t image_property = id == kPropertyWebkitBorderImage ? kPropertyBorderImageSource
                                 : id == kPropertyWebkitMaskBoxImage
                                     ? kPropertyWebkitMaskBoxImageSource
                                     : id;
  EdgeImageData* data = EdgeImageData::MutableAccess(record);
  const auto& list = To<StyleValueList>(*value);
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (item == nullptr) continue;
    if (item->IsA(StyleValueClass::kImageSlice)) {
      MapImageSlices(item, data);
    } else if (item->IsA(StyleValueClass::kList)) {
      // Slices / widths / outsets; a slice left out leaves the widths first.
      const auto& sizes = To<StyleValueList>(*item);
      uint32_t next = 0;
      if (sizes.size() > next && MapImageSlices(sizes.item(next), data)) ++next;
      if (sizes.size() > next) MapImageLengthQuad(state, sizes.item(next++), data->widths);
      if (sizes.size() > next) MapImageLengthQuad(state, sizes.item(next), data->outsets);
    } else if (item->IsA(StyleValueClass::kPair)) {
      MapImageRepeat(item, data);
    } else {
      ReadSource(state, image_property, item, data);
    }
  }
  if (id != kPropertyWebkitBorderImage) return;
  for (int side = 0; side < 4; ++side) {
    const ImageSide& width = data->widths[side];
    if (width.kind == 1 || !width.length.IsFixed()) continue;
    SetBorderEdgeWidth(S(state), side, width.length.Value());
  }
}

// A whole edge image (-webkit-border-image or -webkit-mask-box-image): the initial record filled
// from the value, stored unless it equals the style's; none is the initial record.
void ApplyValueImageFrame(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  if (value == nullptr) return;
  if (KeywordOf(value) == kKeywordNone) return ApplyInitialEdgeImage(state, id);
  ComputedStyle& style = S(state);
  const bool mask = IsMaskBoxImageProperty(id);
  EdgeImageRef record = WritableCopyOf(style, mask);
  runtime_base::ResetEdgeImageToInitial(EdgeImageData::MutableAccess(&record), mask);
  SetNinePartImageFromValue(state, id, value, &record);
  if (Differs(style, mask, *record)) SetImageFrame(style, mask, std::move(record));
}

void ApplyEdgeImageValue(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  if (value == nullptr) return;
  if (id == kPropertyWebkitBorderImage || id == kPropertyWebkitMaskBoxImage) {
    return ApplyValueImageFrame(state, id, value);
  }
  ComputedStyle& style = S(state);
  const bool mask = IsMaskBoxImageProperty(id);
  EdgeImageRef record = WritableCopyOf(style, mask);
  {
    EdgeImageData* data = EdgeImageData::MutableAccess(&record);
    bool read = false;
    switch (BorderImagePartOf(id)) {
      case kPropertyBorderImageSource:
        read = ReadSource(state, id, value, data);
        break;
      case kPropertyBorderImageSlice:
        read = MapImageSlices(value, data);
        break;
      case kPropertyBorderImageWidth:
        read = MapImageLengthQuad(state, value, data->widths);
        break;
      case kPropertyBorderImageOutset:
        read = MapImageLengthQuad(state, value, data->outsets);
        break;
      default:
        read = MapImageRepeat(value, data);
        break;
    }
    if (!read) return;
  }
  if (Differs(style, mask, *record)) SetImageFrame(style, mask, std::move(record));
}

// --- Reflections ---

void SetMaskDefaults(EdgeImageData* data) {
  ImageSide automatic;
  automatic.length = Length::Auto();
  for (int side = 0; side < 4; ++side) {
    data->slices[side] = Length::Fixed(0);
    data->widths[side] = automatic;
  }
  data->flags |= 1u;  // fill
}

runtime_base::StyleGroupRef<runtime_base::ReflectionSpec> ConvertBoxReflection(
    StyleResolutionState& state, const StyleValue& value) {
  using runtime_base::ReflectionSpec;
  if (!value.IsA(StyleValueClass::kKeywordOffset)) return {};
  const auto& reflect = static_cast<const KeywordOffsetValue&>(value);
  auto spec = runtime_base::StyleGroupRef<ReflectionSpec>::Create();
  ReflectionSpec* data = ReflectionSpec::MutableAccess(&spec);
  switch (KeywordOf(reflect.member(0))) {
    case kKeywordLeft:
      data->direction = ReflectionSpec::kLeft;
      break;
    case kKeywordRight:
      data->direction = ReflectionSpec::kRight;
      break;
    case kKeywordAbove:
      data->direction = ReflectionSpec::kAbove;
      break;
    default:
      data->direction = ReflectionSpec::kBelow;
      break;
  }
  Length offset;
  if (reflect.member(1) != nullptr && ToLength(state, reflect.member(1), &offset)) {
    data->offset = offset;
  }
  // The mask starts from the defaults; what the value gives replaces them.
  EdgeImageRef mask = EdgeImageRef::Create(InitialRecord(true));
  SetMaskDefaults(EdgeImageData::MutableAccess(&mask));
  if (reflect.member(2) != nullptr) {
    SetNinePartImageFromValue(state, kPropertyWebkitBoxReflect, reflect.member(2), &mask);
  }
  data->mask = std::move(mask);
  return spec;
}

void ApplyBoxReflection(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr) return;
  ComputedStyle& style = *state.style();
  runtime_base::StyleGroupRef<runtime_base::ReflectionSpec> spec;
  if (KeywordOf(value) != kKeywordNone) spec = ConvertBoxReflection(state, *value);
  if (style.extra().box_reflect == spec) return;
  style.MutableExtra()->box_reflect = std::move(spec);
}

}  // namespace style_appliers
}  // namespace engine
