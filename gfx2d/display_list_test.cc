/*
 * Checks how paint ops are recorded, paired, culled, played in bands, measured and searched for
 * images. A typical test appends ops to a list from MakeList, calls Finalize, then plays it onto
 * one of two targets: a canvas that logs rectangles and clip calls, for questions of order and
 * save counts, or a bitmap whose pixels are read back. Indexes given to op, paired_op and
 * visual_rects are recording positions, and end ops take a position too. The band tests share
 * TallPage, PlayedInBands and DifferingRows to compare banded playback with whole playback.
 */
#include "gfx2d/display_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "gfx2d/image_filter.h"
#include "gfx2d/raster_canvas.h"
#include "gfx2d/shader.h"
#include "gfx2d/text_blob.h"

namespace gfx2d {
namespace {

// Logs what reaches it: drawn rectangles by their left edge, and clip calls by kind.
class LoggingCanvas : public NoDrawCanvas {
 public:
  // Large enough to hold the rectangles the tests record, so a missing one was culled by a clip
  // and not by the canvas's edge.
  LoggingCanvas() : NoDrawCanvas(1000, 1000) {}
  std::vector<float> drawn;
  int rect_clips = 0, rrect_clips = 0, max_saves = 1;

 protected:
  // Runs before the new save is counted, hence the + 1. The maximum keeps a trace of saves that
  // playback has undone by the time a test looks.
  void WillSave() override { max_saves = std::max(max_saves, GetSaveCount() + 1); }
  // Logs the rectangle as it was drawn, before the matrix: under a scale of 2 a left edge of 80 is
  // still logged as 80.
  void OnDrawRect(const Rect& r, const Paint&) override { drawn.push_back(r.left); }
  void OnClipRect(const Rect& r, ClipOp op, bool aa) override {
    ++rect_clips;
    // Passed on so that the base class still narrows its clip, which playback reads to cull.
    NoDrawCanvas::OnClipRect(r, op, aa);
  }
  void OnClipRRect(const RoundedRectangle& r, ClipOp op, bool aa) override {
    ++rrect_clips;
    NoDrawCanvas::OnClipRRect(r, op, aa);
  }
};

// One opaque green rectangle that fills its own recording bounds. Its left edge is what identifies
// it in LoggingCanvas::drawn.
base::RefPtr<Picture> RectPicture(const IntRect& r) {
  PictureRecorder recorder;
  recorder.BeginRecording(r.ToRect())->DrawRect(r.ToRect(), Paint(0xff00ff00));
  return recorder.FinishRecordingAsPicture();
}

base::RefPtr<DisplayList> MakeList() { return base::MakeRefCounted<DisplayList>(); }

// Positions here are 0 for the clip's begin, 1 and 2 for the drawings and 3 for the end. The two
// refused calls to AppendEnd append nothing, so they take no position.
TEST(DisplayListTest, UsageExampleAndPairedRanges) {
  base::RefPtr<DisplayList> list = MakeList();
  list->AppendBegin<ClipBeginOp>(IntRect{0, 0, 50, 50}, IntRect{0, 0, 50, 50},
                                 std::vector<RoundedRectangle>{}, false);
  list->AppendDrawing(RectPicture({10, 10, 20, 20}), IntRect{10, 10, 20, 20});
  list->AppendDrawing(RectPicture({60, 60, 5, 5}), IntRect{60, 60, 5, 5});  // grows the range
  EXPECT_FALSE(list->AppendEnd(PaintOpKind::kTransformEnd));  // not the open range's end
  EXPECT_TRUE(list->AppendEnd(PaintOpKind::kClipEnd));
  EXPECT_FALSE(list->AppendEnd(PaintOpKind::kClipEnd));  // nothing open
  // Must come before Finalize, which otherwise frees the rectangles read below.
  list->set_retain_visual_rects(true);
  list->Finalize();
  // The begin's 50 x 50 united with the drawing at 60 that is 5 wide reaches 60 + 5 = 65 on both
  // axes.
  EXPECT_EQ(list->visual_rects()[0], (IntRect{0, 0, 65, 65}));
  EXPECT_EQ(list->visual_rects()[3], list->visual_rects()[0]);  // the end takes its begin's
  EXPECT_EQ(list->paired_op(3), 0);
  EXPECT_EQ(list->paired_op(0), 3);

  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(100, 100)));
  RasterCanvas canvas(&bitmap);
  list->Play(&canvas, nullptr);
  // Pixel (15, 15) lies in the first drawing, which covers 10 to 30, and inside the clip.
  EXPECT_EQ(bitmap.GetRow32(15)[15], 0xff00ff00u);
  EXPECT_EQ(bitmap.GetRow32(62)[62], 0u);  // outside the 50 x 50 clip
  EXPECT_EQ(canvas.GetSaveCount(), 1);
}

