/*
 * Checks the trace text of pictures, display lists and geometry mostly from the outside, by
 * searching the JSON and by replaying decoded pictures. Small helpers build one-rectangle
 * pictures, pull a string out of the JSON and render a callback into a bitmap, so that a picture
 * and its decoded copy can be compared pixel by pixel. The list tests append ops, call Finalize
 * and only then ask for a payload. The last test goes through the trace recorder to see that
 * events follow the category switches.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/trace/test/trace_test_support.h"
#include "base/trace/traced_value.h"
#include "gfx2d/display_list.h"
#include "gfx2d/picture_trace.h"
#include "gfx2d/raster_canvas.h"
#include "gfx2d/traced_geometry.h"

namespace gfx2d {
namespace {

// The cull rectangle and the drawn rectangle are independent, which lets a test give the cull
// fractional edges without changing what is drawn.
base::RefPtr<Picture> PictureOf(const Rect& cull, const Rect& rect, Color color) {
  PictureRecorder recorder;
  recorder.BeginRecording(cull)->DrawRect(rect, Paint(color));
  return recorder.FinishRecordingAsPicture();
}

std::string Json(const base::TracedValue& value) {
  std::string out;
  value.AppendAsJson(&out);
  return out;
}

// The text under "key":"..." in the JSON.
std::string StringAt(const std::string& json, const std::string& key, size_t from = 0) {
  size_t at = json.find("\"" + key + "\":\"", from);
  if (at == std::string::npos) return "";
  // Skips the key plus four characters: its two quotes, the colon and the quote that opens the
  // value. For "skp64" that is 5 + 4 = 9.
  at += key.size() + 4;
  // The value ends at the next quote, with no handling of escapes, so this suits only values that
  // hold no escaped quotes, such as Base64 text.
  return json.substr(at, json.find('"', at) - at);
}

Bitmap Render(int32_t w, int32_t h, const std::function<void(Canvas*)>& draw) {
  Bitmap bitmap;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a Bitmap.
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(w, h)));
  RasterCanvas canvas(&bitmap);
  // Both sides of a comparison start from the same opaque white, so translucent drawing blends to
  // comparable pixels.
  canvas.Clear(kColorWhite);
  draw(&canvas);
  return bitmap;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  for (int32_t y = 0; y < a.height(); ++y) {
    // Compares width times 4 bytes of each row, so padding past the last pixel does not count.
    if (std::memcmp(a.GetRow(y), b.GetRow(y), static_cast<size_t>(a.width()) * 4)) return false;
  }
  return a.width() == b.width() && a.height() == b.height();
}

TEST(PictureTraceTest, TextDecodesToAPictureThatPlaysTheSamePixels) {
  Bitmap pattern;
  ASSERT_TRUE(pattern.Allocate(ImageInfo::MakeN32Premul(4, 4)));
  for (int32_t y = 0; y < 4; ++y) {
    // A checkerboard of clear and half-transparent pixels. In 0x80000080 the colour channel equals
    // the alpha of 0x80, the largest value premultiplied pixels allow.
    for (int32_t x = 0; x < 4; ++x) pattern.GetRow32(y)[x] = (x + y) % 2 ? 0x80000080 : 0;
  }
  PictureRecorder recorder;
  Canvas* canvas = recorder.BeginRecording(Rect::MakeWH(30, 30));
  canvas->DrawRect(Rect::MakeLTRB(2, 2, 20, 12), Paint(0xffc03010));
  canvas->DrawImage(Image::MakeFromBitmap(pattern).get(), 10, 15);
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  std::string text;
  SerializePictureToText(*picture, &text);
  std::string error;
  base::RefPtr<Picture> back = DeserializePictureFromText(text, &error);
  ASSERT_TRUE(back) << error;
  // The original picture is the reference; any drawing or image transparency lost on the way
  // through text would show as a differing pixel.
  EXPECT_TRUE(SamePixels(Render(30, 30, [&](Canvas* c) { picture->Playback(c); }),
                         Render(30, 30, [&](Canvas* c) { back->Playback(c); })));
  // The space and the exclamation mark lie outside the Base64 alphabet, so decoding must fail at
  // that first stage and the message must say so.
  EXPECT_EQ(DeserializePictureFromText("not base64!", &error), nullptr);
  EXPECT_NE(error.find("Base64"), std::string::npos);
}

TEST(PictureTraceTest, ImageEncoderPicksTheCodecByAlpha) {
  TracePictureImageEncoder encoder;
  uint32_t pixels[4] = {0xff102030, 0xff405060, 0xff708090, 0xffa0b0c0};
  // The row stride of 8 is two pixels of 4 bytes. The same fully opaque pixels are encoded again
  // below, so the codec must follow the declared alpha type and not the pixel values.
  base::RefPtr<Data> jpeg =
      encoder.Encode(pixels, 8, ImageInfo::Make(2, 2, kN32ColorType, AlphaType::kOpaque));
  ASSERT_TRUE(jpeg);
  // 0xff 0xd8 is the marker that begins a JPEG stream.
  EXPECT_EQ(jpeg->bytes()[0], 0xff);
  EXPECT_EQ(jpeg->bytes()[1], 0xd8);
  base::RefPtr<Data> png = encoder.Encode(pixels, 8, ImageInfo::MakeN32Premul(2, 2));
  ASSERT_TRUE(png);
  EXPECT_EQ(std::memcmp(png->bytes(), "\x89PNG", 4), 0);
  // A negative width and an unknown colour type must each give null rather than an encoded image.
  EXPECT_EQ(encoder.Encode(pixels, 8, ImageInfo::MakeN32Premul(-2, 2)), nullptr);
  EXPECT_EQ(
      encoder.Encode(pixels, 8, ImageInfo::Make(2, 2, ColorType::kUnknown, AlphaType::kPremul)),
      nullptr);
}

TEST(DisplayListTraceTest, SnapshotWithoutOpsHoldsTheLayerRectAndThePicture) {
  base::RefPtr<DisplayList> list = base::MakeRefCounted<DisplayList>();
  list->AppendDrawing(PictureOf(Rect::MakeWH(40, 40), Rect::MakeLTRB(5, 5, 25, 15), 0xff2050a0),
                      IntRect{5, 5, 20, 10});
  list->AppendDrawing(PictureOf(Rect::MakeWH(40, 40), Rect::MakeLTRB(10, 20, 30, 30), 0xffa05020),
                      IntRect{10, 20, 20, 10});
  list->Finalize();
  std::string json = Json(*list->AsTraceArgumentPayload(false));
  // The layer is the union of the two visual rectangles: left and top 5, right max(25, 30) and
  // bottom max(15, 30), hence 25 by 25. The brace straight after it proves that no ops were
  // written.
  EXPECT_NE(json.find("\"params\":{\"layer_rect\":[5,5,25,25]}"), std::string::npos) << json;
  std::string text = StringAt(json, "skp64");
  std::string error;
  base::RefPtr<Picture> picture = DeserializePictureFromText(text, &error);
  ASSERT_TRUE(picture) << error;
  // The picture is the list moved to the layer's origin.
  Bitmap from_list = Render(25, 25, [&](Canvas* c) {
    // Repeats the shift the payload applies, so the list drawn directly lines up with the recorded
    // picture.
    c->Translate(-5, -5);
    list->Play(c, nullptr);
  });
  EXPECT_TRUE(SamePixels(from_list, Render(25, 25, [&](Canvas* c) { picture->Playback(c); })));
}

TEST(DisplayListTraceTest, OpDescriptionsInListOrder) {
  base::RefPtr<DisplayList> list = base::MakeRefCounted<DisplayList>();
  list->AppendBegin<ClipBeginOp>(
      IntRect{0, 0, 50, 50}, IntRect{0, 0, 50, 50},
      std::vector<RoundedRectangle>{RoundedRectangle::MakeRectXY(Rect::MakeWH(9, 9), 2, 3)}, false);
  list->AppendDrawing(
      PictureOf(Rect::MakeLTRB(-0.5f, 1.5f, 20.7f, 9), Rect::MakeWH(5, 5), 0xff000000),
      IntRect{1, 2, 3, 4});
  list->AppendEnd(PaintOpKind::kClipEnd);
  list->Finalize();  // visual rectangles are not retained
  std::string json = Json(*list->AsTraceArgumentPayload(true));
  // The ops were appended with non-empty visual rectangles, yet zeros are expected, which covers
  // the fallback for rectangles that were not retained.
  size_t clip = json.find("ClipBegin rect: [0,0 50x50] visual: [0,0 0x0] rounded_rect:");
  size_t drawing = json.find("\"name\":\"DrawingPaintOpItem\"");
  size_t end = json.find("ClipEnd visual: [0,0 0x0]");
  ASSERT_NE(clip, std::string::npos) << json;
  ASSERT_NE(drawing, std::string::npos) << json;
  ASSERT_NE(end, std::string::npos) << json;
  EXPECT_LT(clip, drawing);
  EXPECT_LT(drawing, end);
  EXPECT_NE(json.find("radii: [[2.000000,3.000000]"), std::string::npos) << json;
  // Cull edges truncate toward zero: -0.5 is written as 0.
  EXPECT_NE(json.find("\"cull_rect\":[0,1,21,7]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"visual_rect\":[0,0,0,0]"), std::string::npos) << json;
  // Searching from the drawing's name finds the op's own picture text, which follows the name in
  // the same dictionary.
  EXPECT_FALSE(StringAt(json, "skp64", drawing).empty());
}

TEST(TracedGeometryTest, QuadsThroughTransforms) {
  Quad unit = Quad::FromRect(Rect::MakeWH(2, 1));
  Matrix44 perspective;
  perspective.Set(3, 0, -1);  // w = 1 - x: the corners at x = 2 fall behind the eye
  struct {
    const char* name;
    Matrix44 transform;
    Quad expected;
    // For the perspective case w is 1 - 2 = -1 at x = 2. The expected corners keep x = 2 instead
    // of the -2 that dividing by w would give, and the flag reports the clipping.
    bool clipped;
  } cases[] = {
      {"identity", Matrix44(), unit, false},
      {"translate", Matrix44::MakeTranslate(3, 4, 0), Quad::FromRect(Rect::MakeXYWH(3, 4, 2, 1)),
       false},
      {"scale", Matrix44::MakeScale(2, 3, 1), Quad::FromRect(Rect::MakeWH(4, 3)), false},
      {"behind the eye", perspective, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so the check fails if MapQuad leaves the flag
    // unwritten.
    bool clipped = !c.clipped;
    EXPECT_EQ(MapQuad(c.transform, unit, &clipped), c.expected);
    EXPECT_EQ(clipped, c.clipped);
  }
  base::TracedValue value;
  TraceQuad("q", unit, &value);
  TraceIntRect("r", IntRect{1, 2, 3, 4}, &value);
  TraceSize("s", {5, 6}, &value);
  TracePoint("p", {0.5f, 1}, &value);
  TraceTransform("t", Matrix44::MakeTranslate(7, 8, 9), &value);
  // Keys come out sorted: "p" leads although "q" was written first. The matrix is written row by
  // row, so the translation 7, 8, 9 ends the first three rows, and whole floats keep a ".0" that
  // integers lack.
  EXPECT_EQ(Json(value),
            "{\"p\":[0.5,1.0],\"q\":[0.0,0.0,2.0,0.0,2.0,1.0,0.0,1.0],\"r\":[1,2,3,4],"
            "\"s\":[5,6],"
            "\"t\":[1.0,0.0,0.0,7.0,0.0,1.0,0.0,8.0,0.0,0.0,1.0,9.0,0.0,0.0,0.0,1.0]}");
}

}  // namespace
}  // namespace gfx2d

namespace gfx2d {
namespace {

class DisplayListSnapshotTest : public base::TraceRecorderTest {};

TEST_F(DisplayListSnapshotTest, RecordsAnObjectSnapshotWhenItsCategoryIsOn) {
  base::RefPtr<DisplayList> list = base::MakeRefCounted<DisplayList>();
  list->AppendDrawing(PictureOf(Rect::MakeWH(10, 10), Rect::MakeWH(4, 4), 0xff000000),
                      IntRect{0, 0, 4, 4});
  list->Finalize();
  // This call also fixes the cached category pointers while recording is off, so the next one
  // proves that a later switch is noticed.
  list->TraceSnapshot();  // both categories off: nothing
  EnableRecording(DisplayList::kSnapshotCategory);
  list->TraceSnapshot();
  std::vector<std::string> events = TakeEventsAsJson();
  // Exactly one event shows that the call made before recording left nothing behind.
  ASSERT_EQ(events.size(), 1u);
  // "O" is the trace event phase for an object snapshot.
  EXPECT_NE(events[0].find("\"ph\":\"O\""), std::string::npos) << events[0];
  EXPECT_NE(events[0].find("layer_rect"), std::string::npos) << events[0];
  EXPECT_EQ(events[0].find("\"ops\""), std::string::npos);  // the ops category is off
}

}  // namespace
}  // namespace gfx2d
