/*
 * Reads animatable properties out of a ComputedStyle into reference-counted snapshots, then blends
 * and compares those snapshots. SnapshotFromStyle picks a maker by property id, and the makers
 * nest lengths, keywords, images and numbers inside lists, pairs and quads. Blending enters
 * through InterpolateSnapshots, which deals with endpoints, nulls and differing kinds before it
 * calls InterpolateTo, because the overrides downcast the other side without a check. Values with
 * no usable midpoint step: the start value below 0.5, the end value from 0.5 on. Snapshot lengths
 * have the zoom divided out as they are read, while transform operation lists keep their values
 * and carry the zoom beside them.
 */
#include "engine/animation/interpolation/computed_value_snapshots.h"

#include <algorithm>
#include <utility>

#include "engine/animation/interpolation/color_property_access.h"
#include "engine/animation/interpolation/length_property_access.h"
#include "engine/animation/interpolation/number_property_access.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::LayerRecord;
using runtime_base::Length;
using runtime_base::LengthType;

// Returns a new reference to the same object, not a copy, so a step costs no allocation. The
// const_cast is needed because InterpolateTo is const and takes a const target, while SnapshotRef
// holds a mutable pointer. The snapshot must already be owned by reference counting.
SnapshotRef Share(const ComputedValueSnapshot* snapshot) {
  return SnapshotRef(const_cast<ComputedValueSnapshot*>(snapshot));
}

// The fraction is not clamped, so values outside 0 to 1 extrapolate: Mix(10, 20, 1.5) gives 25 and
// Mix(10, 20, -0.5) gives 5.
double Mix(double a, double b, double fraction) { return a + (b - a) * fraction; }

// An unchecked downcast. The caller must have made sure that both snapshots have the same Kind(),
// as InterpolateSnapshots, ComponentUsesStep and SnapshotGroup::Equals do before they call a
// virtual method.
template <typename T>
const T& As(const ComputedValueSnapshot& snapshot) {
  return static_cast<const T&>(snapshot);
}

// The layer edges that measure from the far edge (right, bottom), and the layer flags that say a
// position was given with an edge keyword.
bool IsFarEdge(uint32_t edge) { return edge == 1 || edge == 2; }

// The positions of the layers from `layer` on while the axis is set there.
SnapshotRef LayerPositions(const LayerRecord* layer, bool x, double zoom) {
  // Each axis has its own set bit, and the walk ends at the first layer without it, so the x and y
  // lists of one style can differ in length.
  const uint16_t set_bit = LayerFieldBit(x ? LayerField::kPositionX : LayerField::kPositionY);
  const uint8_t keyword_bit = x ? 1u << 4 : 1u << 5;
  std::vector<SnapshotRef> items;
  for (; layer != nullptr && (layer->is_set & set_bit) != 0; layer = layer->next()) {
    const Length& position = x ? layer->x_position : layer->y_position;
    // Two-bit edge fields sit side by side: x in bits 24 and 25, y in bits 26 and 27. With bits
    // equal to 0x01000000 the x edge is 1 and the y edge is 0.
    const uint32_t edge = (layer->bits >> (x ? 24 : 26)) & 3;
    // Both conditions are needed: without the keyword flag the edge bits are ignored and the
    // position is taken as stored, even when they read 1 or 2.
    if ((layer->flags & keyword_bit) != 0 && IsFarEdge(edge)) {
      items.push_back(SnapshotOfLength(runtime_base::LengthFromFarEdge(position), zoom));
    } else {
      items.push_back(SnapshotOfLength(position, zoom));
    }
  }
  // If the first layer does not have the axis set, this is an empty list and not null.
  return base::MakeRefCounted<SnapshotList>(std::move(items));
}

// The image of an image slot's value, or the keyword none.
SnapshotRef ImageOf(const runtime_base::StyleImage* slot) {
  // A null slot becomes a real keyword snapshot, so a list of images keeps one entry per layer and
  // never holds a null component.
  if (slot == nullptr) return SnapshotOfKeyword(kKeywordNone);
  const ComputedImage& image = *ComputedImageOfSlot(slot);
  // A fetched image is its url() value; a generated or pending one is the value it stands for.
  const StyleValue* value = nullptr;
  if (const StyleImage* fetched = image.AsStyleImage()) {
    value = ImageStyleValue::CreateFromUrl(
        runtime_base::ParsedUrl(RefStringToUtf8(fetched->Url().string())), fetched);
  } else {
    value = ValueOfComputedImage(image);
  }
  // Neither branch is taken to guarantee a value; falling back to the keyword means a
  // SnapshotImage made here is never given a null one.
  if (value == nullptr) return SnapshotOfKeyword(kKeywordNone);
  return base::MakeRefCounted<SnapshotImage>(value);
}

// The images of the layers from `layer` on while the image list reached them (none: keyword 3).
SnapshotRef LayerImages(const LayerRecord* layer) {
  const uint16_t set_bit = LayerFieldBit(LayerField::kImage);
  std::vector<SnapshotRef> items;
  for (; layer != nullptr && (layer->is_set & set_bit) != 0; layer = layer->next()) {
    // A layer that is marked as set but has no image still adds an entry, which keeps list index
    // and layer index in step.
    items.push_back(ImageOf(layer->image));
  }
  return base::MakeRefCounted<SnapshotList>(std::move(items));
}

// The sizes of the layers until one whose size kind is 3 (0 contain, 1 cover, 2 two lengths).
SnapshotRef LayerSizes(const LayerRecord* layer, double zoom) {
  std::vector<SnapshotRef> items;
  for (; layer != nullptr; layer = layer->next()) {
    // The size kind is in bits 16 and 17, so 0x20000 reads as kind 2. Only that kind looks at
    // width and height.
    const uint32_t kind = (layer->bits >> 16) & 3;
    // Kind 3 ends the whole list instead of skipping one layer; later layers are not visited even
    // if they have a size.
    if (kind == 3) break;
    if (kind == 2) {
      // Either half may turn into a keyword snapshot instead of a length, for example when the
      // width is auto. The halves then blend or step independently of each other.
      items.push_back(base::MakeRefCounted<SnapshotPairB>(SnapshotOfLength(layer->width, zoom),
                                                          SnapshotOfLength(layer->height, zoom)));
    } else {
      items.push_back(SnapshotOfKeyword(kind == 0 ? kKeywordContain : kKeywordCover));
    }
  }
  return base::MakeRefCounted<SnapshotList>(std::move(items));
}

// Both classes receive the same two snapshots, and the flag only decides which type is made.
// SnapshotFromStyle asks for pair B for corner radii and pair A for positions, anchors and
// origins.
SnapshotRef PairOf(bool pair_b, const runtime_base::LengthPair& pair, double zoom) {
  SnapshotRef first = SnapshotOfLength(pair.first, zoom);
  SnapshotRef second = SnapshotOfLength(pair.second, zoom);
  if (pair_b) return base::MakeRefCounted<SnapshotPairB>(std::move(first), std::move(second));
  return base::MakeRefCounted<SnapshotPairA>(std::move(first), std::move(second));
}

