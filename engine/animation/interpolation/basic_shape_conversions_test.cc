/*
 * Checks basic shape conversion in both directions: style values and computed shapes into mix
 * lists, and lists back into shapes. Each test builds its own values, converts them, and reads the
 * result through Entry and PartOf or from the fields of the rebuilt shape. Those two helpers
 * dereference the result, so the tests assert that a conversion succeeded before using them.
 */
#include "engine/animation/interpolation/basic_shape_conversions.h"

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;

const StyleValue* Px(double value) {
  return StyleValuePool::Instance().CreateNumeric(value, kUnitPixels);
}
const StyleValue* Percent(double value) {
  return StyleValuePool::Instance().CreateNumeric(value, kUnitPercentage);
}
const StyleValue* Keyword(int32_t keyword) {
  return StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
}

// Component `component` (0 pixels, 1 percent) of entry `index` of a converted shape.
double Entry(const ConvertedValue& value, size_t index, int component) {
  // The outer index picks a length and the inner one its unit, so Entry(value, 0, 1) is the
  // percentage part of the first length.
  return value.mix->AsList().Get(index).AsList().Get(component).AsNumber().value();
}

// The cast is unchecked; it holds because shape conversions that succeed attach a ShapeKindPart.
const ShapeKindPart& PartOf(const ConvertedValue& value) {
  return static_cast<const ShapeKindPart&>(*value.fixed);
}

// The tests rely on pixels passing through this default data unchanged, so that an entry of -10 is
// built as -10px.
LengthConversionData Unzoomed() { return LengthConversionData{}; }

