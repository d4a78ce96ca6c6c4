#include "gfx2d/raster_canvas.h"

#include <gtest/gtest.h>

#include "gfx2d/blend_mode.h"
#include "gfx2d/image_filter.h"
#include "gfx2d/test/golden_image.h"
#include "gfx2d/text_blob.h"

namespace gfx2d {
namespace {

Bitmap MakeBitmap(int w, int h, uint32_t fill = 0) {
  Bitmap b;
  EXPECT_TRUE(b.Allocate(ImageInfo::MakeN32Premul(w, h)));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.GetRow32(y)[x] = fill;
  }
  return b;
}

uint32_t ToPixel(const FloatColor& c) {
  auto q = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
  return ColorSetArgb(q(c.a), q(c.r), q(c.g), q(c.b));
}

FloatColor FromPixel(uint32_t p) { return FloatColor::FromColor(p); }  // premultiplied channels

TEST(RasterCanvasTest, UsageExample) {
  Bitmap bitmap = MakeBitmap(100, 100);
  RasterCanvas canvas(&bitmap);
  canvas.DrawColor(kColorWhite);
  Paint paint(0xff0000ff);
  paint.SetAntiAlias(true);
  canvas.DrawCircle(50, 50, 20, paint);
  EXPECT_EQ(bitmap.GetRow32(50)[50], 0xff0000ffu);
  EXPECT_EQ(bitmap.GetRow32(5)[5], 0xffffffffu);
  uint32_t edge = bitmap.GetRow32(64)[64];  // on the circle's rim: partly covered
  EXPECT_NE(edge, 0xffffffffu);
  EXPECT_NE(edge, 0xff0000ffu);
}

TEST(RasterCanvasTest, EveryBlendModeOnOnePixelFollowsItsFormula) {
  const uint32_t dst_pixel = 0xc0603010;  // premultiplied
  const Color src_color = 0x9040c0a0;     // unpremultiplied paint colour
  for (int m = 0; m <= kLastBlendMode; ++m) {
    SCOPED_TRACE(m);
    BlendMode mode = static_cast<BlendMode>(m);
    Bitmap bitmap = MakeBitmap(1, 1, dst_pixel);
    RasterCanvas canvas(&bitmap);
    Paint paint(src_color);
    paint.SetBlendMode(mode);
    canvas.DrawRect(Rect::MakeWH(1, 1), paint);
    FloatColor expected =
        BlendPremul(FloatColor::FromColor(src_color).Premul(), FromPixel(dst_pixel), mode);
    // Both sides round to 8 bits at different steps; the non-separable modes go through more.
    int tolerance = mode >= BlendMode::kHue ? 4 : 2;
    EXPECT_LE(MaxChannelDifference(bitmap.GetRow32(0)[0], ToPixel(expected)), tolerance)
        << std::hex << bitmap.GetRow32(0)[0] << " want " << ToPixel(expected);
  }
}

TEST(RasterCanvasTest, ModulateMultipliesEveryChannel) {
  Bitmap bitmap = MakeBitmap(2, 1, 0x80ff8040);
  RasterCanvas canvas(&bitmap);
  Paint paint(0xff808080);
  paint.SetBlendMode(BlendMode::kModulate);
  canvas.DrawRect(Rect::MakeWH(1, 1), paint);
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0x80804020u);
  EXPECT_EQ(bitmap.GetRow32(0)[1], 0x80ff8040u);  // outside the shape
}

TEST(RasterCanvasTest, UnboundedModesLeavePixelsOutsideTheShapeUntouched) {
  for (BlendMode mode : {BlendMode::kSrcIn, BlendMode::kSrcOut, BlendMode::kDstIn,
                         BlendMode::kDstATop, BlendMode::kSrc, BlendMode::kClear}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Bitmap bitmap = MakeBitmap(8, 8, 0xff204060);
    RasterCanvas canvas(&bitmap);
    Paint paint(0x80ff0000);
    paint.SetBlendMode(mode);
    paint.SetAntiAlias(true);
    canvas.DrawCircle(4, 4, 2.5f, paint);
    EXPECT_EQ(bitmap.GetRow32(0)[0], 0xff204060u);
    EXPECT_EQ(bitmap.GetRow32(7)[7], 0xff204060u);
    EXPECT_EQ(bitmap.GetRow32(0)[4], 0xff204060u);
    uint32_t centre = bitmap.GetRow32(4)[4];
    FloatColor expected =
        BlendPremul(FloatColor::FromColor(0x80ff0000).Premul(), FromPixel(0xff204060), mode);
    EXPECT_LE(MaxChannelDifference(centre, ToPixel(expected)), 1);
  }
}

