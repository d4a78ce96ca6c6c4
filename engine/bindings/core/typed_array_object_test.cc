/*
 * Checks typed array objects from the script side and the native side at once: wrappers are put
 * into globals, scripts read or write them, and the native view is compared with the result. The
 * cases cover shared bytes, offsets and lengths, the choice of script type by kind, and separate
 * arrays per world.
 */
#include "engine/bindings/core/typed_array_object.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using TypedArrayObjectTest = BindingTest;

TEST_F(TypedArrayObjectTest, ScriptArraysShareTheViewsBytesThroughTheBufferObject) {
  const float values[] = {1.5f, -2.0f, 8.0f};
  auto* object = MakeGarbageCollected<TypedArrayObject>(CreateFloat32ArrayFromData(values, 3));
  EXPECT_EQ(object->GetWrapperTypeRecord()->interface_name, std::string("Float32Array"));
  SetGlobal("array", WrapNative(object, {}, isolate()));
  SetGlobal("buffer", WrapNative(object->BufferObject(), {}, isolate()));
  EXPECT_TRUE(RunBool("array instanceof Float32Array && array.length === 3"));
  // Buffer identity holds because Wrap and the test both go through the one cached buffer object.
  EXPECT_TRUE(RunBool("array.buffer === buffer && array[1] === -2"));
  // One object, one wrapper per world.
  EXPECT_EQ(WrapNative(object, {}, isolate()), Run("array"));
  Run("array[2] = 4");
  EXPECT_EQ(static_cast<Float32ArrayView*>(object->view())->data()[2], 4.0f);
  EXPECT_EQ(object->BufferObject()->buffer(), object->view()->buffer());
}

TEST_F(TypedArrayObjectTest, ViewsKeepTheirOffsetAndLengthOfEachKind) {
  ArrayBufferRecord* buffer = MakeArrayBuffer(16);
  // Byte 6 is the low byte of element 0 on a little-endian machine, since the view starts at byte
  // 6; the script therefore reads 0x2A there.
  buffer->contents->data[6] = 0x2A;
  auto* shorts = MakeGarbageCollected<TypedArrayObject>(
      std::unique_ptr<TypedArrayView>(CreateTypedArrayView<Uint16ArrayView>(&buffer, 6, 3)));
  SetGlobal("shorts", WrapNative(shorts, {}, isolate()));
  EXPECT_TRUE(RunBool("shorts instanceof Uint16Array && shorts.byteOffset === 6"));
  EXPECT_TRUE(RunBool("shorts.length === 3 && shorts.buffer.byteLength === 16"));
  EXPECT_TRUE(RunBool("shorts[0] === 0x2A"));

  const uint8_t bytes[] = {7};
  auto* clamped = MakeGarbageCollected<TypedArrayObject>(CreateZeroedPixelArray(4));
  auto* plain = MakeGarbageCollected<TypedArrayObject>(CreateUint8ArrayFromData(bytes, 1));
  SetGlobal("clamped", WrapNative(clamped, {}, isolate()));
  SetGlobal("plain", WrapNative(plain, {}, isolate()));
  // Both kinds have one-byte elements, so only the kind of the view can tell which script type is
  // made.
  EXPECT_TRUE(RunBool("clamped instanceof Uint8ClampedArray && clamped.length === 4"));
  EXPECT_TRUE(RunBool("plain instanceof Uint8Array && plain[0] === 7"));
}

TEST_F(TypedArrayObjectTest, EachWorldHasItsOwnArrayOverTheSameBytes) {
  const int32_t values[] = {5, 6};
  auto* object = MakeGarbageCollected<TypedArrayObject>(CreateInt32ArrayFromData(values, 2));
  SetGlobal("main", WrapNative(object, {}, isolate()));
  PlainRefPointer<ScriptWorld> isolated = EnsureIsolatedWorld(isolate(), 23);
  v8::Local<v8::Context> other = NewContext(isolated.get());
  // Declared outside the block so that the other world's array can still be compared after its
  // context is left.
  v8::Local<v8::Value> there;
  {
    // The entered context selects the world, so the same WrapNative call now makes a second array.
    v8::Context::Scope enter(other);
    there = WrapNative(object, {}, isolate());
    ASSERT_TRUE(there->IsInt32Array());
    v8::Local<v8::Int32Array> array = there.As<v8::Int32Array>();
    ASSERT_TRUE(array->Set(other, 0, v8::Integer::New(isolate(), 50)).FromMaybe(false));
  }
  EXPECT_NE(there, Run("main"));
  // The write of 50 came through the other world's array, while element 1 keeps its initial 6.
  EXPECT_TRUE(RunBool("main[0] === 50 && main[1] === 6"));
}

}  // namespace
}  // namespace engine
