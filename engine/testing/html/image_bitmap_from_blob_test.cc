// createImageBitmap's path for blobs in a frame's document: reading, decoding on the pool,
// settling on the document's thread, and the creator's set of loaders at work.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/imagebitmap/blob_bitmap_loader.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"

namespace engine {
namespace {

// A PNG of `width` x `height` pixels of one colour (straight 0xAARRGGBB).
std::vector<uint8_t> PngOf(int32_t width, int32_t height, uint32_t argb) {
  // The colour goes in straight and the bitmap stores it premultiplied; PNG itself holds straight
  // alpha, so the encoder converts back. A translucent colour therefore reaches the decoder as
  // straight pixels.
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(argb);
  std::vector<uint8_t> png;
  EXPECT_TRUE(gfx2d::EncodePng(bitmap, &png));
  return png;
}

// Keeps a handle scope and the frame's main context open for the whole test, so test bodies can
// hold V8 locals and create promises without scopes of their own.
class ImageBitmapFromBlobTest : public FrameTest {
 protected:
  // The order matters: the frame must exist before its context can be asked for, and the handle
  // scope must be open before a local handle to that context is made.
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    scope_.emplace(isolate());
    enter_.emplace(MainContextOf(frame_));
    state_ = ScriptContextState::FromContext(MainContextOf(frame_));
  }
  // Undoes the setup in reverse. Both V8 scopes touch the isolate as they close, so they go before
  // the base fixture is torn down, the context scope first because it was opened inside the handle
  // scope.
  void TearDown() override {
    enter_.reset();
    scope_.reset();
    FrameTest::TearDown();
  }

  Document* document() { return frame_->document(); }

  // The blob is labelled image/png whatever its bytes are, so a test of bad bytes differs from the
  // good ones in content alone. When the arguments are refused, the handle comes back empty and
  // `errors` holds the code.
  PromiseHandle Create(const std::vector<uint8_t>& bytes,
                       const std::optional<ImageBitmapCropRect>& crop,
                       const ImageBitmapOptions& options, BindingErrorState* errors) {
    Blob* blob = Blob::CreateFromBytes(bytes.data(), bytes.size(), "image/png");
    return CreateImageBitmapFromBlob(state_, document(), blob, crop, options, errors);
  }

  // Runs the document's tasks until the promise settles; the decode answers from the pool.
  v8::Promise::PromiseState RunUntilSettled(const PromiseHandle& promise) {
    v8::Local<v8::Promise> v8_promise = promise.V8Promise(isolate());
    while (v8_promise->State() == v8::Promise::kPending) {
      // One idle run is not enough: the loop can run dry while the pool is still decoding, before
      // the settling task has been posted. Each pass uses a fresh run and then looks at the state
      // again.
      base::LoopRun run;
      run.StopWhenIdle();
      run.Run();
      if (v8_promise->State() == v8::Promise::kPending) std::this_thread::yield();
    }
    return v8_promise->State();
  }

  // Call it only after the promise has settled, since V8 does not allow reading the result of a
  // pending one. The cast is unchecked: a rejection with an exception is also an object, so check
  // for fulfilment first.
  ImageBitmap* ResultBitmap(const PromiseHandle& promise) {
    v8::Local<v8::Value> result = promise.V8Promise(isolate())->Result();
    if (!result->IsObject()) return nullptr;
    return static_cast<ImageBitmap*>(NativeOfWrapper(result.As<v8::Object>()));
  }