// Null means that GetNumberProperty reported no number. Properties such as z-index and
// column-count rely on this to substitute a keyword, while the others pass the null on to their
// caller.
SnapshotRef NumberOf(int32_t property, const ComputedStyle& style) {
  double number = 0;
  if (!GetNumberProperty(property, style, &number)) return nullptr;
  return base::MakeRefCounted<SnapshotNumber>(number);
}

// The edge image of the border (or of the mask box); the initial one while the style has none.
const runtime_base::EdgeImageData& EdgeImageOf(const ComputedStyle& style, bool mask) {
  const runtime_base::StyleGroupRef<runtime_base::EdgeImageData>& image =
      mask ? style.extra().mask_image : style.box().edges.image;
  // The reference points into the style's own data, so it must not outlive the style. The initial
  // images below have no such limit.
  if (image) return *image;
  // Both initial images are built on the first call that needs one and are never deleted, so
  // references to them stay valid for the life of the process. Index 0 is for the border and index
  // 1 for the mask box, matching the flag given to ResetEdgeImageToInitial.
  static const runtime_base::EdgeImageData* const kInitial[2] = {
      [] {
        auto* initial = new runtime_base::EdgeImageData();
        runtime_base::ResetEdgeImageToInitial(initial, false);
        return initial;
      }(),
      [] {
        auto* initial = new runtime_base::EdgeImageData();
        runtime_base::ResetEdgeImageToInitial(initial, true);
        return initial;
      }(),
  };
  return *kInitial[mask ? 1 : 0];
}

// Four widths or outsets: numbers as numbers, the rest as lengths.
SnapshotRef ImageLengthQuad(const runtime_base::ImageSideQuad& sides, double zoom) {
  std::vector<SnapshotRef> quad;
  for (const runtime_base::ImageSide& side : sides) {
    // A plain number carries no pixels, so the zoom is not divided out of it. A side that is a
    // number and one that is a length become different snapshot classes.
    if (side.kind == 1) {
      quad.push_back(base::MakeRefCounted<SnapshotNumber>(side.number));
    } else {
      quad.push_back(SnapshotOfLength(side.length, zoom));
    }
  }
  return base::MakeRefCounted<SnapshotQuad>(std::move(quad));
}

// The individual translation, rotation or scale as a one-operation list at the zoom; an empty
// list at zoom 1 while the style has none.
SnapshotRef SingleOperation(const runtime_base::TransformData& transform, int32_t property,
                            double zoom) {
  using runtime_base::TransformOperationKind;
  // Holds at most one operation: the property picks the branch, and the matching optional record
  // must be present as well.
  runtime_base::TransformOperationList operations;
  if (property == kPropertyTranslate && transform.translate) {
    // The 3D kind is used whatever the values are, so two translations read from different styles
    // have the same operation kind and can blend. Rotation and scale below do the same.
    operations.push_back(runtime_base::TransformOperation::Translate(
        TransformOperationKind::kTranslate3D, transform.translate->x, transform.translate->y,
        transform.translate->z));
  } else if (property == kPropertyRotate && transform.rotate) {
    const runtime_base::AxisAngleRotation& rotate = *transform.rotate;
    operations.push_back(runtime_base::TransformOperation::Rotate(TransformOperationKind::kRotate3D,
                                                                  rotate.axis_x, rotate.axis_y,
                                                                  rotate.axis_z, rotate.angle));
  } else if (property == kPropertyScale && transform.scale) {
    const runtime_base::ScaleRecord& scale = *transform.scale;
    operations.push_back(runtime_base::TransformOperation::Scale(TransformOperationKind::kScale3D,
                                                                 scale.x, scale.y, scale.z));
  } else {
    // With no operation there is nothing to scale. Blending such an empty list with a
    // one-operation list steps, because CanBlend requires equal sizes.
    zoom = 1;
  }
  return SnapshotOperations::Create(operations, zoom);
}

// The keywords of the vertical-align kinds 0 to 8 (baseline .. -webkit-baseline-middle).
constexpr int32_t kFirstVerticalAlignKeyword = 159;

}  // namespace

// A fraction of exactly 0.5 already gives the end value. Either reference may be null and is then
// returned as it is.
SnapshotRef StepSnapshot(const SnapshotRef& start, const SnapshotRef& end, double fraction) {
  return fraction < 0.5 ? start : end;
}

// Fractions 0 and 1 go to the step, which hands back the endpoint object itself with no rounding
// from Mix. A null side or differing kinds step too, which is what makes the downcasts in the
// InterpolateTo overrides valid. Fractions such as -0.2 or 1.3 still blend and so extrapolate.
SnapshotRef InterpolateSnapshots(const SnapshotRef& start, const SnapshotRef& end,
                                 double fraction) {
  if (fraction != 0 && fraction != 1 && start != nullptr && end != nullptr &&
      start->Kind() == end->Kind()) {
    return start->InterpolateTo(*end, fraction);
  }
  return StepSnapshot(start, end, fraction);
}

// The kinds must be compared first: UsesStepWith overrides cast their argument to their own class,
// and the short circuit keeps a different class from reaching them.
bool ComponentUsesStep(const ComputedValueSnapshot& a, const ComputedValueSnapshot& b) {
  return a.Kind() != b.Kind() || a.UsesStepWith(b);
}

// Maps the index to hundreds: 0 gives 100, 3 gives 400 and 8 gives 900. Any larger index falls
// back to 400.
double FontWeightOfIndex(uint32_t index) { return index <= 8 ? 100.0 * (index + 1) : 400; }

// --- Numbers and lengths ---

SnapshotRef SnapshotNumber::InterpolateTo(const ComputedValueSnapshot& to, double fraction) const {
  return base::MakeRefCounted<SnapshotNumber>(Mix(value_, As<SnapshotNumber>(to).value_, fraction));
}

// The comparison is exact, with no tolerance, so values that differ only by rounding count as
// different.
bool SnapshotNumber::Equals(const ComputedValueSnapshot& other) const {
  return value_ == As<SnapshotNumber>(other).value_;
}

bool SnapshotNumberAndFlag::UsesStepWith(const ComputedValueSnapshot& other) const {
  return flag_ != As<SnapshotNumberAndFlag>(other).flag_;
}

SnapshotRef SnapshotNumberAndFlag::InterpolateTo(const ComputedValueSnapshot& to,
                                                 double fraction) const {
  const auto& end = As<SnapshotNumberAndFlag>(to);
  // InterpolateSnapshots does not ask UsesStepWith first, so the step for differing flags has to
  // be made here as well. Past this line both flags agree and either one fits the result.
  if (flag_ != end.flag_) return fraction < 0.5 ? Share(this) : Share(&to);
  return base::MakeRefCounted<SnapshotNumberAndFlag>(Mix(value_, end.value_, fraction), flag_);
}

bool SnapshotNumberAndFlag::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotNumberAndFlag>(other);
  return value_ == b.value_ && flag_ == b.flag_;
}

