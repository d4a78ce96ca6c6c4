/*
 * These tests take transform values through three stages: style text parsed by the property
 * parser, the typed components read from it, and the style value written back, which is compared
 * as text. Components are also built directly through their Create methods, so the checks made for
 * script callers and the written form are covered without the parser. ParseTransform and TextOf
 * carry most comparisons. TextOf turns a null value into text, while tests that go on to
 * dereference a parsed or typed result usually assert first that it is not null. No state passes
 * from one test to another except through the shared value pool.
 */
#include "engine/css/cssom/typed_transform_value.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/cssom/typed_value_reification.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/transform_matrix.h"

namespace engine {
namespace {

std::string EscapedText(const RefString& text) { return EscapeForDumpText(text); }

// The parsed value of a transform declaration.
const StyleValue* ParseTransform(const char* text) {
  // A new set for every call keeps one case's declaration from being read back by the next when
  // its own text fails to parse.
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  // Only the lowest bit of the result is tested. When it is clear the text was not accepted and
  // the caller gets null, so an invalid test string shows up as a parse failure rather than as a
  // missing typed form.
  if ((set->ParseAndSetProperty(kPropertyTransform, StyleText(text), false, nullptr) & 1) == 0) {
    return nullptr;
  }
  return set->GetPropertyValue(kPropertyTransform);
}

// A null value becomes the word null, so a failed conversion ends as a readable text mismatch and
// not as a crash inside the comparison.
std::string TextOf(const StyleValue* value) {
  return value == nullptr ? "null" : EscapedText(value->ToText());
}

// The text written back is the component's own spelling, not the author's. scaleX(3) is read as x
// 3 and y 1 and returns as scale(3, 1), while scaleZ(5) is three-dimensional and returns as
// scale3d(1, 1, 5). Angle units survive: 0.5turn is not turned into degrees.
TEST(TypedTransformValueTest, ListsRoundTripOrHaveNoTypedForm) {
  struct Case {
    const char* text;
    const char* written;  // the typed value written back; null: no typed value
  } cases[] = {
      {"rotate(45deg) scale(2)", "rotate(45deg) scale(2, 2)"},
      {"skew(10deg)", "skew(10deg, 0deg)"},
      {"skewX(10deg) skewY(30deg)", "skew(10deg, 0deg) skew(0deg, 30deg)"},
      {"scaleX(3) scaleY(4) scaleZ(5)", "scale(3, 1) scale(1, 4) scale3d(1, 1, 5)"},
      {"scale3d(1, 2, 3)", "scale3d(1, 2, 3)"},
      {"perspective(100px)", "perspective(100px)"},
      {"rotate3d(1, 0, 0, 0.5turn) rotateZ(1rad)",
       "rotate3d(1, 0, 0, 0.5turn) rotate3d(0, 0, 1, 1rad)"},
      // Translations and matrices make a whole list unconvertible.
      {"translate(10px, 20px)", nullptr},
      {"rotate(10deg) translateX(5px)", nullptr},
      {"translate3d(1px, 2px, 3px)", nullptr},
      {"matrix(1, 0, 0, 1, 0, 0)", nullptr},
      // So do calculated arguments where a plain angle or length is needed.
      {"rotate(calc(10deg + 1turn))", nullptr},
      {"skew(calc(10deg * 2))", nullptr},
      {"skew(10deg, calc(1deg * 2))", nullptr},
      // A calculated perspective keeps its terms.
      {"perspective(calc(10px + 1em))", "perspective(calc(1em + 10px))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StyleValue* parsed = ParseTransform(c.text);
    // This separates text that does not parse from text that parses but has no typed form; only
    // the second may give a null typed value below.
    ASSERT_NE(parsed, nullptr);
    TypedTransformValue* typed = TypedTransformValue::FromStyleValue(*parsed);
    if (c.written == nullptr) {
      EXPECT_EQ(typed, nullptr);
      // Reification must still give script something for a list that cannot be converted: one
      // unsupported value stands for the whole list, even when some of its functions, such as the
      // rotate in rotate(10deg) translateX(5px), would convert alone.
      TypedValueList reified = ReifyStyleValueList(kPropertyTransform, *parsed);
      ASSERT_EQ(reified.size(), 1u);
      EXPECT_EQ(reified[0]->Kind(), TypedValueKind::kUnsupported);
      continue;
    }
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(TextOf(typed->ToStyleValue()), c.written);
  }
  // "none" is not a list.
  EXPECT_EQ(TypedTransformValue::FromStyleValue(*ParseTransform("none")), nullptr);
}

TEST(TypedTransformValueTest, ComponentsReadFromFunctions) {
  const StyleValue* parsed = ParseTransform("scale(7) scaleZ(2) skewY(30deg) rotateX(20deg)");
  TypedTransformValue* typed = TypedTransformValue::FromStyleValue(*parsed);
  ASSERT_NE(typed, nullptr);
  // Components keep the order and number of the functions, which the indexed casts below depend
  // on: 0 and 1 are scales, 2 is a skew and 3 is a rotation.
  ASSERT_EQ(typed->components().size(), 4u);

  // One number n scales both axes: scale(7) is scale(7, 7).
  auto* scale = static_cast<TypedScale*>(typed->components()[0]);
  EXPECT_EQ(scale->x(), 7);
  EXPECT_EQ(scale->y(), 7);
  EXPECT_EQ(scale->z(), 1);
  EXPECT_TRUE(scale->Is2D());
  // The axes that scaleZ does not name take the factor 1, which leaves them unchanged; a 0 there
  // would flatten the element.
  auto* scale_z = static_cast<TypedScale*>(typed->components()[1]);
  EXPECT_EQ(scale_z->x(), 1);
  EXPECT_EQ(scale_z->y(), 1);
  EXPECT_EQ(scale_z->z(), 2);
  EXPECT_FALSE(scale_z->Is2D());

  // skewY gives only the second angle, so the first must be filled with 0deg and not left null,
  // since the test dereferences both.
  auto* skew = static_cast<TypedSkew*>(typed->components()[2]);
  EXPECT_EQ(TextOf(skew->ax()->ToStyleValue()), "0deg");
  EXPECT_EQ(TextOf(skew->ay()->ToStyleValue()), "30deg");

  // rotateX becomes the axis 1, 0, 0. Turning about x leaves the plane of the page, so the
  // component is not 2D although only one angle was written.
  auto* rotate = static_cast<TypedRotate*>(typed->components()[3]);
  EXPECT_FALSE(rotate->Is2D());
  EXPECT_EQ(rotate->x(), 1);
  EXPECT_EQ(rotate->y(), 0);
  EXPECT_EQ(rotate->z(), 0);
  EXPECT_EQ(rotate->angle()->unit(), kUnitDegrees);

  // Scale factors may be calculations, evaluated as they are read.
  TypedTransformValue* calc =
      TypedTransformValue::FromStyleValue(*ParseTransform("scale(calc(2 * 3))"));
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(static_cast<TypedScale*>(calc->components()[0])->x(), 6);
}

// rotate and rotate3d need an angle unit; rotateX/Y/Z refuse only calculations.
TEST(TypedTransformValueTest, RotationArgumentsCheckedByFunction) {
  StyleValuePool& pool = StyleValuePool::Instance();
  struct Case {
    int32_t function;
    int32_t unit;
    bool accepted;
  } cases[] = {
      {kKeywordRotate, kUnitDegrees, true},   {kKeywordRotate, kUnitTurns, true},
      {kKeywordRotate, kUnitNumber, false},   {kKeywordRotate, kUnitPixels, false},
      {kKeywordRotatex, kUnitNumber, true},   {kKeywordRotatey, kUnitPixels, true},
      {kKeywordRotate3d, kUnitRadians, true}, {kKeywordRotate3d, kUnitNumber, false},
  };
  for (const Case& c : cases) {
    // The cases have no text of their own, so a failure is labelled with the numeric function and
    // unit.
    SCOPED_TRACE(std::to_string(c.function) + " " + std::to_string(c.unit));
    FunctionStyleValue* function = FunctionStyleValue::Create(c.function);
    if (c.function == kKeywordRotate3d) {
      // rotate3d takes three axis numbers before its angle. The comparison i == 1 yields 0, 1, 0,
      // the y axis, so only the unit of the last argument decides whether the function is
      // accepted.
      for (int i = 0; i < 3; ++i) function->Append(pool.CreateNumeric(i == 1, kUnitNumber));
    }
    function->Append(pool.CreateNumeric(5, c.unit));
    EXPECT_EQ(TypedRotate::FromStyleValue(*function) != nullptr, c.accepted);
  }
}

TEST(TypedTransformValueTest, CheckedConstructorsRefusePercentages) {
  TypedSimpleLength* percent = TypedSimpleLength::Create(10, kUnitPercentage);
  TypedSimpleLength* px = TypedSimpleLength::Create(10, kUnitPixels);
  // These slots describe 1px plus 2%, a calculated length in which the percentage is only one of
  // the terms.
  TypedCalcLengthSlots terms;
  terms.Set(kUnitPixels, 1);
  terms.Set(kUnitPercentage, 2);
  TypedCalcLength* mixed = TypedCalcLength::Create(terms);

  // This state is shared by the calls that are expected to succeed. Each refusal below gets a
  // state of its own, so the code read there can only come from that one call.
  BindingErrorState errors;
  // A percentage x is fine; z is checked, as a simple length or as a term.
  TypedTranslate* flat = TypedTranslate::Create(percent, px, nullptr, &errors);
  ASSERT_NE(flat, nullptr);
  EXPECT_FALSE(errors.HadError());
  EXPECT_TRUE(flat->Is2D());
  EXPECT_EQ(TextOf(flat->ToStyleValue()), "translate(10%, 10px)");
  // With a z length the translation is written as translate3d; the null z above gave the
  // two-argument form.
  TypedTranslate* deep = TypedTranslate::Create(px, px, px, &errors);
  EXPECT_EQ(TextOf(deep->ToStyleValue()), "translate3d(10px, 10px, 10px)");
  for (TypedNumericValue* z :
       {static_cast<TypedNumericValue*>(percent), static_cast<TypedNumericValue*>(mixed)}) {
    BindingErrorState refused;
    EXPECT_EQ(TypedTranslate::Create(px, px, z, &refused), nullptr);
    EXPECT_EQ(refused.code(), kTypeErrorCode);
  }

  BindingErrorState perspective_errors;
  // The perspective distance is refused for its percentage term alone, as z was, although the same
  // value also holds a pixel term.
  EXPECT_EQ(TypedPerspective::Create(mixed, &perspective_errors), nullptr);
  EXPECT_EQ(perspective_errors.code(), kTypeErrorCode);
  TypedPerspective* perspective = TypedPerspective::Create(px, &errors);
  ASSERT_NE(perspective, nullptr);
  EXPECT_EQ(TextOf(perspective->ToStyleValue()), "perspective(10px)");

  // A list with a translation made by script writes it back.
  TypedTransformValue* list = MakeGarbageCollected<TypedTransformValue>(
      std::vector<TypedTransformComponent*>{flat, TypedScale::Create2D(2, 3)});
  EXPECT_EQ(TextOf(list->ToStyleValue()), "translate(10%, 10px) scale(2, 3)");
}

TEST(TypedMatrixComponentTest, TwoDimensionalMatricesWriteSixNumbers) {
  TransformMatrix* identity = CreateIdentityMatrix();
  ASSERT_NE(identity, nullptr);
  const TransformMatrix& m = *identity;
  // The fields are listed row by row, so the diagonal m11, m22, m33, m44 falls on indexes 0, 5, 10
  // and 15, the ones divisible by 5.
  const double entries[] = {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24,
                            m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entries[i], i % 5 == 0 ? 1 : 0) << i;
  identity->m12 = 2;   // b
  identity->m21 = 3;   // c
  identity->m41 = 10;  // e
  identity->m42 = 20;  // f
  // The copy holds the same sixteen numbers, so the two components below differ only in the flag
  // passed to Create.
  TransformMatrix* copy = CreateIdentityMatrix();
  *copy = *identity;

  // With true, only m11, m12, m21, m22, m41 and m42 are written, in that order: 1, 2, 3, 1, 10,
  // 20.
  TypedMatrixComponent* flat = TypedMatrixComponent::Create(identity, true);
  const StyleValue* written = flat->ToStyleValue();
  EXPECT_EQ(To<FunctionStyleValue>(*written).size(), 6u);
  EXPECT_EQ(TextOf(written), "matrix(1, 2, 3, 1, 10, 20)");

  // With false, all sixteen entries are written row by row, so the offsets 10 and 20 move to the
  // thirteenth and fourteenth places.
  TypedMatrixComponent* deep = TypedMatrixComponent::Create(copy, false);
  EXPECT_EQ(TextOf(deep->ToStyleValue()),
            "matrix3d(1, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1)");
}

TEST(TypedRotateTest, WritesTheAngleInItsUnit) {
  // The angle must keep its unit: a quarter turn is written as 0.25turn, not as 90deg. A rotation
  // made with an explicit axis is written as rotate3d.
  TypedRotate* flat = TypedRotate::Create2D(TypedUnitValue::Create(0.25, kUnitTurns));
  EXPECT_EQ(TextOf(flat->ToStyleValue()), "rotate(0.25turn)");
  TypedRotate* axis = TypedRotate::Create(0, 1, 0, TypedUnitValue::Create(30, kUnitDegrees));
  EXPECT_EQ(TextOf(axis->ToStyleValue()), "rotate3d(0, 1, 0, 30deg)");
}

}  // namespace
}  // namespace engine