TEST(RasterCanvasTest, ColourMatrixOnAPixel) {
  float swap_rb[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  Bitmap bitmap = MakeBitmap(1, 1);
  RasterCanvas canvas(&bitmap);
  Paint paint(0xff102030);
  paint.SetColorFilter(ColorFilter::MakeMatrix(swap_rb));
  canvas.DrawPaint(paint);
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0xff302010u);
  // The same filter on a layer applies when the layer is restored.
  Paint layer;
  layer.SetColorFilter(ColorFilter::MakeMatrix(swap_rb));
  canvas.SaveLayer(nullptr, &layer);
  canvas.DrawColor(0xff0000ff, BlendMode::kSrc);
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0xff302010u);  // not yet
  canvas.Restore();
  EXPECT_EQ(bitmap.GetRow32(0)[0], 0xffff0000u);
}

// A layer that filters what lies under it starts as those pixels run through its paint's image
// filter, once: inside an open layer away from the origin too, with the pixels around its
// bounds feeding a blur, and nothing outside its bounds touched.
TEST(RasterCanvasTest, ALayerOverWhatLiesUnderItStartsAsThosePixelsFiltered) {
  float swap_rb[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested);
    Bitmap bitmap = MakeBitmap(40, 10, 0xffffffff);
    RasterCanvas canvas(&bitmap);
    const Rect outer = Rect::MakeXYWH(5, 0, 35, 10);
    if (nested) canvas.SaveLayer(&outer, nullptr);
    canvas.DrawRect(Rect::MakeXYWH(0, 0, 20, 10), Paint(0xffff0000));
    // Red becomes blue over x 10..15, once: a second run at the restore would turn it back.
    Paint swap;
    swap.SetImageFilter(ImageFilter::MakeColorFilter(ColorFilter::MakeMatrix(swap_rb), nullptr));
    const Rect swapped = Rect::MakeXYWH(10, 0, 5, 10);
    Canvas::LayerToSave first;
    first.bounds = &swapped;
    first.paint = &swap;
    first.flags = Canvas::kFilterPrevious;
    canvas.SaveLayer(first);
    canvas.Restore();
    // A blur over the white right of the red reads the red beside it.
    Paint blur;
    blur.SetImageFilter(ImageFilter::MakeBlur(2, 2, nullptr));
    const Rect blurred = Rect::MakeXYWH(20, 0, 10, 10);
    Canvas::LayerToSave second = first;
    second.bounds = &blurred;
    second.paint = &blur;
    canvas.SaveLayer(second);
    canvas.Restore();
    if (nested) canvas.Restore();
    EXPECT_EQ(bitmap.GetRow32(5)[12], 0xff0000ffu);
    EXPECT_EQ(bitmap.GetRow32(5)[9], 0xffff0000u);
    EXPECT_EQ(bitmap.GetRow32(5)[17], 0xffff0000u);
    const uint32_t edge = bitmap.GetRow32(5)[20];
    EXPECT_LT(ColorGetG(edge), 0xf0u);
    EXPECT_GT(ColorGetR(edge), ColorGetG(edge));
    EXPECT_EQ(bitmap.GetRow32(5)[35], 0xffffffffu);
  }
}

