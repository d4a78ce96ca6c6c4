#include <gtest/gtest.h>

#include <cstring>

#include "gfx2d/bitmap.h"
#include "gfx2d/internal/glyph_cache.h"
#include "gfx2d/picture.h"
#include "gfx2d/picture_format.h"
#include "gfx2d/raster_canvas.h"
#include "gfx2d/test/golden_image.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/text_encoding.h"
#include "gfx2d/typeface.h"
#include "win/font_service.h"

namespace gfx2d {
namespace {

Bitmap WhiteBitmap(int32_t width, int32_t height) {
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(width, height)));
  RasterCanvas canvas(&bitmap);
  canvas.Clear(kColorWhite);
  return bitmap;
}

Paint SansPaint(float size) {
  Paint paint;
  paint.SetTypeface(Typeface::MakeFromName("DejaVu Sans", {}));
  paint.SetTextSize(size);
  paint.SetAntiAlias(true);
  return paint;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int32_t y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.GetRow(y), b.GetRow(y), static_cast<size_t>(a.width()) * 4) != 0) {
      return false;
    }
  }
  return true;
}

// How much darker than white the bitmap is, summed over the blue channel.
int64_t Ink(const Bitmap& bitmap) {
  int64_t ink = 0;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    for (int32_t x = 0; x < bitmap.width(); ++x) ink += 255 - (bitmap.GetRow32(y)[x] & 0xff);
  }
  return ink;
}

TEST(FontServiceTest, FindsInstalledFamiliesAndRefusesMissingOnes) {
  win::FontMatch match;
  ASSERT_TRUE(win::MatchFont({"DejaVu Sans", 700, false}, &match));
  EXPECT_EQ(match.family, "DejaVu Sans");
  EXPECT_EQ(match.weight, 700);
  std::shared_ptr<win::FontFace> face = win::FontFace::Open(match.path, match.index);
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->GlyphForCodePoint('A'), 0);
  EXPECT_EQ(face->GlyphForCodePoint(0x10FFFD), 0);
  EXPECT_GT(face->GlyphAdvance(face->GlyphForCodePoint('W')),
            face->GlyphAdvance(face->GlyphForCodePoint('i')));
  win::GlyphMask mask;
  EXPECT_TRUE(face->RenderGlyph(face->GlyphForCodePoint(' '), {16, 0, 0, 16}, &mask));
  EXPECT_EQ(mask.width * mask.height, 0);
  EXPECT_FALSE(face->RenderGlyph(1, {1e30f, 0, 0, 16}, &mask));

  EXPECT_FALSE(win::MatchFont({"No Such Family Here", 400, false}, &match));
  EXPECT_EQ(win::FontFace::Open("/nonexistent/font.ttf", 0), nullptr);
}

TEST(TypefaceTest, IsSharedPerFamilyAndStyle) {
  base::RefPtr<Typeface> a = Typeface::MakeFromName("DejaVu Sans", {});
  base::RefPtr<Typeface> b = Typeface::MakeFromName("DejaVu Sans", {});
  base::RefPtr<Typeface> bold = Typeface::MakeFromName("DejaVu Sans", {700});
  ASSERT_TRUE(a && bold);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), bold.get());
  EXPECT_EQ(bold->style().weight, 700);
  EXPECT_EQ(Typeface::MakeFromName("No Such Family Here", {}), nullptr);
  EXPECT_NE(Typeface::MakeDefault(), nullptr);
}

TEST(TextEncodingTest, EveryEncodingGivesTheSameGlyphs) {
  base::RefPtr<Typeface> face = Typeface::MakeFromName("DejaVu Sans", {});
  ASSERT_TRUE(face);
  const char utf8[] = "A\xC3\xA9\xE2\x82\xAC";  // A, e acute, euro sign
  const char16_t utf16[] = u"A\u00e9\u20ac";
  const char32_t utf32[] = U"A\u00e9\u20ac";
  std::vector<uint16_t> expected =
      TextToGlyphs(utf8, std::strlen(utf8), TextEncoding::kUtf8, *face);
  ASSERT_EQ(expected.size(), 3u);
  struct Case {
    const char* name;
    const void* text;
    size_t bytes;
    TextEncoding encoding;
  } cases[] = {
      {"utf-16", utf16, 6, TextEncoding::kUtf16},
      {"utf-32", utf32, 12, TextEncoding::kUtf32},
      {"glyph ids", expected.data(), 6, TextEncoding::kGlyphId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountText(c.text, c.bytes, c.encoding), 3);
    EXPECT_EQ(TextToGlyphs(c.text, c.bytes, c.encoding, *face), expected);
  }
  // A malformed byte is one character; a trailing half unit is dropped.
  EXPECT_EQ(CountText("a\xff"
                      "b",
                      3, TextEncoding::kUtf8),
            3);
  EXPECT_EQ(CountText(utf16, 5, TextEncoding::kUtf16), 2);
  EXPECT_EQ(CountText(nullptr, 4, TextEncoding::kUtf8), 0);
}

