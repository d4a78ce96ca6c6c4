/*
 * Converts the translate, rotate and scale properties between style records and mixable values,
 * and carries out their mixing, adding and writing back. A translation is a list of three lengths
 * and a scale a list of three factors, with an empty list standing for none. A rotation cannot be
 * mixed number by number, so its ends sit in a fixed part and the mix number is only the fraction
 * between them. Rotation arithmetic adds angles when the axes agree and goes through unit
 * quaternions otherwise. Inherited conversions also register a guard that compares the parent's
 * record later.
 */
#include "engine/animation/interpolation/individual_transform_interpolators.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {

namespace {

using runtime_base::Length;
using runtime_base::TransformOperationKind;

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// --- Rotations as unit quaternions ---

struct Quaternion {
  // The defaults form the identity, a rotation by no angle.
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 1;
};

// The unit axis of a rotation; false for a zero (or non-finite) axis.
bool UnitAxis(const RotationValue& r, double out[3]) {
  // The squares are taken in double, since a float component such as 1e30 would overflow when
  // squared as a float.
  double length = std::sqrt(static_cast<double>(r.x) * r.x + static_cast<double>(r.y) * r.y +
                            static_cast<double>(r.z) * r.z);
  // The negated comparison also catches NaN, which a plain `length <= 0` would let through.
  if (!(length > 0) || !std::isfinite(length)) return false;
  out[0] = r.x / length;
  out[1] = r.y / length;
  out[2] = r.z / length;
  return true;
}

bool SameAxis(const double a[3], const double b[3]) {
  // Both axes must already have unit length, so that (0, 0, 1) and (0, 0, 2) match. Opposite axes
  // such as (0, 0, 1) and (0, 0, -1) do not match and take the quaternion route.
  constexpr double kTolerance = 1e-9;
  return std::abs(a[0] - b[0]) < kTolerance && std::abs(a[1] - b[1]) < kTolerance &&
         std::abs(a[2] - b[2]) < kTolerance;
}

Quaternion ToQuaternion(const double axis[3], double degrees) {
  // A unit quaternion holds the half angle: 90 degrees about z gives z and w of about 0.7071 each.
  double half = degrees * kRadiansPerDegree / 2;
  double s = std::sin(half);
  return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half)};
}

RotationValue FromQuaternion(const Quaternion& q) {
  // Rounding can push w slightly past 1, where acos would return NaN.
  double w = std::clamp(q.w, -1.0, 1.0);
  double half = std::acos(w);
  double s = std::sin(half);
  // With a sine near zero the axis cannot be recovered by division, so a zero angle about z is
  // returned. This covers a full turn (w of -1) as well as no turn.
  if (std::abs(s) < 1e-12) return {0, 0, 1, 0, false};
  return {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s),
          2 * half / kRadiansPerDegree, false};
}

