/*
 * Carries basic shapes (clip-path and shape-outside) and path data between computed styles and the
 * values that animations mix. A converted value pairs a list of numbers with a fixed part
 * describing the shape or the path's segments; shapes merge or add up when their parts match, and
 * otherwise the newer value replaces the underlying one. Conversions from the parent style or an
 * underlying value leave guards that tell later whether the result still holds. Applying a mixed
 * value builds a new object and passes it to a setter, which compares it with the stored one
 * before replacing it, because style records are shared.
 */
#include "engine/animation/interpolation/shape_and_path_interpolators.h"

#include <utility>

#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/byte_stream_style_value.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {

using runtime_base::ClipPathData;
using runtime_base::PathDataRef;
using runtime_base::ShapeSpec;
using runtime_base::StyleDataRef;
using runtime_base::StyleGroupRef;

namespace {

// Two nulls count as the same shape and null differs from any shape; otherwise shapes are compared
// by value, so equal shapes in separate objects match.
bool SameShape(const BasicShape* a, const BasicShape* b) {
  return a == b || (a != nullptr && b != nullptr && *a == *b);
}

const ComputedStyle* ParentOf(const InterpolationContext& context) {
  return context.state != nullptr ? context.state->parent_style() : nullptr;
}

// The tag check has to come before the cast, as a FixedPart may belong to another kind of value.
// Null covers both a missing part and a foreign one.
const ShapeKindPart* ShapePartOf(const FixedPart* fixed) {
  if (fixed == nullptr || fixed->KindTag() != ShapeKindPart::Tag()) return nullptr;
  return static_cast<const ShapeKindPart*>(fixed);
}

}  // namespace

// --- Style access ---

BasicShape* GetBasicShape(int32_t property, const ComputedStyle& style) {
  // The returned pointer is borrowed from the style. Null stands for several cases: nothing set, a
  // record of another kind, a shape with a box, or another property.
  switch (property) {
    case kPropertyClipPath: {
      const StyleGroupRef<ClipPathData>& clip = style.extra().clip_path;
      // Note: a shape laid in a named box reads as no shape, so a mixed shape (which holds no
      // box) never drops the box it was laid in.
      if (!clip || clip->kind != ClipPathData::kShape || clip->box != runtime_base::kShapeBoxNone) {
        return nullptr;
      }
      return clip->shape.get();
    }
    case kPropertyShapeOutside: {
      const StyleGroupRef<ShapeSpec>& spec = style.extra().shape_outside;
      // The box rule of clip-path applies here too: a shape-outside with a box reads as no shape.
      if (!spec || spec->kind != ShapeSpec::kBasicShape ||
          spec->box != runtime_base::kShapeBoxNone) {
        return nullptr;
      }
      return spec->shape.get();
    }
    default:
      return nullptr;
  }
}

// Takes over the caller's reference to the shape. The record is new and has no other holder, so
// filling it affects no style.
StyleGroupRef<ShapeSpec> CreateShapeValue(base::RefPtr<BasicShape> shape, int32_t box) {
  auto value = StyleGroupRef<ShapeSpec>::Create();
  ShapeSpec* spec = ShapeSpec::MutableAccess(&value);
  spec->kind = ShapeSpec::kBasicShape;
  spec->shape = std::move(shape);
  spec->box = box;
  return value;
}

void SetBasicShape(int32_t property, ComputedStyle* style, base::RefPtr<BasicShape> shape) {
  if (property != kPropertyClipPath && property != kPropertyShapeOutside) return;
  // An unchanged shape leaves the shared group alone.
  const bool holds_shape = GetBasicShape(property, *style) != nullptr;
  if (holds_shape && SameShape(GetBasicShape(property, *style), shape.get())) return;
  const StyleGroupRef<ClipPathData>& clip = style->extra().clip_path;
  const StyleGroupRef<ShapeSpec>& spec = style->extra().shape_outside;
  // Clearing what is already unset is no write. The record itself is tested because GetBasicShape
  // also returns null for a record of another kind or with a box, and those are cleared below.
  if (shape == nullptr && (property == kPropertyClipPath ? !clip : !spec)) return;

  // Write access is requested after the early returns, so an unchanged style keeps its shared
  // group. `clip` and `spec` refer to the group as it was before this call and must not be used
  // past it.
  runtime_base::ExtraData* extra = StyleDataRef::Access(style);
  if (property == kPropertyClipPath) {
    if (shape == nullptr) {
      extra->clip_path = StyleGroupRef<ClipPathData>();
      return;
    }
    auto operation = StyleGroupRef<ClipPathData>::Create();
    ClipPathData* data = ClipPathData::MutableAccess(&operation);
    data->kind = ClipPathData::kShape;
    data->shape = std::move(shape);
    extra->clip_path = std::move(operation);
    return;
  }
  extra->shape_outside = shape == nullptr
                             ? StyleGroupRef<ShapeSpec>()
                             : CreateShapeValue(std::move(shape), runtime_base::kShapeBoxNone);
}