TEST(DisplayListTest, FinalizeDropsTheRectanglesUnlessRetained) {
  base::RefPtr<DisplayList> list = MakeList();
  list->AppendDrawing(RectPicture({0, 0, 5, 5}), IntRect{0, 0, 5, 5});
  list->Finalize();
  EXPECT_TRUE(list->visual_rects().empty());
  EXPECT_EQ(list->op_index().count(), 1u);
}

// Plays ops directly through PlayPaintOp, without a list, so nothing closes a begin op unless the
// test plays its end.
TEST(DisplayListTest, FilterEndRestoresTwiceAndClipBeginUsesRectClipsForPlainRects) {
  LoggingCanvas canvas;
  FilterBeginOp filter({FilterOperation::MakeBlur(2)}, FloatRect{0, 0, 10, 10}, {3, 4});
  PlayPaintOp(filter, &canvas, nullptr);
  // The count starts at 1 and the filter's begin adds two saves, which its single end op must both
  // undo.
  EXPECT_EQ(canvas.GetSaveCount(), 3);
  EXPECT_EQ(canvas.GetTotalMatrix(), Matrix());  // translated there and back
  EndPaintOp end(PaintOpKind::kFilterEnd);
  PlayPaintOp(end, &canvas, nullptr);
  EXPECT_EQ(canvas.GetSaveCount(), 1);

  ClipBeginOp clip(IntRect{0, 0, 100, 100},
                   {RoundedRectangle::MakeRect(Rect::MakeWH(50, 50)),
                    RoundedRectangle::MakeRectXY(Rect::MakeWH(10, 10), 0, 2)},
                   true);
  PlayPaintOp(clip, &canvas, nullptr);
  // One call for the clip's own rectangle and one for each entry of the vector. The second entry
  // has radii 0 and 2, and a corner with one radius of 0 is square, so it counts as a plain
  // rectangle.
  EXPECT_EQ(canvas.rect_clips, 3);
  EXPECT_EQ(canvas.rrect_clips, 0);

  EndPaintOp unknown(static_cast<PaintOpKind>(13));
  PlayPaintOp(unknown, &canvas, nullptr);  // skipped
  EndPaintOp negative(static_cast<PaintOpKind>(-1));
  PlayPaintOp(negative, &canvas, nullptr);
  // The clip's save is still open on top of the initial 1. Had either odd kind acted as an end op,
  // the count would have dropped.
  EXPECT_EQ(canvas.GetSaveCount(), 2);
}

class AbortAtOnce : public PlaybackAbortCallback {
 public:
  // Playback asks after each op it plays, not before, so even this answer lets the first op
  // through.
  bool ShouldAbort() override { return true; }
};

// The op that gets through is the transform's begin, whose save has no end op to close it. Only
// the restore after the playback loop brings the count and the matrix back.
TEST(DisplayListTest, AnImmediateAbortPlaysOneOpAndKeepsTheSaveCount) {
  base::RefPtr<DisplayList> list = MakeList();
  list->AppendBegin<TransformBeginOp>(IntRect{0, 0, 100, 100}, Matrix44::MakeTranslate(5, 0, 0),
                                      0x80);
  list->AppendDrawing(RectPicture({0, 0, 5, 5}), IntRect{0, 0, 5, 5});
  list->AppendEnd(PaintOpKind::kTransformEnd);
  list->Finalize();
  LoggingCanvas canvas;
  AbortAtOnce abort;
  list->Play(&canvas, &abort);
  EXPECT_EQ(canvas.max_saves, 2);       // the begin's save was made ...
  EXPECT_EQ(canvas.GetSaveCount(), 1);  // ... and undone
  EXPECT_TRUE(canvas.drawn.empty());
  EXPECT_EQ(canvas.GetTotalMatrix(), Matrix());
}