// a·b: the rotation of b, then that of a, as matrices multiply.
Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion Slerp(Quaternion a, Quaternion b, double t) {
  double dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0) {
    // A quaternion and its negative describe the same rotation. Flipping one when the dot product
    // is negative takes the shorter arc: a dot of -0.5 becomes 0.5, cutting the arc from 120 to 60
    // degrees.
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  double wa = 1 - t;
  double wb = t;
  // For nearly equal inputs the sine of theta approaches zero and the division would be unstable.
  // The linear weights are kept instead, and the normalization below restores unit length.
  if (dot < 0.9995) {
    double theta = std::acos(std::min(dot, 1.0));
    double s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (norm > 0) q = {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
  return q;
}

RotationValue WithAxis(const double axis[3], double angle) {
  return {static_cast<float>(axis[0]), static_cast<float>(axis[1]), static_cast<float>(axis[2]),
          angle, false};
}

// --- Reading the style ---

RotationValue RotationOf(const ComputedStyle& style) {
  const std::optional<runtime_base::AxisAngleRotation>& rotate = style.extra().transform->rotate;
  if (!rotate) return RotationValue::None();
  return {static_cast<float>(rotate->axis_x), static_cast<float>(rotate->axis_y),
          static_cast<float>(rotate->axis_z), rotate->angle, false};
}

ScaleValue ScaleOf(const ComputedStyle& style) {
  const std::optional<runtime_base::ScaleRecord>& scale = style.extra().transform->scale;
  // None carries factors of 1, so arithmetic that reads only the factors sees the identity. The
  // last member is what tells it apart from a written `1 1 1`.
  if (!scale) return {1, 1, 1, true};
  return {scale->x, scale->y, scale->z, false};
}

runtime_base::TransformData* WritableTransform(ComputedStyle* style) {
  return runtime_base::TransformDataGroup::Access(runtime_base::StyleDataRef::Access(style));
}

const RotateFixedPart* RotatePartOf(const FixedPart* part) {
  return part != nullptr && part->KindTag() == RotateFixedPart::Tag()
             ? static_cast<const RotateFixedPart*>(part)
             : nullptr;
}

const ScaleFixedPart* ScalePartOf(const FixedPart* part) {
  return part != nullptr && part->KindTag() == ScaleFixedPart::Tag()
             ? static_cast<const ScaleFixedPart*>(part)
             : nullptr;
}

// --- Conversions ---

ConvertedValue SingleRotation(const RotationValue& rotation) {
  // The number is a placeholder while the value is single, as the rotation itself is in the fixed
  // part. MergeSingles replaces it with the ends 0 and 1.
  return {std::make_unique<MixNumber>(0), RotateFixedPart::Single(rotation)};
}

std::unique_ptr<MixList> FactorList(double x, double y, double z) {
  auto list = std::make_unique<MixList>(3);
  list->Set(0, std::make_unique<MixNumber>(x));
  list->Set(1, std::make_unique<MixNumber>(y));
  list->Set(2, std::make_unique<MixNumber>(z));
  return list;
}

ConvertedValue ScaleConversion(const ScaleValue& scale) {
  // The empty list preserves none through mixing: MergeSingles and ApplyToStyle recognize it by
  // its size, not by its factors.
  std::unique_ptr<MixList> list =
      scale.none ? std::make_unique<MixList>() : FactorList(scale.x, scale.y, scale.z);
  // A single scale fills both ends of the part, neither of them additive, so that Composite can
  // treat single and paired values alike.
  return {std::move(list), base::MakeRefCounted<ScaleFixedPart>(scale, scale, false, false)};
}

std::unique_ptr<MixList> NeutralTranslation() {
  auto list = std::make_unique<MixList>(3);
  for (size_t i = 0; i < 3; ++i) list->Set(i, LengthMixing::CreateNeutral());
  return list;
}

// The translation's lengths and depth in the length mix form, unzoomed by `zoom`.
ConvertedValue TranslationOf(const std::optional<runtime_base::TranslateRecord>& record,
                             float zoom) {
  // None is a valid value with an empty list, unlike the empty ConvertedValue returned below when
  // a length cannot be converted.
  if (!record) return {std::make_unique<MixList>(), nullptr};
  const Length* lengths[] = {&record->x, &record->y};
  auto list = std::make_unique<MixList>(3);
  for (size_t i = 0; i < 2; ++i) {
    ConvertedValue item = LengthMixing::ConvertLength(*lengths[i], zoom);
    if (!item) return {};
    list->Set(i, std::move(item.mix));
  }
  // The depth is stored as a plain number, so it is wrapped as a fixed length to be unzoomed in
  // the same way as x and y.
  ConvertedValue depth = LengthMixing::ConvertLength(Length::Fixed(record->z), zoom);
  if (!depth) return {};
  list->Set(2, std::move(depth.mix));
  return {std::move(list), nullptr};
}

size_t SizeOf(const MixValue* mix) {
  // A missing mix or one that is no list counts as size 0, so callers treat it like none.
  return mix != nullptr && mix->IsList() ? mix->AsList().size() : 0;
}

}  // namespace

// --- Records ---

void SetTranslateOperation(ComputedStyle* style, const TranslateOperation* operation) {
  std::optional<runtime_base::TranslateRecord> record;
  if (operation != nullptr) {
    // The depth is narrowed to float before the comparison below, so that it is compared in the
    // form in which it would be stored.
    record = runtime_base::TranslateRecord{operation->x(), operation->y(),
                                           static_cast<float>(operation->z())};
  }
  // A null operation leaves `record` empty, which clears the translation. An equal record returns
  // before writable access to the style's transform data is taken.
  if (style->extra().transform->translate == record) return;
  WritableTransform(style)->translate = std::move(record);
}

void SetRotateOperation(ComputedStyle* style, const RotateOperation* operation) {
  std::optional<runtime_base::AxisAngleRotation> record;
  if (operation != nullptr) {
    record = runtime_base::AxisAngleRotation{operation->x(), operation->y(), operation->z(),
                                             operation->angle()};
  }
  // The comparison is on the axis and angle as given: 0 and 360 degrees count as different and
  // cause a write.
  if (style->extra().transform->rotate == record) return;
  WritableTransform(style)->rotate = record;
}

void SetScaleOperation(ComputedStyle* style, const ScaleOperation* operation) {
  std::optional<runtime_base::ScaleRecord> record;
  if (operation != nullptr) {
    record = runtime_base::ScaleRecord{operation->x(), operation->y(), operation->z()};
  }
  if (style->extra().transform->scale == record) return;
  WritableTransform(style)->scale = record;
}

// --- Rotation arithmetic ---

RotationValue ComposeRotations(const RotationValue& first, const RotationValue& second) {
  // None is the identity here, so the other rotation is returned unchanged, and two nones stay
  // none.
  if (first.none) return second;
  if (second.none) return first;
  double a[3];
  double b[3];
  bool has_a = UnitAxis(first, a);
  bool has_b = UnitAxis(second, b);
  // A rotation without a usable axis turns nothing whatever its angle, so it is dropped. If
  // neither has an axis, `second` is returned.
  if (!has_a) return second;
  if (!has_b) return first;
  // Rotations about one axis add their angles (keeping turns beyond a full one).
  if (SameAxis(a, b)) return WithAxis(a, first.angle + second.angle);
  // The order matters, as quaternion products do not commute. For example, 90 degrees about x with
  // 90 about y gives four components of 0.5, hence 120 degrees about (0.577, 0.577, 0.577). Turns
  // beyond a full one are lost on this path.
  return FromQuaternion(Multiply(ToQuaternion(a, first.angle), ToQuaternion(b, second.angle)));
}

RotationValue InterpolateRotations(const RotationValue& from, const RotationValue& to,
                                   double fraction) {
  // The exact ends are returned as given, so their axis is not normalized and no rounding or loss
  // of whole turns occurs there.
  if (fraction == 0) return from;
  if (fraction == 1) return to;
  double a[3];
  double b[3];
  bool has_a = UnitAxis(from, a);
  bool has_b = UnitAxis(to, b);
  if (!has_a && !has_b) return RotationValue::Zero();
  // A zero rotation turns about the other's axis by no angle.
  if (!has_a) return WithAxis(b, to.angle * fraction);
  // The start winds down about its own axis: 90 degrees at a fraction of 0.25 leaves 67.5.
  if (!has_b) return WithAxis(a, from.angle * (1 - fraction));
  // On a shared axis the angles mix as numbers, so 0 to 720 degrees passes 360 halfway and really
  // turns twice.
  if (SameAxis(a, b)) return WithAxis(a, from.angle + (to.angle - from.angle) * fraction);
  // Different axes follow the shorter arc between the two orientations, and the number of whole
  // turns in either angle plays no part.
  return FromQuaternion(Slerp(ToQuaternion(a, from.angle), ToQuaternion(b, to.angle), fraction));
}

const void* RotateFixedPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

const void* ScaleFixedPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

// --- TranslateInterpolator ---

ConvertedValue TranslateInterpolator::ConvertNeutral(const ConvertedValue&,
                                                     ConversionGuardList&) const {
  // The three zero lengths do not depend on the underlying value, so no guard is needed.
  return {NeutralTranslation(), nullptr};
}

ConvertedValue TranslateInterpolator::ConvertInitial(const StyleResolutionState&,
                                                     ConversionGuardList&) const {
  return {std::make_unique<MixList>(), nullptr};
}

ConvertedValue TranslateInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                     ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  // Without a parent style the conversion fails with an empty value, and no guard is added.
  if (parent == nullptr) return {};
  const std::optional<runtime_base::TranslateRecord>& record = parent->extra().transform->translate;
  guards.push_back(std::make_unique<InheritedTranslateGuard>(record));
  // The stored lengths carry the parent's zoom, so that zoom is the one taken out.
  return TranslationOf(record, parent->EffectiveZoom());
}

