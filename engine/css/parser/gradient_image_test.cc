// Gradient geometry for a box and the images made from it, seen through a shader factory that
// records what it was asked for.

#include "engine/css/values/gradient_image.h"

#include <math.h>

#include <string>
#include <vector>

#include "engine/css/parser/test/gradient_test_support.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/gradient_shader_factory.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Parses gradient text, asks for the image of a box and checks the geometry that reaches the
// shader factory. Draw ties this together: it registers a client, requests the image, and takes
// the single request out of the recording factory, which is installed process-wide while the
// fixture lives. The recorder passes each call on to the library factory, so the images hold real
// shaders. Further tests call the geometry helpers directly, follow how images are shared and
// dropped as clients come and go, and check the library's shaders.
struct ShaderRequest {
  gfx2d::Shader::Kind kind;
  GradientDescription description;
  // Linear requests leave this and the angle at their defaults, and radial ones leave the angle.
  float aspect_ratio = 1;
  float start_degrees = 0;
};

// Records every request and answers with the library's shader for it.
class RecordingShaderFactory final : public GradientShaderFactory {
 public:
  // Installs itself for the whole process and the destructor clears the slot again, so two
  // recorders must not be alive at once.
  RecordingShaderFactory() { GradientShaderFactory::SetForTesting(this); }
  ~RecordingShaderFactory() override { GradientShaderFactory::SetForTesting(nullptr); }

  base::RefPtr<gfx2d::Shader> MakeLinear(const GradientDescription& d) override {
    // Recorded before the library is called, so a request counts even if no shader comes back.
    requests.push_back({gfx2d::Shader::Kind::kLinear, d});
    return library_.MakeLinear(d);
  }
  base::RefPtr<gfx2d::Shader> MakeRadial(const GradientDescription& d, float aspect) override {
    requests.push_back({gfx2d::Shader::Kind::kRadial, d, aspect});
    return library_.MakeRadial(d, aspect);
  }
  base::RefPtr<gfx2d::Shader> MakeConic(const GradientDescription& d, float degrees) override {
    // The angle is the fourth member, so the aspect ratio before it has to be filled in with its
    // neutral 1.
    requests.push_back({gfx2d::Shader::Kind::kConic, d, 1, degrees});
    return library_.MakeConic(d, degrees);
  }

  std::vector<ShaderRequest> requests;

 private:
  LibraryGradientShaderFactory library_;
};

class GradientImageTest : public testing::Test {
 protected:
  // The request made for `text` drawn in a box of `size` by a registered client.
  ShaderRequest Draw(const std::string& text, gfx2d::ISize size) {
    GradientStyleValue* gradient = ParseGradient(text);
    // Text that does not parse gives an empty request, which then fails the caller's comparisons
    // instead of crashing.
    if (gradient == nullptr) return {};
    // A cacheable gradient makes images only for registered clients, so this has to come before
    // the request.
    gradient->AddClient(&client_, size);
    base::RefPtr<GradientImage> image = GetGradientImage(*gradient, &client_, size);
    // Ends the only use of this size, so the gradient does not stay registered with a client that
    // the next call uses again.
    gradient->RemoveClient(&client_);
    EXPECT_TRUE(image) << text;
    EXPECT_EQ(factory_.requests.size(), 1u) << text;
    // The expectation above does not stop the function, and back() on an empty vector is
    // undefined.
    if (factory_.requests.empty()) return {};
    ShaderRequest request = factory_.requests.back();
    // Emptied so that the next call can again expect exactly one request.
    factory_.requests.clear();
    return request;
  }

  // Declared first, so conic gradients parse from before the other members exist until after they
  // are gone.
  ScopedStyleSwitch conic_{StyleSwitch::kConicGradients, true};
  RecordingShaderFactory factory_;
  GradientClient client_;
};

