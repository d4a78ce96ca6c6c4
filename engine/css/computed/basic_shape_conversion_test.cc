/*
 * Tests the shape conversion in both directions. One test parses shape text, converts it to the
 * computed form and back, and compares the printed result; the other builds values by hand to
 * reach states such as null members that text does not easily give. Both use the fixture's style
 * and conversion data, which SetUp makes anew for each test.
 */
#include "engine/css/computed/basic_shape_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;

// Holds one style and the conversion data made from it. RoundTrip uses the data on the way in and
// the style on the way out, so both directions work from the same font size and zoom.
class BasicShapeConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    style_ = ComputedStyle::Create();
    // The font size has to be set before Init reads the style. It fixes what em means in the
    // expected texts: 1em is 16px and 3em is 48px.
    style_->MutableFont()->font.computed_size = 16;
    conversion_ = LengthConversionData::Init(style_, nullptr, nullptr, 1);
  }
  // The style is held by a raw pointer, so the reference taken by Create has to be given back by
  // hand.
  void TearDown() override { ComputedStyle::Release(style_); }

  // Parses through the shape-outside property, whose result may be a list with the shape as its
  // first item; the list is unwrapped because BasicShapeForValue knows only the shape classes.
  static const StyleValue* Shape(const std::string& text) {
    const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
    const StyleValue* value = StylePropertyParser::ParseValueForProperty(kPropertyShapeOutside,
                                                                         StyleText(text), *context);
    // A fatal ASSERT needs a function that returns void, so this records the failure and goes on.
    // The null is then passed along, and RoundTrip reports it as "(null)".
    EXPECT_NE(value, nullptr) << text;
    if (value != nullptr && value->IsA(StyleValueClass::kList)) {
      value = static_cast<const StyleValueList*>(value)->item(0);
    }
    return value;
  }
  std::string RoundTrip(const std::string& text) {
    base::RefPtr<BasicShape> shape = BasicShapeForValue(conversion_, Shape(text));
    if (shape == nullptr) return "(null)";
    return EscapeForDumpText(ShapeToStyleValue(*style_, *shape)->ToText());
  }

  ComputedStyle* style_ = nullptr;
  LengthConversionData conversion_;
};

// The expected texts are the normalized forms, not echoes of the input. A missing centre is
// written out as 50% 50%, a bare 0 gains its px, calculations put the percentage first, and
// calc(10% + 0px) shrinks to 10%.
TEST_F(BasicShapeConversionTest, ShapesRoundTripThroughTheComputedForm) {
  struct Case {
    const char* text;
    const char* back;
  } cases[] = {
      {"circle()", "circle(at 50% 50%)"},
      {"circle(10px at right 10px top 5%)", "circle(10px at right 10px top 5%)"},
      {"circle(farthest-side at left bottom)", "circle(farthest-side at 0% 100%)"},
      {"ellipse(1em 20% at 30px 40px)", "ellipse(16px 20% at 30px 40px)"},
      {"polygon(evenodd, 1px 2px, 50% 3em)", "polygon(evenodd, 1px 2px, 50% 48px)"},
      {"inset(1px 2px 3px 4px round 5px)", "inset(1px 2px 3px 4px round 5px)"},
      {"inset(10%)", "inset(10%)"},
      // Calculations of both a length and a percentage stay calculations.
      {"circle(calc(10px + 10%) at calc(20% - 5px) 10px)",
       "circle(calc(10% + 10px) at calc(20% - 5px) 10px)"},
      {"ellipse(calc(1em + 50%) calc(10% + 0px))", "ellipse(calc(50% + 16px) 10% at 50% 50%)"},
      {"polygon(calc(50% - 2px) 1px, 0 calc(1px + 1%))",
       "polygon(calc(50% - 2px) 1px, 0px calc(1% + 1px))"},
      {"inset(calc(10% + 2px) round calc(5% + 1px))",
       "inset(calc(10% + 2px) round calc(5% + 1px))"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the streamed
  // input text tells which case failed.
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.text), c.back) << c.text;
}

TEST_F(BasicShapeConversionTest, DefaultsFarEdgesAndOtherClasses) {
  // A circle value with no member set shows the defaults: centre at 50% from the near edges and a
  // closest-side radius.
  base::RefPtr<BasicShape> circle =
      BasicShapeForValue(conversion_, MakeStyleValue<CircleShapeValue>());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->kind(), BasicShape::kCircle);
  EXPECT_FALSE(circle->center_x.from_far_edge);
  EXPECT_EQ(circle->center_x.offset, Length::Percent(50));
  EXPECT_EQ(circle->center_y.offset, Length::Percent(50));
  EXPECT_EQ(circle->radius_x.kind, runtime_base::ShapeRadius::kClosestSide);

  // right 10px: from the far edge, and back as the same pair.
  StyleValuePool& pool = StyleValuePool::Instance();
  // Only x is given, as a keyword and offset pair; the null y takes the default centre.
  auto* far = MakeStyleValue<CircleShapeValue>();
  far->set_center(StyleValuePair::Create(pool.GetIdentifierStyleValue(kKeywordRight),
                                         pool.CreateNumeric(10, kUnitPixels), 0),
                  nullptr);
  base::RefPtr<BasicShape> shape = BasicShapeForValue(conversion_, far);
  EXPECT_TRUE(shape->center_x.from_far_edge);
  EXPECT_EQ(shape->center_x.offset, Length::Fixed(10));
  const auto* back = static_cast<const CircleShapeValue*>(ShapeToStyleValue(*style_, *shape));
  // The class is asserted before the cast below, because a bare offset here would make the pair
  // access invalid.
  ASSERT_TRUE(back->center_x()->IsA(StyleValueClass::kPair));
  const auto* pair = static_cast<const StyleValuePair*>(back->center_x());
  EXPECT_EQ(static_cast<const IdentifierStyleValue*>(pair->first())->keyword(), kKeywordRight);
  EXPECT_EQ(EscapeForDumpText(pair->second()->ToText()), "10px");

  // A missing polygon coordinate is fixed 0; inset corners without a pair are fixed 0 too.
  auto* polygon = MakeStyleValue<PolygonShapeValue>();
  // The null x must still take up a slot. If it were skipped, the 5px would move to index 0 and be
  // read as an x.
  polygon->AppendPoint(nullptr, pool.CreateNumeric(5, kUnitPixels));
  shape = BasicShapeForValue(conversion_, polygon);
  ASSERT_EQ(shape->coordinates.size(), 2u);
  EXPECT_EQ(shape->coordinates[0], Length::Fixed(0));
  // An inset with nothing set has null corners, which have to give two zero radii instead of a
  // null access.
  shape = BasicShapeForValue(conversion_, MakeStyleValue<InsetShapeValue>());
  EXPECT_EQ(shape->corners[2].first, Length::Fixed(0));
  EXPECT_EQ(shape->corners[2].second, Length::Fixed(0));

  // A number is a valid style value but no shape, so it takes the default branch; the null below
  // is caught before the class is read.
  EXPECT_EQ(BasicShapeForValue(conversion_, pool.CreateNumeric(1, kUnitPixels)), nullptr);
  EXPECT_EQ(BasicShapeForValue(conversion_, nullptr), nullptr);
}

}  // namespace
}  // namespace engine