ConvertedValue TranslateInterpolator::ConvertValue(const StyleValue& value,
                                                   const StyleResolutionState*,
                                                   ConversionGuardList&) const {
  // A value that is not a list is taken as none.
  if (!value.IsA(StyleValueClass::kList)) return {std::make_unique<MixList>(), nullptr};
  const auto& items = static_cast<const StyleValueList&>(value);
  if (items.size() == 0 || items.size() > 3) return {};
  auto list = std::make_unique<MixList>(3);
  for (uint32_t i = 0; i < 3; ++i) {
    if (i >= items.size()) {
      // Omitted components are filled with neutral lengths, so `10px` becomes 10px, 0, 0 and lists
      // from one to three items share the same shape.
      list->Set(i, LengthMixing::CreateNeutral());
      continue;
    }
    const StyleValue* item = items.item(i);
    if (item == nullptr) return {};
    ConvertedValue length = LengthMixing::ConvertNumeric(*item);
    if (!length) return {};
    list->Set(i, std::move(length.mix));
  }
  return {std::move(list), nullptr};
}

ConvertedPair TranslateInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  size_t start_size = SizeOf(start.mix.get());
  size_t end_size = SizeOf(end.mix.get());
  // None mixes from (or to) three zero lengths.
  if (start_size == 0 && end_size != 0) start.mix = NeutralTranslation();
  // If both sides are none neither is padded. Both lists stay empty, and ApplyToStyle reads a list
  // of fewer than three entries as none.
  if (end_size == 0 && start_size != 0) end.mix = NeutralTranslation();
  return {std::move(start.mix), std::move(end.mix), nullptr};
}

