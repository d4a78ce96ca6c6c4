// NumberTestInterpolator: the smallest style property interpolator, for tests of the shared
// interpolation machinery. Numbers convert to one MixNumber; keywords convert to their id with a
// keyword part, which refuses to merge with anything else (so such pairs switch at one half).
// Initial and inherited values convert to fixed sentinels; every conversion path taken and every
// applied value is recorded.

#ifndef ENGINE_ANIMATION_INTERPOLATION_TEST_NUMBER_TEST_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_TEST_NUMBER_TEST_INTERPOLATOR_H_

#include <optional>
#include <string>
#include <vector>

#include "engine/animation/interpolation/keyframe_pair_interpolation.h"
#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

// Marks a converted keyword. It carries no data: being present as the fixed part is enough for
// MergeSingles to refuse the pair.
class KeywordPart final : public FixedPart {
 public:
  // The address of the static is the identity of the kind. It is the same on every call and shared
  // with no other object, so the value stored there does not matter.
  static const void* Tag() {
    static const char kMarker = 0;
    return &kMarker;
  }
  const void* KindTag() const override { return Tag(); }
};

class NumberTestInterpolator final : public StylePropertyInterpolator {
 public:
  // The two sentinels differ so that an applied number shows which conversion produced it. A
  // parsed -1 or -2 converts to the same number, and then the log tells them apart.
  static constexpr double kInitialValue = -1;
  static constexpr double kInheritedValue = -2;

  explicit NumberTestInterpolator(const AnimatedPropertyKey& key)
      : StylePropertyInterpolator(key) {}
  NumberTestInterpolator(const AnimatedPropertyKey& key, const PropertyRegistration* registration)
      : StylePropertyInterpolator(key, registration) {}

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList&) const override {
    // Logged before the check, so a neutral conversion without an underlying value leaves an entry
    // too.
    log.push_back("neutral");
    if (!underlying) return {};
    // The zeroed copy keeps the underlying fixed part, so a neutral value over a keyword is as
    // unmergeable as the keyword itself.
    return {underlying.mix->CloneAndZero(), underlying.fixed};
  }
  ConvertedValue ConvertInitial(const StyleResolutionState&, ConversionGuardList&) const override {
    log.push_back("initial");
    return {std::make_unique<MixNumber>(kInitialValue), nullptr};
  }
  ConvertedValue ConvertInherit(const StyleResolutionState&, ConversionGuardList&) const override {
    log.push_back("inherit");
    return {std::make_unique<MixNumber>(kInheritedValue), nullptr};
  }
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState*,
                              ConversionGuardList&) const override {
    // Counts refused values as well as converted ones.
    ++value_conversions;
    if (value.IsA(StyleValueClass::kNumeric)) {
      log.push_back("value");
      return {std::make_unique<MixNumber>(static_cast<const NumericStyleValue&>(value).DoubleValue()),
              nullptr};
    }
    if (value.IsA(StyleValueClass::kIdentifier)) {
      log.push_back("keyword");
      return {std::make_unique<MixNumber>(static_cast<const IdentifierStyleValue&>(value).keyword()),
              base::MakeRefCounted<KeywordPart>()};
    }
    log.push_back("refused");
    return {};
  }
  void PrepareAdditive(ConvertedValue&) const override { log.push_back("additive"); }
  ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end) const override {
    ++merges;
    // One fixed part on either side is enough to refuse, so even two equal keywords do not merge.
    // The attempt has been counted by then.
    if (start.fixed != nullptr || end.fixed != nullptr) return {};
    return {std::move(start.mix), std::move(end.mix), nullptr};
  }
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle&) const override {
    // The style is ignored: a test sets `underlying` to choose the value, and leaving it unset
    // gives an empty one.
    if (!underlying) return {};
    return {std::make_unique<MixNumber>(*underlying), nullptr};
  }
  void ApplyToStyle(const MixValue& mix, const FixedPart*, StyleResolutionState&) const override {
    applied.push_back(mix.AsNumber().value());
  }

  std::optional<double> underlying;
  // The recording members are mutable because the overrides that write them are const.
  mutable std::vector<std::string> log;
  mutable std::vector<double> applied;
  mutable int value_conversions = 0;
  mutable int merges = 0;
};

// A registry of one list for every key.
class TestInterpolatorRegistry final : public InterpolatorRegistry {
 public:
  const InterpolatorList* Get(const AnimatedPropertyKey&) const override { return &list; }
  // The version is identified by the member's address, which stays fixed for the registry's
  // lifetime and differs between two live registries.
  const void* Version() const override { return &version; }
  InterpolatorList list;
  int version = 0;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_TEST_NUMBER_TEST_INTERPOLATOR_H_
