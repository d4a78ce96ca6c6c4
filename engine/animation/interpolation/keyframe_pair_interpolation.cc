/*
 * Computes the value between two keyframes of one property and applies a stack of such
 * interpolations to a style. Each interpolation converts its keyframes through the interpolator
 * list of its key and caches the result with the guards under which it holds. ApplyStack walks the
 * stack from the bottom, passing the value so far along in an UnderlyingSlot that later entries
 * composite onto or replace. For each entry the list must be updated before converting, and the
 * conversion must be valid before the underlying fraction is read. The style is written once, at
 * the end.
 */
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"

#include <cmath>
#include <utility>

#include "base/check/check.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

// Gives null where there is no style value to look at. The cast is unchecked, so a non-neutral
// keyframe under any key kind other than kAttribute must be a StylePropertyKeyframe.
const StyleValue* StyleValueOf(const PropertyKeyframe& keyframe, const AnimatedPropertyKey& key) {
  if (keyframe.IsNeutral() || key.kind == AnimatedPropertyKey::kAttribute) return nullptr;
  return static_cast<const StylePropertyKeyframe&>(keyframe).value();
}

}  // namespace

// --- Resolved interpolations ---

void PairwiseResolvedInterpolation::Interpolate(double fraction,
                                                std::unique_ptr<TypedConvertedValue>& result) {
  // The result already holds a clone of the start: only its numbers change.
  start_->Interpolate(*end_, fraction, *result->value().mix);
}

// Serves pairs that no interpolator could convert together. A null side is allowed and makes the
// result null, which ApplyStack treats as no contribution.
void FlipResolvedInterpolation::Interpolate(double fraction,
                                            std::unique_ptr<TypedConvertedValue>& result) {
  // The clone is made only when the side changes. Going from 0.2 to 0.4 returns here, while 0.4 to
  // 0.5 moves on to the end, since exactly one half belongs to the end. A NaN last_fraction_
  // forces the first copy.
  if (!std::isnan(last_fraction_) && (fraction < 0.5) == (last_fraction_ < 0.5)) return;
  const std::unique_ptr<TypedConvertedValue>& side = fraction < 0.5 ? start_ : end_;
  result = side != nullptr ? side->Clone() : nullptr;
  last_fraction_ = fraction;
}

// --- KeyframePairInterpolation ---

base::RefPtr<KeyframePairInterpolation> KeyframePairInterpolation::Create(
    const AnimatedPropertyKey& key, base::RefPtr<PropertyKeyframe> start,
    base::RefPtr<PropertyKeyframe> end) {
  return base::MakeRefCounted<KeyframePairInterpolation>(key, std::move(start), std::move(end));
}

KeyframePairInterpolation::KeyframePairInterpolation(const AnimatedPropertyKey& key,
                                                     base::RefPtr<PropertyKeyframe> start,
                                                     base::RefPtr<PropertyKeyframe> end)
    : key_(key), start_(std::move(start)), end_(std::move(end)) {
  // Tests the members, because the parameters have already been moved from.
  KILN_CHECK(start_ != nullptr && end_ != nullptr, "an interpolation needs two keyframes");
  // Balanced by the Release in the destructor; the key has to stay acquired for as long as this
  // object holds it.
  AnimatedPropertyKeyTraits::Acquire(key_);
}

KeyframePairInterpolation::~KeyframePairInterpolation() {
  AnimatedPropertyKeyTraits::Release(key_);
}

// Moving from 0.3 to 0.7 keeps the pair conversion and only recomputes the numbers in
// cached_value_. Moving from 0.7 to 1 drops it, because an endpoint is converted from one keyframe
// alone. Fractions outside the range, such as 1.2, count as in between and use the pair.
void KeyframePairInterpolation::SetFraction(double fraction) {
  if (fraction == fraction_) return;
  // The endpoints use single conversions, everything between uses a pair.
  if (fraction_ == 0 || fraction_ == 1 || fraction == 0 || fraction == 1) ClearConversionCache();
  fraction_ = fraction;
  if (cache_valid_ && cached_resolved_ != nullptr) cached_resolved_->Interpolate(fraction, cached_value_);
}

