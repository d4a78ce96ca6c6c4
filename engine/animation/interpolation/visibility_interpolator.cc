#include "engine/animation/interpolation/visibility_interpolator.h"

#include <utility>

#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

// The style keeps the state in word 2, bits 25 and 26.
constexpr int kStateWord = 2;
constexpr int kStateShift = 25;
constexpr int kStateWidth = 2;

int32_t StateOf(const ComputedStyle& style) {
  return static_cast<int32_t>(style.Bits(kStateWord, kStateShift, kStateWidth));
}

ConvertedValue Single(int32_t state) {
  return {std::make_unique<MixNumber>(0), VisibilityFixedPart::Create(state, state, true)};
}

const VisibilityFixedPart* PartOf(const FixedPart* part) {
  return part != nullptr && part->KindTag() == VisibilityFixedPart::Tag()
             ? static_cast<const VisibilityFixedPart*>(part)
             : nullptr;
}

// The current state of a converted value; -1 when it is not a visibility.
int32_t CurrentStateOf(const ConvertedValue& value) {
  const VisibilityFixedPart* part = value ? PartOf(value.fixed.get()) : nullptr;
  if (part == nullptr || !value.mix->IsNumber()) return -1;
  return part->CurrentState(value.mix->AsNumber().value());
}

}  // namespace

int32_t VisibilityFixedPart::CurrentState(double fraction) const {
  if (single() || fraction <= 0) return start_;
  if (fraction >= 1) return end_;
  return kVisibilityVisible;
}

const void* VisibilityFixedPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

ConvertedValue VisibilityInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                      ConversionGuardList& guards) const {
  int32_t state = CurrentStateOf(underlying);
  guards.push_back(std::make_unique<UnderlyingVisibilityGuard>(state));
  if (state < 0) return {};
  return Single(state);
}

ConvertedValue VisibilityInterpolator::ConvertInitial(const StyleResolutionState&,
                                                      ConversionGuardList&) const {
  return Single(kVisibilityVisible);
}

ConvertedValue VisibilityInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                      ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  int32_t parent = StateOf(*state.parent_style());
  guards.push_back(std::make_unique<InheritedVisibilityGuard>(parent));
  return Single(parent);
}

ConvertedValue VisibilityInterpolator::ConvertValue(const StyleValue& value,
                                                    const StyleResolutionState*,
                                                    ConversionGuardList&) const {
  if (!value.IsA(StyleValueClass::kIdentifier)) return {};
  switch (static_cast<const IdentifierStyleValue&>(value).keyword()) {
    case kKeywordVisible:
      return Single(kVisibilityVisible);
    case kKeywordHidden:
      return Single(kVisibilityHidden);
    case kKeywordCollapse:
      return Single(kVisibilityCollapse);
    default:
      return {};
  }
}

ConvertedPair VisibilityInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  const VisibilityFixedPart* a = PartOf(start.fixed.get());
  const VisibilityFixedPart* b = PartOf(end.fixed.get());
  if (a == nullptr || b == nullptr) return {};
  int32_t from = a->start();
  int32_t to = b->start();
  // Only a pair with the visible state has a state between its ends.
  if (from != to && from != kVisibilityVisible && to != kVisibilityVisible) return {};
  return {std::make_unique<MixNumber>(0), std::make_unique<MixNumber>(1),
          VisibilityFixedPart::Create(from, to, from == to)};
}

ConvertedValue VisibilityInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return Single(StateOf(style));
}

void VisibilityInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                          StyleResolutionState& state) const {
  const VisibilityFixedPart* part = PartOf(fixed);
  if (part == nullptr) return;
  state.style()->SetBits(kStateWord, kStateShift, kStateWidth,
                         static_cast<uint32_t>(part->CurrentState(mix.AsNumber().value())));
}

bool InheritedVisibilityGuard::IsStillValid(const InterpolationContext& context,
                                            const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  return parent != nullptr && StateOf(*parent) == state_;
}

bool UnderlyingVisibilityGuard::IsStillValid(const InterpolationContext&,
                                             const ConvertedValue& underlying) const {
  return CurrentStateOf(underlying) == state_;
}

}  // namespace engine