// Clipped image draws into a layer whose pixels start away from the canvas origin, one after
// the other: each draw's clip holds where it was given, whatever matrix the draw before left in
// the layer's drawing context.
TEST(RasterCanvasTest, ClippedDrawsInALayerAwayFromTheOriginKeepTheirClips) {
  Bitmap target = MakeBitmap(40, 40);
  RasterCanvas canvas(&target);
  const base::RefPtr<Image> red = Image::MakeFromBitmap(MakeBitmap(4, 4, 0xffff0000));
  const Rect bounds = Rect::MakeXYWH(8, 8, 16, 16);
  canvas.SaveLayer(&bounds, nullptr);
  const Rect parts[] = {Rect::MakeXYWH(8, 8, 4, 4), Rect::MakeXYWH(16, 8, 8, 4),
                        Rect::MakeXYWH(8, 16, 4, 8)};
  for (const Rect& part : parts) {
    canvas.Save();
    canvas.ClipRect(part);
    canvas.DrawImageRect(red.get(), part, nullptr);
    canvas.Restore();
  }
  canvas.Restore();
  const struct {
    int32_t x, y;
    uint32_t expected;
  } cases[] = {{9, 9, 0xffff0000}, {20, 10, 0xffff0000}, {10, 20, 0xffff0000},
               {13, 10, 0},        {20, 20, 0},          {4, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(target.GetRow32(c.y)[c.x], c.expected);
  }
}

// A draw whose paint has an image filter opens a layer, growing the state stack under the matrix
// the draw was handed; the draw still lands where that matrix puts it (under the address
// sanitizer, a stale matrix would be a use after free).
TEST(RasterCanvasTest, FilteredDrawsKeepTheirMatrixWhileTheirLayerOpens) {
  Paint shifted(0xff00ff00);
  shifted.SetImageFilter(ImageFilter::MakeOffset(2, 0, nullptr));
  for (int depth = 0; depth < 9; ++depth) {
    SCOPED_TRACE(depth);
    Bitmap bitmap = MakeBitmap(20, 10, 0xffffffff);
    RasterCanvas canvas(&bitmap);
    for (int i = 0; i < depth; ++i) canvas.Save();
    canvas.Translate(5, 3);
    canvas.DrawRect(Rect::MakeWH(2, 2), shifted);
    canvas.DrawTextBlob(TextBlob::MakeFromText("I", 1, shifted).get(), 0, 0, shifted);
    EXPECT_EQ(bitmap.GetRow32(4)[7], 0xff00ff00u);
    EXPECT_EQ(bitmap.GetRow32(4)[5], 0xffffffffu);
  }
}

// Stroke-and-fill covers the union of the fill and the stroke, blending once where they overlap.
TEST(RasterCanvasTest, StrokeAndFillBlendsItsUnionOnce) {
  Bitmap bitmap = MakeBitmap(30, 30, 0xffffffff);
  RasterCanvas canvas(&bitmap);
  Paint paint(0x80ff0000);
  paint.SetStyle(Paint::Style::kStrokeAndFill);
  paint.SetStrokeWidth(4);
  canvas.DrawRect(Rect::MakeLTRB(5, 5, 25, 25), paint);
  const uint32_t inside = bitmap.GetRow32(15)[15];  // the fill alone
  const uint32_t overlap = bitmap.GetRow32(15)[6];  // fill and stroke
  const uint32_t outside = bitmap.GetRow32(15)[3];  // the stroke alone
  EXPECT_NE(inside, 0xffffffffu);
  EXPECT_EQ(overlap, inside);
  EXPECT_EQ(outside, inside);
  EXPECT_EQ(bitmap.GetRow32(15)[1], 0xffffffffu);
}

TEST(RasterCanvasTest, ClipsInverseFillsAndHairlines) {
  Bitmap bitmap = MakeBitmap(10, 10);
  RasterCanvas canvas(&bitmap);
  canvas.Save();
  canvas.ClipRect(Rect::MakeLTRB(2, 2, 8, 8));
  canvas.ClipRect(Rect::MakeLTRB(4, 4, 6, 6), ClipOp::kDifference);
  canvas.DrawPaint(Paint(0xffff0000));
  canvas.Restore();
  EXPECT_EQ(bitmap.GetRow32(2)[2], 0xffff0000u);
  EXPECT_EQ(bitmap.GetRow32(4)[4], 0u);  // the difference
  EXPECT_EQ(bitmap.GetRow32(1)[1], 0u);  // outside the clip
  EXPECT_EQ(canvas.GetSaveCount(), 1);

  Bitmap inverse = MakeBitmap(10, 10);
  RasterCanvas inv(&inverse);
  Path path;
  path.AddRect(Rect::MakeLTRB(3, 3, 7, 7));
  path.SetFillType(Path::FillType::kInverseWinding);
  inv.DrawPath(path, Paint(0xff00ff00));
  EXPECT_EQ(inverse.GetRow32(0)[0], 0xff00ff00u);
  EXPECT_EQ(inverse.GetRow32(5)[5], 0u);

  Bitmap hair = MakeBitmap(10, 10);
  RasterCanvas h(&hair);
  h.Scale(4, 4);  // a hairline stays one pixel wide
  Paint stroke(0xff0000ff);
  stroke.SetStyle(Paint::Style::kStroke);
  h.DrawLine(0, 1.125f, 2.5f, 1.125f, stroke);
  int lit = 0;
  for (int y = 0; y < 10; ++y) lit += hair.GetRow32(y)[3] != 0;
  EXPECT_EQ(lit, 1);

  Bitmap region_bitmap = MakeBitmap(10, 10);
  RasterCanvas r(&region_bitmap);
  Region region(IRect::MakeWH(3, 3));
  region.Op(IRect::MakeLTRB(6, 6, 9, 9), Region::Op::kUnion);
  r.Translate(50, 50);  // a region clip ignores the matrix
  r.ClipRegion(region);
  r.ResetMatrix();
  r.DrawPaint(Paint(0xffffffff));
  EXPECT_EQ(region_bitmap.GetRow32(1)[1], 0xffffffffu);
  EXPECT_EQ(region_bitmap.GetRow32(7)[7], 0xffffffffu);
  EXPECT_EQ(region_bitmap.GetRow32(4)[4], 0u);
}

// Golden scenes.

// Rectangles take their own way through the canvas (whole-pixel fills set pixels directly, the
// rest keep one rasteriser context from draw to draw): each case draws a rectangle with the
// canvas's DrawRect and, on a second canvas, the same rectangle as a path, after a first draw
// that leaves a clip, a matrix and a blend mode behind; the pixels must agree.
TEST(RasterCanvasTest, RectanglesDrawAsTheirPaths) {
  struct Case {
    const char* what;
    Rect rect;
    Color color;
    BlendMode mode;
    float scale;
    bool anti_alias;
    bool stroke;
    bool clip;
  } cases[] = {
      {"opaque on whole pixels", Rect::MakeLTRB(3, 4, 20, 17), 0xff2080c0, BlendMode::kSrcOver, 1,
       true, false, false},
      {"reaching past the bitmap", Rect::MakeLTRB(-5, 20, 40, 50), 0xff2080c0, BlendMode::kSrcOver,
       1, false, false, false},
      {"copied translucent", Rect::MakeLTRB(2, 2, 12, 9), 0x80ff0000, BlendMode::kSrc, 1, true,
       false, false},
      {"translucent drawn over", Rect::MakeLTRB(2, 2, 12, 9), 0x80ff0000, BlendMode::kSrcOver, 1,
       true, false, false},
      {"scaled onto whole pixels", Rect::MakeLTRB(1.5f, 2, 6, 7.5f), 0xff00ff00,
       BlendMode::kSrcOver, 2, true, false, false},
      {"on fractional pixels", Rect::MakeLTRB(3.25f, 4.5f, 20.75f, 17), 0xff2080c0,
       BlendMode::kSrcOver, 1, true, false, false},
      {"stroked", Rect::MakeLTRB(3.5f, 4.5f, 20.5f, 17.5f), 0xff2080c0, BlendMode::kSrcOver, 1,
       true, true, false},
      {"under a clip", Rect::MakeLTRB(0, 0, 32, 32), 0xff2080c0, BlendMode::kSrcOver, 1, true,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap by_rect = MakeBitmap(32, 32, 0xff404040);
    Bitmap by_path = MakeBitmap(32, 32, 0xff404040);
    RasterCanvas rect_canvas(&by_rect);
    RasterCanvas path_canvas(&by_path);
    Paint paint(c.color);
    paint.SetBlendMode(c.mode);
    paint.SetAntiAlias(c.anti_alias);
    if (c.stroke) {
      paint.SetStyle(Paint::Style::kStroke);
      paint.SetStrokeWidth(3);
    }
    Path path;
    path.AddRect(c.rect);
    for (RasterCanvas* canvas : {&rect_canvas, &path_canvas}) {
      // What the first draw sets must not reach the second one.
      Paint first(0xffffffff);
      first.SetBlendMode(BlendMode::kXor);
      canvas->Save();
      canvas->ClipRect(Rect::MakeLTRB(0, 0, 5, 5));
      canvas->Rotate(10);
      canvas->DrawCircle(2, 2, 3, first);
      canvas->Restore();
      // A draw under a singular matrix (which the rasteriser refuses) spoils nothing after it.
      canvas->Save();
      canvas->Scale(0, 1);
      canvas->DrawCircle(2, 2, 3, first);
      canvas->Restore();
      canvas->Save();
      if (c.clip) canvas->ClipRect(Rect::MakeLTRB(6, 7, 25.5f, 22));
      canvas->Scale(c.scale, c.scale);
      if (canvas == &rect_canvas) {
        canvas->DrawRect(c.rect, paint);
      } else {
        canvas->DrawPath(path, paint);
      }
      canvas->Restore();
    }
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        ASSERT_EQ(by_rect.GetRow32(y)[x], by_path.GetRow32(y)[x]) << x << "," << y;
      }
    }
  }
}

