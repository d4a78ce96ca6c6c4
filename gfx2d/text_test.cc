#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <cstring>

#include "base/files/system_library.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/internal/glyph_cache.h"
#include "gfx2d/picture.h"
#include "gfx2d/picture_format.h"
#include "gfx2d/raster_canvas.h"
#include "gfx2d/test/golden_image.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/text_encoding.h"
#include "gfx2d/typeface.h"
#include "win/desktop/font_service.h"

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

// The first 256 code points are answered from what the face looked up before: a second lookup,
// a missing glyph among them and the first code point past them all give what the first gave.
TEST(FontServiceTest, RepeatedGlyphLookupsAnswerAsTheFirst) {
  win::FontMatch match;
  ASSERT_TRUE(win::MatchFont({"DejaVu Sans", 400, false}, &match));
  std::shared_ptr<win::FontFace> face = win::FontFace::Open(match.path, match.index);
  ASSERT_NE(face, nullptr);
  struct Case {
    uint32_t code_point;
    bool present;
  };
  const Case kCases[] = {{0x01, false}, {' ', true},   {'A', true},    {0xE9, true},
                         {0xFF, true},  {0x100, true}, {0xFB01, true}, {0x10FFFD, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code_point);
    const uint16_t first = face->GlyphForCodePoint(c.code_point);
    EXPECT_EQ(first != 0, c.present);
    EXPECT_EQ(face->GlyphForCodePoint(c.code_point), first);
  }
  EXPECT_NE(face->GlyphForCodePoint('A'), face->GlyphForCodePoint('B'));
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
  } snaps[] = {{10.0f, 10, 0},  {10.25f, 10, 1},  {10.6f, 10, 2}, {10.9f, 11, 0},
               {-0.25f, -1, 3}, {-10.6f, -11, 2}, {-0.1f, 0, 0},  {1e8f, 100000000, 0}};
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

// Glyphs that overlap in one blob add their coverage, saturating, and the sum is blended once:
// black on white, a glyph drawn twice at one place darkens each pixel by twice its coverage.
// The glyph's rows are summed many values at a time and then one by one.
void ExpectOverlappingGlyphsAddUp(float size) {
  Paint paint = SansPaint(size);
  paint.SetColor(kColorBlack);
  auto draw = [&](const char* text, size_t count) {
    Bitmap bitmap = WhiteBitmap(60, 50);
    RasterCanvas canvas(&bitmap);
    const Point positions[] = {{4.25f, 40}, {4.25f, 40}};
    canvas.DrawTextBlob(TextBlob::MakeFromPosText(text, count, positions, paint).get(), 0, 0,
                        paint);
    return bitmap;
  };
  Bitmap once = draw("W", 1), twice = draw("WW", 2);
  int partly_covered = 0;
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 60; ++x) {
      const int coverage = 255 - static_cast<int>(once.GetRow32(y)[x] & 0xff);
      partly_covered += coverage > 0 && coverage < 128;
      const uint32_t want = static_cast<uint32_t>(255 - std::min(255, 2 * coverage));
      ASSERT_EQ(twice.GetRow32(y)[x], 0xff000000u | want * 0x010101u) << x << "," << y;
    }
  }
  EXPECT_GT(partly_covered, 10);
}

// At these sizes the glyph is from under 32 to over 40 pixels wide.
TEST(RasterTextTest, OverlappingGlyphsAddTheirCoverageUpToFull) {
  for (float size : {36.0f, 40.0f, 44.0f, 48.0f}) {
    SCOPED_TRACE(size);
    ExpectOverlappingGlyphsAddUp(size);
  }
}