ConvertedValue TranslateInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return TranslationOf(style.extra().transform->translate, style.EffectiveZoom());
}

void TranslateInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                      const ConvertedValue& value,
                                      double interpolation_fraction) const {
  if (slot.HasValue() && SizeOf(UnderlyingSlot::Value(slot).mix.get()) == 0) {
    // A none underneath has no entries to add to. Padding it with zero lengths gives the inherited
    // Composite the three-entry shape of a translation.
    UnderlyingSlot::MutableValue(slot).mix = NeutralTranslation();
  }
  PropertyInterpolator::Composite(slot, underlying_fraction, value, interpolation_fraction);
}

void TranslateInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart*,
                                         StyleResolutionState& state) const {
  const MixList& list = mix.AsList();
  if (list.size() < 3) {
    // A null operation clears the record, which is how none is written. Storing three zeros would
    // leave a translation in place.
    SetTranslateOperation(state.style(), nullptr);
    return;
  }
  const LengthConversionData& data = state.conversion_data();
  // The operation only carries the values: SetTranslateOperation copies them into a record, so
  // this local need not outlive the call. The lengths are converted with the element's own
  // conversion data, and negative results are allowed.
  TranslateOperation operation(
      TransformOperationKind::kTranslate3D,
      LengthMixing::CreateLength(list.Get(0), nullptr, data, kValueRangeAll),
      LengthMixing::CreateLength(list.Get(1), nullptr, data, kValueRangeAll),
      LengthMixing::CreateLength(list.Get(2), nullptr, data, kValueRangeAll).Value());
  SetTranslateOperation(state.style(), &operation);
}

// --- RotateInterpolator ---

ConvertedValue RotateInterpolator::ConvertNeutral(const ConvertedValue&,
                                                  ConversionGuardList&) const {
  // This is a rotation by no angle, not none, so applying it alone writes a record instead of
  // clearing it.
  return SingleRotation(RotationValue::Zero());
}