void KeyframePairInterpolation::UpdateInterpolatorList(const InterpolationContext& context) {
  if (context.registry == nullptr) return;
  const void* version = context.registry->Version();
  if (interpolators_ != nullptr && version == registry_version_) return;
  const InterpolatorList* list = context.registry->Get(key_);
  // The cached value and its guards refer to interpolators of the previous list, so they must not
  // be carried over to a different one.
  if (list != interpolators_) ClearConversionCache();
  interpolators_ = list;
  registry_version_ = version;
}

// A keyframe matters only while it has a share in the result. With an additive start and a
// replacing end this is true at 0 and 0.5 but false at 1, where the start has dropped out.
bool KeyframePairInterpolation::DependsOnUnderlying() const {
  return (start_->composite() != 0 && fraction_ != 1) || (end_->composite() != 0 && fraction_ != 0);
}

// Read this after EnsureValidConversion: between the endpoints the answer comes from
// cached_resolved_, and without one it is 0, which makes the value replace what lies below.
// Composite modes are reduced to 0 or 1, so at fraction 0 an additive start gives 1 and a
// replacing start gives 0.
double KeyframePairInterpolation::UnderlyingFraction() const {
  int start_composite = start_->composite() != 0 ? 1 : 0;
  int end_composite = end_->composite() != 0 ? 1 : 0;
  if (fraction_ == 0) return start_composite;
  if (fraction_ == 1) return end_composite;
  if (cached_resolved_ == nullptr) return 0;
  return cached_resolved_->UnderlyingFraction(start_composite, end_composite, fraction_);
}

void KeyframePairInterpolation::ClearConversionCache() {
  cache_valid_ = false;
  cached_resolved_.reset();
  guards_.clear();
  cached_value_.reset();
}

bool KeyframePairInterpolation::IsConversionCacheValid(const InterpolationContext& context,
                                                       const UnderlyingSlot& slot) const {
  if (!cache_valid_) return false;
  // A neutral keyframe takes its value from the underlying one, so the cache is good only while
  // the slot holds a value of the same interpolator. A flip is always rebuilt in this case, since
  // its two sides may come from different interpolators. At the far endpoint the neutral keyframe
  // plays no part and the test is skipped.
  if ((start_->IsNeutral() && fraction_ != 1) || (end_->IsNeutral() && fraction_ != 0)) {
    if (cached_resolved_ != nullptr && cached_resolved_->IsFlip()) return false;
    if (!slot.HasValue() || cached_value_ == nullptr) return false;
    if (slot.interpolator() != cached_value_->interpolator()) return false;
  }
  const ConvertedValue& underlying = UnderlyingSlot::Value(slot);
  for (const auto& guard : guards_) {
    if (!guard->IsStillValid(context, underlying)) return false;
  }
  return true;
}

// A neutral keyframe has no value of its own, so only the interpolator that produced the
// underlying value can make sense of it.
bool KeyframePairInterpolation::IsAllowed(bool neutral, const PropertyInterpolator* interpolator,
                                          const UnderlyingSlot& slot) {
  return !neutral || interpolator == slot.interpolator();
}

// Walks the list in priority order and stops at the first success. Null means that no interpolator
// took the keyframe, or that a neutral one has nothing beneath it.
std::unique_ptr<TypedConvertedValue> KeyframePairInterpolation::ConvertSingleOverList(
    const PropertyKeyframe& keyframe, const InterpolationContext& context,
    const UnderlyingSlot& slot) {
  if (interpolators_ == nullptr) return nullptr;
  bool neutral = keyframe.IsNeutral();
  if (neutral && !slot.HasValue()) return nullptr;
  const ConvertedValue& underlying = UnderlyingSlot::Value(slot);
  for (const PropertyInterpolator* interpolator : *interpolators_) {
    if (!IsAllowed(neutral, interpolator, slot)) continue;
    ConversionGuardList guards;
    ConvertedValue value = interpolator->ConvertSingle(keyframe, context, underlying, guards);
    // Guards are kept even when this interpolator fails. If a length conversion fails under some
    // condition and the fallback succeeds, the length guard stays in guards_, so the whole list is
    // tried again once that condition changes.
    for (auto& guard : guards) {
      guard->set_interpolator(interpolator);
      guards_.push_back(std::move(guard));
    }
    if (value) return TypedConvertedValue::Create(interpolator, std::move(value));
  }
  return nullptr;
}