// Shaping follows the face's own rules: "fi" becomes the ligature glyph, and a combining accent
// is placed over its base rather than after it, in plain and in positioned text.
TEST(TextShapingTest, LigaturesAndCombiningMarks) {
  Paint paint = SansPaint(20);
  base::RefPtr<Typeface> face = paint.typeface();
  ASSERT_TRUE(face);
  base::RefPtr<TextBlob> ligature = TextBlob::MakeFromText("fi", 2, paint);
  ASSERT_TRUE(ligature);
  ASSERT_EQ(ligature->runs()[0].glyphs.size(), 1u);
  EXPECT_EQ(ligature->runs()[0].glyphs[0], face->face().GlyphForCodePoint(0xFB01));
  EXPECT_FLOAT_EQ(MeasureText("fi", 2, paint), MeasureText("\xEF\xAC\x81", 3, paint));

  const char accented[] = "X\xCC\x81";  // X, combining acute (no precomposed form)
  base::RefPtr<TextBlob> marked = TextBlob::MakeFromText(accented, 3, paint);
  ASSERT_TRUE(marked);
  const TextBlob::Run& run = marked->runs()[0];
  ASSERT_EQ(run.glyphs.size(), 2u);
  // The face's anchors put the accent over the capital: inside its advance, raised above the
  // height a lower-case base gives it.
  const float x_advance = MeasureText("X", 1, paint);
  EXPECT_GT(run.positions[1].x, 0);
  EXPECT_LT(run.positions[1].x, x_advance);
  EXPECT_LT(run.positions[1].y, -2);
  base::RefPtr<TextBlob> lower = TextBlob::MakeFromText("x\xCC\x81", 3, paint);
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->runs()[0].positions[1].y, 0);
  EXPECT_FLOAT_EQ(MeasureText(accented, 3, paint), x_advance);
  // A base and mark with a precomposed form become that one glyph.
  base::RefPtr<TextBlob> composed = TextBlob::MakeFromText("e\xCC\x81", 3, paint);
  ASSERT_TRUE(composed);
  EXPECT_EQ(composed->runs()[0].glyphs,
            (std::vector<uint16_t>{face->face().GlyphForCodePoint(0xE9)}));

  // Positioned text: each glyph goes to its own character's position, marks with their base.
  const Point positions[] = {{10, 30}, {60, 30}};
  base::RefPtr<TextBlob> placed = TextBlob::MakeFromPosText(accented, 3, positions, paint);
  ASSERT_TRUE(placed);
  const TextBlob::Run& placed_run = placed->runs()[0];
  EXPECT_EQ(placed_run.positions[0], (Point{10, 30}));
  EXPECT_FLOAT_EQ(placed_run.positions[1].x, 10 + run.positions[1].x);
  EXPECT_FLOAT_EQ(placed_run.positions[1].y, 30 + run.positions[1].y);

  // Glyph IDs are drawn as given, one per ID.
  Paint by_id = paint;
  by_id.SetTextEncoding(TextEncoding::kGlyphId);
  const uint16_t ids[] = {face->face().GlyphForCodePoint('f'), face->face().GlyphForCodePoint('i')};
  base::RefPtr<TextBlob> unshaped = TextBlob::MakeFromText(ids, sizeof(ids), by_id);
  ASSERT_TRUE(unshaped);
  EXPECT_EQ(unshaped->runs()[0].glyphs, (std::vector<uint16_t>{ids[0], ids[1]}));
}

// Shapes two texts with the shaping library refused, then ends the process: 0 when every glyph
// went where the advances before it put it.
[[noreturn]] void ShapeWithoutTheLibraryAndExit() {
  base::RefuseSystemLibraryForTesting("libharfbuzz.so.0");
  Paint paint = SansPaint(20);
  base::RefPtr<Typeface> face = paint.typeface();
  base::RefPtr<TextBlob> ligature = TextBlob::MakeFromText("fi", 2, paint);
  base::RefPtr<TextBlob> marked = TextBlob::MakeFromText("X\xCC\x81", 3, paint);
  bool placed = face && ligature && marked;
  if (placed) {
    const TextBlob::Run& pair = ligature->runs()[0];
    const TextBlob::Run& mark = marked->runs()[0];
    const std::vector<uint16_t> letters = {face->face().GlyphForCodePoint('f'),
                                           face->face().GlyphForCodePoint('i')};
    const float f_advance = MeasureText("f", 1, paint);
    placed = pair.glyphs == letters && pair.positions[1].x == f_advance &&
             MeasureText("fi", 2, paint) == f_advance + MeasureText("i", 1, paint) &&
             mark.glyphs.size() == 2 && mark.positions[1].x == MeasureText("X", 1, paint) &&
             mark.positions[1].y == 0;
  }
  fprintf(stderr, "placed by advance: %d\n", placed);
  _exit(placed ? 0 : 1);
}

// Without the shaping library text still lays out: one glyph per character, each at the pen
// position the advances before it give, so a ligature stays two glyphs and a mark follows its
// base. (In a child of its own: the library is loaded once per process.)
TEST(TextShapingTest, WithoutTheShapingLibraryGlyphsArePlacedByTheirAdvances) {
  EXPECT_EXIT(ShapeWithoutTheLibraryAndExit(), testing::ExitedWithCode(0), "placed by advance: 1");
}

TEST(RasterGoldenTest, ShapedText) {
  Bitmap bitmap = WhiteBitmap(220, 30);
  RasterCanvas canvas(&bitmap);
  Paint paint = SansPaint(18);
  paint.SetColor(0xff103050);
  // Ligatures (fi, fl) and combining marks over their bases (acute, diaeresis, tilde, ring).
  const char text[] = "fine flow e\xCC\x81 X\xCC\x81 x\xCC\x81 W\xCC\x83";
  canvas.DrawText(text, std::strlen(text), 4, 22, paint);
  EXPECT_TRUE(MatchesGolden(bitmap, "shaped_text", 2));
}

