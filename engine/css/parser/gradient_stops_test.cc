// Gradient stops resolved into offsets and colours: positions filled in, hints replaced, and
// the per-class normalisation.

#include "engine/css/values/gradient_stops.h"

#include <math.h>

#include <vector>

#include "engine/css/parser/test/gradient_test_support.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Turns gradient text into the offsets and colours a shader gets, and checks them at each stage.
// Compute parses the text, prepares a 100-pixel description and lets ComputeGradientStops fill in
// its stops, which may also move the description's ends or radii. The tests follow that work:
// missing positions, colour hints, then the different treatment of linear, radial and conic stops
// that leave the 0 to 1 range. The rest cover sorting of the older syntax, colours taken from the
// client's style, NaN positions and the blending the other expectations rely on.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF008000;
constexpr uint32_t kYellow = 0xFFFFFF00;

class GradientStopsTest : public testing::Test {
 protected:
  // The stops of `text` along a 100-pixel gradient (a vertical line, a radius or a turn).
  GradientDescription Compute(const std::string& text) {
    GradientDescription description;
    // The line and the radius are both 100 long, so one pixel is one percent for either kind and
    // expected values can be read straight from the text.
    description.end = {0, 100};
    description.end_radius = 100;
    const GradientStyleValue* gradient = ParseGradient(text);
    // Text that does not parse leaves the stops empty, which then fails the caller's comparison.
    if (gradient == nullptr) return description;
    // Set before the stops are computed, since repeating and padded gradients are normalised
    // differently.
    description.spread_method = gradient->repeating() ? kGradientSpreadRepeat : kGradientSpreadPad;
    LengthConversionData conversion =
        LengthConversionData::Init(client_.mutable_style(), nullptr, nullptr, 1);
    ComputeGradientStops(*gradient, &description, conversion, client_);
    return description;
  }

  static std::vector<float> Offsets(const GradientDescription& d) {
    std::vector<float> offsets;
    for (const GradientDescriptionStop& stop : d.stops) offsets.push_back(stop.offset);
    return offsets;
  }

  GradientClient client_;
};

// Colours exactly, offsets within float rounding.
void ExpectStops(const std::vector<GradientDescriptionStop>& actual,
                 const std::vector<GradientDescriptionStop>& expected) {
  // A fatal failure leaves only this function, but that is enough to keep the loop from reading
  // past the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].offset, expected[i].offset, 1e-6);
    EXPECT_EQ(actual[i].color, expected[i].color);
  }
}

