// The one conversion of transform values into operations that the transform property and the
// script matrices share: each function's kind and parameters, zoomed lengths, and what lists give
// nothing.

#include <cmath>
#include <string>
#include <utility>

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

// Parses as the transform property in standard mode. A null result is how refused text shows up,
// and Single reports it.
const StyleValue* Parse(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  return StylePropertyParser::ParseValueForProperty(kPropertyTransform, StyleText(text), *context);
}

// One operation of `text` converted at `zoom` with a 16 px font (stored zoomed, as styles hold it).
TransformOperation Single(const std::string& text, float zoom) {
  // The initial style only serves to set up the conversion data; the font size that em lengths use
  // is replaced below.
  ComputedStyle* style = CreateInitialStyle();
  LengthConversionData data = LengthConversionData::Init(style, nullptr, nullptr, zoom);
  // The font size already includes the zoom, so em lengths must not be zoomed again: at zoom 2 the
  // font is 32 px and 1em gives 32, not 64.
  data.font_size = 16 * zoom;
  const StyleValue* value = Parse(text);
  // EXPECT is used because the fatal ASSERT macros cannot appear in a function that returns a
  // value. Going on with null is fine: the conversion then gives no list, and the check below
  // catches that.
  EXPECT_NE(value, nullptr) << text;
  std::optional<runtime_base::TransformOperationList> operations =
      CreateTransformOperations(value, data);
  EXPECT_TRUE(operations.has_value()) << text;
  // Tests the optional before its size, so an absent list is never dereferenced. The default
  // operation returned lets the caller's remaining cases run.
  if (!operations || operations->size() != 1) {
    ADD_FAILURE() << text << " gives no single operation";
    return TransformOperation();
  }
  return (*operations)[0];
}

// Each row gives the zoom and the whole operation expected. Scale factors a function doesn't name
// are 1, while offsets it doesn't name are 0. Percentages are kept as written at any zoom, and
// angles end up in degrees whatever their unit: 0.5turn is 180 and 100grad is 90.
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
       TransformOperation::Translate(Kind::kTranslate3D, Length::Fixed(1), Length::Percent(2), 3)},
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
    // The kind is compared on its own first, so that a failure shows whether the kind or a
    // parameter is wrong.
    EXPECT_EQ(operation.kind, test.expected.kind);
    EXPECT_TRUE(operation == test.expected);
  }

  // A radian in degrees, about the x axis.
  TransformOperation radian = Single("rotateX(1rad)", 1);
  EXPECT_EQ(radian.kind, Kind::kRotateX);
  // For a rotation, numbers 0 to 2 hold the axis and number 3 the angle in degrees.
  EXPECT_EQ(radian.numbers[0], 1);
  // One radian is 180/π degrees, which has no exact value, hence the tolerance.
  EXPECT_NEAR(radian.numbers[3], 57.29578, 1e-5);

  // Only a matrix's translation zooms.
  TransformOperation matrix = Single("matrix(1, 0, 0, 1, 10, 20)", 2);
  EXPECT_EQ(matrix.kind, Kind::kMatrix);
  // The last two numbers are the translation: 10 and 20 at zoom 2 become 20 and 40, while the
  // first four stay.
  const double expected[6] = {1, 0, 0, 1, 20, 40};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(matrix.numbers[i], expected[i]) << i;
  TransformOperation matrix3d =
      Single("matrix3d(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1)", 3);
  // At zoom 3 the scale entry stays 2. The translation sits in entries 12 to 14, so 1 becomes 3
  // and 3 becomes 9, and the closing 1 is untouched.
  EXPECT_EQ(matrix3d.numbers[0], 2);
  EXPECT_EQ(matrix3d.numbers[12], 3);
  EXPECT_EQ(matrix3d.numbers[14], 9);
  EXPECT_EQ(matrix3d.numbers[15], 1);
}

// Keeps two results apart: "none" is a valid value that gives a present but empty list, while a
// null value gives no list at all.
TEST(TransformOperationsTest, NoneIsAnEmptyListAndOtherValuesGiveNone) {
  LengthConversionData data = LengthConversionData::Init(CreateInitialStyle(), nullptr, nullptr, 1);
  std::optional<runtime_base::TransformOperationList> none =
      CreateTransformOperations(Parse("none"), data);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(CreateTransformOperations(nullptr, data).has_value());
  std::optional<runtime_base::TransformOperationList> two =
      CreateTransformOperations(Parse("translate(1px) rotate(2deg)"), data);
  // Both checks are fatal because the lines after them read through the optional and index the
  // list.
  ASSERT_TRUE(two.has_value());
  ASSERT_EQ(two->size(), 2u);
  // Operations keep the order in which the functions were written, which matters because
  // transforms do not commute.
  EXPECT_EQ((*two)[0].kind, Kind::kTranslate);
  EXPECT_EQ((*two)[1].kind, Kind::kRotate);
}