// Centres are left unset throughout, and an unset centre converts, so for the circles and ellipses
// the radii alone decide the outcome.
TEST(BasicShapeConversionsTest, CirclesAndEllipsesNeedLengthRadii) {
  auto* keyword_radius = MakeStyleValue<CircleShapeValue>();
  keyword_radius->set_radius(Keyword(kKeywordClosestSide));
  auto* no_radius = MakeStyleValue<CircleShapeValue>();
  auto* length_radius = MakeStyleValue<CircleShapeValue>();
  length_radius->set_radius(Px(10));
  auto* ellipse_missing_y = MakeStyleValue<EllipseShapeValue>();
  // One good radius must not be enough: the null second one has to fail the whole ellipse.
  ellipse_missing_y->set_radii(Px(10), nullptr);
  auto* ellipse = MakeStyleValue<EllipseShapeValue>();
  ellipse->set_radii(Px(10), Percent(20));

  struct Case {
    const char* name;
    const StyleValue* value;
    bool converts;
  } cases[] = {
      {"keyword radius", keyword_radius, false},
      {"no radius", no_radius, false},
      {"length radius", length_radius, true},
      {"ellipse missing a radius", ellipse_missing_y, false},
      {"ellipse", ellipse, true},
      {"not a shape", Px(3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<bool>(ShapeMixing::ConvertShapeValue(*c.value)), c.converts);
  }

  // Computed shapes with keyword radii do not convert either.
  auto circle = CircleShape::Construct();
  // A newly constructed circle has no length radius, so it fails until SetRadius supplies one.
  // Using the same object for both checks pins the difference on the radius.
  EXPECT_FALSE(ShapeMixing::ConvertShape(circle.get(), 1));
  circle->SetRadius(Length::Fixed(4), ShapeRadius::kLength);
  EXPECT_TRUE(ShapeMixing::ConvertShape(circle.get(), 1));
  EXPECT_FALSE(ShapeMixing::ConvertShape(nullptr, 1));
}

// The centre entries are read as percentages (component 1) and the radius as pixels (component 0),
// so a default given in the wrong unit would fail too.
TEST(BasicShapeConversionsTest, AMissingCentreIsTheMiddle) {
  auto* circle = MakeStyleValue<CircleShapeValue>();
  circle->set_radius(Px(10));
  ConvertedValue value = ShapeMixing::ConvertShapeValue(*circle);
  ASSERT_TRUE(value);
  ASSERT_EQ(value.mix->AsList().size(), 3u);
  EXPECT_EQ(Entry(value, 0, 1), 50);
  EXPECT_EQ(Entry(value, 1, 1), 50);
  EXPECT_EQ(Entry(value, 2, 0), 10);
  EXPECT_EQ(PartOf(value).kind(), BasicShape::kCircle);
}

TEST(BasicShapeConversionsTest, FarEdgeCentresMixFromTheNearEdge) {
  // A centre at right 10% converts as 90% and is built back from the near edge.
  auto* circle = MakeStyleValue<CircleShapeValue>();
  circle->set_radius(Px(10));
  // The pair means 10% from the right, so x becomes 100 - 10 = 90, while the lone top keyword
  // becomes 0%.
  circle->set_center(StyleValuePair::Create(Keyword(kKeywordPositionRight), Percent(10), 0),
                     Keyword(kKeywordPositionTop));
  ConvertedValue value = ShapeMixing::ConvertShapeValue(*circle);
  ASSERT_TRUE(value);
  EXPECT_EQ(Entry(value, 0, 1), 90);
  EXPECT_EQ(Entry(value, 1, 1), 0);

  // The same from a computed shape whose centre measures from the far edge.
  auto shape = CircleShape::Construct();
  ShapeCenter center;
  // The 1 marks the offset as measured from the far edge.
  ShapeCenter::Init(&center, 1, Length::Percent(10));
  shape->SetCenterX(center);
  shape->SetRadius(Length::Fixed(10), ShapeRadius::kLength);
  ConvertedValue computed = ShapeMixing::ConvertShape(shape.get(), 1);
  ASSERT_TRUE(computed);
  // The round trip changes the form but not the place: 10% from the far edge comes back as 90%
  // from the near edge, with the flag cleared.
  base::RefPtr<BasicShape> built = ShapeMixing::CreateCircle(computed.mix->AsList(), Unzoomed());
  EXPECT_FALSE(built->center_x.from_far_edge);
  Length x = built->center_x.offset;
  EXPECT_EQ(x.type(), LengthType::kPercent);
  EXPECT_EQ(x.Value(), 90);
}

TEST(BasicShapeConversionsTest, PolygonPartsCarryTheFillRuleAndCount) {
  // Point i is (i px, i%), so from point 1 on a coordinate shows both its point and its axis, and
  // a swap or shift would be noticed.
  auto polygon = [](int32_t rule, int points) {
    auto* value = MakeStyleValue<PolygonShapeValue>();
    value->set_fill_rule(rule);
    for (int i = 0; i < points; ++i) value->AppendPoint(Px(i), Percent(i));
    return ShapeMixing::ConvertShapeValue(*value);
  };
  ConvertedValue three = polygon(0, 3);
  ASSERT_TRUE(three);
  EXPECT_EQ(PartOf(three).coordinate_count(), 6);
  EXPECT_EQ(three.mix->AsList().size(), 6u);

  // Each case differs from `three` in at most one respect, so a failure names the rule that broke.
  // Four points make 8 coordinates against 6.
  struct Case {
    const char* name;
    int32_t rule;
    int points;
    bool matches;
  } cases[] = {
      {"same rule and count", 0, 3, true},
      {"other fill rule", 1, 3, false},
      {"other count", 0, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertedValue other = polygon(c.rule, c.points);
    EXPECT_EQ(ShapeMixing::PartsMatch(three.fixed.get(), other.fixed.get()), c.matches);
  }
  // Other kinds never match a polygon, and a missing part matches nothing.
  auto* inset = MakeStyleValue<InsetShapeValue>();
  // An inset with nothing set still converts, because missing sides and corners become neutral.
  // The mismatch therefore comes from the kind, not from a null part.
  EXPECT_FALSE(ShapeMixing::PartsMatch(three.fixed.get(),
                                       ShapeMixing::ConvertShapeValue(*inset).fixed.get()));
  EXPECT_FALSE(ShapeMixing::PartsMatch(three.fixed.get(), nullptr));

  // The neutral polygon has the part's number of entries, all zero.
  std::unique_ptr<MixList> neutral = ShapeMixing::CreateNeutralPolygon(PartOf(three));
  EXPECT_EQ(neutral->size(), 6u);
  // Zeroing the converted list is a second way to reach the neutral list, so the two must agree
  // although this polygon mixes pixel and percentage coordinates.
  EXPECT_TRUE(neutral->Equals(*three.mix->CloneAndZero()));

  // Built back, the points pair up x with y and keep the rule.
  base::RefPtr<BasicShape> built =
      ShapeMixing::CreatePolygon(three.mix->AsList(), PartOf(three), Unzoomed());
  EXPECT_EQ(built->kind(), BasicShape::kPolygon);
  // Asserted, not just expected, because indexes 2 and 3 are read next. They are the x and y of
  // point 1, hence 1px and 1%.
  ASSERT_EQ(built->coordinates.size(), 6u);
  EXPECT_EQ(built->coordinates[2], Length::Fixed(1));
  EXPECT_EQ(built->coordinates[3], Length::Percent(1));
}

TEST(BasicShapeConversionsTest, BuiltRadiiAreNeverNegativeButEdgesMayBe) {
  // Mixed lists beyond their ends (fraction 2 from 10px to 0) give -10px everywhere.
  auto negative_list = [](size_t count) {
    MixList list;
    // The fraction in the note above works out as 10 + 2 * (0 - 10) = -10. The list keeps that raw
    // value; limits are applied when a shape is built.
    for (size_t i = 0; i < count; ++i) list.Append(LengthMixing::CreatePixels(-10));
    return list;
  };
  MixList inset_list = negative_list(12);
  base::RefPtr<BasicShape> inset = ShapeMixing::CreateInset(inset_list, Unzoomed());
  EXPECT_EQ(inset->kind(), BasicShape::kInset);
  for (const Length& side : inset->sides) EXPECT_EQ(side, Length::Fixed(-10));
  // Edges and corners come from identical entries, so the 0 here can only be the work of the
  // non-negative range used for radii.
  for (const auto& corner : inset->corners) {
    EXPECT_EQ(corner.first, Length::Fixed(0));
    EXPECT_EQ(corner.second, Length::Fixed(0));
  }
  MixList ellipse_list = negative_list(4);
  base::RefPtr<BasicShape> ellipse = ShapeMixing::CreateEllipse(ellipse_list, Unzoomed());
  // The centre keeps its -10px while the radii, built from equal entries, stop at 0.
  EXPECT_EQ(ellipse->center_x.offset, Length::Fixed(-10));
  EXPECT_EQ(ellipse->radius_x.kind, ShapeRadius::kLength);
  EXPECT_EQ(ellipse->radius_x.length, Length::Fixed(0));
  EXPECT_EQ(ellipse->radius_y.length, Length::Fixed(0));
}

TEST(BasicShapeConversionsTest, InsetsConvertEdgesThenCornerPairs) {
  auto* value = MakeStyleValue<InsetShapeValue>();
  // Sides 1 and 3 and corners 0, 2 and 3 stay unset, so set and missing values are interleaved and
  // a missing one that added no entry would shift those after it.
  value->set_side(0, Px(1));
  value->set_side(2, Percent(3));
  value->set_corner(1, StyleValuePair::Create(Px(5), Px(6), 0));
  ConvertedValue converted = ShapeMixing::ConvertShapeValue(*value);
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted.mix->AsList().size(), 12u);
  EXPECT_EQ(Entry(converted, 0, 0), 1);
  EXPECT_EQ(Entry(converted, 1, 0), 0);  // missing edges are neutral
  EXPECT_EQ(Entry(converted, 2, 1), 3);
  // Corner 1 starts at entry 4 + 2 * 1 = 6. Its two lengths differ, so swapped halves would fail.
  EXPECT_EQ(Entry(converted, 6, 0), 5);  // the second corner's two lengths
  EXPECT_EQ(Entry(converted, 7, 0), 6);
  EXPECT_EQ(Entry(converted, 4, 0), 0);

  // Computed shapes convert their pixels unzoomed.
  auto shape = InsetShape::Create();
  // The fourth edge is entry 3. At zoom 2 its 20px are stored as 20 / 2 = 10.
  shape->SetEdge4(Length::Fixed(20));
  ConvertedValue zoomed = ShapeMixing::ConvertShape(shape.get(), 2);
  ASSERT_TRUE(zoomed);
  EXPECT_EQ(Entry(zoomed, 3, 0), 10);
}

}  // namespace
}  // namespace engine
