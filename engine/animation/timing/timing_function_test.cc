#include "engine/animation/timing/timing_function.h"

#include <string>

#include "engine/animation/timing/timing_function_conversion.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_constructors.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

constexpr double kAccuracy = runtime_base::EasingCurve::kDefaultEpsilon;

TEST(TimingFunctionTest, PresetsAreSharedAndAllMadeByAnyCall) {
  // A kind out of range gives null but still makes the four presets.
  EXPECT_EQ(GetPresetCubicBezier(7), nullptr);
  const char* const texts[] = {"ease", "ease-in", "ease-out", "ease-in-out"};
  for (uint32_t kind = 0; kind < 4; ++kind) {
    CubicBezierEasing* preset = GetPresetCubicBezier(kind);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset, GetPresetCubicBezier(kind));
    EXPECT_EQ(preset->kind(), TimingFunction::kCubicBezier);
    EXPECT_EQ(preset->ToText(), texts[kind]);
    EXPECT_EQ(preset->curve().preset(), kind);
    EXPECT_EQ(preset->x1(), 0);
    EXPECT_EQ(preset->y2(), 0);
  }
  EXPECT_NEAR(GetPresetCubicBezier(0)->Evaluate(0.5, kAccuracy), 0.8024, 1e-4);
  // A reference taken and given back leaves the preset alive.
  { TimingFunctionRef held = TimingFunctionRef::Share(GetPresetCubicBezier(2)); }
  EXPECT_GE(GetPresetCubicBezier(2)->ref_count(), 1u);
}

TEST(TimingFunctionTest, TextsAndEquality) {
  TimingFunctionRef curve =
      TimingFunctionRef::Adopt(CubicBezierEasing::CreateExplicit(0.1, 0.7, 1, -0.5));
  EXPECT_EQ(curve->ToText(), "cubic-bezier(0.1, 0.7, 1, -0.5)");
  EXPECT_EQ(curve->ref_count(), 1u);
  TimingFunctionRef steps = TimingFunctionRef::Adopt(StepsEasing::Create(3, 0));
  EXPECT_EQ(steps->ToText(), "steps(3, start)");
  EXPECT_EQ(TimingFunctionRef::Adopt(StepsEasing::Create(3, 2))->ToText(), "steps(3)");
  EXPECT_EQ(TimingFunction::SharedLinear()->ToText(), "linear");

  // Explicit points equal to a preset's make a new object that equals the preset by value.
  TimingFunctionRef like_ease =
      TimingFunctionRef::Adopt(CubicBezierEasing::CreateExplicit(0.25, 0.1, 0.25, 1));
  EXPECT_NE(like_ease.get(), GetPresetCubicBezier(0));
  EXPECT_TRUE(like_ease->Equals(*GetPresetCubicBezier(0)));
  EXPECT_FALSE(like_ease->Equals(*GetPresetCubicBezier(1)));
  EXPECT_TRUE(StepsEasing::Shared(0)->Equals(*TimingFunctionRef::Adopt(StepsEasing::Create(1, 0))));
  EXPECT_FALSE(steps->Equals(*StepsEasing::Shared(0)));
  EXPECT_FALSE(steps->Equals(*TimingFunction::SharedLinear()));
  EXPECT_EQ(StepsEasing::Shared(3), nullptr);
}

TEST(TimingFunctionTest, ConvertsStyleValues) {
  StyleValuePool& pool = StyleValuePool::Instance();
  struct Case {
    const StyleValue* value;
    bool allow_middle;
    TimingFunction* shared;  // the shared function expected, or null for a new one
    const char* text;
  };
  const Case cases[] = {
      {pool.GetIdentifierStyleValue(kKeywordLinear), false, TimingFunction::SharedLinear(),
       "linear"},
      {pool.GetIdentifierStyleValue(kKeywordEaseIn), false, GetPresetCubicBezier(1), "ease-in"},
      {pool.GetIdentifierStyleValue(kKeywordEaseOut), false, GetPresetCubicBezier(2), "ease-out"},
      {pool.GetIdentifierStyleValue(kKeywordEaseInOut), false, GetPresetCubicBezier(3),
       "ease-in-out"},
      {pool.GetIdentifierStyleValue(kKeywordEase), false, GetPresetCubicBezier(0), "ease"},
      {pool.GetIdentifierStyleValue(kKeywordStepStart), false, StepsEasing::Shared(0),
       "steps(1, start)"},
      {pool.GetIdentifierStyleValue(kKeywordStepEnd), false, StepsEasing::Shared(2), "steps(1)"},
      // The middle position needs the caller's leave; without it the ease preset stands in.
      {pool.GetIdentifierStyleValue(kKeywordStepMiddle), false, GetPresetCubicBezier(0), "ease"},
      {pool.GetIdentifierStyleValue(kKeywordStepMiddle), true, StepsEasing::Shared(1),
       "steps(1, middle)"},
      {CreateStepsValue(4, 1), false, GetPresetCubicBezier(0), "ease"},
      {CreateStepsValue(4, 1), true, nullptr, "steps(4, middle)"},
      {CreateStepsValue(5, 0), false, nullptr, "steps(5, start)"},
      {CreateCubicBezierValue(0.25, 0.1, 0.25, 1), false, nullptr,
       "cubic-bezier(0.25, 0.1, 0.25, 1)"},
      // Any other keyword, and a value that is no timing value at all, give ease.
      {pool.GetIdentifierStyleValue(kKeywordAuto), false, GetPresetCubicBezier(0), "ease"},
      {pool.CreateNumeric(3, kUnitPixels), false, GetPresetCubicBezier(0), "ease"},
  };
  for (const Case& c : cases) {
    TimingFunctionRef converted = ConvertTimingFunction(*c.value, c.allow_middle);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->ToText(), c.text);
    if (c.shared != nullptr) {
      EXPECT_EQ(converted.get(), c.shared) << c.text;
      EXPECT_GE(converted->ref_count(), 2u) << c.text;  // the caller's and the permanent one
    } else {
      EXPECT_EQ(converted->ref_count(), 1u) << c.text;
    }
  }
  // Two conversions of step-start are one object.
  const StyleValue* step_start = pool.GetIdentifierStyleValue(kKeywordStepStart);
  EXPECT_EQ(ConvertTimingFunction(*step_start, false).get(),
            ConvertTimingFunction(*step_start, false).get());
}

}  // namespace
}  // namespace engine