// Splits a length into a pixel and a percent part, with flags for the units it has. Only pixels
// are affected by zoom: a fixed 30 at zoom 1.5 becomes 20 pixels, while 30% stays 30%. The length
// must be fixed, percent or calculated; SnapshotOfLength sends the keyword types elsewhere.
base::RefPtr<SnapshotLength> SnapshotLength::Create(const Length& length, double zoom) {
  double pixels = 0;
  double percent = 0;
  if (length.IsCalculated()) {
    pixels = length.Calculation().pixels;
    percent = length.Calculation().percent;
  } else if (length.IsPercent()) {
    percent = length.Value();
  } else {
    pixels = length.Value();
  }
  // A zoom of 0 leaves the pixels as they are and avoids a division by zero. The flags are written
  // as negations so that a calculated length, neither purely percent nor purely fixed, gets both
  // units.
  return base::MakeRefCounted<SnapshotLength>(zoom != 0 ? pixels / zoom : pixels, percent,
                                              !length.IsPercent(), !length.IsFixed());
}

SnapshotRef SnapshotLength::InterpolateTo(const ComputedValueSnapshot& to, double fraction) const {
  const auto& end = As<SnapshotLength>(to);
  // A unit present on either side stays present in the result. Halfway from 10 pixels to 50% gives
  // 5 pixels and 25% with both flags set.
  return base::MakeRefCounted<SnapshotLength>(
      Mix(pixels_, end.pixels_, fraction), Mix(percent_, end.percent_, fraction),
      has_pixels_ || end.has_pixels_, has_percent_ || end.has_percent_);
}

// The unit flags take part, so a zero in pixels and a zero in percent are not equal although all
// their amounts are 0.
bool SnapshotLength::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotLength>(other);
  return pixels_ == b.pixels_ && percent_ == b.percent_ && has_pixels_ == b.has_pixels_ &&
         has_percent_ == b.has_percent_;
}

// --- Style values and enumerations ---

SnapshotStyleValue::SnapshotStyleValue(const StyleValue* value)
    : value_(const_cast<StyleValue*>(value)) {}

// A style value is opaque here, with no numbers to mix, so one of the two existing objects is
// returned.
SnapshotRef SnapshotStyleValue::InterpolateTo(const ComputedValueSnapshot& to,
                                              double fraction) const {
  return fraction < 0.5 ? Share(this) : Share(&to);
}

bool SnapshotStyleValue::Equals(const ComputedValueSnapshot& other) const {
  const StyleValue* a = value();
  const StyleValue* b = As<SnapshotStyleValue>(other).value();
  // Settles identical pointers, including two nulls, before the deeper comparison, which needs two
  // real values because it takes references.
  if (a == b) return true;
  return a != nullptr && b != nullptr && StyleValue::Equals(*a, *b);
}

SnapshotRef SnapshotEnum::InterpolateTo(const ComputedValueSnapshot& to, double fraction) const {
  return fraction < 0.5 ? Share(this) : Share(&to);
}

bool SnapshotEnum::Equals(const ComputedValueSnapshot& other) const {
  return value_ == As<SnapshotEnum>(other).value_;
}

// --- Colours ---

void SnapshotColorPair::Premultiply(uint32_t argb, float out[4]) {
  // Writes alpha, red, green, blue, each colour channel already multiplied by alpha. For
  // 0x80FF0000 alpha is 128/255, about 0.502, so the output is 0.502, 0.502, 0, 0.
  const float alpha = static_cast<float>(argb >> 24) / 255;
  out[0] = alpha;
  out[1] = static_cast<float>((argb >> 16) & 0xFF) / 255 * alpha;
  out[2] = static_cast<float>((argb >> 8) & 0xFF) / 255 * alpha;
  out[3] = static_cast<float>(argb & 0xFF) / 255 * alpha;
}

// Expects exactly eight readable floats: four premultiplied channels of the unvisited colour, then
// four of the visited one. The array size in the parameter is not checked by the language.
SnapshotColorPair::SnapshotColorPair(const float values[8]) {
  for (int i = 0; i < 8; ++i) values_[i] = values[i];
}

base::RefPtr<SnapshotColorPair> SnapshotColorPair::FromStyle(const ComputedStyle& style,
                                                             int32_t property) {
  const ColorFetch unvisited = GetColorProperty(property, style);
  const ColorFetch visited = GetVisitedColorProperty(property, style);
  // Null results only when both colours are invalid. If just one is, the pair is still made and
  // the missing half is filled in by resolve.
  if (unvisited.invalid && visited.invalid) return nullptr;
  const uint32_t current = style.font().color;
  // An invalid colour and one marked as the current colour both resolve to the style's font
  // colour, so the stored pair holds concrete channels and no longer follows later changes of that
  // colour.
  const auto resolve = [current](const ColorFetch& fetch) {
    return fetch.invalid || fetch.color.current_color ? current : fetch.color.color;
  };
  float values[8];
  Premultiply(resolve(unvisited), values);
  Premultiply(resolve(visited), values + 4);
  return base::MakeRefCounted<SnapshotColorPair>(values);
}

// Mixing premultiplied channels keeps transparent colours from tinting the result. Halfway from
// opaque red to fully transparent gives alpha 0.5 and red 0.5, which is still pure red at half
// opacity.
SnapshotRef SnapshotColorPair::InterpolateTo(const ComputedValueSnapshot& to,
                                             double fraction) const {
  const auto& end = As<SnapshotColorPair>(to);
  float values[8];
  for (int i = 0; i < 8; ++i) {
    values[i] = static_cast<float>(Mix(values_[i], end.values_[i], fraction));
  }
  return base::MakeRefCounted<SnapshotColorPair>(values);
}

bool SnapshotColorPair::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotColorPair>(other);
  // Covers all eight channels, so two pairs that differ only in the visited colour are unequal.
  for (int i = 0; i < 8; ++i) {
    if (!(values_[i] == b.values_[i])) return false;
  }
  return true;
}

// --- Groups ---

bool SnapshotGroup::UsesStepWith(const ComputedValueSnapshot& other) const {
  // One component that has to step is enough to report a step for the whole group, as is a
  // different component count.
  const auto& b = As<SnapshotGroup>(other);
  if (components_.size() != b.components_.size()) return true;
  for (size_t i = 0; i < components_.size(); ++i) {
    const ComputedValueSnapshot* x = components_[i].get();
    const ComputedValueSnapshot* y = b.components_[i].get();
    if (x == nullptr || y == nullptr) {
      // Two nulls at the same position agree and are skipped; a null facing a real component
      // counts as a step.
      if (x != y) return true;
      continue;
    }
    if (ComponentUsesStep(*x, *y)) return true;
  }
  return false;
}

