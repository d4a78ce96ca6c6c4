/*
 * Checks the matrix, point and quad objects, an event that carries an object, and image data,
 * using small inputs whose results can be worked out by hand. Calls that can fail are given a
 * BindingErrorState; the tests then read its code, where 0 stands for no error, often next to the
 * null or false result. Similar inputs run from tables, with a fresh error state per row so that
 * one failure cannot show up in the next.
 */
#include "engine/html/canvas/dom_matrix.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/canvas/dom_quad.h"
#include "engine/html/canvas/image_data.h"
#include "engine/html/canvas/object_carrying_event.h"

namespace engine {
namespace {

using GeometryTest = DomTest;

TEST_F(GeometryTest, FromMatrixChecksPairsAndTheTwoDimensionalClaim) {
  {
    DOMMatrixInit init;
    // a and m11 are two names for one element, so giving both with different values, 2 and 3,
    // yields no matrix and a TypeError.
    init.has_a = init.has_m11 = true;
    init.a = 2;
    init.m11 = 3;
    BindingErrorState errors;
    EXPECT_EQ(DOMMatrixReadOnly::FromMatrix(&init, &errors), nullptr);
    EXPECT_EQ(errors.code(), kTypeErrorCode);
  }
  {
    // A NaN alone is no mismatch: it fills its partner.
    DOMMatrixInit init;
    init.has_a = true;
    init.a = NAN;
    BindingErrorState errors;
    DOMMatrixReadOnly* m = DOMMatrixReadOnly::FromMatrix(&init, &errors);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(errors.HadError());
    EXPECT_TRUE(isnan(m->m(1, 1)));
  }
  {
    DOMMatrixInit init;
    // With has_is_2d set, is_2d is a claim checked against the members; untouched defaults satisfy
    // it and give the identity.
    init.has_is_2d = init.is_2d = true;
    BindingErrorState errors;
    DOMMatrixReadOnly* m = DOMMatrixReadOnly::FromMatrix(&init, &errors);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->is_2d());
    EXPECT_TRUE(m->IsIdentity());
    // Element 3,3 of a 2D matrix is 1, so a 2 contradicts the claim still set in init.
    init.m33 = 2;
    EXPECT_EQ(DOMMatrixReadOnly::FromMatrix(&init, &errors), nullptr);
    EXPECT_EQ(errors.code(), kTypeErrorCode);
  }
  {
    // Without is2D the 3D members decide.
    DOMMatrixInit flat;
    BindingErrorState errors;
    EXPECT_TRUE(DOMMatrixReadOnly::FromMatrix(&flat, &errors)->is_2d());
    DOMMatrixInit deep;
    // m43 is set without a has flag: its value alone makes the matrix 3D.
    deep.m43 = 1;
    DOMMatrixReadOnly* m = DOMMatrixReadOnly::FromMatrix(&deep, &errors);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->is_2d());
    EXPECT_EQ(m->m(4, 3), 1);
  }
}