std::unique_ptr<PairwiseResolvedInterpolation> KeyframePairInterpolation::ConvertPairOverList(
    const InterpolationContext& context, const UnderlyingSlot& slot) {
  if (interpolators_ == nullptr) return nullptr;
  // One neutral side is enough to restrict the whole pair to the slot's interpolator.
  bool neutral = start_->IsNeutral() || end_->IsNeutral();
  const ConvertedValue& underlying = UnderlyingSlot::Value(slot);
  for (const PropertyInterpolator* interpolator : *interpolators_) {
    if (!IsAllowed(neutral, interpolator, slot)) continue;
    ConversionGuardList guards;
    ConvertedPair pair = interpolator->ConvertPair(*start_, *end_, context, underlying, guards);
    for (auto& guard : guards) {
      guard->set_interpolator(interpolator);
      guards_.push_back(std::move(guard));
    }
    if (pair) return std::make_unique<PairwiseResolvedInterpolation>(interpolator, std::move(pair));
  }
  return nullptr;
}

// Takes no guards because the result is not cached: ApplyStack asks for it anew each time the
// bottom entry needs it.
std::unique_ptr<TypedConvertedValue> KeyframePairInterpolation::ConvertUnderlyingOverList(
    const InterpolationContext& context) const {
  if (interpolators_ == nullptr) return nullptr;
  for (const PropertyInterpolator* interpolator : *interpolators_) {
    ConvertedValue value = interpolator->ConvertUnderlying(context);
    if (value) return TypedConvertedValue::Create(interpolator, std::move(value));
  }
  return nullptr;
}

// The returned pointer belongs to this object and lasts until the cache is next cleared. Null is a
// valid result and is cached as well, as long as no neutral keyframe is involved.
const TypedConvertedValue* KeyframePairInterpolation::EnsureValidConversion(
    const InterpolationContext& context, const UnderlyingSlot& slot) {
  if (IsConversionCacheValid(context, slot)) return cached_value_.get();
  ClearConversionCache();
  if (fraction_ == 0) {
    cached_value_ = ConvertSingleOverList(*start_, context, slot);
  } else if (fraction_ == 1) {
    cached_value_ = ConvertSingleOverList(*end_, context, slot);
  } else {
    std::unique_ptr<PairwiseResolvedInterpolation> pair = ConvertPairOverList(context, slot);
    if (pair != nullptr) {
      // The value must exist before Interpolate runs below, because a pairwise interpolation
      // writes its numbers into the mix already there. It is built before `pair` is moved into
      // cached_resolved_.
      cached_value_ = TypedConvertedValue::Create(
          pair->interpolator(), ConvertedValue{pair->start().Clone(), pair->fixed()});
      cached_resolved_ = std::move(pair);
    } else {
      // Both ends are converted on their own, and their guards join those left by the failed pair
      // attempt. A change that would make the pair convertible can thus end the flip. Interpolate
      // then fills cached_value_ with a clone of one side.
      std::unique_ptr<TypedConvertedValue> end = ConvertSingleOverList(*end_, context, slot);
      std::unique_ptr<TypedConvertedValue> start = ConvertSingleOverList(*start_, context, slot);
      cached_resolved_ =
          std::make_unique<FlipResolvedInterpolation>(std::move(start), std::move(end));
    }
    cached_resolved_->Interpolate(fraction_, cached_value_);
  }
  cache_valid_ = true;
  return cached_value_.get();
}