TEST(RasterGoldenTest, RotatedAntialiasedRoundedRects) {
  Bitmap bitmap = MakeBitmap(64, 64, 0xffffffff);
  RasterCanvas canvas(&bitmap);
  Paint paint(0xff2050c0);
  paint.SetAntiAlias(true);
  canvas.Translate(32, 32);
  for (int i = 0; i < 3; ++i) {
    canvas.Rotate(25);
    paint.SetAlpha(i == 0 ? 255 : 120);
    canvas.DrawRRect(RoundedRectangle::MakeRectXY(Rect::MakeLTRB(-20, -8, 20, 8), 6, 6), paint);
  }
  Paint stroke(0xffc02020);
  stroke.SetAntiAlias(true);
  stroke.SetStyle(Paint::Style::kStroke);
  stroke.SetStrokeWidth(2);
  canvas.DrawRRect(RoundedRectangle::MakeRectXY(Rect::MakeLTRB(-28, -28, 28, 28), 10, 4), stroke);
  EXPECT_TRUE(MatchesGolden(bitmap, "rotated_rrects", 2));
}

TEST(RasterGoldenTest, Gradients) {
  Bitmap bitmap = MakeBitmap(96, 32);
  RasterCanvas canvas(&bitmap);
  Color colors[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
  Paint linear;
  linear.SetShader(Shader::MakeLinearGradient({0, 0}, {32, 0}, colors, {}, TileMode::kClamp));
  canvas.DrawRect(Rect::MakeWH(32, 32), linear);
  Paint radial;
  radial.SetShader(
      Shader::MakeTwoPointRadialGradient({48, 16}, 2, {48, 16}, 16, colors, {}, TileMode::kClamp));
  canvas.DrawRect(Rect::MakeLTRB(32, 0, 64, 32), radial);
  Paint conic;
  conic.SetShader(Shader::MakeConicGradient({80, 16}, 0, colors, {}));
  canvas.DrawRect(Rect::MakeLTRB(64, 0, 96, 32), conic);
  EXPECT_TRUE(MatchesGolden(bitmap, "gradients", 3));
}

TEST(RasterGoldenTest, ClipsOfEveryKind) {
  Bitmap bitmap = MakeBitmap(64, 64, 0xff000000);
  RasterCanvas canvas(&bitmap);
  canvas.Save();
  canvas.ClipRRect(RoundedRectangle::MakeRectXY(Rect::MakeLTRB(4, 4, 60, 60), 16, 16), true);
  Path star;
  star.MoveTo(32, 6);
  star.LineTo(44, 58);
  star.LineTo(2, 24);
  star.LineTo(62, 24);
  star.LineTo(20, 58);
  star.Close();
  star.SetFillType(Path::FillType::kEvenOdd);
  canvas.ClipPath(star, ClipOp::kDifference, true);
  canvas.DrawPaint(Paint(0xfff0c040));
  canvas.Restore();
  EXPECT_TRUE(MatchesGolden(bitmap, "clips", 2));
}

TEST(RasterGoldenTest, LayerAtHalfAlpha) {
  Bitmap bitmap = MakeBitmap(32, 32, 0xffffffff);
  RasterCanvas canvas(&bitmap);
  canvas.SaveLayerAlpha(nullptr, 128);
  Paint red(0xffff0000), blue(0xff0000ff);
  canvas.DrawRect(Rect::MakeLTRB(4, 4, 20, 20), red);
  canvas.DrawRect(Rect::MakeLTRB(12, 12, 28, 28), blue);  // covers red inside the layer
  canvas.Restore();
  EXPECT_EQ(bitmap.GetRow32(16)[16], 0xff7f7fffu);  // blue at half over white, not red
  EXPECT_EQ(bitmap.GetRow32(6)[6], 0xffff7f7fu);
  EXPECT_TRUE(MatchesGolden(bitmap, "layer_half_alpha", 1));
}

TEST(RasterGoldenTest, PerspectiveWarpedCheckerboard) {
  Bitmap checker = MakeBitmap(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) checker.GetRow32(y)[x] = ((x + y) & 1) ? 0xff000000 : 0xffffffff;
  }
  Bitmap bitmap = MakeBitmap(64, 64, 0xff808080);
  RasterCanvas canvas(&bitmap);
  canvas.Concat(Matrix::MakeAll(6, 0, 8, 0, 6, 8, 0.01f, 0.005f, 1));
  Paint paint;
  paint.SetAntiAlias(true);
  canvas.DrawImage(Image::MakeFromBitmap(checker).get(), 0, 0, &paint);
  EXPECT_TRUE(MatchesGolden(bitmap, "projected_checkerboard", 3));
}