void ExpectPoint(gfx2d::Point actual, gfx2d::Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

// The direction of a gradient line, clockwise from upward.
double LineDegrees(const GradientDescription& d) {
  // y grows downward, so start.y - end.y is the rise. Passing the x distance first measures from
  // upward instead of from rightward: a line from (0, 100) to (100, 0) gives atan2(100, 100),
  // which is 45 degrees.
  return atan2(d.end.x - d.start.x, d.start.y - d.end.y) * 180 / M_PI;
}

TEST_F(GradientImageTest, AnglesGiveLinesThroughTheCorners) {
  struct Case {
    // Angles outside one turn are allowed: 405 is 360 + 45 and has to give the same line as 45,
    // and -90 points left.
    float degrees;
    int32_t kind;
    gfx2d::Point start, end;
  } cases[] = {
      {45, kGradientTypeLinear, {0, 100}, {100, 0}},
      {90, kGradientTypeLinear, {0, 0}, {100, 0}},
      {0, kGradientTypeLinear, {0, 100}, {0, 0}},
      {180, kGradientTypeLinear, {0, 0}, {0, 100}},
      {-90, kGradientTypeLinear, {100, 0}, {0, 0}},
      {405, kGradientTypeLinear, {0, 100}, {100, 0}},
      // A prefixed angle counts counter-clockwise from rightward: 0 is the standard 90.
      {0, kGradientTypePrefixedLinear, {0, 0}, {100, 0}},
      {135, kGradientTypeLinear, {0, 0}, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " kind " << c.kind);
    GradientLine line = EndpointsFromAngle(c.degrees, {100, 100}, c.kind);
    ExpectPoint(line.start, c.start);
    ExpectPoint(line.end, c.end);
  }
  GradientLine exact = EndpointsFromAngle(90, {100, 100}, kGradientTypeLinear);
  // Compared exactly, unlike the table: a right angle must not pick up rounding from trigonometry.
  EXPECT_EQ(exact.start, (gfx2d::Point{0, 0}));
  EXPECT_EQ(exact.end, (gfx2d::Point{100, 0}));
  // Halves of odd sizes are whole pixels.
  GradientLine odd = EndpointsFromAngle(45, {101, 101}, kGradientTypeLinear);
  // Start and end lie opposite each other about the centre, so their x values add up to twice its
  // x. Half of 101 is taken as 50, which gives 100; an unrounded 50.5 would give 101.
  EXPECT_NEAR(odd.start.x + odd.end.x, 100, 1e-3);
}

TEST_F(GradientImageTest, LinearDirectionsFollowTheSyntax) {
  // Towards a corner: 90 - atan2(200, 100) in degrees.
  ShaderRequest corner = Draw("linear-gradient(to right top, red, blue)", {200, 100});
  // Confirms the worked number first: atan2(200, 100) is 63.43 degrees, and 90 - 63.43 is 26.57.
  // The line is not the box's diagonal, which would be at 63.43; it is perpendicular to the
  // diagonal through the other two corners, so both of those get the half-way colour.
  EXPECT_NEAR(90 - atan2(200.0, 100.0) * 180 / M_PI, 26.57, 0.005);
  EXPECT_NEAR(LineDegrees(corner.description), 26.57, 0.01);

  struct Case {
    const char* text;
    // "to left" names the side where the line ends, while the prefixed "left" names the side where
    // it starts, so the two run in opposite directions. The oldest syntax gives both points
    // itself, and its plain numbers are pixels.
    gfx2d::Point start, end;
  } cases[] = {
      {"linear-gradient(red, blue)", {0, 0}, {0, 100}},
      {"linear-gradient(to left, red, blue)", {200, 0}, {0, 0}},
      {"linear-gradient(to top, red, blue)", {0, 100}, {0, 0}},
      {"-webkit-linear-gradient(left, red, blue)", {0, 0}, {200, 0}},
      {"-webkit-linear-gradient(red, blue)", {0, 0}, {0, 100}},
      {"-webkit-gradient(linear, 10 20, 30 40, from(red), to(blue))", {10, 20}, {30, 40}},
      {"-webkit-gradient(linear, left top, right top, from(red), to(blue))", {0, 0}, {200, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShaderRequest request = Draw(c.text, {200, 100});
    EXPECT_EQ(request.kind, gfx2d::Shader::Kind::kLinear);
    ExpectPoint(request.description.start, c.start);
    ExpectPoint(request.description.end, c.end);
  }
  ShaderRequest repeating = Draw("repeating-linear-gradient(red, blue 50px)", {200, 100});
  // The line is 100 pixels long but the last stop is at 50px. The end moves in to that stop, so
  // the line covers one period and the spread method repeats it.
  EXPECT_EQ(repeating.description.spread_method, kGradientSpreadRepeat);
  ExpectPoint(repeating.description.end, {0, 50});
}

TEST_F(GradientImageTest, RadialSizesFromKeywordsAndRadii) {
  struct Case {
    const char* text;
    // The horizontal radius. For farthest-side at 20px 10px in the 100 x 50 box it is 100 - 20 =
    // 80.
    float end_radius;
    // Horizontal over vertical radius, 1 for a circle. In the case at 25px 25px the farthest sides
    // are 75 and 25 away, so the ratio is 3 and the radius is sqrt(75² + (25 * 3)²), about 106.07.
    // For 30px 10% the vertical radius is 10% of 50, and 30 / 5 is 6.
    float aspect_ratio;
  } cases[] = {
      {"radial-gradient(closest-side, red, blue)", 50, 2},
      {"radial-gradient(circle closest-side, red, blue)", 25, 1},
      {"radial-gradient(farthest-side at 20px 10px, red, blue)", 80, 80.0f / 40},
      {"radial-gradient(circle farthest-corner at 0 0, red, blue)", hypotf(100, 50), 1},
      {"radial-gradient(circle closest-corner at 10px 10px, red, blue)", hypotf(10, 10), 1},
      // Through the farthest corner, keeping the aspect of the farthest sides.
      {"radial-gradient(at 25px 25px, red, blue)", sqrtf(75 * 75 + 25 * 25 * 9), 3},
      {"radial-gradient(30px 10%, red, blue)", 30, 6},
      {"radial-gradient(40px, red, blue)", 40, 1},
      // A zero radius: nothing to stretch.
      {"radial-gradient(closest-side at 0 0, red, blue)", 0, 1},
      {"-webkit-gradient(radial, 0 0, 5, 0 0, 30, from(red), to(blue))", 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShaderRequest request = Draw(c.text, {100, 50});
    EXPECT_EQ(request.kind, gfx2d::Shader::Kind::kRadial);
    EXPECT_NEAR(request.description.end_radius, c.end_radius, 1e-3);
    EXPECT_NEAR(request.aspect_ratio, c.aspect_ratio, 1e-4);
  }
  ShaderRequest centred = Draw("radial-gradient(red, blue)", {101, 51});
  // A centre that is not given is rounded down to whole pixels: 101 / 2 is 50 and 51 / 2 is 25.
  // Both circles share it.
  EXPECT_EQ(centred.description.start, (gfx2d::Point{50, 25}));
  EXPECT_EQ(centred.description.end, (gfx2d::Point{50, 25}));
  ShaderRequest legacy =
      Draw("-webkit-gradient(radial, 10 20, 5, 30 40, 60, from(red), to(blue))", {100, 50});
  // This syntax has two circles, each with its own centre and radius, and both have to arrive
  // unchanged.
  EXPECT_EQ(legacy.description.start, (gfx2d::Point{10, 20}));
  EXPECT_EQ(legacy.description.start_radius, 5);
  EXPECT_EQ(legacy.description.end, (gfx2d::Point{30, 40}));
}

TEST_F(GradientImageTest, PositionsResolveAgainstTheBox) {
  // A zoom of 2, used only by the direct calls after the loop; the drawn cases expect lengths
  // without zoom.
  LengthConversionData conversion =
      LengthConversionData::Init(client_.mutable_style(), nullptr, nullptr, 2);
  struct Case {
    const char* text;  // a conic gradient's centre
    // Offsets from the right or bottom count back from that edge: 101 - 10 is 91, and 51 - 20% of
    // 51 is 40.8. A centre that is left out falls on whole pixels (50, 25), but a written `center`
    // keeps its half, 50.5.
    gfx2d::Point centre;
  } cases[] = {
      {"conic-gradient(red, blue)", {50, 25}},
      {"conic-gradient(at right 10px bottom 20%, red, blue)", {91, 40.8f}},
      {"conic-gradient(at left top, red, blue)", {0, 0}},
      {"conic-gradient(at center 25%, red, blue)", {50.5f, 12.75f}},
      {"conic-gradient(at calc(50% + 5px) 3px, red, blue)", {55.5f, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShaderRequest request = Draw(c.text, {101, 51});
    EXPECT_EQ(request.kind, gfx2d::Shader::Kind::kConic);
    ExpectPoint(request.description.start, c.centre);
    ExpectPoint(request.description.end, c.centre);
  }
  // A quarter turn is 90 degrees, the unit the factory takes.
  EXPECT_EQ(Draw("conic-gradient(from 0.25turn, red, blue)", {10, 10}).start_degrees, 90);
  // Lengths and numbers follow the zoom; percentages do not.
  const GradientStyleValue* gradient = ParseGradient("conic-gradient(at 10px 50%, red, blue)");
  ASSERT_NE(gradient, nullptr);
  // 10px times the zoom of 2. The last argument picks the axis: true for the width, false for the
  // height.
  EXPECT_EQ(ResolveGradientPoint(gradient->field(kGradientFirstX), conversion, {100, 40}, true),
            20);
  // 50% of the height of 40. Had the zoom been applied too, this would be 40.
  EXPECT_EQ(ResolveGradientPoint(gradient->field(kGradientFirstY), conversion, {100, 40}, false),
            20);
  float base = 200;
  // A radius takes its percentage from the given base, here 200, and the zoom again plays no part.
  EXPECT_EQ(ResolveGradientRadius(gradient->field(kGradientFirstY), conversion, &base), 100);
}

TEST_F(GradientImageTest, AtanOfInfinitiesIsDiagonal) {
  struct Case {
    double y, x, expected;
  } cases[] = {
      {INFINITY, INFINITY, M_PI / 4},
      {INFINITY, -INFINITY, 3 * M_PI / 4},
      {-INFINITY, INFINITY, -M_PI / 4},
      {-INFINITY, -INFINITY, -3 * M_PI / 4},
      {1, 1, M_PI / 4},
      {INFINITY, 1, M_PI / 2},
  };
  // With two infinite arguments the quotient has no value, so the signs alone choose the diagonal.
  // The last two rows show that other arguments give the usual arc tangent.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Atan2WithInfinities(c.y, c.x), c.expected);
  // An aspect ratio of 0 or infinity has no usable ellipse through the corner, so the radius is 0
  // and no infinity or NaN reaches the shader.
  EXPECT_EQ(EllipseRadiiThroughCorner({3, 4}, 0).x, 0);
  EXPECT_EQ(EllipseRadiiThroughCorner({3, 4}, INFINITY).y, 0);
}

TEST_F(GradientImageTest, ImagesAreSharedPerSizeAmongRegisteredClients) {
  GradientStyleValue* gradient = ParseGradient("linear-gradient(red, blue)");
  ASSERT_NE(gradient, nullptr);
  // Sharing applies only to gradients that do not depend on the client's style, so the rest of the
  // test needs this.
  ASSERT_TRUE(gradient->IsCacheable());
  ASSERT_TRUE(GeneratedImageValue::IsGeneratedImageClass(gradient->value_class()));
  EXPECT_FALSE(gradient->IsRooted());
  GradientClient other;
  // No image for an empty box, nor for a client that never registered.
  gradient->AddClient(&client_, {100, 50});
  // A registered client keeps the value alive through collections without a handle of the test's
  // own.
  EXPECT_TRUE(gradient->IsRooted());
  EXPECT_FALSE(GetGradientImage(*gradient, &client_, {0, 50}));
  EXPECT_FALSE(GetGradientImage(*gradient, &client_, {100, 0}));
  EXPECT_FALSE(GetGradientImage(*gradient, &other, {100, 50}));
  // The refusals come before any shader is asked for.
  EXPECT_TRUE(factory_.requests.empty());

  gradient->AddClient(&other, {100, 50});
  EXPECT_EQ(gradient->SizeUseCount({100, 50}), 2);
  base::RefPtr<GradientImage> first = GetGradientImage(*gradient, &client_, {100, 50});
  base::RefPtr<GradientImage> second = GetGradientImage(*gradient, &other, {100, 50});
  ASSERT_TRUE(first);
  // The same object, not merely an equal one: the second client finds the image made for the
  // first.
  EXPECT_EQ(first, second);
  EXPECT_EQ(gradient->cached_image_count(), 1u);
  EXPECT_EQ(first->size(), (gfx2d::ISize{100, 50}));
  ASSERT_TRUE(first->shader());
  EXPECT_EQ(first->shader()->colors(), (std::vector<gfx2d::Color>{0xFFFF0000, 0xFF0000FF}));
  EXPECT_EQ(factory_.requests.size(), 1u);

  // A client asking at a new size moves there; the old size keeps its image for the other.
  base::RefPtr<GradientImage> wider = GetGradientImage(*gradient, &client_, {200, 50});
  ASSERT_TRUE(wider);
  EXPECT_NE(wider, first);
  EXPECT_EQ(GetGradientImage(*gradient, &other, {100, 50}), first);
  // The move took one use away from the old size, leaving only `other` there.
  EXPECT_EQ(gradient->SizeUseCount({100, 50}), 1);
  EXPECT_EQ(gradient->cached_image_count(), 2u);
  // One request per size; asking again at 100 x 50 was answered from the table.
  EXPECT_EQ(factory_.requests.size(), 2u);
  // Each size's image goes with its last client, and the root with the last client of all.
  gradient->RemoveClient(&client_);
  // This client had moved to 200 x 50 and was alone there, so that image goes and the one for 100
  // x 50 stays.
  EXPECT_EQ(gradient->cached_image_count(), 1u);
  EXPECT_TRUE(gradient->IsRooted());
  gradient->RemoveClient(&other);
  EXPECT_EQ(gradient->cached_image_count(), 0u);
  EXPECT_FALSE(gradient->IsRooted());
  EXPECT_FALSE(GetGradientImage(*gradient, &client_, {100, 50}));
  // The table holds gradient images only: the pixel accessors refuse a gradient.
  EXPECT_DEATH(gradient->CachedImage(&client_, {100, 50}), "caches shaders");
}

TEST_F(GradientImageTest, StyleDependentGradientsAreMadeForEachRequest) {
  client_.mutable_style()->MutableFont()->color = 0x80FFFFFF;
  // Both `currentcolor` and `1em` are read from the client's style, so one client's image could be
  // wrong for another.
  GradientStyleValue* gradient = ParseGradient("linear-gradient(currentcolor, blue 1em)");
  ASSERT_NE(gradient, nullptr);
  EXPECT_FALSE(gradient->IsCacheable());
  // The client was never registered, yet it gets an image, since there is no shared table entry to
  // account for.
  base::RefPtr<GradientImage> a = GetGradientImage(*gradient, &client_, {10, 10});
  base::RefPtr<GradientImage> b = GetGradientImage(*gradient, &client_, {10, 10});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  ASSERT_EQ(factory_.requests.size(), 2u);
  // The stop already holds the client's colour, alpha included; the factory never sees the
  // keyword.
  EXPECT_EQ(factory_.requests[0].description.stops[0].color, 0x80FFFFFFu);
  EXPECT_FALSE(GradientKnownToBeOpaque(*gradient, client_));
  client_.mutable_style()->MutableFont()->color = 0xFFFFFFFF;
  // The same gradient now answers true because the colour is resolved anew from the style at each
  // call.
  EXPECT_TRUE(GradientKnownToBeOpaque(*gradient, client_));
  // The generated image part answers for gradients through the same test.
  const GeneratedImageValue& generated = *gradient;
  EXPECT_TRUE(generated.KnownToBeOpaque(&client_));
  // Without a client there is no style to resolve colours with, so the answer is the cautious one.
  EXPECT_FALSE(generated.KnownToBeOpaque(nullptr));
  EXPECT_FALSE(
      GradientKnownToBeOpaque(*ParseGradient("linear-gradient(red, transparent)"), client_));
}

TEST_F(GradientImageTest, LibraryShadersDrawEveryDescription) {
  LibraryGradientShaderFactory library;
  GradientDescription one;
  one.stops = {{0.4f, 0xFF0000FF}};
  one.end = {0, 10};
  base::RefPtr<gfx2d::Shader> solid = library.MakeLinear(one);
  ASSERT_TRUE(solid);
  // A single stop is doubled into two equal colours, which draws as one solid colour.
  EXPECT_EQ(solid->colors(), (std::vector<gfx2d::Color>{0xFF0000FF, 0xFF0000FF}));
  // No stops, no shader: the caller has to be ready for null.
  EXPECT_FALSE(library.MakeLinear(GradientDescription()));

  GradientDescription ellipse;
  ellipse.stops = {{0, 0xFFFF0000}, {1, 0xFF0000FF}};
  ellipse.start = ellipse.end = {50, 25};
  ellipse.end_radius = 50;
  ellipse.spread_method = kGradientSpreadRepeat;
  base::RefPtr<gfx2d::Shader> radial = library.MakeRadial(ellipse, 2);
  ASSERT_TRUE(radial);
  EXPECT_EQ(radial->tile_x(), gfx2d::TileMode::kRepeat);
  // The circle of radius 50 is squeezed to half its height about the centre.
  gfx2d::Point top = radial->local_matrix().MapPoint({50, -25});
  EXPECT_FLOAT_EQ(top.x, 50);
  EXPECT_FLOAT_EQ(top.y, 0);
}

}  // namespace
}  // namespace engine