SnapshotRef SnapshotGroup::InterpolateTo(const ComputedValueSnapshot& to, double fraction) const {
  const auto& end = As<SnapshotGroup>(to);
  // Components are matched by index, so groups of different length have no pairing and the whole
  // group steps. Lists are not repeated or padded to fit.
  if (components_.size() != end.components_.size()) {
    return fraction < 0.5 ? Share(this) : Share(&to);
  }
  std::vector<SnapshotRef> mixed;
  mixed.reserve(components_.size());
  for (size_t i = 0; i < components_.size(); ++i) {
    // Null components and components of differing kinds are handled by InterpolateSnapshots, so
    // within one group some entries may step while their neighbours blend.
    mixed.push_back(InterpolateSnapshots(components_[i], end.components_[i], fraction));
  }
  // The result is made as a SnapshotGroup that carries on kind_, so a blended group is told apart
  // by its kind and not by its C++ class.
  return base::MakeRefCounted<SnapshotGroup>(kind_, std::move(mixed));
}

bool SnapshotGroup::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotGroup>(other);
  if (components_.size() != b.components_.size()) return false;
  for (size_t i = 0; i < components_.size(); ++i) {
    const ComputedValueSnapshot* x = components_[i].get();
    const ComputedValueSnapshot* y = b.components_[i].get();
    // Shared components need no deep comparison, and this also accepts two nulls, so the next line
    // only has to reject a null on one side.
    if (x == y) continue;
    // The kind check must come before Equals, which casts its argument to the class of x.
    if (x == nullptr || y == nullptr || x->Kind() != y->Kind() || !x->Equals(*y)) return false;
  }
  return true;
}

// --- Quads with a flag, paints, shadows and shapes ---

bool SnapshotQuadAndFlag::UsesStepWith(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotQuadAndFlag>(other);
  // Both quads are dereferenced, so a SnapshotQuadAndFlag must never hold a null quad.
  return flag_ != b.flag_ || ComponentUsesStep(*quad_, *b.quad_);
}

SnapshotRef SnapshotQuadAndFlag::InterpolateTo(const ComputedValueSnapshot& to,
                                               double fraction) const {
  const auto& end = As<SnapshotQuadAndFlag>(to);
  if (flag_ != end.flag_) return fraction < 0.5 ? Share(this) : Share(&to);
  return base::MakeRefCounted<SnapshotQuadAndFlag>(InterpolateSnapshots(quad_, end.quad_, fraction),
                                                   flag_);
}

bool SnapshotQuadAndFlag::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotQuadAndFlag>(other);
  return flag_ == b.flag_ && quad_->Kind() == b.quad_->Kind() && quad_->Equals(*b.quad_);
}

base::RefPtr<SnapshotPaint> SnapshotPaint::Create(uint32_t kind, uint32_t visited_kind,
                                                  base::RefPtr<SnapshotColorPair> colors) {
  // Kind 2 is stored as 0, so a paint of kind 2 can blend with one of kind 0 instead of stepping,
  // provided their visited kinds match too.
  return base::MakeRefCounted<SnapshotPaint>(kind == 2 ? 0 : kind, visited_kind, std::move(colors));
}

// Only the two kinds decide; the colours can always be mixed. InterpolateTo calls this itself, so
// the two cannot disagree.
bool SnapshotPaint::UsesStepWith(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotPaint>(other);
  return kind_ != b.kind_ || visited_kind_ != b.visited_kind_;
}

SnapshotRef SnapshotPaint::InterpolateTo(const ComputedValueSnapshot& to, double fraction) const {
  const auto& end = As<SnapshotPaint>(to);
  if (UsesStepWith(to)) return fraction < 0.5 ? Share(this) : Share(&to);
  auto colors = colors_->InterpolateTo(*end.colors_, fraction);
  // The cast holds because SnapshotColorPair::InterpolateTo always makes a SnapshotColorPair. The
  // new reference takes its own count before the local one is released at the end of the method.
  return base::MakeRefCounted<SnapshotPaint>(
      kind_, visited_kind_,
      base::RefPtr<SnapshotColorPair>(static_cast<SnapshotColorPair*>(colors.get())));
}

bool SnapshotPaint::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotPaint>(other);
  return kind_ == b.kind_ && visited_kind_ == b.visited_kind_ && colors_->Equals(*b.colors_);
}

// Both arrays must have at least `count` records. The caller checks that first, and a count of 0
// compares equal without reading either pointer.
bool ShadowRangesEqual(const runtime_base::ShadowRecord* a, const runtime_base::ShadowRecord* b,
                       size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

SnapshotRef SnapshotShadowList::InterpolateTo(const ComputedValueSnapshot& to,
                                              double fraction) const {
  return fraction < 0.5 ? Share(this) : Share(&to);
}

bool SnapshotShadowList::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotShadowList>(other);
  // Identical pointers cover two lists that are both null. After that a null list equals nothing,
  // not even a list with no shadows.
  if (list_.get() == b.list_.get()) return true;
  if (!list_ || !b.list_ || list_->shadows.size() != b.list_->shadows.size()) return false;
  return ShadowRangesEqual(list_->shadows.data(), b.list_->shadows.data(), list_->shadows.size());
}

SnapshotRef SnapshotShapeRef::InterpolateTo(const ComputedValueSnapshot& to,
                                            double fraction) const {
  return fraction < 0.5 ? Share(this) : Share(&to);
}

bool SnapshotShapeRef::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotShapeRef>(other);
  // Two null shapes match through the pointer comparison; only when both are present are the
  // shapes themselves compared.
  return shape_.get() == b.shape_.get() || (shape_ && b.shape_ && *shape_ == *b.shape_);
}

// Tries the cheapest identity first: the same slot, then the same fetched image, then the same
// source value. Values are compared by pointer, so two separate values with the same content are
// not equal here.
bool StyleImagesEqual(const runtime_base::StyleImage* a, const runtime_base::StyleImage* b,
                      const ComputedStyle*) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  const ComputedImage* x = ComputedImageOfSlot(a);
  const ComputedImage* y = ComputedImageOfSlot(b);
  // The null test matters because two images that are not fetched both return null, and those
  // nulls must not count as a match.
  if (x->AsStyleImage() != nullptr && x->AsStyleImage() == y->AsStyleImage()) return true;
  return ValueOfComputedImage(*x) != nullptr &&
         ValueOfComputedImage(*x) == ValueOfComputedImage(*y);
}

bool ShapeValueRecord::Equals(const runtime_base::ShapeSpec& a, const runtime_base::ShapeSpec& b) {
  // With the kinds known to be equal, each case below reads only the fields that matter for that
  // kind: an image shape, for instance, ignores the box.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case runtime_base::ShapeSpec::kBasicShape:
      return a.box == b.box && (a.shape.get() == b.shape.get() ||
                                (a.shape != nullptr && b.shape != nullptr && *a.shape == *b.shape));
    case runtime_base::ShapeSpec::kBox:
      return a.box == b.box;
    case runtime_base::ShapeSpec::kImage:
      return StyleImagesEqual(a.image, b.image, nullptr);
  }
  return false;
}

