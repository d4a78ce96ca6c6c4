#include "engine/animation/timing/timing_input.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/support/animation_timing_texts.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where the conversion should fail, if anywhere.
enum class Refused { kNo, kYes };

TEST(TimingInputTest, ConvertsTheDictionaryMemberByMember) {
  struct Case {
    const char* name;
    void (*edit)(EffectTiming&);
    Refused refused;
    void (*check)(const AnimationTiming&);
  } cases[] = {
      {"defaults", [](EffectTiming&) {}, Refused::kNo,
       [](const AnimationTiming& t) {
         EXPECT_EQ(t.start_delay, 0);
         EXPECT_EQ(t.fill_mode, FillMode::kAuto);
         EXPECT_EQ(t.iteration_count, 1);
         EXPECT_TRUE(std::isnan(t.iteration_duration));
         EXPECT_EQ(t.direction, PlaybackDirection::kNormal);
         EXPECT_EQ(t.timing_function->ToText(), "linear");
       }},
      {"milliseconds become seconds",
       [](EffectTiming& in) {
         in.delay = 1500;
         in.end_delay = -250;
         in.duration = 2000.0;
       },
       Refused::kNo,
       [](const AnimationTiming& t) {
         EXPECT_EQ(t.start_delay, 1.5);
         EXPECT_EQ(t.end_delay, -0.25);
         EXPECT_EQ(t.iteration_duration, 2);
       }},
      {"infinite delays fall back to 0",
       [](EffectTiming& in) {
         in.delay = kInfinity;
         in.end_delay = kNaN;
       },
       Refused::kNo,
       [](const AnimationTiming& t) {
         EXPECT_EQ(t.start_delay, 0);
         EXPECT_EQ(t.end_delay, 0);
       }},
      {"infinite iterations and duration are kept",
       [](EffectTiming& in) {
         in.iterations = kInfinity;
         in.duration = kInfinity;
       },
       Refused::kNo,
       [](const AnimationTiming& t) {
         EXPECT_EQ(t.iteration_count, kInfinity);
         EXPECT_EQ(t.iteration_duration, kInfinity);
       }},
      {"zero duration", [](EffectTiming& in) { in.duration = 0.0; }, Refused::kNo,
       [](const AnimationTiming& t) { EXPECT_EQ(t.iteration_duration, 0); }},
      {"keywords",
       [](EffectTiming& in) {
         in.fill = Str("backwards");
         in.direction = Str("alternate-reverse");
         in.easing = Str("ease-in");
       },
       Refused::kNo,
       [](const AnimationTiming& t) {
         EXPECT_EQ(t.fill_mode, FillMode::kBackwards);
         EXPECT_EQ(t.direction, PlaybackDirection::kAlternateReverse);
         EXPECT_EQ(t.timing_function->ToText(), "ease-in");
       }},
      {"iterations -1", [](EffectTiming& in) { in.iterations = -1; }, Refused::kYes, nullptr},
      {"iterations NaN", [](EffectTiming& in) { in.iterations = kNaN; }, Refused::kYes, nullptr},
      {"iteration start -0.5", [](EffectTiming& in) { in.iteration_start = -0.5; }, Refused::kYes,
       nullptr},
      {"iteration start NaN", [](EffectTiming& in) { in.iteration_start = kNaN; }, Refused::kYes,
       nullptr},
      {"duration -1", [](EffectTiming& in) { in.duration = -1.0; }, Refused::kYes, nullptr},
      {"duration NaN", [](EffectTiming& in) { in.duration = kNaN; }, Refused::kYes, nullptr},
      {"duration 1s", [](EffectTiming& in) { in.duration = Str("1s"); }, Refused::kYes, nullptr},
      {"duration AUTO", [](EffectTiming& in) { in.duration = Str("AUTO"); }, Refused::kYes,
       nullptr},
      {"two easings", [](EffectTiming& in) { in.easing = Str("ease, linear"); }, Refused::kYes,
       nullptr},
      {"empty easing", [](EffectTiming& in) { in.easing = Str(""); }, Refused::kYes, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectTiming input;
    c.edit(input);
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    BindingErrorState errors;
    bool converted = ConvertTimingInput(input, &timing, nullptr, &errors);
    EXPECT_EQ(converted, c.refused == Refused::kNo);
    EXPECT_EQ(errors.HadError(), c.refused == Refused::kYes);
    if (c.refused == Refused::kYes) {
      EXPECT_EQ(errors.code(), kTypeErrorCode);
      continue;
    }
    c.check(timing);
    EXPECT_EQ(timing.playback_rate, 1);
  }
}

// A bad easing fails the conversion after the members before it were written.
TEST(TimingInputTest, ABadEasingFailsAfterTheOtherMembersAreWritten) {
  EffectTiming input;
  input.delay = 500;
  input.direction = Str("reverse");
  input.easing = Str("bogus(");
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.playback_rate = 3;
  BindingErrorState errors;
  EXPECT_FALSE(ConvertTimingInput(input, &timing, nullptr, &errors));
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  EXPECT_EQ(timing.start_delay, 0.5);
  EXPECT_EQ(timing.playback_rate, 1);
  EXPECT_EQ(timing.direction, PlaybackDirection::kReverse);
  EXPECT_EQ(timing.timing_function.get(), AnimationTiming::DefaultRecord().timing_function.get())
      << "the default record's easing stays";
}

TEST(TimingInputTest, KeywordSettersFallBackToTheDefaults) {
  struct Case {
    const char* text;
    FillMode fill;
    PlaybackDirection direction;
  } cases[] = {
      {"none", FillMode::kNone, PlaybackDirection::kNormal},
      {"forwards", FillMode::kForwards, PlaybackDirection::kNormal},
      {"backwards", FillMode::kBackwards, PlaybackDirection::kNormal},
      {"both", FillMode::kBoth, PlaybackDirection::kNormal},
      {"auto", FillMode::kAuto, PlaybackDirection::kNormal},
      {"reverse", FillMode::kAuto, PlaybackDirection::kReverse},
      {"alternate", FillMode::kAuto, PlaybackDirection::kAlternate},
      {"alternate-reverse", FillMode::kAuto, PlaybackDirection::kAlternateReverse},
      {"Both", FillMode::kAuto, PlaybackDirection::kNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.fill_mode = FillMode::kBoth;
    timing.direction = PlaybackDirection::kReverse;
    AnimationTiming::SetFillFromKeyword(timing, Str(c.text));
    AnimationTiming::SetDirectionFromKeyword(timing, Str(c.text));
    EXPECT_EQ(timing.fill_mode, c.fill);
    EXPECT_EQ(timing.direction, c.direction);
  }
}

TEST(TimingInputTest, PlaybackRateAndRefusedCountsKeepTheRecordSane) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  AnimationTiming::SetPlaybackRate(timing, -2);
  EXPECT_EQ(timing.playback_rate, -2);
  AnimationTiming::SetPlaybackRate(timing, kInfinity);
  EXPECT_EQ(timing.playback_rate, 1);
  AnimationTiming::SetPlaybackRate(timing, kNaN);
  EXPECT_EQ(timing.playback_rate, 1);

  timing.iteration_count = 4;
  BindingErrorState errors;
  EXPECT_FALSE(AnimationTiming::SetIterationCount(timing, -1, &errors));
  EXPECT_EQ(timing.iteration_count, 4);
  timing.iteration_duration = 2;
  BindingErrorState duration_errors;
  EXPECT_FALSE(AnimationTiming::SetDuration(timing, Str("1s"), &duration_errors));
  EXPECT_EQ(timing.iteration_duration, 2);
  BindingErrorState easing_errors;
  timing.timing_function = TimingFunctionRef::Share(TimingFunction::SharedLinear());
  EXPECT_FALSE(AnimationTiming::SetEasing(timing, Str("ease, ease"), nullptr, &easing_errors));
  EXPECT_EQ(timing.timing_function.get(), TimingFunction::SharedLinear());
}

using TimingDictionaryTest = BindingTest;

// Script dictionaries read into timing records: "ok" with the record's members, or the error.
TEST_F(TimingDictionaryTest, ScriptDictionariesBecomeTimingRecords) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"undefined", "ok 0 0 auto 0 1 nan normal linear"},
      {"({})", "ok 0 0 auto 0 1 nan normal linear"},
      {"({delay: 1500, endDelay: -Infinity, fill: 'both', iterations: Infinity,"
       " duration: 250, direction: 'alternate', easing: 'ease-in'})",
       "ok 1.5 0 both 0 inf 0.25 alternate ease-in"},
      {"({delay: Infinity})", "ok 0 0 auto 0 1 nan normal linear"},
      {"({duration: 'auto', iterationStart: 0.5})", "ok 0 0 auto 0.5 1 nan normal linear"},
      {"({duration: '1s'})", "error 1001"},
      {"({duration: NaN})", "error 1001"},
      {"({iterations: -1})", "error 1001"},
      {"({iterations: NaN})", "error 1001"},
      {"({easing: 'ease, linear'})", "error 1001"},
      {"({fill: 'sideways'})", "error 1001"},
      {"({direction: 'up'})", "error 1001"},
      {"5", "error 1001"},
      {"({get delay() { throw new Error('no'); }})", "error thrown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    v8::Local<v8::Value> value = Run(c.script);
    ASSERT_FALSE(value.IsEmpty());
    BindingErrorState errors(isolate(), kOperationContext, "Element", "animate");
    EffectTiming input;
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    bool ok = ReadEffectTiming(isolate(), value, &errors, &input) &&
              ConvertTimingInput(input, &timing, nullptr, &errors);
    std::string result;
    if (ok) {
      char text[200];
      const TimingFunction* easing = timing.timing_function.get();
      snprintf(text, sizeof text, "ok %g %g %s %g %g %g %s %s", timing.start_delay,
               timing.end_delay,
               RefStringToUtf8(FillModeKeyword(static_cast<int32_t>(timing.fill_mode))).c_str(),
               timing.iteration_start, timing.iteration_count, timing.iteration_duration,
               RefStringToUtf8(DirectionKeyword(static_cast<int32_t>(timing.direction))).c_str(),
               (easing != nullptr ? easing : TimingFunction::SharedLinear())->ToText().c_str());
      result = text;
    } else if (errors.code() == kTypeErrorCode) {
      result = "error 1001";
    } else {
      result = errors.HadError() ? "error thrown" : "refused without an error";
    }
    EXPECT_EQ(result, c.result);
    errors.Clear();
  }
}

}  // namespace
}  // namespace engine