  InProcessFrame* frame_ = nullptr;
  // Optional because the scopes can only be built in SetUp, and must be closed at a chosen point
  // in TearDown rather than with the fixture's members.
  std::optional<v8::HandleScope> scope_;
  std::optional<v8::Context::Scope> enter_;
  ScriptContextState* state_ = nullptr;
};

TEST_F(ImageBitmapFromBlobTest, APngBlobResolvesWithItsSizeOrTheCropSize) {
  const std::vector<uint8_t> png = PngOf(6, 4, 0xFF336699);
  // In the last case the corner is (4, 4) and the size is -2 by -3, so the rectangle spans x 2 to
  // 4 and y 1 to 4, which makes a 2 by 3 bitmap.
  const struct {
    std::optional<ImageBitmapCropRect> crop;
    int32_t width, height;
  } cases[] = {
      {std::nullopt, 6, 4},
      {ImageBitmapCropRect{1, 1, 3, 2}, 3, 2},
      // Beyond the image the crop rectangle still gives the bitmap its size.
      {ImageBitmapCropRect{4, 2, 5, 5}, 5, 5},
      // A negative size counts from the other edge.
      {ImageBitmapCropRect{4, 4, -2, -3}, 2, 3},
  };
  for (const auto& c : cases) {
    // Labels a failure by its expected size: 6 by 4 shows as 604.
    SCOPED_TRACE(c.width * 100 + c.height);
    BindingErrorState errors;
    PromiseHandle promise = Create(png, c.crop, {}, &errors);
    ASSERT_FALSE(errors.HadError());
    ASSERT_EQ(RunUntilSettled(promise), v8::Promise::kFulfilled);
    ImageBitmap* bitmap = ResultBitmap(promise);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width(), c.width);
    EXPECT_EQ(bitmap->height(), c.height);
  }
  // Every loader left the set once its promise settled; all calls share one creator.
  EXPECT_EQ(ImageBitmapCreator::ForWindow(document())->pending_count(), 0u);
  // The crop's pixels outside the image are transparent.
  BindingErrorState errors;
  // Column 5 is the last of the image's six, so the crop's first pixel comes from the image and
  // its second, column 6, lies outside.
  PromiseHandle promise = Create(png, ImageBitmapCropRect{5, 0, 2, 1}, {}, &errors);
  ASSERT_EQ(RunUntilSettled(promise), v8::Promise::kFulfilled);
  EXPECT_EQ(ResultBitmap(promise)->PremultipliedPixelAt(0, 0), 0xFF336699u);
  EXPECT_EQ(ResultBitmap(promise)->PremultipliedPixelAt(1, 0), 0u);
}

TEST_F(ImageBitmapFromBlobTest, UndecodableBytesRejectAndTheLoaderLeavesThePendingSet) {
  std::vector<uint8_t> noise(256);
  uint32_t seed = 12345;
  // The fixed seed gives the same bytes on every run. Bits 16 to 23 are used because the low bits
  // of such a generator repeat after very short cycles.
  for (uint8_t& byte : noise) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  ImageBitmapCreator* creator = ImageBitmapCreator::ForWindow(document());
  // The second input is an empty blob, which must fail in the same way as the noise.
  for (const std::vector<uint8_t>& bytes : {noise, std::vector<uint8_t>()}) {
    BindingErrorState errors;
    PromiseHandle promise = Create(bytes, std::nullopt, {}, &errors);
    ASSERT_FALSE(errors.HadError());
    // The loader joins the set during the call itself. It is still there now because settling
    // needs a task on this thread, and none has run yet.
    EXPECT_EQ(creator->pending_count(), 1u);
    ASSERT_EQ(RunUntilSettled(promise), v8::Promise::kRejected);
    EXPECT_EQ(creator->pending_count(), 0u);
    v8::Local<v8::Value> reason = promise.V8Promise(isolate())->Result();
    ASSERT_TRUE(reason->IsObject());
    auto* error = static_cast<DomException*>(NativeOfWrapper(reason.As<v8::Object>()));
    EXPECT_EQ(RefStringToUtf8(error->name()), "InvalidStateError");
  }
}