// Positions 0 to 4 are the loose drawings, 5 is the clip's begin, 6 its content and 7 its end. The
// clip of 100 x 100 leaves out positions 0 and 3, at 500 and 900.
TEST(DisplayListTest, CulledPlayKeepsRecordingOrderAndPairsEnds) {
  base::RefPtr<DisplayList> list = MakeList();
  std::vector<IntRect> rects = {
      {500, 0, 10, 10}, {0, 0, 10, 10}, {20, 20, 10, 10}, {900, 900, 10, 10}, {5, 5, 10, 10}};
  for (const IntRect& r : rects) list->AppendDrawing(RectPicture(r), r);
  // A clip range recorded with no rectangle of its own: it takes its content's.
  list->AppendBegin<ClipBeginOp>(IntRect{}, IntRect{0, 0, 1000, 1000},
                                 std::vector<RoundedRectangle>{}, false);
  // Grows the begin's empty rectangle to {30, 0, 5, 5}. Without that the search would skip the
  // begin and end, and this drawing would play without its clip.
  list->AppendDrawing(RectPicture({30, 0, 5, 5}), IntRect{30, 0, 5, 5});
  list->AppendEnd(PaintOpKind::kClipEnd);
  list->Finalize();
  LoggingCanvas canvas;
  canvas.ClipRect(Rect::MakeWH(100, 100));
  list->Play(&canvas, nullptr);
  // The edge 20 comes before 5 because it was recorded earlier: the search must return positions
  // in recording order, whatever the index's own layout.
  EXPECT_EQ(canvas.drawn, (std::vector<float>{0, 20, 5, 30}));
  EXPECT_EQ(canvas.rect_clips, 2);  // our clip and the range's
  EXPECT_EQ(canvas.GetSaveCount(), 1);

  LoggingCanvas empty;
  // Left and right are equal, so the clip has no area and playback returns before it searches.
  empty.ClipRect(Rect::MakeLTRB(5, 5, 5, 50));
  list->Play(&empty, nullptr);
  EXPECT_TRUE(empty.drawn.empty());
}

// The target clips in device pixels, before the scale is applied, while culling happens in the
// list's own units. At scale 2 a target of 100 leaves 50 units, short of the drawing at 80, and a
// target of 200 leaves 100 units, which holds it.
TEST(DisplayListTest, PlayScaledClipsToTheTargetUnlessItHasNoWidth) {
  base::RefPtr<DisplayList> list = MakeList();
  list->AppendDrawing(RectPicture({80, 80, 10, 10}), IntRect{80, 80, 10, 10});
  list->Finalize();
  LoggingCanvas unclipped;
  // A zero width or height means no clip at all, not an empty one, so the height of 50 is ignored
  // too.
  list->PlayScaled(&unclipped, {0, 0, 0, 50}, 2);
  EXPECT_EQ(unclipped.drawn, std::vector<float>{80});
  EXPECT_EQ(unclipped.GetSaveCount(), 1);
  LoggingCanvas clipped;
  list->PlayScaled(&clipped, {0, 0, 100, 100}, 2);  // the rectangle lands at 160: outside
  EXPECT_TRUE(clipped.drawn.empty());
  LoggingCanvas inside;
  list->PlayScaled(&inside, {0, 0, 200, 200}, 2);
  EXPECT_EQ(inside.drawn, std::vector<float>{80});
}

// Both transforms are recorded with 0x80 as their mask; playback works out the real mask and
// writes it into the op. The ops are at positions 0 and 2 because the ends take 1 and 3.
TEST(DisplayListTest, AStaleTransformMaskIsStoredBack) {
  base::RefPtr<DisplayList> list = MakeList();
  list->AppendBegin<TransformBeginOp>(IntRect{0, 0, 10, 10}, Matrix44::MakeScale(2, 2, 1), 0x80);
  list->AppendEnd(PaintOpKind::kTransformEnd);
  list->AppendBegin<TransformBeginOp>(IntRect{0, 0, 10, 10}, Matrix44(), 0x80);
  list->AppendEnd(PaintOpKind::kTransformEnd);
  list->Finalize();
  LoggingCanvas canvas;
  list->Play(&canvas, nullptr);
  auto* scale = static_cast<TransformBeginOp*>(list->op(0));
  auto* identity = static_cast<TransformBeginOp*>(list->op(2));
  EXPECT_EQ(scale->type_mask, Matrix::kScaleMask);
  EXPECT_EQ(identity->type_mask, 0);  // identity: saved, nothing concatenated
  EXPECT_EQ(canvas.GetSaveCount(), 1);
  // The stored mask is what the second playback reads: a wrong one is taken as it stands.
  scale->type_mask = 0;
  LoggingCanvas second;
  // Only the begin is played, so its save stays open and the matrix can be read. The mask of 0
  // makes the op skip its scale, though the transform itself still holds it.
  PlayPaintOp(*scale, &second, nullptr);
  EXPECT_EQ(second.GetTotalMatrix(), Matrix());
}