const PathData* GetPathData(const ComputedStyle& style) {
  return style.paint().geometry->path.get();
}

void SetPathData(ComputedStyle* style, PathDataRef path) {
  runtime_base::PaintData* paint = StyleDataRef::Access72(style);
  const PathData* current = paint->geometry->path.get();
  // Covers the same record as well as null over null, so from here on at most one of the two is
  // null.
  if (current == path.get()) return;
  // Optimization: a path of the same segments is the same value; keeping the stored record
  // spares the geometry record.
  if (current != nullptr && path && current->Equals(*path.get())) return;
  // The geometry record is nested inside the paint group and shared separately, so write access to
  // it is requested once the path is known to differ.
  StyleDataRef::AccessGeometry(paint)->path = std::move(path);
}

// --- Guards ---

bool UnderlyingShapeKindGuard::IsStillValid(const InterpolationContext&,
                                            const ConvertedValue& underlying) const {
  // The numbers are not compared, because ConvertNeutral builds its list from the part: an
  // underlying circle may change its radius and the neutral value still holds, while a change to a
  // polygon ends it. An empty underlying value also ends it.
  return underlying && ShapeMixing::PartsMatch(part_.get(), underlying.fixed.get());
}

bool InheritedShapeGuard::IsStillValid(const InterpolationContext& context,
                                       const ConvertedValue&) const {
  // A missing parent compares as having no shape, so the guard then holds just when the converted
  // shape was null too.
  const ComputedStyle* parent = ParentOf(context);
  const BasicShape* current = parent != nullptr ? GetBasicShape(property_, *parent) : nullptr;
  return SameShape(current, shape_.get());
}

bool InheritedPathGuard::IsStillValid(const InterpolationContext& context,
                                      const ConvertedValue&) const {
  const ComputedStyle* parent = ParentOf(context);
  const PathData* current = parent != nullptr ? GetPathData(*parent) : nullptr;
  // Paths are compared by address, which is cheaper than by segments: an equal path in another
  // record merely causes a new conversion. The guard's own reference keeps the old record alive,
  // so its address cannot be reused for a different path.
  return current == path_.get();
}

// --- BasicShapeInterpolator ---

ConvertedValue BasicShapeInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                      ConversionGuardList& guards) const {
  const ShapeKindPart* part = underlying ? ShapePartOf(underlying.fixed.get()) : nullptr;
  if (part == nullptr) return {};
  // Pushed before the switch so that the empty result for an unhandled kind is tied to the
  // underlying part as well.
  guards.push_back(std::make_unique<UnderlyingShapeKindGuard>(underlying.fixed));
  std::unique_ptr<MixList> list;
  switch (part->kind()) {
    case BasicShape::kEllipse:
      list = ShapeMixing::CreateNeutralEllipse();
      break;
    case BasicShape::kPolygon:
      // A polygon's list length varies, so the part has to supply it; the other kinds have a fixed
      // length and need no argument.
      list = ShapeMixing::CreateNeutralPolygon(*part);
      break;
    case BasicShape::kCircle:
      list = ShapeMixing::CreateNeutralCircle();
      break;
    case BasicShape::kInset:
      list = ShapeMixing::CreateNeutralInset();
      break;
    default:
      return {};
  }
  // The neutral value shares the underlying part, so the two match when Composite adds them.
  return {std::move(list), underlying.fixed};
}

ConvertedValue BasicShapeInterpolator::ConvertInitial(const StyleResolutionState&,
                                                      ConversionGuardList&) const {
  return ShapeMixing::ConvertShape(GetBasicShape(PropertyIdOfKey(), ComputedStyle::InitialStyle()),
                                   1);
}

ConvertedValue BasicShapeInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                      ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  BasicShape* shape = GetBasicShape(PropertyIdOfKey(), *parent);
  // The guard is recorded even for a null shape, so a parent that gains a shape later is noticed.
  guards.push_back(std::make_unique<InheritedShapeGuard>(PropertyIdOfKey(), shape));
  // The parent's shape was stored with the parent's zoom, so that zoom, not the one of the element
  // being styled, has to be taken out.
  return ShapeMixing::ConvertShape(shape, parent->EffectiveZoom());
}

ConvertedValue BasicShapeInterpolator::ConvertValue(const StyleValue& value,
                                                    const StyleResolutionState*,
                                                    ConversionGuardList&) const {
  if (!value.IsA(StyleValueClass::kList)) return ShapeMixing::ConvertShapeValue(value);
  const auto& list = static_cast<const StyleValueList&>(value);
  // A list with one entry is treated like the bare entry. A list of two, or an empty one, gives no
  // value.
  if (list.size() != 1 || list.item(0) == nullptr) return {};
  return ShapeMixing::ConvertShapeValue(*list.item(0));
}