ConvertedValue RotateInterpolator::ConvertInitial(const StyleResolutionState&,
                                                  ConversionGuardList&) const {
  return SingleRotation(RotationValue::None());
}

ConvertedValue RotateInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                  ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  RotationValue rotation = RotationOf(*state.parent_style());
  // The guard and the conversion receive the same copy, so the guard tests exactly what was
  // converted.
  guards.push_back(std::make_unique<InheritedRotateGuard>(rotation));
  return SingleRotation(rotation);
}

ConvertedValue RotateInterpolator::ConvertValue(const StyleValue& value,
                                                const StyleResolutionState*,
                                                ConversionGuardList&) const {
  if (!value.IsA(StyleValueClass::kList)) return SingleRotation(RotationValue::None());
  runtime_base::AxisAngleRotation rotation;
  // `rotation` is used only when the conversion succeeds; a list it rejects gives an empty value.
  if (!style_appliers::ConvertRotateValue(static_cast<const StyleValueList&>(value), &rotation)) {
    return {};
  }
  return SingleRotation({static_cast<float>(rotation.axis_x), static_cast<float>(rotation.axis_y),
                         static_cast<float>(rotation.axis_z), rotation.angle, false});
}

void RotateInterpolator::PrepareAdditive(ConvertedValue& value) const {
  // This acts on a value before it is merged. Only the start flag is set, because MergeSingles
  // takes each end's flag from the start flag of the single value it came from.
  const RotateFixedPart* part = RotatePartOf(value.fixed.get());
  if (part == nullptr) return;
  // Parts are never changed once built: the additive conversion takes a new one.
  value.fixed = base::MakeRefCounted<RotateFixedPart>(part->single(), part->start(), part->end(),
                                                      true, part->end_additive());
}

ConvertedPair RotateInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  const RotateFixedPart* from = RotatePartOf(start.fixed.get());
  const RotateFixedPart* to = RotatePartOf(end.fixed.get());
  if (from == nullptr || to == nullptr) return {};
  // The number runs from 0 to 1, so after mixing it is the fraction itself. Each rotation comes
  // from the start of its part, which is where a single value keeps it.
  return {std::make_unique<MixNumber>(0), std::make_unique<MixNumber>(1),
          base::MakeRefCounted<RotateFixedPart>(false, from->start(), to->start(),
                                                from->start_additive(), to->start_additive())};
}

ConvertedValue RotateInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return SingleRotation(RotationOf(style));
}

void RotateInterpolator::Composite(UnderlyingSlot& slot, double, const ConvertedValue& value,
                                   double) const {
  const RotateFixedPart* v = RotatePartOf(value.fixed.get());
  if (v == nullptr) return;
  const RotateFixedPart* u =
      slot.HasValue() ? RotatePartOf(UnderlyingSlot::Value(slot).fixed.get()) : nullptr;
  RotationValue under = u != nullptr ? u->start() : RotationValue::None();
  RotationValue result;
  if (v->single()) {
    result = ComposeRotations(under, v->start());
  } else {
    // An additive end is composed with the underlying rotation and a plain end replaces it. Over
    // 30 degrees about z, an additive start of 10 and a plain end of 90 become 40 and 90, which
    // gives 65 at one half.
    RotationValue s = v->start_additive() ? ComposeRotations(under, v->start()) : v->start();
    RotationValue e = v->end_additive() ? ComposeRotations(under, v->end()) : v->end();
    // A none at one end mixes as a zero rotation. Only when both ends are none does the result
    // remain none.
    if (!s.none && e.none) e = RotationValue::Zero();
    if (s.none && !e.none) s = RotationValue::Zero();
    result =
        s.none ? RotationValue::None() : InterpolateRotations(s, e, value.mix->AsNumber().value());
  }
  // An underlying value of another kind (or none) is replaced whole.
  if (u == nullptr || !UnderlyingSlot::Value(slot).mix->IsNumber()) {
    // `result` is complete before the slot is written, because `u` points into the value that the
    // slot holds.
    UnderlyingSlot::ReplaceOwned(slot, this, SingleRotation(result));
    return;
  }
  // The old mix number can stay, since ApplyToStyle does not use the fraction of a single
  // rotation.
  UnderlyingSlot::MutableValue(slot).fixed = RotateFixedPart::Single(result);
}

void RotateInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                      StyleResolutionState& state) const {
  const RotateFixedPart* part = RotatePartOf(fixed);
  if (part == nullptr) return;
  double f = mix.AsNumber().value();
  RotationValue result;
  // The exact ends are handled before none is replaced by zero. At fraction 0, a start of none
  // therefore clears the record instead of writing a rotation by 0 degrees.
  if (part->single() || f == 0) {
    result = part->start();
  } else if (f == 1) {
    result = part->end();
  } else if (part->start().none && part->end().none) {
    result = RotationValue::None();
  } else {
    // Between the ends a none counts as a rotation by no angle, so none to 90 degrees gives 45 at
    // one half.
    RotationValue s = part->start().none ? RotationValue::Zero() : part->start();
    RotationValue e = part->end().none ? RotationValue::Zero() : part->end();
    result = InterpolateRotations(s, e, f);
  }
  if (result.none) {
    SetRotateOperation(state.style(), nullptr);
    return;
  }
  RotateOperation operation(result.x, result.y, result.z, result.angle,
                            TransformOperationKind::kRotate3D);
  SetRotateOperation(state.style(), &operation);
}

// --- ScaleInterpolator ---

ConvertedValue ScaleInterpolator::ConvertNeutral(const ConvertedValue&,
                                                 ConversionGuardList&) const {
  // Factors of 1 leave a product unchanged. The value is not none, so its list has three entries.
  return ScaleConversion({1, 1, 1, false});
}

ConvertedValue ScaleInterpolator::ConvertInitial(const StyleResolutionState&,
                                                 ConversionGuardList&) const {
  return ScaleConversion({1, 1, 1, true});
}

ConvertedValue ScaleInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                 ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  ScaleValue scale = ScaleOf(*state.parent_style());
  guards.push_back(std::make_unique<InheritedScaleGuard>(scale));
  return ScaleConversion(scale);
}

ConvertedValue ScaleInterpolator::ConvertValue(const StyleValue& value, const StyleResolutionState*,
                                               ConversionGuardList&) const {
  if (!value.IsA(StyleValueClass::kList)) return ScaleConversion({1, 1, 1, true});
  const auto& items = static_cast<const StyleValueList&>(value);
  if (items.size() == 0 || items.size() > 3) return {};
  // Omitted factors default to 1, so `2 3` becomes (2, 3, 1). A single `2` becomes (2, 2, 1), the
  // depth keeping its default.
  double factors[3] = {1, 1, 1};
  for (uint32_t i = 0; i < items.size(); ++i) {
    const StyleValue* item = items.item(i);
    if (item == nullptr || !item->IsA(StyleValueClass::kNumeric)) return {};
    // A calculation evaluates here; one limited to non-negative results gives no negative.
    factors[i] = static_cast<const NumericStyleValue*>(item)->DoubleValue();
  }
  // Note: one factor scales both axes, as the style builder reads "scale: 2".
  if (items.size() == 1) factors[1] = factors[0];
  return ScaleConversion({factors[0], factors[1], factors[2], false});
}

void ScaleInterpolator::PrepareAdditive(ConvertedValue& value) const {
  const ScaleFixedPart* part = ScalePartOf(value.fixed.get());
  if (part == nullptr) return;
  // Both flags are set because MergeSingles takes the start flag from one value and the end flag
  // from the other, and this value may serve as either. The factors are carried over into a new
  // part.
  value.fixed = base::MakeRefCounted<ScaleFixedPart>(part->start(), part->end(), true, true);
}