TEST_F(GeometryTest, CopiesTransformAndKeepTheirDimension) {
  DOMMatrixReadOnly* flat = DOMMatrixReadOnly::CreateIdentity();
  // A turn about z maps the xy plane onto itself and stays 2D; a turn about x or a move along z
  // leaves the plane.
  EXPECT_TRUE(flat->RotateAxisAngle(0, 0, 1, 90)->is_2d());
  EXPECT_FALSE(flat->RotateAxisAngle(1, 0, 0, 90)->is_2d());
  EXPECT_FALSE(flat->Translate(0, 0, 5)->is_2d());
  EXPECT_TRUE(flat->Translate(3, 4, 0)->is_2d());
  // The calls above returned new matrices, so their source is still the identity.
  EXPECT_TRUE(flat->IsIdentity());

  // Sixteen values make a 3D matrix even when they spell the identity, and a translation by zero
  // does not turn the flag back.
  const double sixteen[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  DOMMatrixReadOnly* deep = DOMMatrixReadOnly::CreateFromValues(sixteen, 16, nullptr);
  DOMMatrix* same = deep->Translate(0, 0, 0);
  EXPECT_FALSE(same->is_2d());
  EXPECT_TRUE(same->IsIdentity());

  // The values are a to f. Point (1, 2) maps to x = 1*1 + 3*2 + 5 = 12 and y = 2*1 + 4*2 + 6 = 16.
  const double affine[6] = {1, 2, 3, 4, 5, 6};
  DOMMatrixReadOnly* m = DOMMatrixReadOnly::CreateFromValues(affine, 6, nullptr);
  for (const DOMPointInit& point : {DOMPointInit{1, 2, 0, 1}}) {
    DOMPoint* flat_result = m->TransformPoint(point);
    // The same values without the 2D flag must give the same point.
    DOMPoint* general = DOMMatrix::Create(m->matrix(), false)->TransformPoint(point);
    for (DOMPoint* p : {flat_result, general}) {
      EXPECT_EQ(p->x(), 12);
      EXPECT_EQ(p->y(), 16);
      EXPECT_EQ(p->z(), 0);
      EXPECT_EQ(p->w(), 1);
    }
  }
  // The copy is inverted in place, so m keeps its values for the product. The determinant is 1*4 -
  // 2*3 = -2, which makes the inverse (-2, 1, 1.5, -0.5, 1, -2); these are exact in binary, so the
  // text shows no rounding.
  EXPECT_EQ(DOMMatrix::CopyOf(*m)->InvertSelf()->Multiply(*m)->ToText(),
            "matrix(1, 0, 0, 1, 0, 0)");

  // A zero determinant is no error: the result is no longer 2D and holds NaN, sampled here at
  // element 4,4.
  const double singular[6] = {0, 0, 0, 0, 0, 0};
  DOMMatrix* inverse = DOMMatrixReadOnly::CreateFromValues(singular, 6, nullptr)->Inverse();
  EXPECT_FALSE(inverse->is_2d());
  EXPECT_TRUE(isnan(inverse->m(4, 4)));

  // Text output is shortened to 0.333333 instead of showing all the digits of the double.
  const double third[6] = {1, 0, 0, 1, 1.0 / 3, 0};
  EXPECT_EQ(DOMMatrixReadOnly::CreateFromValues(third, 6, nullptr)->ToText(),
            "matrix(1, 0, 0, 1, 0.333333, 0)");
  BindingErrorState errors;
  // The count passed is what matters: the array holds six values, but a count of 5 is a TypeError.
  EXPECT_EQ(DOMMatrixReadOnly::CreateFromValues(affine, 5, &errors), nullptr);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
}

TEST_F(GeometryTest, TransformTextSetsTheMatrixOrReportsSyntaxErrors) {
  // Accepted text replaces the matrix, so e becomes 10 and not 7 + 10. Rejected text leaves the
  // starting e of 7 and the 2D flag as they were. Lengths in em, vw or percent are rejected
  // because they need a font, viewport or box to resolve against.
  const struct {
    const char* text;
    int32_t code;
    bool is_2d;
    double e;
  } cases[] = {
      {"translate(10px, 5px)", 0, true, 10},
      {"translateZ(4px) translateX(2px)", 0, false, 2},
      {"none", 0, true, 0},
      {"", 0, true, 0},
      {"translate(1em)", kSyntaxErrorCode, true, 7},
      {"translate(10vw)", kSyntaxErrorCode, true, 7},
      {"translate(50%)", kSyntaxErrorCode, true, 7},
      {"inherit", kSyntaxErrorCode, true, 7},
      {"bogus(1)", kSyntaxErrorCode, true, 7},
  };
  for (const auto& c : cases) {
    // Each row starts from a new matrix with e = 7, a value that no accepted row produces, so an
    // untouched matrix can be told from a changed one.
    const double start[6] = {1, 0, 0, 1, 7, 0};
    DOMMatrixReadOnly* m = DOMMatrixReadOnly::CreateFromValues(start, 6, nullptr);
    BindingErrorState errors;
    m->SetMatrixValueFromText(Str(c.text), &errors);
    EXPECT_EQ(errors.code(), c.code) << c.text;
    EXPECT_EQ(m->is_2d(), c.is_2d) << c.text;
    EXPECT_EQ(m->e(), c.e) << c.text;
  }
}

TEST_F(GeometryTest, QuadBoundsFollowItsPoints) {
  DOMQuad* rect = DOMQuad::FromRect(1, 2, 3, 4);
  // p3 is the corner opposite the origin of the rectangle: 1 + 3 = 4 and 2 + 4 = 6.
  EXPECT_EQ(rect->p3()->x(), 4);
  EXPECT_EQ(rect->p3()->y(), 6);
  EXPECT_EQ(rect->left(), 1);
  EXPECT_EQ(rect->right(), 4);
  EXPECT_EQ(rect->top(), 2);
  EXPECT_EQ(rect->bottom(), 6);
  // A negative width puts p1 on the right: x runs from 5 to 5 - 3 = 2, and the bounds still come
  // out ordered.
  DOMQuad* backwards = DOMQuad::FromRect(5, 0, -3, 1);
  EXPECT_EQ(backwards->left(), 2);
  EXPECT_EQ(backwards->right(), 5);

  DOMQuadInit init;
  // Only p3 is given, so the other three points sit at the origin with w = 1 and the right edge
  // comes from p3 alone.
  init.has_p3 = true;
  init.p3 = {7, 8, 0, 1};
  DOMQuad* partial = DOMQuad::FromQuad(init);
  EXPECT_EQ(partial->p4()->w(), 1);
  EXPECT_EQ(partial->p4()->x(), 0);
  EXPECT_EQ(partial->right(), 7);
  EXPECT_EQ(DOMQuad::FromQuad({})->bottom(), 0);

  // A NaN first point holds its bounds; a later NaN is skipped.
  DOMQuad* first_nan = DOMQuad::Create({NAN, 0, 0, 1}, {3, 0, 0, 1}, {3, 3, 0, 1}, {0, 3, 0, 1});
  // Only the x of the first point is NaN, so the vertical bounds work as usual and bottom grows
  // from 0 to 3.
  EXPECT_TRUE(isnan(first_nan->left()));
  EXPECT_EQ(first_nan->bottom(), 3);
  // Both horizontal bounds start at 1, pass over the NaN, then widen to 3 and 0.
  DOMQuad* later_nan = DOMQuad::Create({1, 0, 0, 1}, {NAN, 0, 0, 1}, {3, 3, 0, 1}, {0, 3, 0, 1});
  EXPECT_EQ(later_nan->left(), 0);
  EXPECT_EQ(later_nan->right(), 3);
}

TEST_F(GeometryTest, ObjectCarryingEventBubblesAndCancelsButIsNotComposed) {
  // A null object is accepted and read back as null. Not being composed, the event does not cross
  // a shadow root.
  ObjectCarryingEvent* event = ObjectCarryingEvent::Create(nullptr);
  EXPECT_TRUE(event->bubbles());
  EXPECT_TRUE(event->cancelable());
  EXPECT_FALSE(event->composed());
  EXPECT_EQ(event->object(), nullptr);
  EXPECT_STREQ(event->InterfaceName(), "ObjectCarryingEvent");
}

TEST_F(GeometryTest, ImageDataValidatesSizesAndArrays) {
  const struct {
    uint32_t width, height;
    const char* format;
    int32_t code;
  } sizes[] = {
      {0, 10, nullptr, kIndexSizeErrorCode},
      {10, 0, nullptr, kIndexSizeErrorCode},
      {2, 3, nullptr, 0},
      // 4 x 2 x w x h must fit 32 bits for the 16-bit format, 4 x w x h for the 8-bit one.
      {32768, 16384, kImageDataStorageUint8, 0},
      {32768, 16384, kImageDataStorageUint16, kIndexSizeErrorCode},
  };
  // 32768 x 16384 is 2^29 pixels: at 4 bytes each that is 2^31, which fits 32 bits, while at 8
  // bytes it is 2^32, one too many.
  for (const auto& c : sizes) {
    ImageDataColorSettings settings;
    if (c.format != nullptr) settings.storage_format = Str(c.format);
    BindingErrorState errors;
    const bool valid = ImageData::ValidateArguments(
        kImageDataWidthGiven | kImageDataHeightGiven, {}, c.width, c.height, nullptr,
        c.format != nullptr ? &settings : nullptr, &errors);
    EXPECT_EQ(valid, c.code == 0) << c.width << "x" << c.height;
    EXPECT_EQ(errors.code(), c.code) << c.width << "x" << c.height;
  }
  BindingErrorState errors;
  ImageData* made = ImageData::Create(2, 3, nullptr, &errors);
  ASSERT_NE(made, nullptr);
  // 2 x 3 pixels of 4 bytes each.
  EXPECT_EQ(made->PixelByteLength(), 24u);
  EXPECT_EQ(ImageData::CreateFromSize({0, 5}, nullptr), nullptr);

  // Forty elements are 10 pixels: 5 x 2 and 10 x 1 match, while 5 x 3 would need 60 elements.
  TypedArrayObject* forty = ImageData::CreatePixelArray(40, kImageDataStorageKindUint8, nullptr);
  const struct {
    uint32_t width, height;
    int32_t code;
  } arrays[] = {{3, 0, kIndexSizeErrorCode}, {5, 3, kIndexSizeErrorCode}, {5, 2, 0}, {10, 1, 0}};
  for (const auto& c : arrays) {
    BindingErrorState array_errors;
    // A table height of 0 means that no height is given, so the flag is left out; with the flag it
    // would be a given height of zero.
    const uint32_t flags = kImageDataWidthGiven | kImageDataArrayGiven |
                           (c.height != 0 ? kImageDataHeightGiven : 0);
    ImageData::ValidateArguments(flags, {}, c.width, c.height, forty->view(), nullptr,
                                 &array_errors);
    EXPECT_EQ(array_errors.code(), c.code) << c.width << "x" << c.height;
  }
  // 40 / 4 = 10 pixels is not a multiple of 3.
  BindingErrorState width_errors;
  // The loop above checks only the error code; this repeats its first row to check the returned
  // value too.
  EXPECT_FALSE(ImageData::ValidateArguments(kImageDataWidthGiven | kImageDataArrayGiven, {}, 3, 0,
                                            forty->view(), nullptr, &width_errors));
  EXPECT_EQ(width_errors.code(), kIndexSizeErrorCode);

  // A float array takes the float format whatever the settings say.
  TypedArrayObject* floats = ImageData::CreatePixelArray(8, kImageDataStorageKindFloat32, nullptr);
  ImageDataColorSettings eight_bit;
  BindingErrorState float_errors;
  ImageData* float_data = ImageData::CreateFromArray(floats, 2, 1, &eight_bit, &float_errors);
  ASSERT_NE(float_data, nullptr);
  EXPECT_EQ(float_data->storage_kind(), kImageDataStorageKindFloat32);
  EXPECT_EQ(float_data->Data(), nullptr);
  // Four 32-bit integers are the right number of elements for 1 x 1, so the element type is the
  // only ground for refusal, hence NotSupported and not IndexSize.
  TypedArrayObject* other = MakeGarbageCollected<TypedArrayObject>(std::unique_ptr<TypedArrayView>(
      [] {
        ArrayBufferRecord* buffer = MakeArrayBuffer(16);
        return CreateTypedArrayView<Int32ArrayView>(&buffer, 0, 4);
      }()));
  BindingErrorState type_errors;
  EXPECT_EQ(ImageData::CreateFromArray(other, 1, 1, nullptr, &type_errors), nullptr);
  EXPECT_EQ(type_errors.code(), kNotSupportedErrorCode);
}

}  // namespace
}  // namespace engine