ConvertedPair BasicShapeInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  if (!ShapeMixing::PartsMatch(start.fixed.get(), end.fixed.get())) return {};
  // The parts match, so the start's part serves for both lists; the end's is dropped.
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

ConvertedValue BasicShapeInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ShapeMixing::ConvertShape(GetBasicShape(PropertyIdOfKey(), style), style.EffectiveZoom());
}

void BasicShapeInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                       const ConvertedValue& value, double) const {
  const ConvertedValue& underlying = UnderlyingSlot::Value(slot);
  if (!underlying || !ShapeMixing::PartsMatch(underlying.fixed.get(), value.fixed.get())) {
    // Shapes of different kinds cannot be added number by number, so the new value takes the slot
    // and the underlying fraction plays no role.
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  // Computes underlying * fraction + value: 10 with fraction 0.5 and a value of 4 gives 9. Write
  // access is requested on this path alone, since the slot may be referring to a value that it
  // does not own.
  UnderlyingSlot::MutableValue(slot).mix->ScaleAndAdd(underlying_fraction, *value.mix);
}

void BasicShapeInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                          StyleResolutionState& state) const {
  const ShapeKindPart* part = ShapePartOf(fixed);
  if (part == nullptr || !mix.IsList() || state.style() == nullptr) return;
  const MixList& list = mix.AsList();
  const LengthConversionData& data = state.conversion_data();
  base::RefPtr<BasicShape> shape;
  // The list length is checked against the kind before a shape is built from it; a mismatch
  // returns and leaves the style as it was.
  switch (part->kind()) {
    case BasicShape::kEllipse:
      if (list.size() != 4) return;
      shape = ShapeMixing::CreateEllipse(list, data);
      break;
    case BasicShape::kPolygon:
      // The expected length comes from the part, and the cast keeps the comparison between signed
      // numbers.
      if (static_cast<int64_t>(list.size()) != part->coordinate_count()) return;
      shape = ShapeMixing::CreatePolygon(list, *part, data);
      break;
    case BasicShape::kCircle:
      if (list.size() != 3) return;
      shape = ShapeMixing::CreateCircle(list, data);
      break;
    case BasicShape::kInset:
      if (list.size() != 12) return;
      shape = ShapeMixing::CreateInset(list, data);
      break;
    default:
      return;
  }
  SetBasicShape(PropertyIdOfKey(), state.style(), std::move(shape));
}

// --- PathInterpolator ---

ConvertedValue PathInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                ConversionGuardList& guards) const {
  return ConvertPathNeutral(underlying, guards);
}

ConvertedValue PathInterpolator::ConvertInitial(const StyleResolutionState&,
                                                ConversionGuardList&) const {
  return ConvertPathDataOrEmpty(nullptr);
}

ConvertedValue PathInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  // The cast serves to share ownership through the reference below; the path's contents are not
  // changed here.
  PathData* path = const_cast<PathData*>(GetPathData(*parent));
  guards.push_back(std::make_unique<InheritedPathGuard>(PathDataRef::Share(path)));
  // A parent without a path still converts, as an empty path, whereas a missing parent gives no
  // value.
  return ConvertPathDataOrEmpty(path);
}

ConvertedValue PathInterpolator::ConvertValue(const StyleValue& value, const StyleResolutionState*,
                                              ConversionGuardList&) const {
  if (!value.IsA(StyleValueClass::kSharedObject)) return {};
  return ConvertPathData(static_cast<const ByteStreamStyleValue&>(value).stream());
}

ConvertedPair PathInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  return MergePathValues(std::move(start), std::move(end));
}

ConvertedValue PathInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ConvertPathDataOrEmpty(GetPathData(style));
}

// Both fractions are ignored, so the path helper receives no scale for the underlying value.
void PathInterpolator::Composite(UnderlyingSlot& slot, double, const ConvertedValue& value,
                                 double) const {
  CompositePathValue(slot, this, value);
}

void PathInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                    StyleResolutionState& state) const {
  if (fixed == nullptr || fixed->KindTag() != PathSegmentKindsPart::Tag() ||
      state.style() == nullptr) {
    return;
  }
  PathData* stream = BuildPathData(mix, static_cast<const PathSegmentKindsPart&>(*fixed));
  // An empty path is stored as a null reference, the same state as having no path. BuildPathData
  // hands over a reference that no holder manages yet, so this early return has to release it.
  if (stream->IsEmpty()) {
    PathData::Release(stream);
    SetPathData(state.style(), PathDataRef());
    return;
  }
  // Adopt takes over that reference without adding one, unlike Share in ConvertInherit. If
  // SetPathData finds an equal path already stored, its by-value parameter frees the new one on
  // return.
  SetPathData(state.style(), PathDataRef::Adopt(stream));
}

}  // namespace engine
