/*
 * Checks the overflow-aware sum, the counting and range traps of data view contents, and a wrapped
 * view as script sees it. The first groups work on native records directly. The last uses the
 * binding fixture and publishes a buffer and its view as script globals.
 */
#include "engine/bindings/core/script_data_view.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

TEST(AddToOptionalUnsignedTest, SumsOnlyWhatIsPresentAndDoesNotWrap) {
  const struct {
    std::optional<uint32_t> value;
    uint32_t addend;
    std::optional<uint32_t> expected;
  } cases[] = {
      {3u, 4u, 7u},
      {std::nullopt, 1u, std::nullopt},
      {0xFFFFFFFFu, 1u, std::nullopt},
      {0xFFFFFFFEu, 1u, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddToOptionalUnsigned(c.value, c.addend), c.expected);
  }
}

TEST(DataViewContentsTest, CoversTheBuffersTailAndDetachesToNothing) {
  ArrayBufferRecord* buffer = MakeArrayBuffer(16);
  DataViewContents* tail = DataViewContents::Create(buffer, 12, 4);
  ASSERT_NE(tail, nullptr);
  // One reference is the test's own; the second belongs to the contents until Release() deletes
  // them.
  EXPECT_EQ(buffer->count, 2);
  EXPECT_EQ(tail->byte_offset(), 12u);
  EXPECT_EQ(tail->byte_length(), 4u);
  tail->Detach();
  EXPECT_EQ(tail->byte_length(), 0u);
  tail->Release();
  EXPECT_EQ(buffer->count, 1);
  ReleaseArrayBuffer(buffer);
}

TEST(DataViewContentsDeathTest, ARangePastTheBufferIsAFatalTrap) {
  ArrayBufferRecord* buffer = MakeArrayBuffer(16);
  // 12 + 5 = 17 passes the end of 16 bytes. 0xFFFFFFF0 + 0x20 wraps to 0x10, which is 16 and would
  // fit, so it takes the overflow check to stop it.
  EXPECT_DEATH(DataViewContents::Create(buffer, 12, 5), "passes its buffer's end");
  EXPECT_DEATH(DataViewContents::Create(buffer, 0xFFFFFFF0u, 0x20), "overflows");
  ReleaseArrayBuffer(buffer);
}

class ScriptDataViewTest : public BindingTest {};

TEST_F(ScriptDataViewTest, WrapsOverTheBufferObjectsExistingWrapper) {
  ArrayBufferObject* bytes = ArrayBufferObject::CreateZeroed(8);
  ScriptDataView* view = ScriptDataView::Create(bytes, 2, 6);
  ASSERT_NE(view, nullptr);
  // Wrapping the buffer first gives the view an existing wrapper to reuse, which view.buffer ===
  // buf confirms.
  SetGlobal("buf", WrapNative(bytes, {}, isolate()));
  SetGlobal("view", WrapNative(view, {}, isolate()));
  EXPECT_EQ(RunString("[view instanceof DataView, view.buffer === buf, view.byteOffset,"
                      " view.byteLength].join()"),
            "true,true,2,6");
  // The view's writes land in the buffer's bytes.
  EXPECT_EQ(RunString("view.setUint8(0, 7); new Uint8Array(buf)[2]"), "7");
  // View offset 0 is buffer offset 2 + 0.
  EXPECT_EQ(bytes->buffer()->contents->data[2], 7);
  EXPECT_EQ(WrapNative(view, {}, isolate()), Run("view"));
}

}  // namespace
}  // namespace engine
