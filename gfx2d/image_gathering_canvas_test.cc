/*
 * These tests draw on a canvas that records, instead of painting, where each lazily generated
 * image lands, then check the records. A helper hands the canvas pointers to an index's own
 * containers, runs the draws and builds the index, so every lookup comes after the last draw. The
 * expected rectangles are written as x, y, width and height in device pixels, one pixel larger on
 * each side than the area drawn. The last test leaves the canvas out and checks how a record
 * derives its scale from a matrix.
 */
#include "gfx2d/image_gathering_canvas.h"

#include <gtest/gtest.h>

#include "gfx2d/picture.h"

namespace gfx2d {
namespace {

// Allocates its pixels but paints none, which is enough because the tests compare only rectangles,
// matrices, scales and the like.
class GatheredGenerator : public ImageGenerator {
 public:
  ImageInfo info() const override { return ImageInfo::MakeN32Premul(10, 20); }
  bool GeneratePixels(Bitmap* out) override { return out->Allocate(info()); }
};

base::RefPtr<Image> LazyImage() {
  return Image::MakeFromGenerator(std::make_unique<GatheredGenerator>());
}

struct Gathered {
  GatheredImageIndex index;
  void Run(int w, int h, const std::function<void(Canvas*)>& draw) {
    ImageGatheringCanvas canvas(w, h, &index.entries, &index.image_rects);
    draw(&canvas);
    // The draws fill the entries through the pointers given to the canvas, so the index is built
    // once they are complete.
    index.BuildIndex();
  }
};

TEST(ImageGatheringCanvasTest, OneImageDrawnTwiceGivesItsUnion) {
  base::RefPtr<Image> image = LazyImage();
  Gathered g;
  g.Run(200, 200, [&](Canvas* c) {
    c->DrawImage(image.get(), 10, 10);
    c->Translate(50, 0);
    c->DrawImage(image.get(), 10, 10);
  });
  ASSERT_EQ(g.index.entries.size(), 2u);
  EXPECT_EQ(g.index.entries[0].second, (IntRect{9, 9, 12, 22}));  // grown by 1 a side
  EXPECT_EQ(g.index.entries[1].second, (IntRect{59, 9, 12, 22}));
  // The two records span x 9 to 21 and 59 to 71, so their union starts at 9 and is 62 wide, gap
  // included.
  EXPECT_EQ(g.index.GetImageRect(image->unique_id()), (IntRect{9, 9, 62, 22}));
  EXPECT_EQ(g.index.GetImageRect(image->unique_id() + 1000), IntRect());
  // The draw position (10, 10) shows in the rectangle but not in the matrix, which is the canvas
  // translation alone.
  EXPECT_EQ(g.index.entries[1].first.matrix(), Matrix::MakeTranslate(50, 0));

  std::vector<GatheredImage> found;
  // The query spans x 55 to 65 and y 0 to 10: the first record ends at x 21, while the second
  // starts at (59, 9) and overlaps it.
  g.index.FindImagesInRect({55, 0, 10, 10}, 1, ColorSpaceDescriptor::MakeSrgb(), &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].matrix(), g.index.entries[1].first.matrix());
  EXPECT_TRUE(found[0].target_color_space().IsSrgb());
  found.clear();
  g.index.FindImagesInRect({0, 0, 200, 200}, 2, ColorSpaceDescriptor(), &found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].scale(), (Point{2, 2}));
}