// Hands out heap pixels with handles 1, 2, 3, ... and records what the canvas asks of it.
class RecordingAllocator : public RasterHandleAllocator {
 public:
  struct Update {
    Handle handle;
    Matrix matrix;
    IRect clip;
  };
  struct Log {
    std::vector<ImageInfo> allocations;
    std::vector<Update> updates;
    std::vector<std::vector<uint32_t>*> buffers;  // by handle - 1; null once released
    int live = 0;
    bool refuse = false;
  };
  explicit RecordingAllocator(Log* log) : log_(log) {}

  bool AllocateHandle(const ImageInfo& info, Allocation* rec) override {
    if (log_->refuse) return false;
    log_->allocations.push_back(info);
    auto* pixels =
        new std::vector<uint32_t>(static_cast<size_t>(info.width) * info.height,
                                  info.alpha_type == AlphaType::kOpaque ? 0xff123456 : 0);
    log_->buffers.push_back(pixels);
    ++log_->live;
    rec->pixels = pixels->data();
    rec->row_bytes = static_cast<uint64_t>(info.width) * 4;
    rec->raster_handle = reinterpret_cast<Handle>(log_->buffers.size());
    rec->release_context = new std::pair<Log*, size_t>(log_, log_->buffers.size() - 1);
    rec->release = [](void*, void* context) {
      auto* at = static_cast<std::pair<Log*, size_t>*>(context);
      delete at->first->buffers[at->second];
      at->first->buffers[at->second] = nullptr;
      --at->first->live;
      delete at;
    };
    return true;
  }
  void UpdateHandle(Handle handle, const Matrix& matrix, const IRect& clip) override {
    log_->updates.push_back({handle, matrix, clip});
  }

