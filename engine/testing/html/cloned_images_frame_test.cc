// Pixel data and image bitmaps posted between scripts: each arrives as a new object of its
// interface with a copy of the pixels; a closed bitmap cannot be cloned.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class ClonedImagesFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage("<!doctype html><script>window.got = [];"
             "addEventListener('message', (e) => got.push(e.data));</script>");
  }
  // The bitmap `source` evaluates to, or null.
  ImageBitmap* BitmapOf(const char* source) {
    v8::HandleScope handles(isolate());
    v8::Context::Scope enter(MainContextOf(frame_));
    v8::Local<v8::Value> value = FrameTest::Run(source);
    if (value.IsEmpty() || !value->IsObject()) return nullptr;
    return dynamic_cast<ImageBitmap*>(NativeOfWrapper(value.As<v8::Object>()));
  }
};

// The copy has the size and bytes the data had when posted; later writes to either stay apart.
TEST_F(ClonedImagesFrameTest, ImageDataArrivesAsACopy) {
  Run("const d = new ImageData(2, 1); d.data.set([1, 2, 3, 4, 250, 251, 252, 253]);"
      "postMessage(d, '*'); d.data[0] = 99;");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("const c = got[0]; c.data[1] = 77;"
                "[c instanceof ImageData, c.width, c.height, Array.from(c.data).join()].join('|')"),
            "true|2|1|1,77,3,4,250,251,252,253");
  EXPECT_EQ(Run("Array.from(d.data).join()"), "99,2,3,4,250,251,252,253");
}

// A bitmap arrives with its size and pixels; a closed one refuses the clone with a data-clone
// error and posts nothing.
TEST_F(ClonedImagesFrameTest, ImageBitmapArrivesWithItsPixelsAndAClosedOneIsRefused) {
  Run("const d = new ImageData(2, 1); d.data.set([255, 0, 0, 255, 0, 0, 255, 255]);"
      "createImageBitmap(d).then((b) => { window.bitmap = b; postMessage(b, '*'); });");
  runner_->RunUntilIdle();
  runner_->RunUntilIdle();
  ASSERT_EQ(Run("got.length"), "1");
  EXPECT_EQ(Run("const b = got[0];"
                "[b instanceof ImageBitmap, b !== bitmap, b.width, b.height].join('|')"),
            "true|true|2|1");
  ImageBitmap* copy = BitmapOf("got[0]");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->PremultipliedPixelAt(0, 0), 0xFFFF0000u);
  EXPECT_EQ(copy->PremultipliedPixelAt(1, 0), 0xFF0000FFu);
  EXPECT_EQ(copy->WouldTaintOrigin(), BitmapOf("bitmap")->WouldTaintOrigin());
  EXPECT_EQ(Run("bitmap.close(); try { postMessage(bitmap, '*'); 'posted' }"
                "catch (e) { e.name + ' ' + e.code }"),
            "DataCloneError 25");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("got.length"), "1");
}

// A transferred bitmap arrives with the same pixels, and the one left behind is detached: a size
// of 0, a second transfer or clone refused, and no new bitmap made from it. Listing a bitmap twice
// is refused before anything moves.
TEST_F(ClonedImagesFrameTest, ATransferredBitmapArrivesAndTheOneLeftIsDetached) {
  Run("const d = new ImageData(1, 1); d.data.set([0, 255, 0, 255]);"
      "createImageBitmap(d).then((b) => { window.bitmap = b; });");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("try { postMessage(bitmap, '*', [bitmap, bitmap]); 'posted' }"
                "catch (e) { e.name + ' ' + bitmap.width }"),
            "DataCloneError 1");
  EXPECT_EQ(Run("postMessage({ one: bitmap, again: bitmap }, '*', [bitmap]);"
                "[bitmap.width, bitmap.height].join()"),
            "0,0");
  runner_->RunUntilIdle();
  ASSERT_EQ(Run("got.length"), "1");
  EXPECT_EQ(Run("const m = got[0]; [m.one instanceof ImageBitmap, m.one === m.again, m.one.width,"
                "m.one.height].join()"),
            "true,true,1,1");
  ImageBitmap* arrived = BitmapOf("got[0].one");
  ASSERT_NE(arrived, nullptr);
  EXPECT_EQ(arrived->PremultipliedPixelAt(0, 0), 0xFF00FF00u);
  for (const char* use : {"postMessage(bitmap, '*', [bitmap])", "postMessage(bitmap, '*')"}) {
    SCOPED_TRACE(use);
    EXPECT_EQ(Run((std::string("try { ") + use + "; 'posted' } catch (e) { e.name }").c_str()),
              "DataCloneError");
  }
  Run("createImageBitmap(bitmap).then(() => window.made = 'made',"
      "(e) => window.made = 'rejected ' + (e && e.name))");
  runner_->RunUntilIdle();
  // As for a closed bitmap, its empty size fails the check.
  EXPECT_EQ(Run("window.made"), "rejected IndexSizeError");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("got.length"), "1");
}

// structuredClone copies in place, with the same transfer rules as a message.
TEST_F(ClonedImagesFrameTest, StructuredCloneCopiesAndTransfersInPlace) {
  Run("const d = new ImageData(1, 1); d.data.set([9, 8, 7, 255]);"
      "createImageBitmap(d).then((b) => { window.bitmap = b; });");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("const c = structuredClone({ d, b: bitmap });"
                "[c.d !== d, Array.from(c.d.data).join(), c.b !== bitmap, c.b.width,"
                "bitmap.width].join('|')"),
            "true|9,8,7,255|true|1|1");
  EXPECT_EQ(Run("const t = structuredClone(bitmap, { transfer: [bitmap] });"
                "[t.width, bitmap.width].join()"),
            "1,0");
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"structuredClone()", "TypeError"},
      {"structuredClone(1, 2)", "TypeError"},
      {"structuredClone(() => 1)", "DataCloneError"},
      {"structuredClone(bitmap)", "DataCloneError"},
      {"structuredClone(1, { transfer: [new MessageChannel().port1] })", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Run((std::string("try { ") + c.call + "; 'cloned' } catch (e) { e.name }").c_str()),
              c.error);
  }
}

}  // namespace
}  // namespace engine
