/*
 * Checks that native views made from script views share memory with script, outlive the script
 * object and refuse shared memory. The tests build values by running script, convert them, then
 * write on one side and read on the other. A silent error state catches errors, so a test can tell
 * a plain null result from one that comes with a type error.
 */
#include "engine/bindings/conversions/script_buffer_views.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

using ScriptBufferViewTest = BindingTest;

TEST_F(ScriptBufferViewTest, ATypedArrayOfTheKindSharesItsMemoryWithTheNativeView) {
  SilentBindingErrorState errors(isolate());
  std::unique_ptr<Uint16ArrayView> view;
  {
    // The inner scope drops the local handles made while converting, so they cannot keep the array
    // alive during the later collection.
    v8::HandleScope scope(isolate());
    SetGlobal("array", Run("new Uint16Array(new ArrayBuffer(8), 2, 2)"));
    view = ToTypedArrayOfKind<Uint16ArrayView>(Run("array"), errors);
  }
  ASSERT_TRUE(view);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(view->length(), 2u);
  EXPECT_EQ(view->byte_offset(), 2u);
  // 513 is 0x0201, so both bytes of the element are non-zero and differ.
  view->data()[1] = 513;
  EXPECT_TRUE(RunBool("array[1] === 513"));
  Run("array[0] = 7");
  EXPECT_EQ(view->data()[0], 7);

  // The native view keeps the memory once the script array is gone.
  Run("array = null");
  // Asks the engine for a full collection, now that no script variable refers to the array.
  isolate()->LowMemoryNotification();
  EXPECT_EQ(view->data()[1], 513);
}

TEST_F(ScriptBufferViewTest, OtherKindsGiveNullAndSharedMemoryIsRefused) {
  const char* kOtherValues[] = {"new Int16Array(2)", "new Uint8Array(2)", "[1, 2]", "5",
                                "new DataView(new ArrayBuffer(2))"};
  for (const char* source : kOtherValues) {
    SCOPED_TRACE(source);
    SilentBindingErrorState errors(isolate());
    EXPECT_FALSE(ToTypedArrayOfKind<Uint16ArrayView>(Run(source), errors));
    EXPECT_FALSE(errors.HadError());
  }

  v8::Local<v8::SharedArrayBuffer> shared = v8::SharedArrayBuffer::New(isolate(), 4);
  SilentBindingErrorState errors(isolate());
  // The element kind matches here, so the refusal comes from the shared memory and, unlike the
  // cases above, leaves an error.
  EXPECT_FALSE(ToTypedArrayOfKind<Uint8ArrayView>(v8::Uint8Array::New(shared, 0, 4), errors));
  EXPECT_EQ(errors.code(), kTypeErrorCode);
}

TEST_F(ScriptBufferViewTest, FlexibleViewsCopyIntoInlineStorageOrHoldANativeView) {
  v8::Local<v8::ArrayBufferView> bytes =
      Run("globalThis.source = new Uint8Array([9, 8, 7, 6]); new DataView(source.buffer, 1, 2)")
          .As<v8::ArrayBufferView>();
  uint8_t storage[2] = {0, 0};
  FlexibleBufferView copied;
  ToFlexibleBufferView(bytes, &copied, storage);
  EXPECT_FALSE(copied.native_view);
  EXPECT_EQ(copied.data, storage);
  ASSERT_EQ(copied.byte_length, 2u);
  EXPECT_EQ(storage[0], 8);
  EXPECT_EQ(storage[1], 7);

  FlexibleBufferView held;
  ToFlexibleBufferView(bytes, &held, nullptr);
  ASSERT_TRUE(held.native_view);
  EXPECT_EQ(held.native_view->byte_offset(), 1u);
  ASSERT_EQ(held.byte_length, 2u);
  // The view starts at byte 1, so source[2] is its byte 1.
  Run("source[2] = 42");
  EXPECT_EQ(held.data[1], 42);  // the script buffer's own bytes
  EXPECT_EQ(storage[1], 7);     // the copy stays as it was
}

}  // namespace
}  // namespace engine
