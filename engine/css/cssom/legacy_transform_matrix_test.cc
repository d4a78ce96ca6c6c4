/*
 * Checks the matrix through its native interface, without a script engine. Most cases build a
 * matrix from text, apply one operation and compare the printed form, so they exercise the parser,
 * the arithmetic and the printing together. The inverse is compared entry by entry with a
 * tolerance instead, because its product is only nearly the identity.
 */
#include "engine/css/cssom/legacy_transform_matrix.h"

#include <math.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/ref_string_utf8.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::TransformMatrix;

RefString Text(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// Narrows each code unit to a char, which loses nothing for the ASCII that ToText() prints.
std::string Ascii(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

std::string TextOf(const LegacyTransformMatrix* m) { return Ascii(m->ToText()); }

// Starts from the identity. A text that fails to parse fails the test but does not stop it, and
// the identity comes back.
LegacyTransformMatrix* FromText(const char* text) {
  LegacyTransformMatrix* m = LegacyTransformMatrix::Create({});
  BindingErrorState errors;
  m->SetMatrixValue(Text(text), &errors);
  EXPECT_FALSE(errors.HadError()) << text;
  return m;
}

TEST(LegacyTransformMatrixTest, TextSetterComposesTheFunctionsInOrder) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The two translate and scale rows differ only in order, which shows that a scale acts on the
  // translations after it. The 1em row gives 16 from the initial font size. The tiny value for 90
  // degrees is the cosine left by rounding, printed as computed.
  const Case cases[] = {
      {"translate(10px, 20px)", "matrix(1, 0, 0, 1, 10, 20)"},
      {"translate(10px) scale(2)", "matrix(2, 0, 0, 2, 10, 0)"},
      {"scale(2) translate(10px)", "matrix(2, 0, 0, 2, 20, 0)"},
      {"rotate(90deg)", "matrix(6.12323e-17, 1, -1, 6.12323e-17, 0, 0)"},
      {"translate(1em)", "matrix(1, 0, 0, 1, 16, 0)"},
      {"matrix(1, 2, 3, 4, 5, 6)", "matrix(1, 2, 3, 4, 5, 6)"},
      {"translateZ(5px)", "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextOf(FromText(c.text)), c.expected);
  }
}

TEST(LegacyTransformMatrixTest, TextSetterKeepsTheMatrixForNothingNoneAndErrors) {
  struct Case {
    const char* text;
    int32_t code;
  };
  // The percentage row ends in a valid scale(3), so a setter that applied functions one by one and
  // skipped the bad one would show up as a scaled matrix.
  const Case cases[] = {
      {"", kNoError},
      {"none", kNoError},
      {"translate(", kSyntaxErrorCode},
      {"banana(3)", kSyntaxErrorCode},
      // A percentage needs a box: reported, and the matrix stays as it was.
      {"translate(50%) scale(3)", kSyntaxErrorCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh matrix per row, distinct from the identity, so that a wrongful reset is visible and
    // no row affects the next.
    LegacyTransformMatrix* m = FromText("translate(7px, 8px)");
    BindingErrorState errors;
    m->SetMatrixValue(Text(c.text), &errors);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_EQ(TextOf(m), "matrix(1, 0, 0, 1, 7, 8)");
  }
  // A default-constructed string is tried separately, since the table can hold only C strings.
  LegacyTransformMatrix* m = FromText("scale(2)");
  BindingErrorState errors;
  m->SetMatrixValue(RefString(), &errors);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(TextOf(m), "matrix(2, 0, 0, 2, 0, 0)");
}

TEST(LegacyTransformMatrixTest, DerivedMatricesLeaveTheReceiverAndReplaceNaN) {
  const double n = NAN;
  LegacyTransformMatrix* base = FromText("translate(1px, 2px)");
  struct Case {
    const char* what;
    LegacyTransformMatrix* result;
    const char* expected;
  };
  // Each row starts from the offset (1, 2). Scale and rotation leave that offset alone because
  // they apply on the right: Scale(3, NaN, NaN) prints 3, 3 and still 1, 2. Rows that touch z
  // print sixteen values.
  const Case cases[] = {
      {"translate NaN", base->Translate(n, 5, n), "matrix(1, 0, 0, 1, 1, 7)"},
      {"scale sx only", base->Scale(3, n, n), "matrix(3, 0, 0, 3, 1, 2)"},
      {"scale all NaN", base->Scale(n, n, n), "matrix(1, 0, 0, 1, 1, 2)"},
      {"scale sz", base->Scale(1, 1, 4),
       "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0, 1, 2, 0, 1)"},
      {"rotate rx only is about z", base->Rotate(90, n, n),
       "matrix(6.12323e-17, 1, -1, 6.12323e-17, 1, 2)"},
      {"rotate about x", base->Rotate(180, 0, n),
       "matrix3d(1, 0, 0, 0, 0, -1, 1.22465e-16, 0, 0, -1.22465e-16, -1, 0, 1, 2, 0, 1)"},
      {"axis (0, 0, 0) is z", base->RotateAxisAngle(0, 0, n, 90),
       "matrix(6.12323e-17, 1, -1, 6.12323e-17, 1, 2)"},
      {"skewX", base->SkewX(45), "matrix(1, 0, 1, 1, 1, 2)"},
      {"skewY NaN", base->SkewY(n), "matrix(1, 0, 0, 1, 1, 2)"},
      {"multiply", base->Multiply(FromText("scale(2)")), "matrix(2, 0, 0, 2, 1, 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextOf(c.result), c.expected);
  }
  // Checked after all the operations have run, so a change to the receiver by any of them would
  // appear here.
  EXPECT_EQ(TextOf(base), "matrix(1, 0, 0, 1, 1, 2)");
  EXPECT_EQ(base->Multiply(nullptr), nullptr);
}

TEST(LegacyTransformMatrixTest, InverseUndoesAndSingularReportsCodeSeven) {
  // The rotation about a slanted axis fills entries outside the 2D part, so the inversion is
  // tested on a full 3D matrix.
  LegacyTransformMatrix* m = FromText("translate(10px, 4px) scale(2) rotate3d(1, 1, 0, 30deg)");
  BindingErrorState errors;
  LegacyTransformMatrix* inverse = m->Inverse(&errors);
  ASSERT_NE(inverse, nullptr);
  EXPECT_FALSE(errors.HadError());
  const TransformMatrix& product = m->Multiply(inverse)->matrix();
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(product.m[c][r], c == r ? 1 : 0, 1e-12);
  }

  // A zero x scale makes the determinant 0. The same error state is reused, which works because
  // the first inversion left it without an error.
  LegacyTransformMatrix* flat = FromText("scale(0, 1)");
  EXPECT_EQ(flat->Inverse(&errors), nullptr);
  EXPECT_EQ(errors.code(), kNotSupportedErrorCode);
}

TEST(LegacyTransformMatrixTest, TextFormFollowsAffinity) {
  EXPECT_EQ(TextOf(LegacyTransformMatrix::Create({})), "matrix(1, 0, 0, 1, 0, 0)");
  TransformMatrix perspective;
  // This is m34, the twelfth value in the text; one entry outside the six affine ones is enough to
  // force the long form.
  perspective.m[2][3] = -0.5;
  EXPECT_EQ(TextOf(LegacyTransformMatrix::Create(perspective)),
            "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5, 0, 0, 0, 1)");
  // A NaN in an entry the affine test reads makes the sixteen-value form.
  TransformMatrix odd;
  odd.m[2][2] = NAN;
  EXPECT_EQ(TextOf(LegacyTransformMatrix::Create(odd)),
            "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1)");
}

}  // namespace
}  // namespace engine
