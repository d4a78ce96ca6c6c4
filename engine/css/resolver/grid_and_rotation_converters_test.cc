// The converters of grid flows, placements and line names, and of rotations along a path, fed
// the values the parser makes and lists built by hand where the parser never makes them.

#include <string>
#include <vector>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace style_appliers {
namespace {

using runtime_base::GridData;
using runtime_base::GridLinePlacement;

// Parses text in the standard mode with no context from a sheet. The result may be used unchecked
// only where a later assertion covers it, so the loops below assert that each value is not null
// before converting it.
const StyleValue* Parse(int32_t property, const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  return StylePropertyParser::ParseValueForProperty(property, StyleText(text), *context);
}

// Builds the list without the parser, keeping the keywords in the order given, so a case can hold
// a sequence such as "auto dense" and show what the converter does with it.
const StyleValue* Keywords(std::initializer_list<int32_t> keywords) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  for (int32_t keyword : keywords) {
    list->Append(StyleValuePool::Instance().GetIdentifierStyleValue(keyword));
  }
  return list;
}

// A leading row or column sets the direction and then only a following dense matters. A leading
// dense leaves the direction to the second keyword, with row when there is none. Any other leading
// keyword gives row sparse, even with dense after it.
TEST(GridConvertersTest, AutoFlowFollowsItsFirstKeyword) {
  // Every expected value joins a direction with a packing, and the whole byte is compared, so a
  // converter that left out either part or set one too many would fail.
  constexpr uint8_t kRowSparse = GridData::kFlowRow | GridData::kFlowSparse;
  constexpr uint8_t kRowDense = GridData::kFlowRow | GridData::kFlowDense;
  constexpr uint8_t kColumnSparse = GridData::kFlowColumn | GridData::kFlowSparse;
  constexpr uint8_t kColumnDense = GridData::kFlowColumn | GridData::kFlowDense;
  struct Case {
    const char* what;
    const StyleValue* value;
    uint8_t expected;
  } cases[] = {
      {"row", Keywords({kKeywordRow}), kRowSparse},
      {"row dense", Keywords({kKeywordRow, kKeywordDense}), kRowDense},
      {"row column", Keywords({kKeywordRow, kKeywordColumn}), kRowSparse},
      {"column", Keywords({kKeywordColumn}), kColumnSparse},
      {"column dense", Keywords({kKeywordColumn, kKeywordDense}), kColumnDense},
      // The first keyword decides the direction; a second that is not dense is not read.
      {"column row", Keywords({kKeywordColumn, kKeywordRow}), kColumnSparse},
      {"dense", Keywords({kKeywordDense}), kRowDense},
      {"dense column", Keywords({kKeywordDense, kKeywordColumn}), kColumnDense},
      {"dense row", Keywords({kKeywordDense, kKeywordRow}), kRowDense},
      {"another keyword", Keywords({kKeywordAuto, kKeywordDense}), kRowSparse},
      {"parsed dense column", Parse(kPropertyGridAutoFlow, "dense column"), kColumnDense},
      {"parsed column", Parse(kPropertyGridAutoFlow, "column"), kColumnSparse},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_NE(test.value, nullptr);
    EXPECT_EQ(ConvertGridAutoFlow(test.value), test.expected);
  }
}