 private:
  Log* log_;
};

RasterHandleAllocator::Handle HandleNumber(uintptr_t n) {
  return reinterpret_cast<RasterHandleAllocator::Handle>(n);
}

TEST(RasterHandleAllocatorTest, SavedLayersGetPixelsAndHandlesOfTheirOwn) {
  RecordingAllocator::Log log;
  std::unique_ptr<RasterCanvas> canvas = RasterCanvas::MakeWithAllocator(
      std::make_unique<RecordingAllocator>(&log), ImageInfo::MakeN32Premul(8, 6), nullptr);
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(log.allocations.size(), 1u);  // the base
  EXPECT_EQ(canvas->AccessTopRasterHandle(), HandleNumber(1));

  canvas->Translate(1, 1);
  const Rect bounds = Rect::MakeLTRB(1, 1, 4, 3);  // device (2, 2) - (5, 4)
  canvas->SaveLayer(&bounds, nullptr);
  ASSERT_EQ(log.allocations.size(), 2u);
  EXPECT_EQ(log.allocations[1].width, 3);
  EXPECT_EQ(log.allocations[1].height, 2);
  EXPECT_EQ(canvas->AccessTopRasterHandle(), HandleNumber(2));
  const RecordingAllocator::Update& update = log.updates.back();
  EXPECT_EQ(update.handle, HandleNumber(2));
  EXPECT_EQ(update.matrix, Matrix::MakeTranslate(-1, -1));  // relative to the layer's corner
  EXPECT_EQ(update.clip, IRect::MakeLTRB(0, 0, 3, 2));

  // What the host paints through the layer's handle and what the canvas draws share pixels, and
  // both reach the base when the layer is restored.
  Pixmap top;
  ASSERT_TRUE(canvas->PeekPixels(&top));
  EXPECT_EQ(top.addr, log.buffers[1]->data());
  (*log.buffers[1])[0] = 0xff00ff00;
  canvas->DrawRect(Rect::MakeLTRB(3, 2, 4, 3), Paint(0xff0000ff));  // layer pixel (2, 1)
  canvas->Restore();
  EXPECT_EQ(log.live, 1);  // the layer's pixels went with it
  EXPECT_EQ((*log.buffers[0])[2 * 8 + 2], 0xff00ff00u);
  EXPECT_EQ((*log.buffers[0])[3 * 8 + 4], 0xff0000ffu);
  EXPECT_EQ(canvas->AccessTopRasterHandle(), HandleNumber(1));

  // An empty layer asks for nothing and has no handle; neither has one the allocator refused,
  // which still draws, in plain memory.
  canvas->Save();
  canvas->ClipRect(Rect::MakeLTRB(0, 0, 0, 0));
  canvas->SaveLayer(nullptr, nullptr);
  EXPECT_EQ(log.allocations.size(), 2u);
  EXPECT_EQ(canvas->AccessTopRasterHandle(), nullptr);
  canvas->RestoreToCount(1);
  log.refuse = true;
  canvas->SaveLayer(nullptr, nullptr);
  EXPECT_EQ(canvas->AccessTopRasterHandle(), nullptr);
  canvas->DrawColor(0xffff0000);
  canvas->Restore();
  EXPECT_EQ((*log.buffers[0])[0], 0xffff0000u);

  // Open layers and the base are released when the canvas goes.
  log.refuse = false;
  canvas->SaveLayer(nullptr, nullptr);
  canvas->SaveLayer(nullptr, nullptr);
  EXPECT_EQ(log.live, 3);
  EXPECT_EQ(canvas->AccessTopRasterHandle(), HandleNumber(4));
  canvas.reset();
  EXPECT_EQ(log.live, 0);
}