// The estimate is a fixed 320 bytes, the op store, and what ops hold outside the store: pictures,
// rounded rectangles and filter operations.
TEST(DisplayListTest, MemoryEstimate) {
  base::RefPtr<DisplayList> empty = MakeList();
  EXPECT_EQ(empty->ApproximateMemoryUsage(), 320 + empty->op_store().MemoryUsage());

  base::RefPtr<DisplayList> list = MakeList();
  base::RefPtr<Picture> picture = RectPicture({0, 0, 5, 5});
  // Read before the move below, which leaves the local reference empty.
  size_t picture_bytes = picture->ApproximateBytesUsed();
  list->AppendDrawing(std::move(picture), IntRect{0, 0, 5, 5});
  EXPECT_FALSE(picture);  // the op took the reference over
  std::vector<RoundedRectangle> rounded(3);
  list->AppendBegin<ClipBeginOp>(IntRect{0, 0, 5, 5}, IntRect{0, 0, 5, 5}, rounded, false);
  list->AppendEnd(PaintOpKind::kClipEnd);
  list->AppendBegin<FilterBeginOp>(IntRect{0, 0, 5, 5},
                                   std::vector<FilterOperation>(2, FilterOperation::MakeBlur(1)),
                                   FloatRect{0, 0, 5, 5}, Point{0, 0});
  list->AppendEnd(PaintOpKind::kFilterEnd);
  auto* clip = static_cast<ClipBeginOp*>(list->op(1));
  // The factors 52 and 144 are the sizes of RoundedRectangle and FilterOperation, so a change to
  // the fields of either type can change them here. Rounded rectangles are counted by the vector's
  // capacity and not its size, which is why the capacity is read from the op itself.
  EXPECT_EQ(list->ApproximateMemoryUsage(), 320 + list->op_store().MemoryUsage() + picture_bytes +
                                                clip->rounded_clip_rects.capacity() * 52 + 2 * 144);
}