TEST(GridConvertersTest, PlacementsGiveKindNumberAndName) {
  // The same name gives two results by its wrapping: bare, it is a kName placement with number 0;
  // inside a list it is read as a line, whose number defaults to 1. The list is made by hand to
  // reach the second path.
  StyleValueList* lone_name = StyleValueList::Create(kSpaceSeparator);
  lone_name->Append(Parse(kPropertyGridRowStart, "a"));
  struct Case {
    const char* what;
    const StyleValue* value;
    GridLinePlacement::Kind kind;
    // The number is 0 where the kind has none (auto, a bare name). Lines and spans without a
    // written number get 1, as "span a" shows, and negative lines keep their sign.
    int32_t integer;
    const char* name;
  } cases[] = {
      {"auto", Parse(kPropertyGridRowStart, "auto"), GridLinePlacement::kAuto, 0, ""},
      {"a name alone", Parse(kPropertyGridRowStart, "a"), GridLinePlacement::kName, 0, "a"},
      {"a name in a list", lone_name, GridLinePlacement::kLine, 1, "a"},
      {"span 2", Parse(kPropertyGridRowStart, "span 2"), GridLinePlacement::kSpan, 2, ""},
      {"span a", Parse(kPropertyGridRowStart, "span a"), GridLinePlacement::kSpan, 1, "a"},
      {"3 a", Parse(kPropertyGridRowStart, "3 a"), GridLinePlacement::kLine, 3, "a"},
      {"-1", Parse(kPropertyGridRowStart, "-1"), GridLinePlacement::kLine, -1, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_NE(test.value, nullptr);
    // A fresh placement for each case, so a number or name left by the case before cannot make
    // this one pass.
    GridLinePlacement placement;
    ASSERT_TRUE(ConvertGridPosition(test.value, &placement));
    EXPECT_EQ(placement.kind, test.kind);
    EXPECT_EQ(placement.integer, test.integer);
    EXPECT_EQ(placement.name, test.name);
  }
}

TEST(GridConvertersTest, LineNamesGoToBothMapsAtTheirTrackIndex) {
  // The list alternates names and tracks: [a], 1px, [a b], 2px. The name a stands at two lines, to
  // show that its lines gather under one key.
  const StyleValue* value = Parse(kPropertyGridTemplateColumns, "[a] 1px [a b] 2px");
  ASSERT_NE(value, nullptr);
  ASSERT_TRUE(value->IsA(StyleValueClass::kList));
  const auto& list = To<StyleValueList>(*value);
  runtime_base::NamedLinesMap named;
  runtime_base::OrderedNamedLinesMap ordered;
  // Counts the tracks passed so far, which is the index of the line that the next names belong to:
  // 0 before 1px, 1 between the two tracks.
  int64_t line = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list.item(i)->IsA(StyleValueClass::kGridLineNames)) {
      AddNamedGridLines(To<StyleValueList>(*list.item(i)), line, &named, &ordered);
    } else {
      // Anything that is not a block of names counts as one track. That holds for this plain list
      // of two sizes.
      ++line;
    }
  }
  EXPECT_EQ(named, (runtime_base::NamedLinesMap{{"a", {0, 1}}, {"b", {1}}}));
  EXPECT_EQ(ordered, (runtime_base::OrderedNamedLinesMap{{0, {"a"}}, {1, {"a", "b"}}}));
}

