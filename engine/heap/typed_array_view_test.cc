/*
 * Tests the typed array views and the affine form of TransformMatrix. Each view test works on
 * counted buffers and follows one reference: AddArrayBufferReference makes one, then
 * CheckViewRange consumes it or CreateTypedArrayView moves it into a view, whose deletion gives it
 * back. The count is therefore expected to be 1 after each round, and the tests drop that last
 * reference themselves or let a view do it.
 */
#include "engine/heap/typed_array_view.h"

#include <gtest/gtest.h>

#include "engine/heap/transform_matrix.h"

namespace engine {
namespace {

TEST(TypedArrayViewTest, UsageExample) {
  ArrayBufferRecord* buffer = MakeArrayBuffer(16);
  // The check consumes a reference, so it gets an added one; passing the buffer alone would drop
  // the count to 0 and free it before the view is made.
  ASSERT_TRUE(CheckViewRange<4>(AddArrayBufferReference(buffer), 8, 2));
  EXPECT_EQ(buffer->count, 1);
  ArrayBufferRecord* held = buffer;
  auto* view = CreateTypedArrayView<Float32ArrayView>(&buffer, 8, 2);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(view->buffer(), held);
  EXPECT_EQ(held->count, 1);
  EXPECT_EQ(view->kind(), TypedArrayKind::kFloat32);
  view->data()[1] = 2.5f;
  // Element 1 of the view lies at byte 8 + 1 * 4 = 12, which is float 3 of the whole buffer.
  EXPECT_EQ(reinterpret_cast<float*>(held->contents->data)[3], 2.5f);
  delete view;  // the last reference: the buffer goes too
}

// The limit is a division of the bytes left: at offset 8 of 16 with 4-byte elements, (16 - 8) / 4
// = 2, so length 2 fits and 3 does not. An offset equal to the buffer's length passes with no
// elements.
TEST(TypedArrayViewTest, RangeChecks) {
  ArrayBufferRecord* buffer = MakeArrayBuffer(16);
  ArrayBufferRecord* empty = MakeArrayBuffer(0);
  struct Case {
    const char* name;
    ArrayBufferRecord* buffer;
    uint32_t element_size;
    uint32_t offset;
    uint32_t length;
    bool fits;
  } cases[] = {
      {"length 0 at the end", buffer, 1, 16, 0, true},
      {"length 0 at the end, 8-byte", buffer, 8, 16, 0, true},
      {"past the end", buffer, 1, 17, 0, false},
      {"misaligned", buffer, 4, 6, 1, false},
      {"two fit at 8", buffer, 4, 8, 2, true},
      {"three do not", buffer, 4, 8, 3, false},
      {"whole buffer", buffer, 2, 0, 8, true},
      {"one too many", buffer, 2, 0, 9, false},
      {"no contents, nothing", empty, 1, 0, 0, true},
      {"no contents, offset", empty, 1, 1, 0, false},
      {"no contents, one element", empty, 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayBufferRecord* reference = AddArrayBufferReference(c.buffer);
    bool fits = false;
    // The element size is a template argument, so the run-time value from the table has to pick an
    // instantiation.
    switch (c.element_size) {
      case 1:
        fits = CheckViewRange<1>(reference, c.offset, c.length);
        break;
      case 2:
        fits = CheckViewRange<2>(reference, c.offset, c.length);
        break;
      case 4:
        fits = CheckViewRange<4>(reference, c.offset, c.length);
        break;
      case 8:
        fits = CheckViewRange<8>(reference, c.offset, c.length);
        break;
    }
    EXPECT_EQ(fits, c.fits);
    EXPECT_EQ(c.buffer->count, 1);  // the reference was released
  }
  EXPECT_FALSE(CheckViewRange<4>(nullptr, 0, 0));
  ReleaseArrayBuffer(buffer);
  ReleaseArrayBuffer(empty);
}

// EXPECT_DEATH runs its block in a child process, so these buffers need no release here. Offset 6
// fails for Int32 because 6 % 4 is 2; the Uint8 range fails because only 16 - 10 = 6 bytes are
// left for 7 elements.
TEST(TypedArrayViewTest, CreatingARefusedRangeTraps) {
  EXPECT_DEATH(
      {
        ArrayBufferRecord* buffer = MakeArrayBuffer(16);
        CreateTypedArrayView<Int32ArrayView>(&buffer, 6, 1);
      },
      "out of its buffer");
  EXPECT_DEATH(
      {
        ArrayBufferRecord* buffer = MakeArrayBuffer(16);
        CreateTypedArrayView<Uint8ArrayView>(&buffer, 10, 7);
      },
      "out of its buffer");
  // Uint8 tests for null by itself and has its own message; the other kinds would report a null
  // buffer as out of range.
  EXPECT_DEATH(
      {
        ArrayBufferRecord* buffer = nullptr;
        CreateTypedArrayView<Uint8ArrayView>(&buffer, 0, 0);
      },
      "without a buffer");
}

TEST(TypedArrayViewTest, EveryKindHasItsElementSize) {
  ArrayBufferRecord* buffer = MakeArrayBuffer(64);
  // The null pointer carries only the view type into the lambda. 64 bytes divide evenly by each
  // element size, from 64 one-byte elements down to 8 doubles.
  auto make = [&](auto* tag) {
    using View = std::remove_pointer_t<decltype(tag)>;
    ArrayBufferRecord* reference = AddArrayBufferReference(buffer);
    TypedArrayView* view = CreateTypedArrayView<View>(&reference, 0, 64 / View::kElementSize);
    EXPECT_EQ(view->element_size(), sizeof(typename View::ElementType));
    EXPECT_EQ(view->length(), 64 / View::kElementSize);
    delete view;
  };
  make(static_cast<Int8ArrayView*>(nullptr));
  make(static_cast<Uint8ArrayView*>(nullptr));
  make(static_cast<Uint8ClampedArrayView*>(nullptr));
  make(static_cast<Int16ArrayView*>(nullptr));
  make(static_cast<Uint16ArrayView*>(nullptr));
  make(static_cast<Int32ArrayView*>(nullptr));
  make(static_cast<Uint32ArrayView*>(nullptr));
  make(static_cast<Float32ArrayView*>(nullptr));
  make(static_cast<Float64ArrayView*>(nullptr));
  EXPECT_EQ(buffer->count, 1);
  ReleaseArrayBuffer(buffer);
}

TEST(TransformMatrixTest, AffineForm) {
  TransformMatrix* identity = TransformMatrix::CreateAffine(1, 0, 0, 1, 0, 0);
  const double expected_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Comparing raw bytes requires the object to begin with its 16 doubles in row order.
  EXPECT_EQ(memcmp(identity, expected_identity, sizeof(expected_identity)), 0);
  TransformMatrix::Destroy(identity);
  TransformMatrix* m = TransformMatrix::CreateAffine(2, 3, 4, 5, 6, 7);
  EXPECT_EQ(m->m11, 2);
  EXPECT_EQ(m->m12, 3);
  EXPECT_EQ(m->m21, 4);
  EXPECT_EQ(m->m22, 5);
  EXPECT_EQ(m->m41, 6);  // the translation is in row 4
  EXPECT_EQ(m->m42, 7);
  EXPECT_EQ(m->m14, 0);
  EXPECT_EQ(m->m24, 0);
  EXPECT_EQ(m->m33, 1);
  EXPECT_EQ(m->m44, 1);
  TransformMatrix::Destroy(m);
}

}  // namespace
}  // namespace engine