TEST(TextBlobTest, LaysOutByAdvanceAndBoundsTheInk) {
  Paint paint = SansPaint(20);
  base::RefPtr<TextBlob> blob = TextBlob::MakeFromText("Hi", 2, paint);
  ASSERT_TRUE(blob);
  ASSERT_EQ(blob->runs().size(), 1u);
  const TextBlob::Run& run = blob->runs()[0];
  EXPECT_EQ(run.positions[0].x, 0);
  float advance = MeasureText("H", 1, paint);
  EXPECT_FLOAT_EQ(run.positions[1].x, advance);
  EXPECT_FLOAT_EQ(MeasureText("Hi", 2, paint), advance + MeasureText("i", 1, paint));

  // Scale-x stretches the advance; the blob's bounds hold every drawn pixel.
  Paint wide = paint;
  wide.SetTextScaleX(2);
  EXPECT_FLOAT_EQ(MeasureText("H", 1, wide), 2 * advance);
  Bitmap bitmap = WhiteBitmap(80, 40);
  RasterCanvas canvas(&bitmap);
  canvas.DrawTextBlob(blob.get(), 10, 30, paint);
  IRect bounds = blob->bounds().MakeOffset(10, 30).RoundOut();
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      if (bitmap.GetRow32(y)[x] != 0xffffffff) {
        EXPECT_TRUE(bounds.Contains(IRect::MakeXYWH(x, y, 1, 1))) << x << "," << y;
      }
    }
  }
  EXPECT_GT(Ink(bitmap), 0);

  EXPECT_EQ(TextBlob::MakeFromText("", 0, paint), nullptr);
  TextBlob::Run mismatched;
  mismatched.glyphs = {1, 2};
  mismatched.positions = {{0, 0}};
  std::vector<TextBlob::Run> runs;
  runs.push_back(mismatched);
  EXPECT_EQ(TextBlob::Make(std::move(runs)), nullptr);
}

TEST(RasterGoldenTest, LineOfText) {
  Bitmap bitmap = WhiteBitmap(200, 28);
  RasterCanvas canvas(&bitmap);
  Paint paint = SansPaint(16);
  paint.SetColor(0xff202080);
  const char text[] = "Kiln draws text: 0.25";
  canvas.DrawText(text, std::strlen(text), 4, 20, paint);
  EXPECT_TRUE(MatchesGolden(bitmap, "text_line", 2));
}

TEST(RasterTextTest, QuarterPixelPositionsGiveDistinctMasks) {
  Paint paint = SansPaint(16);
  auto draw_at = [&](float x) {
    Bitmap bitmap = WhiteBitmap(40, 24);
    RasterCanvas canvas(&bitmap);
    canvas.DrawText("o", 1, x, 18, paint);
    return bitmap;
  };
  Bitmap at_10 = draw_at(10.0f), at_10_25 = draw_at(10.25f), at_11 = draw_at(11.0f);
  EXPECT_FALSE(SamePixels(at_10, at_10_25));
  // A whole pixel further gives the same mask one pixel to the right.
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x + 1 < 40; ++x) {
      ASSERT_EQ(at_10.GetRow32(y)[x], at_11.GetRow32(y)[x + 1]) << x << "," << y;
    }
  }
  // Positions snap to the nearest quarter.
  int32_t pixel;
  uint8_t phase;
  struct {
    float x;
    int32_t pixel;
    uint8_t phase;
  } snaps[] = {{10.0f, 10, 0}, {10.25f, 10, 1}, {10.6f, 10, 2}, {10.9f, 11, 0}, {-0.25f, -1, 3}};
  for (const auto& s : snaps) {
    SnapGlyphX(s.x, &pixel, &phase);
    EXPECT_EQ(pixel, s.pixel) << s.x;
    EXPECT_EQ(phase, s.phase) << s.x;
  }
}

TEST(RasterTextTest, FakeBoldSkewAndClipChangeTheInk) {
  Paint paint = SansPaint(18);
  auto ink_of = [&](const Paint& p, bool clip) {
    Bitmap bitmap = WhiteBitmap(120, 30);
    RasterCanvas canvas(&bitmap);
    if (clip) canvas.ClipRect(Rect::MakeWH(16, 30));
    canvas.DrawText("Hello", 5, 2, 22, p);
    return Ink(bitmap);
  };
  int64_t plain = ink_of(paint, false);
  Paint bold = paint;
  bold.SetFakeBoldText(true);
  EXPECT_GT(ink_of(bold, false), plain * 11 / 10);
  Paint skewed = paint;
  skewed.SetTextSkewX(-0.5f);
  EXPECT_NE(ink_of(skewed, false), plain);
  EXPECT_LT(ink_of(paint, true), plain / 2);
  Paint transparent = paint;
  transparent.SetAlpha(0);
  EXPECT_EQ(ink_of(transparent, false), 0);
}

TEST(PictureTextTest, TextSurvivesRecordingAndTheFormat) {
  Paint paint = SansPaint(14);
  paint.SetColor(0xff108030);
  paint.SetFakeBoldText(true);
  PictureRecorder recorder;
  Canvas* recording = recorder.BeginRecording(Rect::MakeWH(120, 40));
  recording->DrawText("Text", 4, 5, 16, paint);
  Point positions[] = {{5, 34}, {20, 30}, {35, 34}};
  recording->DrawPosText("abc", 3, positions, paint);
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->op_count(), 2u);

  Bitmap direct = WhiteBitmap(120, 40);
  {
    RasterCanvas canvas(&direct);
    canvas.DrawText("Text", 4, 5, 16, paint);
    canvas.DrawPosText("abc", 3, positions, paint);
  }
  Bitmap played = WhiteBitmap(120, 40);
  {
    RasterCanvas canvas(&played);
    picture->Playback(&canvas);
  }
  EXPECT_TRUE(SamePixels(direct, played));

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SerializePicture(*picture, {}, &bytes));
  std::string error;
  base::RefPtr<Picture> back = DeserializePicture(bytes.data(), bytes.size(), {}, &error);
  ASSERT_TRUE(back) << error;
  Bitmap replayed = WhiteBitmap(120, 40);
  {
    RasterCanvas canvas(&replayed);
    back->Playback(&canvas);
  }
  EXPECT_TRUE(SamePixels(direct, replayed));

  // Every truncation is refused with a reason, never a crash.
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    EXPECT_EQ(DeserializePicture(bytes.data(), cut, {}, &error), nullptr) << cut;
  }
}

}  // namespace
}  // namespace gfx2d