// Sets the flag on the parent's style, since this element's value now depends on it through an
// explicit inherit. Either keyframe is enough, whatever the fraction, and without a parent style
// there is nothing to mark.
void KeyframePairInterpolation::MarkExplicitInherit(const InterpolationContext& context) const {
  if (key_.kind != AnimatedPropertyKey::kStyleProperty &&
      key_.kind != AnimatedPropertyKey::kCustomProperty &&
      key_.kind != AnimatedPropertyKey::kPresentationAttribute) {
    return;
  }
  if (context.state == nullptr || context.state->parent_style() == nullptr) return;
  const StyleValue* start = StyleValueOf(*start_, key_);
  const StyleValue* end = StyleValueOf(*end_, key_);
  if ((start != nullptr && start->IsA(StyleValueClass::kInherit)) ||
      (end != nullptr && end->IsA(StyleValueClass::kInherit))) {
    SetStyleFlag(context.state->parent_style(), kChildrenUncacheableFlag, true);
  }
}

// Entry 0 is the bottom of the stack. Take a replacing entry A below an additive entry B: A's
// value goes straight into the slot, the loop starts at index 1, and B is composited onto A if
// both use the same interpolator. The current style is converted as a starting value only when
// entry 0 itself depends on what is beneath it.
void KeyframePairInterpolation::ApplyStack(const InterpolationVector& interpolations,
                                           const InterpolationContext& context) {
  KILN_CHECK(!interpolations.empty(), "applying an empty interpolation stack");
  auto pair_at = [&](size_t index) -> KeyframePairInterpolation& {
    KILN_CHECK(interpolations[index] != nullptr && interpolations[index]->IsKeyframePair(),
               "the stack holds keyframe-pair interpolations");
    return static_cast<KeyframePairInterpolation&>(*interpolations[index]);
  };
  UnderlyingSlot slot;
  size_t walk_from = 0;
  KeyframePairInterpolation& first = pair_at(0);
  first.UpdateInterpolatorList(context);
  if (first.DependsOnUnderlying()) {
    std::unique_ptr<TypedConvertedValue> underlying = first.ConvertUnderlyingOverList(context);
    if (underlying != nullptr) {
      const PropertyInterpolator* interpolator = underlying->interpolator();
      // The converted underlying value is a local that dies with this block, so it is moved into
      // the slot. The other values put into the slot stay in their interpolation's cache.
      UnderlyingSlot::ReplaceOwned(slot, interpolator, std::move(underlying->value()));
    }
  } else {
    const TypedConvertedValue* value = first.EnsureValidConversion(context, slot);
    // A single entry that needs nothing beneath it can be applied directly, without going through
    // the slot.
    if (interpolations.size() == 1) {
      if (value != nullptr) {
        first.MarkExplicitInherit(context);
        value->interpolator()->Apply(*value->value().mix, value->value().fixed.get(), context);
      }
      return;
    }
    if (value != nullptr) UnderlyingSlot::Replace(slot, value->interpolator(), &value->value());
    walk_from = 1;
  }
  bool produced = false;
  for (size_t i = walk_from; i < interpolations.size(); ++i) {
    KeyframePairInterpolation& interpolation = pair_at(i);
    interpolation.UpdateInterpolatorList(context);
    const TypedConvertedValue* value = interpolation.EnsureValidConversion(context, slot);
    if (value == nullptr) continue;
    produced = true;
    interpolation.MarkExplicitInherit(context);
    double underlying_fraction = interpolation.UnderlyingFraction();
    // Compositing needs both values in the form of one interpolator. If they differ, say a length
    // over a whole value kept by the fallback, the upper value replaces the lower one even when
    // its underlying fraction is not 0.
    if (underlying_fraction != 0 && slot.HasValue() &&
        slot.interpolator() == value->interpolator()) {
      value->interpolator()->Composite(slot, underlying_fraction, value->value(),
                                       interpolation.fraction());
    } else {
      UnderlyingSlot::Replace(slot, value->interpolator(), &value->value());
    }
  }
  // Without `produced`, a slot holding just the converted underlying style would be written back
  // although no interpolation had contributed.
  if (produced && slot.HasValue()) {
    const ConvertedValue& result = UnderlyingSlot::Value(slot);
    slot.interpolator()->Apply(*result.mix, result.fixed.get(), context);
  }
  slot.Clear();
}

}  // namespace engine