TEST(GridConvertersTest, NamedLinesMapsEqualComparesNamesAndLines) {
  struct Case {
    const char* what;
    runtime_base::NamedLinesMap a;
    runtime_base::NamedLinesMap b;
    bool equal;
  } cases[] = {
      {"both empty", {}, {}, true},
      {"same", {{"a", {0, 2}}}, {{"a", {0, 2}}}, true},
      {"a line more", {{"a", {0, 2}}}, {{"a", {0}}}, false},
      {"another name", {{"a", {0}}}, {{"b", {0}}}, false},
      {"a name more", {{"a", {0}}}, {{"a", {0}}, {"b", {1}}}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(NamedLinesMapsEqual(test.a, test.b), test.equal);
    // Each pair is compared in both orders. A comparison that only looked up the first map's names
    // in the second would call {a} and {a, b} equal one way round, and the swapped call catches
    // that.
    EXPECT_EQ(NamedLinesMapsEqual(test.b, test.a), test.equal);
  }
}

// The flags sum up each side, minimum and maximum, on its own. Auto, min-content and max-content
// sides each set their own flag plus the keyword-sized one of that side; fixed and flexible sides
// set none, so two such sides give 0.
TEST(GridConvertersTest, TrackSizingFlagsFollowTheirBreadths) {
  using runtime_base::Length;
  using runtime_base::LengthType;
  using runtime_base::TrackBreadth;
  using runtime_base::TrackSizing;
  const TrackBreadth automatic = TrackBreadth::Of(Length::Auto());
  const TrackBreadth fixed = TrackBreadth::Of(Length::Fixed(10));
  const TrackBreadth flexible = TrackBreadth::Flex(1);
  const TrackBreadth min_content = TrackBreadth::Of(Length(LengthType::kMinContent));
  const TrackBreadth max_content = TrackBreadth::Of(Length(LengthType::kMaxContent));
  struct Case {
    const char* what;
    TrackSizing size;
    uint8_t flags;
  } cases[] = {
      {"auto", TrackSizing::FromBreadth(automatic),
       TrackSizing::kMinAuto | TrackSizing::kMaxAuto | TrackSizing::kMinKeywordSized |
           TrackSizing::kMaxKeywordSized},
      {"fixed", TrackSizing::FromBreadth(fixed), 0},
      // A flexible breadth holds an auto length but is no auto side.
      {"flexible", TrackSizing::FromBreadth(flexible), 0},
      {"min-content to max-content", TrackSizing::FromMinMax(min_content, max_content),
       TrackSizing::kMinMinContent | TrackSizing::kMaxMaxContent | TrackSizing::kMinKeywordSized |
           TrackSizing::kMaxKeywordSized},
      {"max-content to fixed", TrackSizing::FromMinMax(max_content, fixed),
       TrackSizing::kMinMaxContent | TrackSizing::kMinKeywordSized},
      {"fixed to min-content", TrackSizing::FromMinMax(fixed, min_content),
       TrackSizing::kMaxMinContent | TrackSizing::kMaxKeywordSized},
      // A fit-content limit leaves both sides auto, and both keyword sized.
      {"fit-content", TrackSizing::FitContent(Length::Fixed(5)),
       TrackSizing::kMinAuto | TrackSizing::kMaxAuto | TrackSizing::kMinKeywordSized |
           TrackSizing::kMaxKeywordSized},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(test.size.flags, test.flags);
    // The flags are stored with the sizing, so a copy has to carry them along.
    TrackSizing copy = test.size;
    EXPECT_EQ(copy.flags, test.flags);
  }
  const TrackSizing fit = TrackSizing::FitContent(Length::Fixed(5));
  EXPECT_EQ(fit.kind, TrackSizing::kFitContent);
  // The limit sits in its own field and does not show in the two sides, which read as auto. Code
  // that needs the 5 has to look at the kind first.
  EXPECT_EQ(fit.fit_content, Length::Fixed(5));
  EXPECT_TRUE(fit.min.length.IsAuto());
  // A single breadth is both sides, with a fixed 0 limit.
  const TrackSizing single = TrackSizing::FromBreadth(fixed);
  EXPECT_EQ(single.min, fixed);
  EXPECT_EQ(single.max, fixed);
  EXPECT_EQ(single.fit_content, Length::Fixed(0));
}

// Auto and reverse both give the auto kind, reverse adding 180 degrees: reverse with 10deg is 190.
// Angles of different units are added in degrees, so 10deg and 0.25turn make 10 + 90 = 100, and
// without a keyword the kind stays fixed.
TEST(RotationListTest, KeywordsFollowThePathAndAnglesAdd) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // Wraps the items in a space-separated list. Cases that pass a value without it check that a
  // lone angle or keyword is accepted bare as well.
  auto list = [&](std::initializer_list<const StyleValue*> items) {
    StyleValueList* result = StyleValueList::Create(kSpaceSeparator);
    for (const StyleValue* item : items) result->Append(item);
    return result;
  };
  const StyleValue* reverse = pool.GetIdentifierStyleValue(kKeywordReverse);
  const StyleValue* automatic = pool.GetIdentifierStyleValue(kKeywordAuto);
  const StyleValue* ten = pool.CreateNumeric(10, kUnitDegrees);
  struct Case {
    const char* what;
    const StyleValue* value;
    uint32_t kind;
    float angle;
  } cases[] = {
      {"an angle", ten, runtime_base::kOffsetRotateFixed, 10},
      {"auto", automatic, runtime_base::kOffsetRotateAuto, 0},
      {"reverse and an angle", list({reverse, ten}), runtime_base::kOffsetRotateAuto, 190},
      {"angles add", list({ten, pool.CreateNumeric(0.25, kUnitTurns)}),
       runtime_base::kOffsetRotateFixed, 100},
      {"parsed auto 45deg", Parse(kPropertyOffsetRotate, "auto 45deg"),
       runtime_base::kOffsetRotateAuto, 45},
      {"huge angles stay finite", list({pool.CreateNumeric(1e300, kUnitDegrees), reverse}),
       runtime_base::kOffsetRotateAuto, static_cast<float>(Finite(1e300))},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_NE(test.value, nullptr);
    uint32_t kind = 99;
    // No case expects -1, so a conversion that returned true without writing the angle would fail.
    float angle = -1;
    ASSERT_TRUE(ConvertRotationList(test.value, &kind, &angle));
    EXPECT_EQ(kind, test.kind);
    // The huge case expects 1e300 brought into range by Finite before it is narrowed to float. The
    // 180 that reverse adds is lost at that magnitude, so the expected value leaves it out.
    EXPECT_FLOAT_EQ(angle, test.angle);
  }
  uint32_t kind = 0;
  float angle = 0;
  // A pixel length is no angle, so the conversion reports failure. Only the return value is
  // checked; the test says nothing about what the outputs then hold.
  EXPECT_FALSE(ConvertRotationList(list({pool.CreateNumeric(1, kUnitPixels)}), &kind, &angle));
}

}  // namespace
}  // namespace style_appliers
}  // namespace engine