TEST(RasterHandleAllocatorTest, BaseRecordsAndCanvasesWithoutAnAllocator) {
  Bitmap plain = MakeBitmap(2, 2);
  RasterCanvas canvas(&plain);
  EXPECT_EQ(canvas.AccessTopRasterHandle(), nullptr);
  EXPECT_EQ(canvas.raster_handle_allocator(), nullptr);

  // A base record given by the caller is used as it stands, and released with the canvas.
  RecordingAllocator::Log log;
  RecordingAllocator maker(&log);
  RasterHandleAllocator::Allocation base;
  ASSERT_TRUE(maker.AllocateHandle(ImageInfo::MakeN32Premul(3, 3), &base));
  std::unique_ptr<RasterCanvas> given = RasterCanvas::MakeWithAllocator(
      std::make_unique<RecordingAllocator>(&log), ImageInfo::MakeN32Premul(3, 3), &base);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(log.allocations.size(), 1u);
  EXPECT_EQ(given->AccessTopRasterHandle(), HandleNumber(1));
  given.reset();
  EXPECT_EQ(log.live, 0);

  // No base when the allocator refuses or the info is not native 32-bit.
  log.refuse = true;
  EXPECT_EQ(RasterCanvas::MakeWithAllocator(std::make_unique<RecordingAllocator>(&log),
                                            ImageInfo::MakeN32Premul(3, 3), nullptr),
            nullptr);
  log.refuse = false;
  EXPECT_EQ(RasterCanvas::MakeWithAllocator(
                std::make_unique<RecordingAllocator>(&log),
                ImageInfo::Make(3, 3, ColorType::kAlpha8, AlphaType::kPremul), nullptr),
            nullptr);
  EXPECT_EQ(log.allocations.size(), 1u);

  // An owning canvas keeps its bitmap's pixels alive.
  Bitmap shared = MakeBitmap(2, 1);
  std::unique_ptr<RasterCanvas> owning = RasterCanvas::MakeOwning(shared);
  shared.Reset();
  owning->Clear(kColorWhite);
  Pixmap pixmap;
  ASSERT_TRUE(owning->PeekPixels(&pixmap));
  EXPECT_EQ(static_cast<uint32_t*>(pixmap.addr)[1], 0xffffffffu);
}

}  // namespace
}  // namespace gfx2d
