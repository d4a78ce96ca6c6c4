/*
 * Tests ArrayBufferObject from both sides: bytes written by script are read natively, and the
 * effect of a transfer is checked in script. Isolated worlds supply second wrappers of one object,
 * since a transfer has to deal with all of them together. One test transfers an object that can be
 * detached, and another binds a wrapper that cannot be, which makes the transfer move a copy. The
 * last test covers the helpers that build typed arrays from native data.
 */
#include "engine/bindings/core/array_buffer_object.h"

#include <math.h>

#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class ArrayBufferObjectTest : public BindingTest {
 protected:
  // The object's wrapper in a new context of an isolated world.
  v8::Local<v8::Value> WrapInIsolatedWorld(ArrayBufferObject* object, int32_t world_id) {
    // Stored in the fixture so that the world is still referenced after this helper returns, when
    // the test collects the wrappers. A second call replaces the reference.
    isolated_ = EnsureIsolatedWorld(isolate(), world_id);
    v8::Local<v8::Context> other = NewContext(isolated_.get());
    // The wrapper is made for the world of the entered context; without this scope the main
    // world's wrapper would come back.
    v8::Context::Scope enter(other);
    return WrapNative(object, {}, isolate());
  }

  PlainRefPointer<ScriptWorld> isolated_;
};

TEST_F(ArrayBufferObjectTest, WrappersShareTheBytes) {
  ArrayBufferObject* object = ArrayBufferObject::CreateZeroed(8);
  ASSERT_NE(object, nullptr);
  SetGlobal("bytes", WrapNative(object, {}, isolate()));
  EXPECT_TRUE(RunBool("bytes instanceof ArrayBuffer && bytes.byteLength === 8"));
  Run("new Uint8Array(bytes)[3] = 7;");
  EXPECT_EQ(object->buffer()->contents->data[3], 7);
  // One wrapper per world.
  EXPECT_EQ(WrapNative(object, {}, isolate()), Run("bytes"));
  // Zero bytes are a valid size and yield an object, whereas null is kept for sizes that cannot be
  // had. The next line asks for 2^32 bytes, one more than UINT32_MAX.
  EXPECT_EQ(ArrayBufferObject::CreateZeroed(0)->byte_length(), 0u);
  EXPECT_EQ(CreateRefCountedByteBuffer(0x10000, 0x10000, kByteBufferZeroFilled), nullptr);
}

TEST_F(ArrayBufferObjectTest, TransferDetachesTheWrappersOfEveryWorld) {
  ArrayBufferObject* object = ArrayBufferObject::CreateZeroed(4);
  object->buffer()->contents->data[0] = 42;
  SetGlobal("main", WrapNative(object, {}, isolate()));
  v8::Local<v8::Value> other = WrapInIsolatedWorld(object, 21);
  ASSERT_TRUE(other->IsArrayBuffer());
  std::vector<v8::Local<v8::ArrayBuffer>> wrappers;
  object->CollectWrappers(isolate(), &wrappers);
  // One wrapper from the main world and one from world 21.
  EXPECT_EQ(wrappers.size(), 2u);
  ASSERT_TRUE(object->IsDetachable(isolate()));

  ArrayBufferContents* moved = nullptr;
  ASSERT_TRUE(object->Transfer(isolate(), &moved));
  // Transfer hands out bare contents, so they are put into a new record, whose release below frees
  // them.
  ArrayBufferRecord* adopted = AdoptArrayBufferContents(moved);
  EXPECT_EQ(ArrayBufferByteLength(adopted), 4u);
  EXPECT_EQ(adopted->contents->data[0], 42);
  ReleaseArrayBuffer(adopted);
  // A detached buffer reports length 0, so this and the next check show that the wrappers in both
  // worlds let go, not just the one in the current world.
  EXPECT_TRUE(RunBool("main.byteLength === 0"));
  EXPECT_EQ(other.As<v8::ArrayBuffer>()->ByteLength(), 0u);
  EXPECT_EQ(object->byte_length(), 0u);
  // Nothing is left to move a second time.
  EXPECT_FALSE(object->Transfer(isolate(), &moved));
}

TEST_F(ArrayBufferObjectTest, AnObjectThatCannotBeDetachedMovesACopy) {
  ArrayBufferObject* object = ArrayBufferObject::CreateZeroed(4);
  object->buffer()->contents->data[1] = 9;
  SetGlobal("main", WrapNative(object, {}, isolate()));
  // A wrapper that the script engine will not detach, bound in another world.
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 22);
  v8::Local<v8::Context> other = NewContext(world.get());
  {
    v8::Context::Scope enter(other);
    // V8 does not let the buffer of a WebAssembly memory be detached by ordinary code, which makes
    // it a ready example of a wrapper that refuses.
    v8::Local<v8::Object> pinned =
        Run("new WebAssembly.Memory({initial: 1}).buffer").As<v8::Object>();
    // Bound directly, without Wrap, so this wrapper has bytes of its own and not the object's.
    // What matters to the test is that CollectWrappers finds it and IsDetachable turns false.
    AssociateWrapperWithNative(isolate(), object, &ArrayBufferObject::kWrapperTypeRecord, pinned);
  }
  EXPECT_FALSE(object->IsDetachable(isolate()));

  ArrayBufferContents* moved = nullptr;
  ASSERT_TRUE(object->Transfer(isolate(), &moved));
  ArrayBufferRecord* copy = AdoptArrayBufferContents(moved);
  EXPECT_EQ(ArrayBufferByteLength(copy), 4u);
  EXPECT_EQ(copy->contents->data[1], 9);
  // Different addresses prove that the caller got a copy; equal contents alone would not.
  EXPECT_NE(copy->contents->data, object->buffer()->contents->data);
  ReleaseArrayBuffer(copy);
  // The object keeps its bytes and its wrappers.
  EXPECT_EQ(object->byte_length(), 4u);
  // The main world's wrapper could have been detached, yet it stays attached because the other one
  // could not be.
  EXPECT_TRUE(RunBool("main.byteLength === 4 && new Uint8Array(main)[1] === 9"));
}

TEST_F(ArrayBufferObjectTest, TypedArraysFromNativeData) {
  const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  std::unique_ptr<Float64ArrayView> doubles = CreateFloat64ArrayFromMatrix(matrix);
  ASSERT_EQ(doubles->length(), 16u);
  // The values are stored in the order of the native array: indices 12 to 14 hold 5, 6 and 7.
  EXPECT_EQ(doubles->data()[13], 6.0);
  const float floats[] = {0.5f, NAN};
  std::unique_ptr<Float32ArrayView> f = CreateFloat32ArrayFromData(floats, 2);
  EXPECT_EQ(f->data()[0], 0.5f);
  EXPECT_TRUE(isnan(f->data()[1]));  // floats are copied as they are
  const int32_t ints[] = {-3, INT32_MAX};
  std::unique_ptr<Int32ArrayView> i = CreateInt32ArrayFromData(ints, 2);
  EXPECT_EQ(i->data()[0], -3);
  // INT32_MAX would show a detour through a float, which would round it up to 2147483648; a double
  // keeps it exact.
  EXPECT_EQ(i->data()[1], INT32_MAX);
  const uint8_t bytes[] = {1, 255};
  EXPECT_EQ(CreateUint8ArrayFromData(bytes, 2)->data()[1], 255);
  std::unique_ptr<Uint8ClampedArrayView> pixels = CreateZeroedPixelArray(16);
  // Null is a possible result of this helper, so it is ruled out before the view is used.
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->length(), 16u);
  EXPECT_EQ(pixels->data()[15], 0);
}

}  // namespace
}  // namespace engine