TEST(ImageGatheringCanvasTest, BoundsEdgesAndSkippedDraws) {
  base::RefPtr<Image> image = LazyImage();
  // The last row takes nothing from the input and adds 1 to alpha, so transparent pixels turn
  // opaque and the filter's output has no bounds.
  float opaque[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  Paint unbounded;
  unbounded.SetImageFilter(ImageFilter::MakeColorFilter(ColorFilter::MakeMatrix(opaque), nullptr));
  Bitmap pixels;
  ASSERT_TRUE(pixels.Allocate(ImageInfo::MakeN32Premul(4, 4)));
  base::RefPtr<Image> raster = Image::MakeFromBitmap(pixels);
  Gathered g;
  g.Run(100, 50, [&](Canvas* c) {
    c->DrawImage(image.get(), 0, 0, &unbounded);  // the whole canvas plus 1
    // Grown by one pixel it would start at x 99, inside the canvas, so the ungrown bounds must
    // decide whether a draw is dropped.
    c->DrawImage(image.get(), 100, 0);            // starts at the canvas width: nothing
    c->DrawImage(raster.get(), 5, 5);             // not lazily generated: nothing
    Paint layer;
    layer.SetImageFilter(ImageFilter::MakeBlur(2, 2, nullptr));
    c->SaveLayer(nullptr, &layer);  // an open layer grows what is drawn under it
    c->DrawImage(image.get(), 40, 10);
    c->Restore();
  });
  ASSERT_EQ(g.index.entries.size(), 2u);
  EXPECT_EQ(g.index.entries[0].second, (IntRect{-1, -1, 102, 52}));
  // The image covers x 40 to 50 and y 10 to 30. The blur of sigma 2 adds 6 on each side and the
  // usual growth 1, which gives x 33 to 57 and y 3 to 37.
  EXPECT_EQ(g.index.entries[1].second, (IntRect{33, 3, 24, 34}));

  Gathered empty;
  empty.Run(-5, 10, [&](Canvas* c) { c->DrawImage(image.get(), 0, 0); });
  EXPECT_TRUE(empty.index.entries.empty());
}

TEST(ImageGatheringCanvasTest, ImageRectOnARotatedCanvasMapsSourceCornersToTheDevice) {
  base::RefPtr<Image> image = LazyImage();
  Gathered g;
  Rect src = Rect::MakeLTRB(2, 4, 6, 12);
  Rect dst = Rect::MakeLTRB(10, 10, 30, 50);
  g.Run(200, 200, [&](Canvas* c) {
    c->Translate(100, 20);
    c->Rotate(90);
    c->DrawImageRect(image.get(), &src, dst, nullptr);
  });
  ASSERT_EQ(g.index.entries.size(), 1u);
  const GatheredImage& record = g.index.entries[0].first;
  // Concat applies its right-hand matrix first, matching a canvas that is translated and then
  // rotated.
  Matrix total = Matrix::Concat(Matrix::MakeTranslate(100, 20), Matrix::MakeRotate(90));
  Rect device = total.MapRect(dst);
  // Every corner of the source lands on a corner of the destination's device rectangle.
  for (Point corner : {Point{2, 4}, Point{6, 4}, Point{6, 12}, Point{2, 12}}) {
    Point p = record.matrix().MapPoint(corner);
    EXPECT_TRUE((std::abs(p.x - device.left) < 1e-4 || std::abs(p.x - device.right) < 1e-4) &&
                (std::abs(p.y - device.top) < 1e-4 || std::abs(p.y - device.bottom) < 1e-4))
        << p.x << ", " << p.y;
  }
  EXPECT_EQ(record.source_rect(), IRect::MakeLTRB(2, 4, 6, 12));
  EXPECT_TRUE(record.matrix_is_decomposable());
  // The quarter turn leaves zeros on the matrix diagonal, so the scale cannot simply be read from
  // there.
  EXPECT_NEAR(record.scale().x, 5, 1e-5);  // 4 source pixels onto 20
}

TEST(ImageGatheringCanvasTest, ShadersPathsAndNestedPictures) {
  base::RefPtr<Image> image = LazyImage();
  Paint shader_paint;
  shader_paint.SetShader(
      Shader::MakeImage(image, TileMode::kRepeat, TileMode::kRepeat, Matrix::MakeScale(2, 2)));
  PictureRecorder recorder;
  recorder.BeginRecording(Rect::MakeWH(100, 100))
      ->DrawRect(Rect::MakeLTRB(0, 0, 8, 8), shader_paint);
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  Gathered g;
  g.Run(100, 100, [&](Canvas* c) {
    c->Translate(10, 0);
    Path path;
    path.AddOval(Rect::MakeLTRB(20, 20, 40, 30));
    c->DrawPath(path, shader_paint);
    c->DrawPicture(picture.get());
    c->DrawRect(Rect::MakeWH(5, 5), Paint());  // no shader: nothing
  });
  ASSERT_EQ(g.index.entries.size(), 2u);
  // The oval's bounds move by 10 to x 30 to 50 and y 20 to 30, then grow by 1; the shape sets the
  // rectangle, not the image's size.
  EXPECT_EQ(g.index.entries[0].second, (IntRect{29, 19, 22, 12}));
  // T x L: the canvas matrix after the shader's local matrix.
  EXPECT_EQ(g.index.entries[0].first.matrix(),
            Matrix::Concat(Matrix::MakeTranslate(10, 0), Matrix::MakeScale(2, 2)));
  // The picture's 8 by 8 rectangle is placed by the canvas matrix in force when the picture is
  // drawn, so it starts at x 10 before growing.
  EXPECT_EQ(g.index.entries[1].second, (IntRect{9, -1, 10, 10}));
  EXPECT_EQ(g.index.entries[0].first.source_rect(), IRect::MakeWH(10, 20));
}

TEST(GatheredImageTest, ScaleDerivation) {
  base::RefPtr<Image> image = LazyImage();
  GatheredImage plain(image, {}, FilterQuality::kLow, Matrix::MakeAll(3, 0, 5, 0, 4, 6, 0, 0, 1),
                      {});
  EXPECT_EQ(plain.scale(), (Point{3, 4}));
  EXPECT_TRUE(plain.matrix_is_decomposable());
  // Both rows are equal, so the matrix is singular and the scale falls back to 1 on both axes.
  GatheredImage flat(image, {}, FilterQuality::kNone, Matrix::MakeAll(0, 1, 0, 0, 1, 0, 0, 0, 1),
                     {});
  EXPECT_EQ(flat.scale(), (Point{1, 1}));
  EXPECT_FALSE(flat.matrix_is_decomposable());
  Matrix stale = Matrix::MakeScale(2, 2);
  stale.Set(Matrix::kSkewX, 0.5f);  // marks the mask stale; the skew must be seen
  GatheredImage skewed(image, {}, FilterQuality::kNone, stale, {});
  // The y column is (0.5, 2), about 2.06 long; with the skew overlooked it would be exactly 2.
  EXPECT_GT(skewed.scale().y, 2);
  GatheredImage same = plain.WithScale(1);
  EXPECT_EQ(same.matrix(), plain.matrix());
  GatheredImage half = plain.WithScale(0.5f);
  EXPECT_EQ(half.scale(), (Point{1.5f, 2}));
  EXPECT_EQ(half.filter_quality(), FilterQuality::kLow);
}

}  // namespace
}  // namespace gfx2d