// The mapping is not one to one: rotate and rotatez share a kind, since both turn about the z
// axis.
TEST(TransformOperationsTest, FunctionKeywordsMapToKinds) {
  struct Case {
    int32_t keyword;
    Kind kind;
  } cases[] = {
      {kKeywordMatrix, Kind::kMatrix},
      {kKeywordMatrix3d, Kind::kMatrix3D},
      {kKeywordPerspective, Kind::kPerspective},
      {kKeywordRotate, Kind::kRotate},
      {kKeywordRotatez, Kind::kRotate},
      {kKeywordRotatex, Kind::kRotateX},
      {kKeywordRotate3d, Kind::kRotate3D},
      {kKeywordScaley, Kind::kScaleY},
      {kKeywordSkewx, Kind::kSkewX},
      {kKeywordTranslatez, Kind::kTranslateZ},
      {kKeywordTranslate3d, Kind::kTranslate3D},
      // Any other keyword reads as a scale.
      {kKeywordAuto, Kind::kScale},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FunctionKeywordToTransformKind(test.keyword), test.kind) << test.keyword;
  }
}

// A list of several functions converts into operations that read back as the records of their
// own parameters, in order, and compose into the matrix those records give one after another.
TEST(TransformOperationsTest, ListsConvertIntoOperationRecords) {
  ComputedStyle* style = CreateInitialStyle();
  LengthConversionData data = LengthConversionData::Init(style, nullptr, nullptr, 2);
  std::optional<runtime_base::TransformOperationList> operations = CreateTransformOperations(
      Parse("translate(10px, 5%) rotate(90deg) skew(10deg, 20deg) matrix(1, 2, 3, 4, 5, 6) "
            "perspective(50px) matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1)"),
      data);
  // The style is released once the conversion is done; the operations checked below do not need
  // it.
  ComputedStyle::Release(style);
  ASSERT_TRUE(operations.has_value());
  ASSERT_EQ(operations->size(), 6u);
  const runtime_base::TransformOperationList& list = *operations;
  // At zoom 2 the 10px becomes 20, while 5% stays a percentage until a box size is known.
  EXPECT_EQ(list[0], TransformOperation::Translate(Kind::kTranslate, Length::Fixed(20),
                                                   Length::Percent(5), 0));
  EXPECT_EQ(list[1], TransformOperation::Rotate(Kind::kRotate, 0, 0, 1, 90));
  // From turns a general list entry back into a typed record, so the comparison covers the kind as
  // well as both angles.
  EXPECT_EQ(runtime_base::SkewOperation::From(list[2]),
            runtime_base::SkewOperation(Kind::kSkew, 10, 20));
  // A 2D matrix's translation is zoomed, its other four numbers never are.
  EXPECT_EQ(runtime_base::AffineMatrixOperation::From(list[3]),
            runtime_base::AffineMatrixOperation(1, 2, 3, 4, 10, 12));
  EXPECT_EQ(runtime_base::PerspectiveOperation::From(list[4]),
            runtime_base::PerspectiveOperation(100));
  // The expected matrix has its translation doubled, from 7, 8, 9 to 14, 16, 18; the other entries
  // are as written.
  const double entries[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 14, 16, 18, 1};
  EXPECT_EQ(runtime_base::MatrixOperation3D::From(list[5]),
            runtime_base::MatrixOperation3D(entries));
  EXPECT_EQ(list[5].kind, Kind::kMatrix3D);

  // Composing the list is multiplying by each record in turn.
  runtime_base::TransformMatrix composed;
  // The box is 100 wide and 200 high, so the vertical 5% resolves to 10. That is the y offset
  // given to the expected matrix below.
  ApplyTransformOperations(list, 100, 200, &composed);
  runtime_base::TransformMatrix expected;
  // These calls must follow the list's order, because each one multiplies onto what the earlier
  // ones left.
  expected.Translate3d(20, 10, 0);
  expected.RotateAxisAngle(0, 0, 1, 90);
  runtime_base::SkewOperation(Kind::kSkew, 10, 20).Apply(&expected);
  runtime_base::AffineMatrixOperation(1, 2, 3, 4, 10, 12).Apply(&expected);
  runtime_base::PerspectiveOperation(100).Apply(&expected);
  runtime_base::MatrixOperation3D(entries).Apply(&expected);
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      // The tolerance absorbs rounding from the trigonometric functions and the chained products.
      EXPECT_NEAR(composed.m[column][row], expected.m[column][row], 1e-9) << column << row;
    }
  }
}

