/*
 * Exercises DirectDrawingCanvas, a wrapper that passes drawing calls on to a canvas it either
 * borrows by pointer or makes for itself over a bitmap. The borrowed cases mostly use a subclass
 * of NoDrawCanvas whose hooks log what arrives, so the checks read that log after calling the
 * wrapper. The owned cases look at the bitmap's pixels instead. Steps within a test build on one
 * another, because the log, the matrix and the clip carry over from call to call.
 */
#include "gfx2d/drawing_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx2d/raster_canvas.h"

namespace gfx2d {
namespace {

// Notes the draws that reach it.
class WatchingCanvas : public NoDrawCanvas {
 public:
  // The 100 by 100 size is what the base layer and device clip checks expect to get back through
  // the wrapper.
  WatchingCanvas() : NoDrawCanvas(100, 100) {}
  std::vector<std::string> calls;
  std::vector<BlendMode> paint_modes;
  std::vector<Rect> annotation_rects;

 protected:
  void OnDrawPaint(const Paint& paint) override {
    calls.push_back("paint");
    paint_modes.push_back(paint.blend_mode());
  }
  void OnDrawImage(const Image*, float, float, const Paint*) override { calls.push_back("image"); }
  void OnDrawImageRect(const Image*, const Rect*, const Rect&, const Paint*,
                       SrcRectConstraint) override {
    calls.push_back("image rect");
  }
  void OnDrawRect(const Rect&, const Paint&) override { calls.push_back("rect"); }
  void OnDrawAnnotation(const Rect& rect, const char* key, const Data& data) override {
    // Starting from a std::string makes + concatenate; two char pointers cannot be added. The
    // payload is bytes with a length, so its size is passed rather than relying on a terminator.
    calls.push_back(std::string("annotation ") + key + " " +
                    std::string(reinterpret_cast<const char*>(data.bytes()), data.size()));
    annotation_rects.push_back(rect);
  }
};

Bitmap MakeBitmap(int32_t w, int32_t h) {
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(w, h)));
  return bitmap;
}

TEST(DirectDrawingCanvasTest, ForwardsAndDropsReferences) {
  WatchingCanvas target;
  DirectDrawingCanvas canvas(&target);
  EXPECT_FALSE(canvas.owns_canvas());
  canvas.Clear(kColorWhite);
  ASSERT_EQ(target.paint_modes.size(), 1u);
  EXPECT_EQ(static_cast<int>(target.paint_modes[0]), 1);  // the source mode

  // Null images must be dropped before they reach the target, so the log still holds just the one
  // entry left by Clear.
  canvas.DrawImage(nullptr, 0, 0, nullptr);
  canvas.DrawImageRect(nullptr, Rect::MakeWH(1, 1), Rect::MakeWH(1, 1), nullptr,
                       Canvas::SrcRectConstraint::kStrict);
  EXPECT_EQ(target.calls.size(), 1u);
  base::RefPtr<Image> image = Image::MakeFromBitmap(MakeBitmap(2, 2));
  // After the call the test's own reference must be the only one left, which shows that neither
  // canvas kept the image.
  canvas.DrawImage(image, 1, 1, nullptr);
  EXPECT_TRUE(image->HasOneRef());
  EXPECT_EQ(target.calls.back(), "image");

  PictureRecorder recorder;
  recorder.BeginRecording(Rect::MakeWH(10, 10))->DrawRect(Rect::MakeWH(5, 5), Paint());
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  // The picture is played back as its separate draws, so the target logs the recorded rectangle
  // itself.
  canvas.DrawRecord(picture);
  EXPECT_EQ(target.calls.back(), "rect");
  EXPECT_TRUE(picture->HasOneRef());
  base::RefPtr<DisplayList> list = base::MakeRefCounted<DisplayList>();
  canvas.DrawDisplayList(list);
  EXPECT_TRUE(list->HasOneRef());

  // Angles are in degrees: (1, 0) maps to (cos 90, sin 90) = (0, 1), within float error. The
  // device clip is unaffected by the matrix and stays 100 by 100.
  canvas.Rotate(90);
  Point p = canvas.GetTotalMatrix().MapPoint({1, 0});
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);
  EXPECT_EQ(canvas.GetBaseLayerSize(), (ISize{100, 100}));
  IRect device;
  EXPECT_TRUE(canvas.GetDeviceClipBounds(&device));
  EXPECT_EQ(device, IRect::MakeWH(100, 100));
  canvas.GetMetaData()["target"] = "printing";
  EXPECT_EQ(target.GetMetaData().at("target"), "printing");
}