// A tall page of what draws per pixel: a canvas colour, backgrounds, gradients at fractional
// places, text, an antialiased rectangle clip, a scaled and translated piece, translucent layers
// with a blend mode, list clips and a list transform; each piece a few rows from the next, so
// that bands cut through all of them.
base::RefPtr<DisplayList> TallPage(int32_t width, int32_t height) {
  base::RefPtr<DisplayList> list = MakeList();
  PictureRecorder canvas_colour;
  canvas_colour.BeginRecording(Rect::MakeWH(width, height))
      ->DrawRect(Rect::MakeWH(width, height), Paint(0xffffffff));
  list->AppendDrawing(canvas_colour.FinishRecordingAsPicture(), IntRect{0, 0, width, height});
  Paint text;
  text.SetTypeface(Typeface::MakeFromName("DejaVu Sans", {}));
  text.SetTextSize(15);
  text.SetAntiAlias(true);
  text.SetColor(0xff202020);
  const Color colors[] = {0xffff0000, 0x8000ff00, 0xff0000ff};
  // Boxes are 33 rows high and start 37 rows apart, leaving 4 rows between them. A height of 420
  // gives 11 boxes (i from 0 to 10), a height of 4000 gives 107.
  for (int32_t top = 3, i = 0; top + 40 < height; top += 37, ++i) {
    const IntRect box{10 + i % 3, top, width - 20, 33};
    if (i % 4 == 1) {
      list->AppendBegin<CompositingBeginOp>(box, uint8_t{160}, BlendMode::kMultiply, nullptr,
                                            nullptr, true);
    }
    if (i % 5 == 2) {
      // Cuts 3 rows off the top of the box and 4 off the bottom. The drawing appended inside later
      // grows this op's recorded rectangle to the whole box, but not the clip it applies.
      list->AppendBegin<ClipBeginOp>(IntRect{box.x, top + 3, box.width, 26},
                                     IntRect{box.x, top + 3, box.width, 26},
                                     std::vector<RoundedRectangle>{}, false);
    }
    if (i % 7 == 3) {
      list->AppendBegin<TransformBeginOp>(box, Matrix44::MakeTranslate(1.5f, 0.25f, 0), 0x80);
    }
    PictureRecorder recorder;
    Canvas* c = recorder.BeginRecording(box.ToRect());
    c->DrawRect(box.ToRect(), Paint(i % 2 ? 0xffdde4f0 : 0xfff0e0d0));
    Paint gradient;
    gradient.SetShader(Shader::MakeLinearGradient({0, static_cast<float>(top)},
                                                  {0, static_cast<float>(top + 33)}, colors, {},
                                                  TileMode::kClamp));
    gradient.SetAntiAlias(true);
    c->DrawRect(Rect::MakeXYWH(box.x + 4.5f, top + 1.5f, 30.25f, 30), gradient);
    Paint radial;
    radial.SetShader(Shader::MakeTwoPointRadialGradient({box.x + 55.0f, top + 16.0f}, 2,
                                                        {box.x + 55.0f, top + 16.0f}, 16, colors,
                                                        {}, TileMode::kClamp));
    c->DrawRect(Rect::MakeXYWH(box.x + 38, top, 34, 33), radial);
    c->Save();
    // Edges at half and quarter pixels give partly covered pixels, and the rectangle drawn below
    // is wider and taller than the clip, so all four edges show.
    c->ClipRect(Rect::MakeLTRB(box.x + 80.5f, top + 4.25f, box.x + 150.5f, top + 28.75f),
                ClipOp::kIntersect, true);
    c->DrawRect(Rect::MakeXYWH(box.x + 70, top, 90, 33), Paint(0x90c02020));
    c->Restore();
    c->Save();
    c->Translate(box.x + 160.5f, top + 2.5f);
    c->Scale(1.5f, 1.25f);
    // The layer has a save of its own, so two restores follow: the first composites the layer, the
    // second drops the translation and scale.
    c->SaveLayerAlpha(nullptr, 150);
    c->DrawRect(Rect::MakeXYWH(0.3f, 0.6f, 20, 20), Paint(0xff20a040));
    c->Restore();
    c->Restore();
    const std::string words = "bands of rows " + std::to_string(i);
    // The baseline shifts by 0, 0.3 or 0.6 of a pixel from box to box, so glyphs are tried at
    // several vertical positions.
    c->DrawTextBlob(TextBlob::MakeFromText(words.data(), words.size(), text).get(), box.x + 200.5f,
                    top + 22.0f + (i % 3) * 0.3f, text);
    list->AppendDrawing(recorder.FinishRecordingAsPicture(), box);
    // Ends go in the reverse order of the begins, since AppendEnd refuses any but the innermost
    // range's end. All three ranges are open together first at i = 17 (17 % 4 = 1, 17 % 5 = 2, 17
    // % 7 = 3), which the tall page reaches and the page of 420 rows does not.
    if (i % 7 == 3) list->AppendEnd(PaintOpKind::kTransformEnd);
    if (i % 5 == 2) list->AppendEnd(PaintOpKind::kClipEnd);
    if (i % 4 == 1) list->AppendEnd(PaintOpKind::kCompositingEnd);
  }
  list->Finalize();
  return list;
}

// A negative `rows` leaves the choice to Play, 0 makes PlayInBands play the list whole, and a
// positive value forces bands of that height.
Bitmap PlayedInBands(const DisplayList& list, int32_t width, int32_t height, int32_t rows) {
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(width, height)));
  RasterCanvas canvas(&bitmap);
  if (rows < 0) {
    list.Play(&canvas, nullptr);
  } else {
    list.PlayInBands(&canvas, rows);
  }
  EXPECT_EQ(canvas.GetSaveCount(), 1);
  return bitmap;
}

// Expects bitmaps of equal size. Compares only the 4 bytes of each visible pixel, so any padding
// at the end of a row has no say.
int32_t DifferingRows(const Bitmap& a, const Bitmap& b) {
  int32_t rows = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.GetRow32(y), b.GetRow32(y), static_cast<size_t>(a.width()) * 4) != 0) {
      ++rows;
    }
  }
  return rows;
}