// Each record multiplies a matrix as its transform is defined.
TEST(TransformOperationsTest, OperationRecordsApplyTheirMatrices) {
  // Maps a point of the plane z = 0, which is why the third column never appears. The matrix is
  // indexed column first, with the translation in column 3, and dividing by w makes the result
  // right for perspective matrices too.
  auto point = [](const runtime_base::TransformMatrix& m, double x, double y) {
    const double w = m.m[0][3] * x + m.m[1][3] * y + m.m[3][3];
    return std::pair((m.m[0][0] * x + m.m[1][0] * y + m.m[3][0]) / w,
                     (m.m[0][1] * x + m.m[1][1] * y + m.m[3][1]) / w);
  };
  struct Case {
    const char* name;
    runtime_base::TransformMatrix matrix;
    double x, y;        // a point
    double to_x, to_y;  // where it goes
  };
  // Applies a record to a default matrix, which is the identity, so the result is the record's own
  // matrix.
  auto applied = [](auto operation) {
    runtime_base::TransformMatrix matrix;
    operation.Apply(&matrix);
    return matrix;
  };
  // A translation by (3, 4) stored column by column, which takes (1, 1) to (4, 5).
  const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
  // The points are chosen to be easy to work out by hand. For skewX(45deg), x grows by y times tan
  // 45°, so (0, 10) goes to (10, 10). For matrix(2, 0, 0, 3, 5, 6), (1, 1) goes to (2 + 5, 3 + 6)
  // = (7, 9). A quarter turn leaves its own centre in place, and a half turn about (10, 0) takes
  // the origin to (20, 0).
  const Case cases[] = {
      {"skewX(45deg)", applied(runtime_base::SkewOperation(Kind::kSkewX, 45, 0)), 0, 10, 10, 10},
      {"skewY(45deg)", applied(runtime_base::SkewOperation(Kind::kSkewY, 0, 45)), 10, 0, 10, 10},
      {"matrix(2, 0, 0, 3, 5, 6)", applied(runtime_base::AffineMatrixOperation(2, 0, 0, 3, 5, 6)),
       1, 1, 7, 9},
      {"matrix(0, 1, -1, 0, 0, 0)", applied(runtime_base::AffineMatrixOperation(0, 1, -1, 0, 0, 0)),
       1, 0, 0, 1},
      {"matrix3d(a translation)", applied(runtime_base::MatrixOperation3D(shift)), 1, 1, 4, 5},
      // A point in the plane stays where it is under a perspective alone.
      {"perspective(100px)", applied(runtime_base::PerspectiveOperation(100)), 7, 8, 7, 8},
      {"a quarter turn about (10, 0)", applied(runtime_base::RotateAboutPointOperation(90, 10, 0)),
       10, 0, 10, 0},
      {"a half turn about (10, 0)", applied(runtime_base::RotateAboutPointOperation(180, 10, 0)), 0,
       0, 20, 0},
  };
  for (const Case& test : cases) {
    auto [x, y] = point(test.matrix, test.x, test.y);
    // Sines, cosines and tangents of these angles are not exact in floating point, so exact
    // equality would be too strict.
    EXPECT_NEAR(x, test.to_x, 1e-9) << test.name;
    EXPECT_NEAR(y, test.to_y, 1e-9) << test.name;
  }
  // A perspective of no distance leaves the matrix as it is.
  EXPECT_TRUE(applied(runtime_base::PerspectiveOperation(0)).IsAffine());
}

// Records compare parameter by parameter; a NaN is unequal even to itself.
TEST(TransformOperationsTest, OperationRecordsWithANaNAreNeverEqual) {
  const double nan = std::nan("");
  EXPECT_FALSE(runtime_base::SkewOperation(Kind::kSkew, nan, 0) ==
               runtime_base::SkewOperation(Kind::kSkew, nan, 0));
  // There is no NaN here: equal angles under different kinds are still unequal, so the kind takes
  // part in the comparison.
  EXPECT_FALSE(runtime_base::SkewOperation(Kind::kSkewX, 1, 0) ==
               runtime_base::SkewOperation(Kind::kSkew, 1, 0));
  EXPECT_FALSE(runtime_base::PerspectiveOperation(nan) == runtime_base::PerspectiveOperation(nan));
  EXPECT_FALSE(runtime_base::AffineMatrixOperation(1, 0, 0, 1, nan, 0) ==
               runtime_base::AffineMatrixOperation(1, 0, 0, 1, nan, 0));
  EXPECT_FALSE(runtime_base::RotateAboutPointOperation(nan, 0, 0) ==
               runtime_base::RotateAboutPointOperation(nan, 0, 0));
  double entries[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // This positive case comes first to show that identical matrices do compare equal, so the
  // failure below is due to the NaN alone. It also pins the default matrix as the identity.
  EXPECT_TRUE(runtime_base::MatrixOperation3D(entries) ==
              runtime_base::MatrixOperation3D(runtime_base::TransformMatrix()));
  entries[5] = nan;
  // Both records are built from the same array and hold the same bytes, so a bytewise comparison
  // would wrongly call them equal. The entries have to be compared as numbers.
  EXPECT_FALSE(runtime_base::MatrixOperation3D(entries) ==
               runtime_base::MatrixOperation3D(entries));
  // Through the list's own records as well.
  EXPECT_FALSE(runtime_base::SkewOperation(Kind::kSkew, nan, 0).ToOperation() ==
               runtime_base::SkewOperation(Kind::kSkew, nan, 0).ToOperation());
}

}  // namespace
}  // namespace engine
