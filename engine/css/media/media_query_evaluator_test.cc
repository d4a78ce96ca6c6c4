/*
 * Checks media query evaluation from text to result against a FixedMediaEnvironment. Matches
 * parses a list, evaluates it and releases it; the tests set environment fields and compare its
 * answer with the expected one. The unitless length test also calls EvaluateMediaFeature directly
 * with a hand-made value, and the last test looks at the collected results as well as the outcome.
 */
#include "engine/css/media/media_query_evaluator.h"

#include <string>

#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The list is parsed afresh for each call and has to be released by hand before returning. A null
// media_type leaves the evaluator's type null, so the environment's type is used.
bool Matches(const std::string& text, const MediaEnvironment* environment,
             const char* media_type = nullptr) {
  ParsedMediaQueryList* list = ParsedMediaQueryList::ParseText(StyleText(text));
  RefString type;
  if (media_type != nullptr) MakeRefString(&type, media_type);
  MediaEvaluator evaluator(type, environment);
  bool result = list->Evaluate(evaluator);
  ParsedMediaQueryList::Release(list);
  return result;
}

TEST(MediaQueryEvaluatorTest, FeaturesAgainstAFixedEnvironment) {
  FixedMediaEnvironment environment;
  environment.viewport_width = 500;
  environment.viewport_height = 300;
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"", true},
      {"all", true},
      {"screen", true},
      {"print", false},
      {"not print", true},
      {"not print and (width: 1px)", true},
      {"print, screen", true},
      {"(min-width: 500px)", true},
      {"(min-width: 501px)", false},
      {"(max-width: 499px)", false},
      {"(width: 500px)", true},
      {"(min-width: 31.25em)", true},
      {"(width)", true},
      {"(height: 300px)", true},
      {"(orientation: landscape)", true},
      {"(orientation: portrait)", false},
      {"(aspect-ratio: 5/3)", true},
      {"(min-aspect-ratio: 2/1)", false},
      {"(max-aspect-ratio: 2/1)", true},
      {"(device-width: 1024px)", true},
      {"(device-aspect-ratio: 4/3)", true},
      {"(color)", true},
      {"(min-color: 8)", true},
      {"(max-color: 4)", false},
      {"(color-index)", false},
      {"(min-color-index: 0)", true},
      {"(color-index: 1)", false},
      {"(monochrome)", false},
      {"(monochrome: 0)", true},
      {"(grid)", false},
      {"(grid: 0)", true},
      {"(hover)", true},
      {"(hover: none)", false},
      {"(any-hover: hover)", true},
      {"(pointer: fine)", true},
      {"(any-pointer: coarse)", false},
      {"(display-mode: browser)", true},
      {"(display-mode: standalone)", false},
      {"(color-gamut: srgb)", true},
      {"(color-gamut: p3)", false},
      {"(resolution: 1dppx)", true},
      {"(min-resolution: 96dpi)", true},
      {"(max-resolution: 2dpcm)", false},
      {"(-webkit-min-device-pixel-ratio: 1)", true},
      {"(-webkit-device-pixel-ratio: 2)", false},
      {"(scan)", false},
      {"(-webkit-transform-3d)", false},
      {"screen and (min-width: 100px) and (max-width: 200px)", false},
      {"(unknown-feature)", false},
  };
  // Some cases by number: 31.25em is 500px at 16px to the em, and 500 by 300 reduces to 5/3. An
  // unknown feature makes its query "not all", whose type matches and whose negation gives false.
  // The empty text gives an empty list, which matches.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Matches(c.text, &environment), c.expected);
  }
}