TEST_F(GradientStopsTest, MissingPositionsAreFilledAndNeverDecrease) {
  struct Case {
    const char* text;
    // Lengths are divided by the 100 pixels: with a 16px font 5em is 80px, so 0.8, and calc(10% +
    // 10px) is 20px, so 0.2. Angles are divided by a full turn: 90deg is 0.25.
    std::vector<float> offsets;
  } cases[] = {
      {"linear-gradient(red, blue)", {0, 1}},
      {"linear-gradient(red, blue, green, yellow)", {0, 1.0f / 3, 2.0f / 3, 1}},
      // The third is raised to the first's 0.5, the second placed between its neighbours.
      {"linear-gradient(red 50%, blue, green 20%, yellow)", {0.5f, 0.5f, 0.5f, 1}},
      {"linear-gradient(red 20px, blue 50px, green 5em)", {0.2f, 0.5f, 0.8f}},
      {"linear-gradient(red calc(10% + 10px), blue)", {0.2f, 1}},
      {"conic-gradient(red 90deg, blue 0.5turn)", {0.25f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Has to be on before the text is parsed, and goes back at the end of each round.
    ScopedStyleSwitch conic(StyleSwitch::kConicGradients, true);
    std::vector<float> offsets = Offsets(Compute(c.text));
    // The loop below indexes both lists, so the sizes must match first.
    ASSERT_EQ(offsets.size(), c.offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.offsets[i], 1e-6);
  }
  GradientDescription d = Compute("linear-gradient(red, blue, green, yellow)");
  // Filling in positions must not disturb the order of the colours.
  EXPECT_EQ(d.stops[0].color, kRed);
  EXPECT_EQ(d.stops[3].color, kYellow);
}

TEST_F(GradientStopsTest, AHintBecomesNineStopsOnItsCurve) {
  GradientDescription d = Compute("linear-gradient(red 0%, 25%, blue 100%)");
  // The hint gives way to nine stops between the two real ones: 2 + 9.
  ASSERT_EQ(d.stops.size(), 11u);
  // The shorter side, here before the hint, is cut into thirds and the longer into thirteenths.
  // That gives steps of 0.25 / 3 = 0.0833 up to the hint at 0.25, then 0.75 / 13 = 0.0577 six
  // times, up to 0.5962.
  const float expected[9] = {0.0833f, 0.1667f, 0.25f,   0.3077f, 0.3654f,
                             0.4231f, 0.4808f, 0.5385f, 0.5962f};
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const GradientDescriptionStop& stop = d.stops[1 + k];
    EXPECT_NEAR(stop.offset, expected[k], 1e-4);
    // The hint's offset gets the half-way colour: t = offset ^ 0.5.
    EXPECT_EQ(stop.color, BlendColors(kRed, kBlue, sqrt(static_cast<double>(stop.offset))));
  }
  // This is the stop at the hint itself: the square root of 0.25 is 0.5.
  EXPECT_EQ(d.stops[3].color, BlendColors(kRed, kBlue, 0.5));
  EXPECT_EQ(d.stops.front(), (GradientDescriptionStop{0, kRed}));
  EXPECT_EQ(d.stops.back(), (GradientDescriptionStop{1, kBlue}));

  // Each of two hints reads its own neighbours.
  GradientDescription two = Compute("linear-gradient(red, 10%, blue, 90%, green)");
  // Three real stops and nine for each of the two hints.
  ASSERT_EQ(two.stops.size(), 21u);
  // Index 10 is the blue stop, after the first red and nine replacements. It has no position of
  // its own and lands half way.
  EXPECT_NEAR(two.stops[10].offset, 0.5f, 1e-6);
  EXPECT_EQ(two.stops[10].color, kBlue);
  // The second hint is at 0.9, so here the longer side comes first: 0.4 before it against 0.1
  // after. The thirteenths now lie on that side, and the first stop is placed at the seventh of
  // them, about 0.715.
  EXPECT_NEAR(two.stops[11].offset, 0.5f + 0.4f / 13 * 7, 1e-5);
  EXPECT_EQ(two.stops[20], (GradientDescriptionStop{1, kGreen}));

  // Half way: removed. At a neighbour: a stop of the other neighbour's colour.
  EXPECT_EQ(Compute("linear-gradient(red, 50%, blue)").stops,
            (std::vector<GradientDescriptionStop>{{0, kRed}, {1, kBlue}}));
  EXPECT_EQ(Compute("linear-gradient(red 20%, 20%, blue)").stops,
            (std::vector<GradientDescriptionStop>{{0.2f, kRed}, {0.2f, kBlue}, {1, kBlue}}));
  EXPECT_EQ(Compute("linear-gradient(red, 100%, blue)").stops,
            (std::vector<GradientDescriptionStop>{{0, kRed}, {1, kRed}, {1, kBlue}}));
}

TEST_F(GradientStopsTest, LinearStopsOutsideTheLineMoveItsEnds) {
  // All at one offset: a repeating gradient is its last colour, a padded one a hard edge.
  EXPECT_EQ(Compute("repeating-linear-gradient(red 40%, blue 40%)").stops,
            (std::vector<GradientDescriptionStop>{{0.4f, kBlue}}));
  EXPECT_EQ(Compute("linear-gradient(red 40%, blue 40%)").stops,
            (std::vector<GradientDescriptionStop>{{0.4f, kRed}, {0.4f, kBlue}}));

  GradientDescription d = Compute("linear-gradient(red -50%, blue 150%)");
  // The offsets -0.5 and 1.5 become 0 and 1, and the ends move to make up for it, so each colour
  // stays where it was.
  EXPECT_EQ(d.stops, (std::vector<GradientDescriptionStop>{{0, kRed}, {1, kBlue}}));
  // The line runs from 0 to 100, so -50% is y = -50 and 150% is y = 150.
  EXPECT_EQ(d.start, (gfx2d::Point{0, -50}));
  EXPECT_EQ(d.end, (gfx2d::Point{0, 150}));

  d = Compute("repeating-linear-gradient(red 20%, blue 70%)");
  // The stops span 0.2 to 0.7. Stretching them to 0 and 1 and moving the ends to 20 and 70 leaves
  // one period on the line for the spread method to repeat.
  EXPECT_EQ(Offsets(d), (std::vector<float>{0, 1}));
  EXPECT_EQ(d.start, (gfx2d::Point{0, 20}));
  EXPECT_EQ(d.end, (gfx2d::Point{0, 70}));
}

TEST_F(GradientStopsTest, RadialStopsClampAtTheCentreOrShiftTheRadii) {
  GradientDescription d = Compute("radial-gradient(red -50%, blue 50%)");
  ASSERT_EQ(d.stops.size(), 2u);
  // A radius cannot be negative, so the part before the centre is cut off. The centre lies half
  // way from -50% to 50% and takes the half-way colour.
  EXPECT_EQ(d.stops[0], (GradientDescriptionStop{0, BlendColors(kRed, kBlue, 0.5)}));
  // The same colour written out, so the check does not rest on BlendColors alone.
  EXPECT_EQ(d.stops[0].color, 0xFF800080u);
  EXPECT_EQ(d.stops[1], (GradientDescriptionStop{1, kBlue}));
  EXPECT_EQ(d.start_radius, 0);
  // The last stop was at 0.5, so the radius shrinks to 50 and the offset grows to 1.
  EXPECT_EQ(d.end_radius, 50);

  // Repeating: the radii move out by whole periods until the start is not negative.
  d = Compute("repeating-radial-gradient(red -30%, blue 20%)");
  EXPECT_EQ(Offsets(d), (std::vector<float>{0, 1}));
  // The period is 50, from -30 to 20. One period outward gives 20 to 70, which draws the same
  // pattern with no negative radius.
  EXPECT_FLOAT_EQ(d.start_radius, 20);
  EXPECT_FLOAT_EQ(d.end_radius, 70);
}

TEST_F(GradientStopsTest, ConicStopsAreClippedAndTiledToOneTurn) {
  ScopedStyleSwitch conic(StyleSwitch::kConicGradients, true);
  // The period is 0.25. Offset 0 falls in the copy that began at -0.15, and 0.15 / 0.25 is 0.6 of
  // the way. Offset 1 falls in the copy that began at 0.85, again 0.6 of the way, so both ends
  // share one colour and the turn closes without a seam.
  uint32_t edge = BlendColors(kRed, kBlue, 0.6);
  ExpectStops(Compute("repeating-conic-gradient(red 10%, blue 35%)").stops,
              (std::vector<GradientDescriptionStop>{{0, edge},
                                                    {0.1f, kBlue},
                                                    {0.1f, kRed},
                                                    {0.35f, kBlue},
                                                    {0.35f, kRed},
                                                    {0.6f, kBlue},
                                                    {0.6f, kRed},
                                                    {0.85f, kBlue},
                                                    {0.85f, kRed},
                                                    {1, edge}}));
  // Without repeating, the stops are only cut at 0 and 1. Each cut lies half way between two
  // stops, so each end gets an even blend.
  ExpectStops(Compute("conic-gradient(red -50%, blue 50%, green 150%)").stops,
              (std::vector<GradientDescriptionStop>{{0, BlendColors(kRed, kBlue, 0.5)},
                                                    {0.5f, kBlue},
                                                    {1, BlendColors(kBlue, kGreen, 0.5)}}));
  // A period far too short to tile is drawn in its last colour, in bounded time.
  EXPECT_EQ(Compute("repeating-conic-gradient(red 0%, blue 0.0002%)").stops,
            (std::vector<GradientDescriptionStop>{{0, kBlue}}));
}

TEST_F(GradientStopsTest, LegacyStopsAreSortedOnce) {
  const GradientStyleValue* gradient = ParseGradient(
      "-webkit-gradient(linear, 0 0, 0 100, color-stop(0.8, red), from(blue), "
      "color-stop(0.8, green))");
  ASSERT_NE(gradient, nullptr);
  // Parsing keeps the stops as written; the sorting waits until they are first computed.
  EXPECT_FALSE(gradient->deprecated_stops_sorted());
  GradientDescription d;
  LengthConversionData conversion =
      LengthConversionData::Init(client_.mutable_style(), nullptr, nullptr, 1);
  ComputeGradientStops(*gradient, &d, conversion, client_);
  // The mark is kept on the gradient itself, even through a const pointer, so later computations
  // need not sort again.
  EXPECT_TRUE(gradient->deprecated_stops_sorted());
  // Red and green share 0.8 and stay in written order. Swapping them would turn the hard edge
  // round.
  EXPECT_EQ(d.stops,
            (std::vector<GradientDescriptionStop>{{0, kBlue}, {0.8f, kRed}, {0.8f, kGreen}}));
}

TEST_F(GradientStopsTest, StopColoursFollowTheClientStyle) {
  runtime_base::ComputedStyle* style = client_.mutable_style();
  // The plain and the visited colour differ in alpha as well as in colour, so the result shows
  // which part came from which.
  style->MutableFont()->color = 0x80112233;
  style->MutableFont()->visited_color = 0xFF445566;
  const GradientStyleValue* gradient = ParseGradient("linear-gradient(currentcolor, red)");
  ASSERT_NE(gradient, nullptr);
  // The stop holds the keyword, not a colour, so the same value can give different results as the
  // style changes below.
  const StyleValue* current = gradient->stops()[0].color;
  EXPECT_EQ(ResolveStopColor(current, client_), 0x80112233u);
  // A visited link keeps the alpha of the plain colour.
  style->SetLinkState(runtime_base::kLinkStateVisited);
  EXPECT_EQ(ResolveStopColor(current, client_), 0x80445566u);
  // A colour written out is the same for a visited link.
  EXPECT_EQ(ResolveStopColor(gradient->stops()[1].color, client_), kRed);
  // Link keywords take the colours of the client's document (the style is still visited).
  const GradientStyleValue* links =
      ParseGradient("linear-gradient(-webkit-link, -webkit-activelink)");
  ASSERT_NE(links, nullptr);
  const Document& document = client_.ClientDocument();
  EXPECT_EQ(ResolveStopColor(links->stops()[0].color, client_), document.visited_link_color());
  EXPECT_EQ(ResolveStopColor(links->stops()[1].color, client_), document.active_link_color());
}

TEST_F(GradientStopsTest, ANaNPositionCountsAsZero) {
  // Made by hand: no text gives a NaN number, but one must not reach the shader's offsets.
  StyleValuePool& pool = StyleValuePool::Instance();
  GradientStyleValue* gradient = GradientStyleValue::Create(
      StyleValueClass::kLinearGradient, kGradientTypeLinear, /*repeating=*/false);
  // Comparisons with NaN are false, so an ordinary range check could let it through and spoil the
  // order of the stops.
  gradient->AppendStop({pool.CreateNumeric(NAN, kUnitPercentage), pool.GetColorStyleValue(kRed)});
  gradient->AppendStop({pool.CreateNumeric(100, kUnitPercentage), pool.GetColorStyleValue(kBlue)});
  GradientDescription d;
  d.end = {0, 100};
  LengthConversionData conversion =
      LengthConversionData::Init(client_.mutable_style(), nullptr, nullptr, 1);
  ComputeGradientStops(*gradient, &d, conversion, client_);
  EXPECT_EQ(d.stops, (std::vector<GradientDescriptionStop>{{0, kRed}, {1, kBlue}}));
}

TEST_F(GradientStopsTest, BlendingIsPremultiplied) {
  struct Case {
    uint32_t from, to;
    double t;
    // Colours are weighted by their alpha. Plain mixing of transparent blue with red would leave
    // blue in the result, but here only red remains, at half alpha: 255 * 0.5 rounds to 0x80. When
    // both are transparent the alpha is 0 and the result is 0, with no division by it.
    uint32_t expected;
  } cases[] = {
      {kRed, kBlue, 0, kRed},
      {kRed, kBlue, 1, kBlue},
      {kRed, kBlue, 0.5, 0xFF800080},
      // Transparent carries no colour of its own.
      {0x00000000, kRed, 0.5, 0x80FF0000},
      {0x000000FF, kRed, 0.5, 0x80FF0000},
      {0x00000000, 0x00000000, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(BlendColors(c.from, c.to, c.t), c.expected);
  }
  // The tolerance lies between 1/8192, about 0.00012, and 1/1024, about 0.00098.
  EXPECT_TRUE(NearlyEqual(0.5f, 0.5f + 1.0f / 8192));
  EXPECT_FALSE(NearlyEqual(0.5f, 0.5f + 1.0f / 1024));
  // An infinite difference also answers true, so true does not by itself mean that both values are
  // finite.
  EXPECT_TRUE(NearlyEqual(INFINITY, 0));
}

}  // namespace
}  // namespace engine