TEST(DirectDrawingCanvasTest, AnnotationsByKind) {
  WatchingCanvas target;
  DirectDrawingCanvas canvas(&target);
  int released = 0;
  const char kBytes[] = "dest";
  // The lambda captures nothing, so the counter travels as the context pointer. Length 4 leaves
  // out the terminating zero of kBytes.
  base::RefPtr<Data> data = Data::MakeWithRelease(
      kBytes, 4, [](const void*, void* count) { ++*static_cast<int*>(count); }, &released);
  Rect r = Rect::MakeLTRB(5, 6, 20, 30);
  canvas.Annotate(0, r, data);
  canvas.Annotate(1, r, data);
  canvas.Annotate(2, r, data);
  canvas.Annotate(7, r, data);     // unknown kinds add nothing
  canvas.Annotate(0, r, nullptr);  // nor does absent data
  ASSERT_EQ(target.calls.size(), 3u);
  EXPECT_EQ(target.calls[0], std::string("annotation ") + kAnnotationUrl + " dest");
  EXPECT_EQ(target.calls[1], std::string("annotation ") + kAnnotationDefineDestination + " dest");
  // A defined destination is a point, so the rectangle collapses to its top left corner, (5, 6).
  EXPECT_EQ(target.annotation_rects[1], Rect::MakeLTRB(5, 6, 5, 6));
  EXPECT_EQ(target.calls[2], std::string("annotation ") + kAnnotationLinkToDestination + " dest");
  EXPECT_EQ(released, 0);
  data = nullptr;  // the last reference: the release routine runs once
  EXPECT_EQ(released, 1);
}

TEST(DirectDrawingCanvasTest, PixelsOfOwnedAndBorrowedCanvases) {
  WatchingCanvas no_pixels;
  // Filled with a non-null address and a width of 1 beforehand, so the checks prove that a failed
  // ToPixmap resets the result.
  Pixmap pixmap{ImageInfo::MakeN32Premul(1, 1), &no_pixels, 4};
  EXPECT_FALSE(DirectDrawingCanvas(&no_pixels).ToPixmap(&pixmap));
  EXPECT_EQ(pixmap.addr, nullptr);
  EXPECT_EQ(pixmap.info.width, 0);

  Bitmap bitmap = MakeBitmap(8, 4);
  DirectDrawingCanvas owner(bitmap);
  EXPECT_TRUE(owner.owns_canvas());
  EXPECT_TRUE(owner.ToPixmap(&pixmap));
  EXPECT_EQ(pixmap.addr, bitmap.GetRow(0));
  // 8 pixels of 4 bytes each.
  EXPECT_EQ(pixmap.row_bytes, 32u);
  EXPECT_EQ(owner.GetImageInfo().color_type, kN32ColorType);
  owner.Clear(0xff102030);
  EXPECT_EQ(bitmap.GetRow32(3)[7], 0xff102030u);

  uint32_t two[2] = {0xffff0000, 0xff00ff00};
  // At x 7 just the first of the two pixels falls inside the 8-pixel row, and the call still
  // succeeds. At x 8 nothing overlaps, so the next write returns false.
  EXPECT_TRUE(owner.WritePixels(ImageInfo::MakeN32Premul(2, 1), two, 8, 7, 0));  // clipped
  EXPECT_EQ(bitmap.GetRow32(0)[7], 0xffff0000u);
  EXPECT_FALSE(owner.WritePixels(ImageInfo::MakeN32Premul(2, 1), two, 8, 8, 0));

  // A move hands the canvas over; the moved-from object no longer owns it.
  Canvas* inner = owner.canvas();
  DirectDrawingCanvas moved(std::move(owner));
  EXPECT_TRUE(moved.owns_canvas());
  EXPECT_FALSE(owner.owns_canvas());
  EXPECT_EQ(moved.canvas(), inner);
  moved.Clear(0xff405060);
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0xff405060u);
}

TEST(DirectDrawingCanvasTest, TopLayerAndClipShape) {
  Bitmap bitmap = MakeBitmap(50, 50);
  DirectDrawingCanvas canvas(bitmap);
  EXPECT_TRUE(canvas.IsClipRect());
  canvas.Translate(3, 4);
  Rect bounds = Rect::MakeLTRB(10, 10, 30, 30);
  canvas.SaveLayer(&bounds, nullptr);
  Matrix matrix;
  IRect clip;
  // The translation puts the layer's corner at device (13, 14). Relative to the layer the matrix
  // is therefore 3 - 13 = -10 and 4 - 14 = -10, which takes (10, 10) to (0, 0).
  canvas.DescribeTopLayer(&matrix, &clip);
  EXPECT_EQ(matrix.MapPoint({10, 10}), (Point{0, 0}));
  EXPECT_EQ(clip, IRect::MakeWH(20, 20));
  // Back to the base layer, so the clips below apply there; the translation predates the save and
  // stays.
  canvas.Restore();
  canvas.ClipRRect(RoundedRectangle::MakeRectXY(Rect::MakeWH(20, 20), 5, 5), ClipOp::kIntersect,
                   true);
  EXPECT_FALSE(canvas.IsClipRect());
  // Lies wholly outside the 20 by 20 rounded clip, so the intersection is empty and no local
  // bounds can be reported.
  canvas.ClipRect(Rect::MakeLTRB(100, 100, 101, 101), ClipOp::kIntersect, false);
  EXPECT_TRUE(canvas.IsClipEmpty());
  Rect local;
  EXPECT_FALSE(canvas.GetLocalClipBounds(&local));
}

}  // namespace
}  // namespace gfx2d