// The ink of one row, as the first and last inked columns (-1 for none).
std::pair<int32_t, int32_t> InkedColumns(const Bitmap& bitmap, int32_t y) {
  int32_t first = -1, last = -1;
  for (int32_t x = 0; x < bitmap.width(); ++x) {
    if ((bitmap.GetRow32(y)[x] & 0xff) < 128) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first, last};
}

TEST(RasterTextTest, StrokedTextDrawsTheOutline) {
  // A tall I: filled, the middle of its stem is ink; stroked, only the stem's edges are.
  Paint fill = SansPaint(80);
  fill.SetColor(kColorBlack);
  Paint stroke = fill;
  stroke.SetStyle(Paint::Style::kStroke);
  stroke.SetStrokeWidth(2);
  Paint both = stroke;
  both.SetStyle(Paint::Style::kStrokeAndFill);
  auto draw = [](const Paint& p) {
    Bitmap bitmap = WhiteBitmap(60, 100);
    RasterCanvas canvas(&bitmap);
    canvas.DrawText("I", 1, 20, 90, p);
    return bitmap;
  };
  const Bitmap filled = draw(fill), stroked = draw(stroke), stroked_and_filled = draw(both);
  const auto [left, right] = InkedColumns(filled, 60);
  ASSERT_GT(right - left, 6);  // the stem
  const int32_t middle = (left + right) / 2;
  EXPECT_EQ(filled.GetColor(middle, 60) & 0xff, 0u);
  EXPECT_EQ(stroked.GetColor(middle, 60), 0xffffffffu);
  EXPECT_EQ(stroked_and_filled.GetColor(middle, 60) & 0xff, 0u);
  // The stroke straddles the outline: it reaches a pixel past the filled stem on each side.
  const auto [stroke_left, stroke_right] = InkedColumns(stroked, 60);
  EXPECT_LT(stroke_left, left);
  EXPECT_GT(stroke_right, right);
  EXPECT_EQ(InkedColumns(stroked_and_filled, 60), (std::pair{stroke_left, stroke_right}));
  // A stroke reaching past the glyphs' bounds is not rejected with them: text whose bounds lie
  // wholly above the canvas still shows the part of its wide stroke that reaches in.
  Paint wide = SansPaint(20);
  wide.SetColor(kColorBlack);
  wide.SetStyle(Paint::Style::kStroke);
  wide.SetStrokeWidth(200);
  base::RefPtr<TextBlob> blob = TextBlob::MakeFromText("I", 1, wide);
  ASSERT_TRUE(blob);
  ASSERT_LT(blob->bounds().bottom - 60, 0);
  Bitmap reached = WhiteBitmap(60, 100);
  RasterCanvas canvas(&reached);
  canvas.DrawTextBlob(blob.get(), 20, -60, wide);
  EXPECT_GE(InkedColumns(reached, 10).first, 0);
}

TEST(RasterTextTest, PerspectiveProjectsTheGlyphOutlines) {
  // A keystone projection that shrinks what lies further down: the stem of an I must narrow
  // towards its foot, as its outline projected point by point does.
  Paint paint = SansPaint(90);
  paint.SetColor(kColorBlack);
  Bitmap bitmap = WhiteBitmap(80, 100);
  RasterCanvas canvas(&bitmap);
  canvas.Concat(Matrix::MakeAll(1, 0, 0, 0, 1, 0, 0, 0.012f, 1));
  canvas.DrawText("I", 1, 20, 90, paint);
  int32_t top = -1, bottom = -1;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    if (InkedColumns(bitmap, y).first >= 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  ASSERT_GT(bottom - top, 20);
  const auto [top_left, top_right] = InkedColumns(bitmap, top + 2);
  const auto [foot_left, foot_right] = InkedColumns(bitmap, bottom - 2);
  EXPECT_GT(top_right - top_left, foot_right - foot_left + 1);
  // The ink lies where the projected outline does.
  Bitmap by_path = WhiteBitmap(80, 100);
  RasterCanvas path_canvas(&by_path);
  path_canvas.Concat(canvas.GetTotalMatrix());
  base::RefPtr<TextBlob> blob = TextBlob::MakeFromText("I", 1, paint);
  path_canvas.DrawPath(TextBlobOutlines(*blob, 20, 90), paint);
  EXPECT_TRUE(SamePixels(bitmap, by_path));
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