ConvertedPair ScaleInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  const ScaleFixedPart* from = ScalePartOf(start.fixed.get());
  const ScaleFixedPart* to = ScalePartOf(end.fixed.get());
  if (from == nullptr || to == nullptr) return {};
  size_t start_size = SizeOf(start.mix.get());
  size_t end_size = SizeOf(end.mix.get());
  // When just one side is none it mixes from or to the identity factors. If both are none the
  // lists stay empty, and the result is still none.
  if (start_size == 0 && end_size != 0) start.mix = FactorList(1, 1, 1);
  if (end_size == 0 && start_size != 0) end.mix = FactorList(1, 1, 1);
  // The start comes from the first value and the end from the second, each with its own flag, so
  // an additive end can be paired with a plain one.
  auto part = base::MakeRefCounted<ScaleFixedPart>(from->start(), to->end(), from->start_additive(),
                                                   to->end_additive());
  return {std::move(start.mix), std::move(end.mix), std::move(part)};
}

ConvertedValue ScaleInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ScaleConversion(ScaleOf(style));
}

void ScaleInterpolator::Composite(UnderlyingSlot& slot, double, const ConvertedValue& value,
                                  double interpolation_fraction) const {
  const ScaleFixedPart* part = ScalePartOf(value.fixed.get());
  if (part == nullptr) return;
  // An underlying value of another kind (or none) counts as the identity.
  if (!slot.HasValue() || ScalePartOf(UnderlyingSlot::Value(slot).fixed.get()) == nullptr ||
      !UnderlyingSlot::Value(slot).mix->IsList()) {
    UnderlyingSlot::ReplaceOwned(slot, this, ScaleConversion({1, 1, 1, false}));
  }
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  // A none underneath has an empty list, so it is given identity factors before the loop reads
  // three entries.
  if (SizeOf(own.mix.get()) < 3) own.mix = FactorList(1, 1, 1);
  MixList& u = own.mix->AsList();
  // The factors are taken from the fixed part, not from `value.mix`, because each end may have to
  // be multiplied by the underlying factor before the two are mixed.
  const double s[3] = {part->start().x, part->start().y, part->start().z};
  const double e[3] = {part->end().x, part->end().y, part->end().z};
  double f = interpolation_fraction;
  for (size_t i = 0; i < 3; ++i) {
    MixNumber& item = u.Get(i).AsNumber();
    double c = part->start_additive() ? item.value() : 1;
    double d = part->end_additive() ? item.value() : 1;
    // Each additive end is multiplied by the underlying factor, then the two are mixed. With 2
    // underneath, an additive start of 3 and a plain end of 4, the ends are 6 and 4, which gives 5
    // at one half.
    item.set_value(c * s[i] + (d * e[i] - c * s[i]) * f);
  }
}

void ScaleInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart*,
                                     StyleResolutionState& state) const {
  const MixList& list = mix.AsList();
  // Fewer than three factors means none, and the null operation clears the record.
  if (list.size() < 3) {
    SetScaleOperation(state.style(), nullptr);
    return;
  }
  ScaleOperation operation =
      ScaleOperation::Create(list.Get(0).AsNumber().value(), list.Get(1).AsNumber().value(),
                             list.Get(2).AsNumber().value(), TransformOperationKind::kScale3D);
  SetScaleOperation(state.style(), &operation);
}

// --- Guards ---

bool InheritedTranslateGuard::IsStillValid(const InterpolationContext& context,
                                           const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  if (parent == nullptr) return false;
  return parent->extra().transform->translate == translation_;
}

bool InheritedRotateGuard::IsStillValid(const InterpolationContext& context,
                                        const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  if (parent == nullptr) return false;
  RotationValue now = RotationOf(*parent);
  // None needs its own test: when both are none they match without their axis and angle being
  // compared, and when only one is none they differ.
  if (now.none || rotation_.none) return now.none && rotation_.none;
  return now.x == rotation_.x && now.y == rotation_.y && now.z == rotation_.z &&
         now.angle == rotation_.angle;
}

bool InheritedScaleGuard::IsStillValid(const InterpolationContext& context,
                                       const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  if (parent == nullptr) return false;
  ScaleValue now = ScaleOf(*parent);
  // The none flag has to be compared as well, because none and an explicit `1 1 1` have the same
  // factors but convert to different lists.
  return now.x == scale_.x && now.y == scale_.y && now.z == scale_.z && now.none == scale_.none;
}

}  // namespace engine