SnapshotRef SnapshotShape::InterpolateTo(const ComputedValueSnapshot& to, double fraction) const {
  return fraction < 0.5 ? Share(this) : Share(&to);
}

bool SnapshotShape::Equals(const ComputedValueSnapshot& other) const {
  const auto& b = As<SnapshotShape>(other);
  // The pointer comparison accepts two nulls and a shared record, and the record comparison runs
  // only when both are present.
  return shape_.get() == b.shape_.get() ||
         (shape_ && b.shape_ && ShapeValueRecord::Equals(*shape_, *b.shape_));
}

// --- Transform operations ---

namespace {

using runtime_base::TransformOperation;
using runtime_base::TransformOperationKind;

bool IsRotation(TransformOperationKind kind) {
  return kind == TransformOperationKind::kRotate || kind == TransformOperationKind::kRotateX ||
         kind == TransformOperationKind::kRotateY || kind == TransformOperationKind::kRotate3D;
}

bool IsTranslation(TransformOperationKind kind) {
  return kind == TransformOperationKind::kTranslateX ||
         kind == TransformOperationKind::kTranslateY ||
         kind == TransformOperationKind::kTranslate ||
         kind == TransformOperationKind::kTranslateZ ||
         kind == TransformOperationKind::kTranslate3D;
}

// Operations blend only within one kind, and matrices never do. Rotations must agree in every
// compared number except number 3, the one that InterpolateTo mixes, so a turn about x and a turn
// about y step instead of giving a wandering axis.
bool OperationsBlend(const TransformOperation& a, const TransformOperation& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == TransformOperationKind::kMatrix || a.kind == TransformOperationKind::kMatrix3D) {
    return false;
  }
  if (IsRotation(a.kind)) {
    return a.numbers[0] == b.numbers[0] && a.numbers[1] == b.numbers[1] &&
           a.numbers[2] == b.numbers[2] && a.numbers[4] == b.numbers[4] &&
           a.numbers[5] == b.numbers[5];
  }
  return true;
}

// A length `fraction` of the way from `a` to `b`: one unit stays that unit, mixed units become a
// calculation.
Length MixLengths(const Length& a, const Length& b, double fraction) {
  // A percent length has no pixel part and a fixed one has no percent part; the missing part
  // counts as 0 so that mixed units can be blended part by part.
  const auto pixels = [](const Length& l) {
    return l.IsCalculated() ? l.Calculation().pixels : l.IsPercent() ? 0.0f : l.Value();
  };
  const auto percent = [](const Length& l) {
    return l.IsCalculated() ? l.Calculation().percent : l.IsPercent() ? l.Value() : 0.0f;
  };
  const float mixed_pixels = static_cast<float>(Mix(pixels(a), pixels(b), fraction));
  const float mixed_percent = static_cast<float>(Mix(percent(a), percent(b), fraction));
  // Keeping a pure unit avoids needless calculations. From 10 pixels to 50% at 0.5 neither test
  // holds, and the result is a calculation of 5 pixels plus 25%.
  if (a.IsFixed() && b.IsFixed()) return Length::Fixed(mixed_pixels);
  if (a.IsPercent() && b.IsPercent()) return Length::Percent(mixed_percent);
  return Length::Calculated(mixed_pixels, mixed_percent, false);
}

}  // namespace

// Unlike SnapshotLength, the zoom is not divided out here: the operations stay as the style had
// them and the zoom travels with them.
base::RefPtr<SnapshotOperations> SnapshotOperations::Create(
    const runtime_base::TransformOperationList& operations, double zoom) {
  return base::MakeRefCounted<SnapshotOperations>(operations, zoom);
}

bool SnapshotOperations::CanBlend(const SnapshotOperations& a, const SnapshotOperations& b) {
  // Operations are paired by position, so the lists must have the same length. Two empty lists can
  // blend and give an empty list.
  if (a.operations_.size() != b.operations_.size()) return false;
  for (size_t i = 0; i < a.operations_.size(); ++i) {
    if (!OperationsBlend(a.operations_[i], b.operations_[i])) return false;
  }
  return true;
}

bool SnapshotOperations::UsesStepWith(const ComputedValueSnapshot& other) const {
  return !CanBlend(*this, As<SnapshotOperations>(other));
}

SnapshotRef SnapshotOperations::InterpolateTo(const ComputedValueSnapshot& to,
                                              double fraction) const {
  const auto& end = As<SnapshotOperations>(to);
  if (!CanBlend(*this, end)) return fraction < 0.5 ? Share(this) : Share(&to);
  // Starting from a copy of the start list keeps each operation's kind and the numbers that are
  // not mixed, which CanBlend has already compared where rotations are concerned.
  runtime_base::TransformOperationList mixed = operations_;
  for (size_t i = 0; i < mixed.size(); ++i) {
    TransformOperation& operation = mixed[i];
    const TransformOperation& target = end.operations_[i];
    if (IsTranslation(operation.kind)) {
      // The x and y of a translation are lengths that may differ in unit, so they need MixLengths;
      // the remaining number is mixed directly.
      operation.x = MixLengths(operation.x, target.x, fraction);
      operation.y = MixLengths(operation.y, target.y, fraction);
      operation.numbers[0] = Mix(operation.numbers[0], target.numbers[0], fraction);
      continue;
    }
    if (IsRotation(operation.kind)) {
      // CanBlend has shown the other compared numbers to be equal, so mixing this one alone turns
      // about a fixed axis.
      operation.numbers[3] = Mix(operation.numbers[3], target.numbers[3], fraction);
      continue;
    }
    // Mixes all sixteen slots without asking which ones the kind uses. A slot that is the same on
    // both sides keeps its value.
    for (int n = 0; n < 16; ++n) {
      operation.numbers[n] = Mix(operation.numbers[n], target.numbers[n], fraction);
    }
  }
  // The zoom is mixed with the same fraction as the values it belongs to: from 1 to 2 at 0.25 it
  // is 1.25.
  return base::MakeRefCounted<SnapshotOperations>(std::move(mixed),
                                                  Mix(zoom_, end.zoom_, fraction));
}

bool SnapshotOperations::Equals(const ComputedValueSnapshot& other) const {
  return operations_ == As<SnapshotOperations>(other).operations_;
}

// --- Filter lists ---