// A monochrome screen answers the monochrome feature with its own bits, not the colour bits
// (which it has none of).
TEST(MediaQueryEvaluatorTest, MonochromeQueriesReadTheMonochromeBits) {
  FixedMediaEnvironment environment;
  // With colour bits 0 and monochrome bits 8 a mix-up would show both ways: "(color)" must fail,
  // while "(min-monochrome: 4)" holds since 8 >= 4.
  environment.color_bits = 0;
  environment.monochrome_bits = 8;
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {{"(monochrome)", true},        {"(monochrome: 8)", true},
               {"(min-monochrome: 4)", true}, {"(max-monochrome: 4)", false},
               {"(monochrome: 0)", false},    {"(color)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Matches(c.text, &environment), c.expected);
  }
}

TEST(MediaQueryEvaluatorTest, LengthsAreComparedWithATolerance) {
  FixedMediaEnvironment environment;
  // The tolerance is 1/64, so this width is 99.9921875, still above the lower bound of 99.984375.
  environment.viewport_width = 100 - kMediaLengthTolerance / 2;
  EXPECT_TRUE(Matches("(min-width: 100px)", &environment));
  // Two tolerances below 100 is 99.96875, under that bound, so min- fails while max- holds.
  environment.viewport_width = 100 - 2 * kMediaLengthTolerance;
  EXPECT_FALSE(Matches("(min-width: 100px)", &environment));
  EXPECT_TRUE(Matches("(max-width: 100px)", &environment));
}

TEST(MediaQueryEvaluatorTest, UnitlessLengthsMatchOnlyOutsideStrictMode) {
  FixedMediaEnvironment environment;
  environment.viewport_width = 0;
  // The parser takes unitless 0 only, so the strict rule shows on zero and the boolean form.
  EXPECT_TRUE(Matches("(max-width: 0)", &environment));
  // The boolean form asks whether the width is nonzero, so a width of 0 fails it.
  EXPECT_FALSE(Matches("(width)", &environment));
  MediaFeatureValue ten;
  ten.is_number = true;
  ten.number = 10;
  // Unit 1 marks a plain number. In strict mode the value fails before it is compared; outside it,
  // 10 matches the width of 10.
  ten.unit = 1;
  int32_t width = MediaFeaturePosition("width", 5);
  environment.viewport_width = 10;
  EXPECT_FALSE(EvaluateMediaFeature(width, ten, environment));
  environment.strict_mode = false;
  EXPECT_TRUE(EvaluateMediaFeature(width, ten, environment));
}

TEST(MediaQueryEvaluatorTest, EdgeCasesOfTheEnvironment) {
  FixedMediaEnvironment environment;
  environment.viewport_width = 400;
  // A square settles the tie: landscape needs width > height, portrait takes width <= height.
  environment.viewport_height = 400;
  EXPECT_TRUE(Matches("(orientation: portrait)", &environment));
  // Unlike width, the boolean form of device-width is true even for a size of 0.
  environment.device_width = 0;
  EXPECT_TRUE(Matches("(device-width)", &environment));
  // Without an environment, or with one that has no values, every expression matches.
  EXPECT_TRUE(Matches("(min-width: 100000px)", nullptr));
  environment.has_values = false;
  EXPECT_TRUE(Matches("(min-width: 100000px)", &environment));
  // The evaluator's own media type wins over the environment's.
  environment.has_values = true;
  EXPECT_TRUE(Matches("print", &environment, "print"));
  EXPECT_FALSE(Matches("screen", &environment, "print"));
}

TEST(MediaQueryEvaluatorTest, DependentResultsAreCollectedUntilAQueryMatches) {
  FixedMediaEnvironment environment;
  ParsedMediaQueryList* list = ParsedMediaQueryList::ParseText(
      StyleText("(max-width: 10px) and (color), (device-width: 1024px), (min-height: 1px)"));
  MediaEvaluator evaluator(RefString(), &environment);
  BufferVector<MediaQueryResult> viewport;
  BufferVector<MediaQueryResult> device;
  // Expressions are sorted by text, so "(color)" comes first and holds, then "(max-width: 10px)"
  // is recorded as false. The second query records device-width and matches, so "(min-height:
  // 1px)" is not reached and the viewport list keeps one entry.
  EXPECT_TRUE(list->Evaluate(evaluator, &viewport, &device));
  ASSERT_EQ(viewport.size(), 1u);
  EXPECT_FALSE(viewport[0].result);
  ASSERT_EQ(device.size(), 1u);
  EXPECT_TRUE(device[0].result);
  ParsedMediaQueryList::Release(list);
}

}  // namespace
}  // namespace engine