TEST(DisplayListTest, PlayingInBandsGivesThePixelsOfPlayingWhole) {
  constexpr int32_t kWidth = 320, kHeight = 420;
  base::RefPtr<DisplayList> list = TallPage(kWidth, kHeight);
  ASSERT_TRUE(list->plays_in_bands());
  const Bitmap whole = PlayedInBands(*list, kWidth, kHeight, 0);
  // Bands of one row, of a height that falls out of step with the boxes, of moderate height, and
  // one band taller than the page, which must end at the clip's bottom.
  for (int32_t rows : {1, 7, 64, 1000}) {
    EXPECT_EQ(DifferingRows(PlayedInBands(*list, kWidth, kHeight, rows), whole), 0) << rows;
  }
  // A canvas past the threshold takes the bands by itself, with the same pixels.
  constexpr int32_t kTall = 4000;
  // 320 x 4000 x 4 is 5,120,000 bytes, above the limit of 4,194,304. A row takes 1,280 bytes, so a
  // band of 262,144 bytes gets 204 rows and the page is played in 20 bands.
  static_assert(uint64_t{kWidth} * kTall * 4 > DisplayList::kBandedPlaybackBytes);
  base::RefPtr<DisplayList> tall = TallPage(kWidth, kTall);
  EXPECT_EQ(DifferingRows(PlayedInBands(*tall, kWidth, kTall, -1),
                          PlayedInBands(*tall, kWidth, kTall, 0)),
            0);
}

TEST(DisplayListTest, ListsWithShapesImagesOrFiltersPlayWhole) {
  // What a clip's cut may change, or what reads past it: each in a picture of its own.
  Bitmap pixels;
  ASSERT_TRUE(pixels.Allocate(ImageInfo::MakeN32Premul(4, 4)));
  base::RefPtr<Image> image = Image::MakeFromBitmap(pixels);
  Paint blurred(0xff000000);
  blurred.SetImageFilter(ImageFilter::MakeBlur(3, 3, nullptr));
  Paint stroke(0xff000000);
  stroke.SetStyle(Paint::Style::kStroke);
  stroke.SetStrokeWidth(3);
  const std::vector<std::pair<const char*, std::function<void(Canvas*)>>> kinds = {
      {"a blur", [&](Canvas* c) { c->DrawRect(Rect::MakeLTRB(5, 5, 35, 35), blurred); }},
      {"a stroke", [&](Canvas* c) { c->DrawRect(Rect::MakeLTRB(5, 5, 35, 35), stroke); }},
      {"an oval", [](Canvas* c) { c->DrawOval(Rect::MakeLTRB(5, 5, 35, 35), Paint()); }},
      {"an image", [&](Canvas* c) { c->DrawImage(image.get(), 3, 3); }},
      {"a rotation",
       [](Canvas* c) {
         c->Rotate(10);
         c->DrawRect(Rect::MakeLTRB(5, 5, 35, 35), Paint());
       }},
      {"a rounded clip",
       [](Canvas* c) {
         c->ClipRRect(RoundedRectangle::MakeRectXY(Rect::MakeLTRB(5, 5, 35, 35), 4, 4), true);
         c->DrawPaint(Paint());
       }},
  };
  for (const auto& [name, draw] : kinds) {
    PictureRecorder recorder;
    draw(recorder.BeginRecording(Rect::MakeWH(40, 40)));
    base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
    EXPECT_FALSE(picture->draws_per_pixel()) << name;
    PictureRecorder outer;  // nested in another picture
    // The outer picture only draws the inner one, so the list can refuse bands only if the answer
    // carries through the nesting.
    outer.BeginRecording(Rect::MakeWH(40, 40))->DrawPicture(picture.get());
    base::RefPtr<DisplayList> list = MakeList();
    list->AppendDrawing(outer.FinishRecordingAsPicture(), IntRect{0, 0, 40, 40});
    list->Finalize();
    EXPECT_FALSE(list->plays_in_bands()) << name;
    // Asked for bands, it plays whole.
    EXPECT_EQ(DifferingRows(PlayedInBands(*list, 40, 40, 4), PlayedInBands(*list, 40, 40, 0)), 0)
        << name;
  }
  // The counterpart of the loop: a plain rectangle does draw per pixel, so the refusals above come
  // from what each entry adds.
  EXPECT_TRUE(RectPicture({0, 0, 5, 5})->draws_per_pixel());

  base::RefPtr<DisplayList> filtered = MakeList();
  filtered->AppendBegin<FilterBeginOp>(IntRect{0, 0, 40, 40},
                                       std::vector<FilterOperation>{FilterOperation::MakeBlur(2)},
                                       FloatRect{0, 0, 40, 40}, Point{0, 0});
  filtered->AppendDrawing(RectPicture({10, 10, 20, 20}), IntRect{10, 10, 20, 20});
  filtered->AppendEnd(PaintOpKind::kFilterEnd);
  filtered->Finalize();
  EXPECT_FALSE(filtered->plays_in_bands());
  base::RefPtr<DisplayList> rotated = MakeList();
  Matrix44 rotation;
  // A single entry off the diagonal is enough: x then depends on y, which is no longer a scale and
  // translation.
  rotation.Set(0, 1, 0.2f);
  rotated->AppendBegin<TransformBeginOp>(IntRect{0, 0, 40, 40}, rotation, 0x80);
  rotated->AppendEnd(PaintOpKind::kTransformEnd);
  rotated->Finalize();
  EXPECT_FALSE(rotated->plays_in_bands());
  base::RefPtr<DisplayList> rounded = MakeList();
  // Radii of 5 make the entry more than a plain rectangle, and one such entry rules out bands for
  // the whole list.
  rounded->AppendBegin<ClipBeginOp>(
      IntRect{0, 0, 40, 40}, IntRect{0, 0, 40, 40},
      std::vector<RoundedRectangle>{RoundedRectangle::MakeRectXY(Rect::MakeWH(40, 40), 5, 5)},
      true);
  rounded->AppendEnd(PaintOpKind::kClipEnd);
  rounded->Finalize();
  EXPECT_FALSE(rounded->plays_in_bands());
}

