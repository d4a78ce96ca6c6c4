// The one conversion of transform values into operations that the transform property and the
// script matrices share: each function's kind and parameters, zoomed lengths, and what lists give
// nothing.

#include <cmath>
#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::TransformOperation;
using Kind = runtime_base::TransformOperationKind;

const StyleValue* Parse(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  return StylePropertyParser::ParseValueForProperty(kPropertyTransform, StyleText(text), *context);
}

// One operation of `text` converted at `zoom` with a 16 px font (stored zoomed, as styles hold it).
TransformOperation Single(const std::string& text, float zoom) {
  ComputedStyle* style = CreateInitialStyle();
  LengthConversionData data = LengthConversionData::Init(style, nullptr, nullptr, zoom);
  data.font_size = 16 * zoom;
  const StyleValue* value = Parse(text);
  EXPECT_NE(value, nullptr) << text;
  std::optional<runtime_base::TransformOperationList> operations =
      CreateTransformOperations(value, data);
  EXPECT_TRUE(operations.has_value()) << text;
  if (!operations || operations->size() != 1) {
    ADD_FAILURE() << text << " gives no single operation";
    return TransformOperation();
  }
  return (*operations)[0];
}

TEST(TransformOperationsTest, FunctionsGiveTheirKindAndParameters) {
  struct Case {
    const char* text;
    float zoom;
    TransformOperation expected;
  } cases[] = {
      {"scale(2)", 1, TransformOperation::Scale(Kind::kScale, 2, 2, 1)},
      {"scaleX(2)", 1, TransformOperation::Scale(Kind::kScaleX, 2, 1, 1)},
      {"scaleY(2)", 1, TransformOperation::Scale(Kind::kScaleY, 1, 2, 1)},
      {"scaleZ(3)", 1, TransformOperation::Scale(Kind::kScaleZ, 1, 1, 3)},
      {"scale3d(1, 2, 3)", 1, TransformOperation::Scale(Kind::kScale3D, 1, 2, 3)},
      // One length: y is a fixed 0 and there is no depth.
      {"translate(10px)", 2,
       TransformOperation::Translate(Kind::kTranslate, Length::Fixed(20), Length::Fixed(0), 0)},
      {"translateY(50%)", 1,
       TransformOperation::Translate(Kind::kTranslateY, Length::Fixed(0), Length::Percent(50), 0)},
      {"translate(25%, 1em)", 2,
       TransformOperation::Translate(Kind::kTranslate, Length::Percent(25), Length::Fixed(32), 0)},
      // A calculation keeps its percentage for the box and zooms its pixels.
      {"translateX(calc(50% + 10px))", 2,
       TransformOperation::Translate(Kind::kTranslateX, Length::Calculated(20, 50, false),
                                     Length::Fixed(0), 0)},
      {"translateZ(5px)", 2,
       TransformOperation::Translate(Kind::kTranslateZ, Length::Fixed(0), Length::Fixed(0), 10)},
      {"translate3d(1px, 2%, 3px)", 1,
       TransformOperation::Translate(Kind::kTranslate3D, Length::Fixed(1), Length::Percent(2),
                                     3)},
      {"rotate(90deg)", 1, TransformOperation::Rotate(Kind::kRotate, 0, 0, 1, 90)},
      {"rotateZ(0.5turn)", 1, TransformOperation::Rotate(Kind::kRotate, 0, 0, 1, 180)},
      {"rotateY(100grad)", 1, TransformOperation::Rotate(Kind::kRotateY, 0, 1, 0, 90)},
      // The axis stays as written, not normalised.
      {"rotate3d(1, 1, 0, 90deg)", 1, TransformOperation::Rotate(Kind::kRotate3D, 1, 1, 0, 90)},
      {"skew(10deg)", 1, TransformOperation::Skew(Kind::kSkew, 10, 0)},
      {"skewY(20deg)", 1, TransformOperation::Skew(Kind::kSkewY, 0, 20)},
      {"perspective(100px)", 2, TransformOperation::Perspective(200)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    TransformOperation operation = Single(test.text, test.zoom);
    EXPECT_EQ(operation.kind, test.expected.kind);
    EXPECT_TRUE(operation == test.expected);
  }

  // A radian in degrees, about the x axis.
  TransformOperation radian = Single("rotateX(1rad)", 1);
  EXPECT_EQ(radian.kind, Kind::kRotateX);
  EXPECT_EQ(radian.numbers[0], 1);
  EXPECT_NEAR(radian.numbers[3], 57.29578, 1e-5);

  // Only a matrix's translation zooms.
  TransformOperation matrix = Single("matrix(1, 0, 0, 1, 10, 20)", 2);
  EXPECT_EQ(matrix.kind, Kind::kMatrix);
  const double expected[6] = {1, 0, 0, 1, 20, 40};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(matrix.numbers[i], expected[i]) << i;
  TransformOperation matrix3d =
      Single("matrix3d(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1)", 3);
  EXPECT_EQ(matrix3d.numbers[0], 2);
  EXPECT_EQ(matrix3d.numbers[12], 3);
  EXPECT_EQ(matrix3d.numbers[14], 9);
  EXPECT_EQ(matrix3d.numbers[15], 1);
}

TEST(TransformOperationsTest, NoneIsAnEmptyListAndOtherValuesGiveNone) {
  LengthConversionData data = LengthConversionData::Init(CreateInitialStyle(), nullptr, nullptr, 1);
  std::optional<runtime_base::TransformOperationList> none =
      CreateTransformOperations(Parse("none"), data);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(CreateTransformOperations(nullptr, data).has_value());
  std::optional<runtime_base::TransformOperationList> two =
      CreateTransformOperations(Parse("translate(1px) rotate(2deg)"), data);
  ASSERT_TRUE(two.has_value());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].kind, Kind::kTranslate);
  EXPECT_EQ((*two)[1].kind, Kind::kRotate);
}

TEST(TransformOperationsTest, FunctionKeywordsMapToKinds) {
  struct Case {
    int32_t keyword;
    Kind kind;
  } cases[] = {
      {kKeywordMatrix, Kind::kMatrix},         {kKeywordMatrix3d, Kind::kMatrix3D},
      {kKeywordPerspective, Kind::kPerspective}, {kKeywordRotate, Kind::kRotate},
      {kKeywordRotatez, Kind::kRotate},         {kKeywordRotatex, Kind::kRotateX},
      {kKeywordRotate3d, Kind::kRotate3D},     {kKeywordScaley, Kind::kScaleY},
      {kKeywordSkewx, Kind::kSkewX},           {kKeywordTranslatez, Kind::kTranslateZ},
      {kKeywordTranslate3d, Kind::kTranslate3D},
      // Any other keyword reads as a scale.
      {kKeywordAuto, Kind::kScale},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FunctionKeywordToTransformKind(test.keyword), test.kind) << test.keyword;
  }
}

}  // namespace
}  // namespace engine