namespace {

using runtime_base::FilterOperation;

// Gives operations() something to refer to when there is no list; being static, it stays valid
// after the call.
const std::vector<FilterOperation>& NoOperations() {
  static const std::vector<FilterOperation> none;
  return none;
}

// References and drop shadows are not described by a single amount, so their presence rules out
// blending.
bool Blends(const FilterOperation& operation) {
  return operation.kind != FilterOperation::kReference &&
         operation.kind != FilterOperation::kDropShadow && operation.kind != FilterOperation::kNone;
}

// The amount at which an operation of `kind` changes nothing.
double IdentityAmount(FilterOperation::Kind kind) {
  // Stands in for an operation that one side lacks. Brightness at 1 leaves an image unchanged,
  // whereas a hue rotation does so at 0.
  switch (kind) {
    case FilterOperation::kSaturate:
    case FilterOperation::kOpacity:
    case FilterOperation::kBrightness:
    case FilterOperation::kContrast:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Reads a null list as an empty one, so callers need no separate null case.
const std::vector<FilterOperation>& SnapshotFilterList::operations() const {
  return list_ ? list_->operations : NoOperations();
}

// Kinds must match wherever both lists have an entry, but one list may be longer. Saturate can
// blend with saturate plus opacity. A drop shadow anywhere, even past the end of the shorter list,
// makes the whole list step.
bool SnapshotFilterList::CanBlend(const SnapshotFilterList& a, const SnapshotFilterList& b) {
  const std::vector<FilterOperation>& from = a.operations();
  const std::vector<FilterOperation>& to = b.operations();
  const size_t longer = std::max(from.size(), to.size());
  for (size_t i = 0; i < longer; ++i) {
    if (i < from.size() && !Blends(from[i])) return false;
    if (i < to.size() && !Blends(to[i])) return false;
    if (i < from.size() && i < to.size() && from[i].kind != to[i].kind) return false;
  }
  return true;
}

bool SnapshotFilterList::UsesStepWith(const ComputedValueSnapshot& other) const {
  return !CanBlend(*this, As<SnapshotFilterList>(other));
}

SnapshotRef SnapshotFilterList::InterpolateTo(const ComputedValueSnapshot& to,
                                              double fraction) const {
  const auto& end = As<SnapshotFilterList>(to);
  if (!CanBlend(*this, end)) return fraction < 0.5 ? Share(this) : Share(&to);
  const std::vector<FilterOperation>& from = operations();
  const std::vector<FilterOperation>& target = end.operations();
  ListRef mixed = ListRef::Create();
  // A reference into the new list, valid only until that list is moved into the result below.
  std::vector<FilterOperation>& out =
      runtime_base::FilterOperationList::MutableAccess(&mixed)->operations;
  for (size_t i = 0; i < std::max(from.size(), target.size()); ++i) {
    // An operation missing on one side blends with the identity of the other side's kind.
    const FilterOperation& present = i < target.size() ? target[i] : from[i];
    // If opacity 0.5 exists only at the end, the start counts as 1, and a fraction of 0.5 gives
    // 0.75. When both sides have the entry their kinds are equal, so it does not matter that
    // `present` prefers the target.
    const double start = i < from.size() ? from[i].amount : IdentityAmount(present.kind);
    const double finish = i < target.size() ? target[i].amount : IdentityAmount(present.kind);
    // Can fall below 0 when the fraction is outside 0 to 1: saturate from 0.2 to 1 at -0.5 mixes
    // to -0.2 and is then raised to 0.
    double amount = Mix(start, finish, fraction);
    // Amounts other than hue rotations never go below 0.
    if (present.kind != FilterOperation::kHueRotate && amount < 0) amount = 0;
    out.push_back(FilterOperation::Amount(present.kind, amount));
  }
  return base::MakeRefCounted<SnapshotFilterList>(std::move(mixed));
}

bool SnapshotFilterList::Equals(const ComputedValueSnapshot& other) const {
  // Compares contents through operations(), so a null list and an empty list are equal.
  return operations() == As<SnapshotFilterList>(other).operations();
}

// --- Makers ---

SnapshotRef SnapshotOfKeyword(int32_t keyword) {
  // Keywords become ordinary style value snapshots, which compare by value and step when blended.
  return base::MakeRefCounted<SnapshotStyleValue>(
      StyleValuePool::Instance().GetIdentifierStyleValue(keyword));
}

// Null means that the type is not one of the five sizing keywords, and that includes kNone, which
// SnapshotOfLength turns into a keyword on its own.
const StyleValue* LengthKeywordValue(const Length& length) {
  int32_t keyword = 0;
  switch (length.type()) {
    case LengthType::kAuto:
      keyword = kKeywordAuto;
      break;
    case LengthType::kMinContent:
      keyword = kKeywordMinContent;
      break;
    case LengthType::kMaxContent:
      keyword = kKeywordMaxContent;
      break;
    case LengthType::kFillAvailable:
      keyword = kKeywordWebkitFillAvailable;
      break;
    case LengthType::kFitContent:
      keyword = kKeywordFitContent;
      break;
    default:
      return nullptr;
  }
  return StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
}

// Sorts a length by type: keywords become style values, measurable lengths become SnapshotLength,
// and the viewport types give null. Callers that put the result in a group may therefore store a
// null component, which the group methods accept.
SnapshotRef SnapshotOfLength(const Length& length, double zoom) {
  switch (length.type()) {
    case LengthType::kAuto:
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFillAvailable:
    case LengthType::kFitContent:
      // LengthKeywordValue handles these same five types, so the value is not null here. A type
      // added to one switch must be added to the other.
      return base::MakeRefCounted<SnapshotStyleValue>(LengthKeywordValue(length));
    case LengthType::kPercent:
    case LengthType::kFixed:
    case LengthType::kCalculated:
      return SnapshotLength::Create(length, zoom);
    case LengthType::kNone:
      return SnapshotOfKeyword(kKeywordNone);
    case LengthType::kExtendToZoom:
    case LengthType::kDeviceWidth:
    case LengthType::kDeviceHeight:
      return nullptr;
  }
  return nullptr;
}

// Returns null when the property has no length in this style. Column width and perspective replace
// that null with a keyword, while the other callers return it.
SnapshotRef SnapshotOfPropertyLength(int32_t property, const ComputedStyle& style) {
  Length length;
  if (!GetLengthProperty(property, style, &length)) return nullptr;
  return SnapshotOfLength(length, style.EffectiveZoom());
}

// Null means there is no snapshot for this key and style; InterpolateSnapshots accepts that and
// steps.
SnapshotRef SnapshotFromStyle(const AnimatedPropertyKey& key, const ComputedStyle& style) {
  // FIXME: custom properties keep their values as token text; their snapshots arrive with the
  // registered-property values.
  if (key.kind != AnimatedPropertyKey::kStyleProperty) return nullptr;
  const int32_t property = key.property_id();
  const double zoom = style.EffectiveZoom();
  const runtime_base::ExtraData& extra = style.extra();
  const auto length_of = [&](int32_t id) -> SnapshotRef {
    Length length;
    if (!GetLengthProperty(id, style, &length)) return nullptr;
    return SnapshotOfLength(length, zoom);
  };
  switch (property) {
    case kPropertyFontSize:
      return base::MakeRefCounted<SnapshotNumber>(style.FontSize());
    case kPropertyFillOpacity:
    case kPropertyFlexGrow:
    case kPropertyFlexShrink:
    case kPropertyFloodOpacity:
    case kPropertyOpacity:
    case kPropertyOrder:
    case kPropertyOrphans:
    case kPropertyShapeImageThreshold:
    case kPropertyStopOpacity:
    case kPropertyStrokeMiterlimit:
    case kPropertyStrokeOpacity:
    case kPropertyWidows:
      return NumberOf(property, style);
    case kPropertyFontSizeAdjust:
    case kPropertyColumnCount:
    case kPropertyZIndex: {
      // These properties can hold a keyword instead of a number. The missing number is turned into
      // that keyword so that the snapshot still shows a value.
      SnapshotRef number = NumberOf(property, style);
      if (number != nullptr) return number;
      return SnapshotOfKeyword(property == kPropertyFontSizeAdjust ? kKeywordNone : kKeywordAuto);
    }
    case kPropertyFontStretch:
      // A four-bit field at bits 14 to 17, stored as the raw index without a conversion to a
      // percentage.
      return base::MakeRefCounted<SnapshotNumber>((style.font().font.bits_a >> 14) & 0xF);
    case kPropertyFontWeight:
      // The weight index is in bits 10 to 13. A field of 6 gives the number 700, so weights blend
      // on the 100 to 900 scale and not as indexes.
      return base::MakeRefCounted<SnapshotNumber>(
          FontWeightOfIndex((style.font().font.bits_a >> 10) & 0xF));
    case kPropertyColor:
    case kPropertyBackgroundColor:
    case kPropertyBorderBottomColor:
    case kPropertyBorderLeftColor:
    case kPropertyBorderRightColor:
    case kPropertyBorderTopColor:
    case kPropertyColumnRuleColor:
    case kPropertyFloodColor:
    case kPropertyLightingColor:
    case kPropertyOutlineColor:
    case kPropertyStopColor:
    case kPropertyTextDecorationColor:
    case kPropertyWebkitTextStrokeColor:
      return SnapshotColorPair::FromStyle(style, property);
    case kPropertyCaretColor: {
      // The auto flag has to be tested before the colour is read, since an automatic caret is a
      // keyword and not a colour pair.
      const uint32_t bits = style.inherited_extra().bits_a;
      if ((bits & runtime_base::InheritedExtraData::kCaretColorIsAuto) != 0) {
        return SnapshotOfKeyword(kKeywordAuto);
      }
      return SnapshotColorPair::FromStyle(style, property);
    }
    case kPropertyBorderBottomWidth:
    case kPropertyBorderLeftWidth:
    case kPropertyBorderRightWidth:
    case kPropertyBorderTopWidth:
    case kPropertyColumnGap:
    case kPropertyColumnRuleWidth:
    case kPropertyLetterSpacing:
    case kPropertyOutlineOffset:
    case kPropertyOutlineWidth:
    case kPropertyWebkitBorderHorizontalSpacing:
    case kPropertyWebkitBorderVerticalSpacing:
    case kPropertyWebkitTransformOriginZ:
    case kPropertyWordSpacing:
      return SnapshotOfPropertyLength(property, style);
    case kPropertyColumnWidth: {
      SnapshotRef width = SnapshotOfPropertyLength(property, style);
      return width != nullptr ? width : SnapshotOfKeyword(kKeywordAuto);
    }
    case kPropertyPerspective: {
      SnapshotRef perspective = SnapshotOfPropertyLength(property, style);
      return perspective != nullptr ? perspective : SnapshotOfKeyword(kKeywordNone);
    }
    case kPropertyBaselineShift: {
      // Bits 4 and 5 hold the mode. Modes 1 and 2 are the keywords sub and super; for the rest the
      // stored length counts.
      const uint32_t mode = (style.paint().bits_a >> 4) & 3;
      if (mode == 1) return SnapshotOfKeyword(kKeywordSub);
      if (mode == 2) return SnapshotOfKeyword(kKeywordSuper);
      return SnapshotOfLength(style.paint().filter_paint->baseline_shift, zoom);
    }
    case kPropertyBottom:
    case kPropertyCx:
    case kPropertyCy:
    case kPropertyFlexBasis:
    case kPropertyHeight:
    case kPropertyLeft:
    case kPropertyMarginBottom:
    case kPropertyMarginLeft:
    case kPropertyMarginRight:
    case kPropertyMarginTop:
    case kPropertyMaxHeight:
    case kPropertyMaxWidth:
    case kPropertyMinHeight:
    case kPropertyMinWidth:
    case kPropertyPaddingBottom:
    case kPropertyPaddingLeft:
    case kPropertyPaddingRight:
    case kPropertyPaddingTop:
    case kPropertyR:
    case kPropertyRight:
    case kPropertyRx:
    case kPropertyRy:
    case kPropertyShapeMargin:
    case kPropertyStrokeDashoffset:
    case kPropertyTextIndent:
    case kPropertyTop:
    case kPropertyWebkitPerspectiveOriginX:
    case kPropertyWebkitPerspectiveOriginY:
    case kPropertyWebkitTransformOriginX:
    case kPropertyWebkitTransformOriginY:
    case kPropertyWidth:
    case kPropertyX:
    case kPropertyY:
      return length_of(property);
    case kPropertyStrokeWidth:
      // Passing 1 keeps the stored stroke width undivided, where most other lengths here are
      // divided by the effective zoom.
      return SnapshotOfLength(style.paint().stroke->width, 1);
    case kPropertyVerticalAlign: {
      const uint32_t kind = VerticalAlignKind(style);
      // Kind 9 is the one that carries a length, so it must be handled before everything above 8
      // is turned away.
      if (kind == 9) return SnapshotOfLength(style.size().vertical_align, zoom);
      if (kind > 8) return nullptr;
      // Relies on the nine keyword ids being consecutive and in the order of the kinds: kind 0
      // gives 159 and kind 4 gives 163.
      return SnapshotOfKeyword(kFirstVerticalAlignKeyword + static_cast<int32_t>(kind));
    }
    case kPropertyLineHeight: {
      const Length& line_height = style.font().line_height;
      // The percent type does double duty: a negative value stands for the keyword normal and the
      // rest become plain numbers. Other types must leave first, so that the sign test only sees
      // percent values.
      if (!line_height.IsPercent()) return SnapshotOfLength(line_height, zoom);
      if (line_height.Value() < 0) return SnapshotOfKeyword(kKeywordNormal);
      return base::MakeRefCounted<SnapshotNumber>(line_height.Value());
    }
    case kPropertyBorderBottomLeftRadius:
      // The corners are stored as top left, top right, bottom left, bottom right, so the bottom
      // left corner is index 2 and the bottom right one is index 3.
      return PairOf(true, style.box().edges.corners[2], zoom);
    case kPropertyBorderBottomRightRadius:
      return PairOf(true, style.box().edges.corners[3], zoom);
    case kPropertyBorderTopLeftRadius:
      return PairOf(true, style.box().edges.corners[0], zoom);
    case kPropertyBorderTopRightRadius:
      return PairOf(true, style.box().edges.corners[1], zoom);
    case kPropertyObjectPosition:
      return PairOf(false, extra.object_position, zoom);
    case kPropertyOffsetAnchor:
      return PairOf(false, extra.offset_anchor, zoom);
    case kPropertyOffsetPosition:
      return PairOf(false, extra.offset_position, zoom);
    case kPropertyPerspectiveOrigin:
      return PairOf(false, extra.perspective_origin, zoom);
    case kPropertyTransformOrigin: {
      const runtime_base::TransformData& transform = *extra.transform;
      // The z origin is a bare number, so it is wrapped in a fixed length to have the zoom divided
      // out just like x and y.
      return base::MakeRefCounted<SnapshotTriple>(
          SnapshotOfLength(transform.origin_x, zoom), SnapshotOfLength(transform.origin_y, zoom),
          SnapshotOfLength(Length::Fixed(transform.origin_z), zoom));
    }
    case kPropertyClip: {
      const runtime_base::ClipData& rect = style.rect();
      // Flag bit 0 means that no rectangle applies, and the side lengths are then not read.
      if ((rect.flags & 1) != 0) return SnapshotOfKeyword(kKeywordAuto);
      std::vector<SnapshotRef> sides;
      // The order top, right, bottom, left fixes each side's index, and group blending and
      // comparison pair components by index.
      for (int side : {runtime_base::kTopSide, runtime_base::kRightSide, runtime_base::kBottomSide,
                       runtime_base::kLeftSide}) {
        sides.push_back(SnapshotOfLength(rect.clip[side], zoom));
      }
      return base::MakeRefCounted<SnapshotQuad>(std::move(sides));
    }
    case kPropertyBackgroundImage:
      return LayerImages(&style.layers().first);
    case kPropertyWebkitMaskImage:
      return LayerImages(&extra.mask_layers);
    case kPropertyBackgroundPositionX:
    case kPropertyBackgroundPositionY:
      return LayerPositions(&style.layers().first, property == kPropertyBackgroundPositionX, zoom);
    case kPropertyWebkitMaskPositionX:
    case kPropertyWebkitMaskPositionY:
      return LayerPositions(&extra.mask_layers, property == kPropertyWebkitMaskPositionX, zoom);
    case kPropertyBackgroundSize:
      return LayerSizes(&style.layers().first, zoom);
    case kPropertyWebkitMaskSize:
      return LayerSizes(&extra.mask_layers, zoom);
    case kPropertyBorderImageOutset:
      return ImageLengthQuad(EdgeImageOf(style, false).outsets, zoom);
    case kPropertyBorderImageWidth:
      return ImageLengthQuad(EdgeImageOf(style, false).widths, zoom);
    case kPropertyWebkitMaskBoxImageOutset:
      return ImageLengthQuad(EdgeImageOf(style, true).outsets, zoom);
    case kPropertyWebkitMaskBoxImageWidth:
      return ImageLengthQuad(EdgeImageOf(style, true).widths, zoom);
    case kPropertyBorderImageSlice:
    case kPropertyWebkitMaskBoxImageSlice: {
      const runtime_base::EdgeImageData& image =
          EdgeImageOf(style, property == kPropertyWebkitMaskBoxImageSlice);
      std::vector<SnapshotRef> sides;
      for (const Length& slice : image.slices) sides.push_back(SnapshotOfLength(slice, zoom));
      // Flag bit 0 is kept beside the four slices. Two images that differ in it step as a whole,
      // even when their slices could blend.
      return base::MakeRefCounted<SnapshotQuadAndFlag>(
          base::MakeRefCounted<SnapshotQuad>(std::move(sides)), image.flags & 1);
    }
    case kPropertyBorderImageSource:
    case kPropertyWebkitMaskBoxImageSource:
      return ImageOf(EdgeImageOf(style, property == kPropertyWebkitMaskBoxImageSource).image());
    case kPropertyListStyleImage:
      return ImageOf(style.inherited_extra().list_style_image);
    case kPropertyOffsetRotate:
    case kPropertyOffsetRotation: {
      const runtime_base::TransformData& transform = *extra.transform;
      // The flag tells automatic rotation from a fixed angle. Angles blend within one mode, while
      // a change between the modes steps.
      return base::MakeRefCounted<SnapshotNumberAndFlag>(
          transform.offset_rotate_angle,
          transform.offset_rotate_kind == runtime_base::kOffsetRotateAuto ? 1 : 0);
    }
    case kPropertyVisibility:
      return base::MakeRefCounted<SnapshotEnum>(style.Bits(2, 25, 2));
    case kPropertyFill:
    case kPropertyStroke: {
      const runtime_base::PaintRecord& paint =
          property == kPropertyFill ? style.paint().fill->paint : style.paint().stroke->paint;
      // Both colours go into one array, unvisited first, which is the layout that
      // SnapshotColorPair expects.
      float values[8];
      SnapshotColorPair::Premultiply(paint.color, values);
      SnapshotColorPair::Premultiply(paint.visited_color, values + 4);
      return SnapshotPaint::Create(paint.kind, paint.visited_kind,
                                   base::MakeRefCounted<SnapshotColorPair>(values));
    }
    case kPropertyBoxShadow:
      return base::MakeRefCounted<SnapshotShadowList>(extra.box_shadows);
    case kPropertyTextShadow:
      return base::MakeRefCounted<SnapshotShadowList>(style.inherited_extra().text_shadows);
    case kPropertyClipPath:
      // The keyword replaces a missing path, so a SnapshotShapeRef made here always has a shape.
      // Shape outside follows the same pattern.
      if (!extra.clip_path) return SnapshotOfKeyword(kKeywordNone);
      return base::MakeRefCounted<SnapshotShapeRef>(extra.clip_path);
    case kPropertyShapeOutside:
      if (!extra.shape_outside) return SnapshotOfKeyword(kKeywordNone);
      return base::MakeRefCounted<SnapshotShape>(extra.shape_outside);
    case kPropertyTransform:
      // An empty operation list also goes through here and keeps the style's zoom, unlike the
      // empty list from SingleOperation, which uses 1.
      return SnapshotOperations::Create(extra.transform->operations, zoom);
    case kPropertyTranslate:
    case kPropertyRotate:
    case kPropertyScale:
      return SingleOperation(*extra.transform, property, zoom);
    case kPropertyFilter:
      // A missing filter needs no keyword: the snapshot reads it as an empty list, which can blend
      // with amount-based filters through their identity amounts.
      return base::MakeRefCounted<SnapshotFilterList>(extra.filter);
    case kPropertyBackdropFilter:
      return base::MakeRefCounted<SnapshotFilterList>(extra.backdrop_filter);
    case kPropertyStrokeDasharray: {
      std::vector<SnapshotRef> dashes;
      for (const Length& dash : style.paint().stroke->dash_array) {
        // Calls SnapshotLength::Create directly, without the keyword handling of SnapshotOfLength,
        // so each dash must be a fixed, percent or calculated length.
        dashes.push_back(SnapshotLength::Create(dash, zoom));
      }
      return base::MakeRefCounted<SnapshotDashList>(std::move(dashes));
    }
    default:
      // A property without a case has no snapshot. Supporting a new one means adding a case here
      // that returns the same snapshot class for values meant to blend.
      return nullptr;
  }
}

}  // namespace engine