class Generator : public ImageGenerator {
 public:
  ImageInfo info() const override { return ImageInfo::MakeN32Premul(8, 8); }
  // Allocates the 8 x 8 pixels without painting them: the gathering test looks only at where the
  // image lands.
  bool GeneratePixels(Bitmap* out) override { return out->Allocate(info()); }
};

TEST(DisplayListTest, GatherImages) {
  base::RefPtr<Image> image = Image::MakeFromGenerator(std::make_unique<Generator>());
  PictureRecorder recorder;
  recorder.BeginRecording(Rect::MakeWH(100, 100))->DrawImage(image.get(), 20, 30);
  base::RefPtr<DisplayList> list = MakeList();
  list->AppendBegin<TransformBeginOp>(IntRect{0, 0, 60, 60}, Matrix44::MakeTranslate(10, 0, 0),
                                      0x80);
  list->AppendDrawing(recorder.FinishRecordingAsPicture(), IntRect{30, 30, 8, 8});
  list->AppendEnd(PaintOpKind::kTransformEnd);
  list->Finalize();
  list->GatherImages();
  ASSERT_EQ(list->gathered_images().entries.size(), 1u);
  // The image drawn at (20, 30) moves to (30, 30) under the translation by 10. The gathered
  // rectangle is one pixel larger on every side, so 8 x 8 at 30 becomes 10 x 10 at 29.
  EXPECT_EQ(list->gathered_images().GetImageRect(image->unique_id()), (IntRect{29, 29, 10, 10}));

  // A list lying at negative coordinates gathers on a 0 x 0 canvas: nothing, without harm.
  base::RefPtr<DisplayList> negative = MakeList();
  PictureRecorder r2;
  r2.BeginRecording(Rect::MakeLTRB(-50, -50, -10, -10))->DrawImage(image.get(), -40, -40);
  negative->AppendDrawing(r2.FinishRecordingAsPicture(), IntRect{-40, -40, 8, 8});
  // Needed before GatherImages, which sizes its canvas from the index's bounds. Here right and
  // bottom are both -40 + 8 = -32, clamped to 0.
  negative->Finalize();
  negative->GatherImages();
  EXPECT_TRUE(negative->gathered_images().entries.empty());
}

}  // namespace
}  // namespace gfx2d