TEST_F(ImageBitmapFromBlobTest, StraightAlphaDecodesAreMarkedSoAndReadTheSameColour) {
  // Half-transparent red: straight 0x80FF0000, premultiplied 0x80800000.
  const std::vector<uint8_t> png = PngOf(1, 1, 0x80FF0000);
  ImageBitmapOptions straight;
  straight.premultiply_alpha = Str("none");
  BindingErrorState errors;
  PromiseHandle kept = Create(png, std::nullopt, straight, &errors);
  // Both loads are under way at once. Waiting for the first may settle the second too, in which
  // case the second wait returns immediately.
  PromiseHandle premultiplied = Create(png, std::nullopt, {}, &errors);
  ASSERT_EQ(RunUntilSettled(kept), v8::Promise::kFulfilled);
  ASSERT_EQ(RunUntilSettled(premultiplied), v8::Promise::kFulfilled);
  ImageBitmap* kept_bitmap = ResultBitmap(kept);
  ImageBitmap* premultiplied_bitmap = ResultBitmap(premultiplied);

  EXPECT_FALSE(kept_bitmap->premultiplied());
  EXPECT_EQ(kept_bitmap->image()->info().alpha_type, gfx2d::AlphaType::kUnpremul);
  // Reads the stored pixel without any conversion, so this checks the bytes themselves and not
  // only the alpha mark: red 0xFF at alpha 0x80 is stored as 0x80 once premultiplied.
  EXPECT_EQ(kept_bitmap->image()->GetPixels()->GetRow32(0)[0], 0x80FF0000u);
  EXPECT_TRUE(premultiplied_bitmap->premultiplied());
  EXPECT_EQ(premultiplied_bitmap->image()->GetPixels()->GetRow32(0)[0], 0x80800000u);
  // Read through their marks, both give the same colour (a straight pixel marked premultiplied
  // would read as an impossible red brighter than its alpha).
  EXPECT_EQ(kept_bitmap->PremultipliedPixelAt(0, 0),
            premultiplied_bitmap->PremultipliedPixelAt(0, 0));
}

TEST_F(ImageBitmapFromBlobTest, ZeroCropOrResizeSizesThrowAndMakeNoPromise) {
  const std::vector<uint8_t> png = PngOf(2, 2, 0xFF000000);
  ImageBitmapOptions zero_resize;
  // Only the height is set; a single zero dimension is enough to be refused.
  zero_resize.resize_height = 0u;
  const struct {
    std::optional<ImageBitmapCropRect> crop;
    ImageBitmapOptions options;
    int32_t code;
  } cases[] = {
      {ImageBitmapCropRect{0, 0, 0, 2}, {}, kIndexSizeErrorCode},
      {ImageBitmapCropRect{0, 0, 2, 0}, {}, kIndexSizeErrorCode},
      {std::nullopt, zero_resize, kInvalidStateErrorCode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    BindingErrorState errors;
    PromiseHandle promise = Create(png, c.crop, c.options, &errors);
    // The refusal is synchronous: the error is in `errors` when the call returns, and the empty
    // handle must not be asked for its promise.
    EXPECT_TRUE(promise.IsEmpty());
    EXPECT_EQ(errors.code(), c.code);
  }
  // Refused calls leave no loader behind in the creator's set.
  EXPECT_EQ(ImageBitmapCreator::ForWindow(document())->pending_count(), 0u);
}

TEST_F(ImageBitmapFromBlobTest, SourcesWithoutABitmapImageRejectWithNull) {
  // A bitmap object that holds no image. The root keeps it alive while promises and wrappers are
  // allocated.
  GcRootHandle<ImageBitmap> empty(ImageBitmap::Allocate());
  for (ImageBitmap* bitmap : {static_cast<ImageBitmap*>(nullptr), empty.Get()}) {
    PromiseHandle promise = ResolveImageBitmapPromise(state_, bitmap);
    // No task loop is needed here, as the promise is already settled when the call returns.
    ASSERT_EQ(promise.V8Promise(isolate())->State(), v8::Promise::kRejected);
    EXPECT_TRUE(promise.V8Promise(isolate())->Result()->IsNull());
  }
  GcRootHandle<ImageBitmap> full(
      ImageBitmap::CreateFromGraphicsImage(gfx2d::Image::MakeFromBitmap([] {
                            // The pixels are never filled in, because the test compares only the
                            // object's identity.
                            gfx2d::Bitmap bitmap;
                            EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(3, 1)));
                            return bitmap;
                          }())));
  PromiseHandle promise = ResolveImageBitmapPromise(state_, full.Get());
  ASSERT_EQ(promise.V8Promise(isolate())->State(), v8::Promise::kFulfilled);
  EXPECT_EQ(ResultBitmap(promise), full.Get());
  // Runs any queued microtasks while the context and handle scopes are still open.
  isolate()->PerformMicrotaskCheckpoint();
}

}  // namespace
}  // namespace engine
