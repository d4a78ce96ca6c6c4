/*
 * Holds picture recording, playback and the byte format to three kinds of evidence: pixels drawn
 * directly, canvases that count or log what reaches them, and bytes laid out word by word. Scenes
 * go from a recorder to a picture, through SerializePicture and DeserializePicture, and back onto
 * a canvas through Playback, so the original and the copy read back can meet the same expectation.
 * HandMade bypasses the writer to reach old versions and malformed tables, so it has to stay in
 * step with the layout the reader expects. The tests share no mutable state: helpers build new
 * bitmaps, images and pictures on each call.
 */
#include "gfx2d/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gfx2d/picture_format.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_canvas.h"

namespace gfx2d {
namespace {

// EXPECT rather than ASSERT, because the ASSERT macros return void and cannot be used in a
// function that returns a value. A failed allocation is therefore reported, but the bitmap is
// still handed back.
Bitmap Blank(int w, int h) {
  Bitmap b;
  EXPECT_TRUE(b.Allocate(ImageInfo::MakeN32Premul(w, h)));
  return b;
}

// A 4x4 checkerboard that goes through PNG, so the image carries encoded bytes;
// ImagesGoThroughTheHooks reads them back with EncodedData. Both colours have alpha 0xff, so
// premultiplied and plain values are the same.
base::RefPtr<Image> SmallImage() {
  Bitmap b = Blank(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) b.GetRow32(y)[x] = (x + y) % 2 ? 0xff00ff00 : 0xff800000;
  }
  std::vector<uint8_t> png;
  EXPECT_TRUE(EncodePng(b, &png));
  return Image::MakeFromEncoded(png);
}

// A scene touching most ops, drawn onto any canvas.
void DrawScene(Canvas* canvas, const Picture* nested) {
  Paint fill(0xff3366cc);
  fill.SetAntiAlias(true);
  // Paired with the last Restore below. The translation and both clips end there, so the
  // annotation and the nested picture are drawn in the caller's own coordinates.
  canvas->Save();
  canvas->Translate(4, 4);
  canvas->ClipRRect(RoundedRectangle::MakeRectXY(Rect::MakeWH(56, 56), 8, 8), true);
  canvas->DrawColor(0xffeeeeee);
  canvas->DrawRect(Rect::MakeLTRB(2, 2, 20, 12), fill);
  Paint stroke(0xffcc3333);
  stroke.SetStyle(Paint::Style::kStroke);
  stroke.SetStrokeWidth(2);
  stroke.SetAntiAlias(true);
  canvas->DrawOval(Rect::MakeLTRB(24, 2, 50, 20), stroke);
  Color colors[] = {0xffffff00, 0xff00ffff};
  Paint gradient;
  gradient.SetShader(Shader::MakeLinearGradient({0, 30}, {50, 30}, colors, {}, TileMode::kMirror));
  Path path;
  path.MoveTo(2, 24);
  path.QuadTo(30, 10, 50, 30);
  path.LineTo(40, 40);
  path.Close();
  canvas->DrawPath(path, gradient);
  // The rotation is set inside the layer, so the Restore that ends the layer also undoes it.
  canvas->SaveLayerAlpha(nullptr, 128);
  canvas->Rotate(10);
  canvas->DrawRRect(RoundedRectangle::MakeRectXY(Rect::MakeLTRB(10, 30, 40, 50), 4, 4), fill);
  canvas->Restore();
  Region region(IRect::MakeLTRB(0, 0, 40, 64));
  canvas->ClipRegion(region);
  // The temporary image reference is gone at the end of this statement. A recording canvas has to
  // keep its own reference for the op to be playable later.
  canvas->DrawImageRect(SmallImage().get(), Rect::MakeLTRB(44, 40, 56, 52), nullptr);
  Paint blur;
  blur.SetImageFilter(ImageFilter::MakeBlur(1, 1, nullptr));
  canvas->DrawCircle(20, 54, 4, blur);
  canvas->Restore();
  // The size is 21, the characters without the terminating zero. Data is sized by count, not by a
  // terminator.
  canvas->DrawAnnotation(Rect::MakeLTRB(2, 2, 20, 12), kAnnotationUrl,
                         Data::MakeWithCopy("https://example.org/a", 21));
  canvas->DrawPicture(nested);
}

base::RefPtr<Picture> NestedPicture() {
  PictureRecorder recorder;
  Canvas* c = recorder.BeginRecording(Rect::MakeWH(64, 64));
  c->DrawRect(Rect::MakeLTRB(50, 50, 60, 60), Paint(0xff00aa00));
  return recorder.FinishRecordingAsPicture();
}

TEST(PictureTest, UsageExampleAndPlaybackMatchesDirectDrawing) {
  base::RefPtr<Picture> nested = NestedPicture();
  // The reference pixels: the same scene drawn with no recording in between.
  Bitmap direct = Blank(64, 64);
  {
    RasterCanvas canvas(&direct);
    DrawScene(&canvas, nested.get());
  }
  PictureRecorder recorder;
  DrawScene(recorder.BeginRecording(Rect::MakeWH(64, 64)), nested.get());
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->cull_rect(), Rect::MakeWH(64, 64));
  EXPECT_GT(picture->ApproximateBytesUsed(), nested->ApproximateBytesUsed());

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SerializePicture(*picture, {}, &bytes));
  std::string error;
  base::RefPtr<Picture> back = DeserializePicture(bytes.data(), bytes.size(), {}, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->op_count(), picture->op_count());

  // The recorded picture and the one read back are both compared with the direct drawing, which
  // tells a recording or playback error from one in the format: if only the second fails, the
  // bytes lost something.
  for (const Picture* p : {picture.get(), back.get()}) {
    Bitmap played = Blank(64, 64);
    RasterCanvas canvas(&played);
    p->Playback(&canvas);
    EXPECT_EQ(canvas.GetSaveCount(), 1);
    // Compares the whole buffer bit for bit, including pixels no op touched, so it also relies on
    // new bitmaps starting with equal contents.
    EXPECT_EQ(std::memcmp(played.pixels(), direct.pixels(), direct.ComputeByteSize()), 0);
  }
}

// Counts the rectangles drawn.
class CountingCanvas : public NoDrawCanvas {
 public:
  CountingCanvas() : NoDrawCanvas(100, 100) {}
  int rects = 0;

 protected:
  void OnDrawRect(const Rect&, const Paint&) override { ++rects; }
};

// Answers true from the k-th question on. For exactly k ops to play, Playback must ask after each
// op: with k = 3 the answers are false, false, true, and the third rectangle is already drawn.
// Asking before each op would give only two.
class AbortAfter : public PlaybackAbortCallback {
 public:
  explicit AbortAfter(int k) : k_(k) {}
  bool ShouldAbort() override { return ++asked_ >= k_; }

 private:
  int k_;
  int asked_ = 0;
};

TEST(PictureTest, AbortAfterOpKPlaysExactlyKOps) {
  PictureRecorder recorder;
  Canvas* c = recorder.BeginRecording(Rect::MakeWH(100, 100));
  for (int i = 0; i < 10; ++i) c->DrawRect(Rect::MakeXYWH(i, 0, 1, 1), Paint());
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  ASSERT_EQ(picture->op_count(), 10u);
  // 10 is the edge case where the abort comes on the last op, and 1 the one where it comes on the
  // first.
  for (int k : {1, 3, 10}) {
    SCOPED_TRACE(k);
    CountingCanvas canvas;
    AbortAfter abort(k);
    picture->Playback(&canvas, &abort);
    EXPECT_EQ(canvas.rects, k);
    EXPECT_EQ(canvas.GetSaveCount(), 1);
  }
}

TEST(PictureTest, RecordingClosesOpenSavesAndSetMatrixIsRelative) {
  PictureRecorder recorder;
  Canvas* c = recorder.BeginRecording(Rect::MakeWH(10, 10));
  // Left open on purpose: no Restore follows, and the save count checked at the end must still be
  // 1.
  c->Save();
  c->SetMatrix(Matrix::MakeTranslate(2, 0));
  c->DrawRect(Rect::MakeWH(1, 1), Paint(0xffffffff));
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  Bitmap bitmap = Blank(10, 10);
  RasterCanvas canvas(&bitmap);
  canvas.Translate(3, 0);
  picture->Playback(&canvas);
  // The recorded SetMatrix applies on top of the canvas's matrix at playback: 3 from the canvas
  // plus 2 from the recording puts the unit square at x = 5. Replacing the matrix outright would
  // put it at x = 2.
  EXPECT_EQ(bitmap.GetRow32(0)[5], 0xffffffffu);
  EXPECT_EQ(canvas.GetTotalMatrix(), Matrix::MakeTranslate(3, 0));
  EXPECT_EQ(canvas.GetSaveCount(), 1);
  // Finishing a recorder that never began a recording gives null.
  EXPECT_FALSE(PictureRecorder().FinishRecordingAsPicture());
}

// Builds picture bytes by hand: header, empty tables, then the op words given. From version 2 an
// empty blob table follows the pictures, and from version 3 the annotation table's words given.
std::vector<uint8_t> HandMade(const std::vector<uint32_t>& ops, uint32_t paints = 0,
                              uint32_t version = 1,
                              const std::vector<uint32_t>& annotations = {0}) {
  std::vector<uint8_t> b = {'K', 'P', 'I', 'C'};
  // Appends one word, low byte first, so 0x6261 becomes the bytes 'a', 'b', 0, 0.
  auto u = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Everything from the magic to the image count has the same size in every version. The image
  // count is at byte 32 and the paint count at byte 36, and BadInputIsRefusedWithAReason patches
  // bytes by these offsets.
  u(version);
  for (int i = 0; i < 4; ++i) u(0);
  u(0);  // flags
  u(1);  // has data
  u(0);  // images
  u(paints);
  // Each paint takes 12 words in version 1 and 18 from version 2, whose six text words sit before
  // the last three. A change to the paint layout has to be made here too.
  for (uint32_t i = 0; i < paints; ++i) {
    u(0xff000000);
    for (int k = 0; k < 8; ++k) u(k == 0 ? 3 : (k == 3 ? 0x40800000 : 0));
    if (version >= 2) {
      for (uint32_t w : {0x41400000u, 0x3f800000u, 0u, 0u, 0u, 0u}) u(w);  // text, default face
    }
    for (int k = 0; k < 3; ++k) u(0);  // no shader or filters
  }
  u(0);                    // paths
  u(0);                    // regions
  u(0);                    // pictures
  if (version >= 2) u(0);  // text blobs
  if (version >= 3) {
    for (uint32_t w : annotations) u(w);
  }
  // The count is in words, not ops: a single op with five payload words is counted as 7.
  u(static_cast<uint32_t>(ops.size()));
  for (uint32_t w : ops) u(w);
  return b;
}

// Wraps a one-rectangle picture in depth outer pictures. Each outer picture has to keep its own
// reference to the inner one, because p lets go of it when reassigned.
std::vector<uint8_t> Nested(int depth) {
  PictureRecorder recorder;
  Canvas* c = recorder.BeginRecording(Rect::MakeWH(1, 1));
  c->DrawRect(Rect::MakeWH(1, 1), Paint());
  base::RefPtr<Picture> p = recorder.FinishRecordingAsPicture();
  for (int i = 0; i < depth; ++i) {
    PictureRecorder outer;
    outer.BeginRecording(Rect::MakeWH(1, 1))->DrawPicture(p.get());
    p = outer.FinishRecordingAsPicture();
  }
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(SerializePicture(*p, {}, &bytes));
  return bytes;
}

// An annotation table of one entry: key "ab", value "xyz".
const std::vector<uint32_t> kOneAnnotation = {1, 2, 0x6261, 3, 0x7a7978};

TEST(PictureFormatTest, BadInputIsRefusedWithAReason) {
  // One op: number 11, five payload words, the rectangle 0, 0, 1, 1 as float bits (0x3f800000 is
  // 1.0), then paint index 0 into a table of one paint. It must be accepted first, since several
  // cases below are small changes to it.
  std::vector<uint8_t> good = HandMade({11, 5, 0, 0, 0x3f800000, 0x3f800000, 0}, 1);
  std::string error;
  ASSERT_TRUE(DeserializePicture(good.data(), good.size(), {}, &error)) << error;

  std::vector<uint8_t> huge = HandMade({});
  // With no ops, a version 1 picture ends in five words: the paint, path, region and picture
  // counts and the op word count. Five words back plus 3 is the high byte of the paint count,
  // which becomes 0x7f000000.
  huge[huge.size() - 4 * 5 + 3] = 0x7f;  // the paint count becomes enormous
  std::vector<uint8_t> bad_image = HandMade({});
  bad_image[32] = 1;                                                           // one image ...
  // An image entry is a byte length and then the bytes. It goes in right after the image count,
  // pushing the paint count and all that follows 8 bytes along.
  bad_image.insert(bad_image.begin() + 36, {4, 0, 0, 0, 'j', 'u', 'n', 'k'});  // of junk bytes
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  // The reason is a substring looked for in the error, so a case fails when its input is refused
  // for some other cause.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "bad magic"},
      {"bad version",
       [&] {
         auto b = good;
         // Byte 4 is the low byte of the version, so this makes it 9, above kPictureFormatVersion.
         b[4] = 9;
         return b;
       }(),
       "version"},
      {"huge count", huge, "larger than the data"},
      {"bad op number", HandMade({99, 0}), "bad op number"},
      {"op past end", HandMade({1, 5}), "past the end"},
      {"restore first", HandMade({3, 0}), "restore without a save"},
      {"paint index", HandMade({10, 1, 7}), "bad payload"},
      {"payload size", HandMade({1, 1, 0}), "payload size"},
      {"nan rect", HandMade({11, 5, 0x7fc00000, 0, 0, 0, 0}, 1), "bad payload"},
      {"bad image bytes", bad_image, "bad image bytes"},
      {"trailing bytes", trailing, "trailing"},
      {"deep nesting", Nested(kMaxPictureNestingDepth + 1), "nested too deeply"},
      // Annotations: op 23 is refused before version 3 (no table to index), and every length
      // in the table is checked.
      {"annotation in version 2", HandMade({23, 5, 0, 0, 0, 0, 0}, 0, 2), "bad payload for op 23"},
      {"annotation index", HandMade({23, 5, 0, 0, 0, 0, 1}, 0, 3, kOneAnnotation),
       "bad payload for op 23"},
      {"nan annotation rect", HandMade({23, 5, 0x7fc00000, 0, 0, 0, 0}, 0, 3, kOneAnnotation),
       "bad payload for op 23"},
      {"annotation count", HandMade({}, 0, 3, {0x10000000}), "larger than the data"},
      {"empty key", HandMade({}, 0, 3, {1, 0, 0}), "bad annotation key length"},
      {"long key", HandMade({}, 0, 3, {1, kMaxAnnotationKeyBytes + 1, 0}),
       "bad annotation key length"},
      {"key past the end", HandMade({}, 0, 3, {1, 200}), "truncated data"},
      {"zero byte in key", HandMade({}, 0, 3, {1, 3, 0x00620061, 0}), "zero byte"},
      {"value past the end", HandMade({}, 0, 3, {1, 1, 'k', 0x7fffffff}), "truncated data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the message of an earlier case cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(DeserializePicture(c.bytes.data(), c.bytes.size(), {}, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The limit itself is allowed: 16 pictures inside the outermost one are read, 17 are refused
  // above.
  std::vector<uint8_t> deep_ok = Nested(kMaxPictureNestingDepth);
  EXPECT_TRUE(DeserializePicture(deep_ok.data(), deep_ok.size(), {}, &error)) << error;
}

// Records the annotations it is given, with the matrix at the time.
class AnnotationCanvas : public NoDrawCanvas {
 public:
  AnnotationCanvas() : NoDrawCanvas(100, 100) {}
  std::vector<std::string> seen;

 protected:
  void OnDrawAnnotation(const Rect& rect, const char* key, const Data& data) override {
    // The rectangle is logged as it arrives, not mapped by the matrix, so a translation shows only
    // in the number after "at". The value is copied by its size and keeps zero bytes; the key is
    // read as a C string and would stop at one.
    const Matrix& m = GetTotalMatrix();
    seen.push_back(std::string(key) + " " + std::to_string(rect.left) + "," +
                   std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                   std::to_string(rect.bottom) + " at " + std::to_string(m.trans_x()) + " " +
                   std::string(reinterpret_cast<const char*>(data.bytes()), data.size()));
  }
};

TEST(PictureFormatTest, AnnotationsAreRecordedPlayedAndReadBack) {
  PictureRecorder recorder;
  Canvas* c = recorder.BeginRecording(Rect::MakeWH(64, 64));
  c->Translate(5, 0);
  c->DrawAnnotation(Rect::MakeLTRB(1, 2, 30, 12), kAnnotationUrl,
                    Data::MakeWithCopy("https://example.org", 19));
  // An empty rectangle that marks a point is kept, unlike the infinite one below.
  c->DrawAnnotation(Rect::MakeLTRB(4, 8, 4, 8), kAnnotationDefineDestination,
                    Data::MakeWithCopy("top\0x", 5));              // any bytes, not a multiple of 4
  c->DrawAnnotation(Rect::MakeWH(1, 1), kAnnotationUrl, nullptr);  // null data adds nothing
  c->DrawAnnotation(Rect::MakeLTRB(0, 0, INFINITY, 1), kAnnotationUrl,
                    Data::MakeWithCopy("x", 1));  // locates nothing: left out
  // An empty key is left out when recording, in line with the reader, which refuses a key length
  // of zero.
  c->DrawAnnotation(Rect::MakeWH(1, 1), "", Data::MakeWithCopy("x", 1));
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  EXPECT_EQ(picture->op_count(), 3u);  // the translation and two annotations

  // The second value is built with an explicit length of 5. Without it the string would end at the
  // zero byte and lose the 'x'.
  const std::vector<std::string> expected = {
      std::string(kAnnotationUrl) +
          " 1.000000,2.000000,30.000000,12.000000 at 5.000000 https://example.org",
      std::string(kAnnotationDefineDestination) +
          " 4.000000,8.000000,4.000000,8.000000 at 5.000000 " + std::string("top\0x", 5)};
  AnnotationCanvas played;
  picture->Playback(&played);
  EXPECT_EQ(played.seen, expected);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SerializePicture(*picture, {}, &bytes));
  // Byte 4 holds the whole version only while it stays below 256.
  EXPECT_EQ(bytes[4], kPictureFormatVersion);
  std::string error;
  base::RefPtr<Picture> back = DeserializePicture(bytes.data(), bytes.size(), {}, &error);
  ASSERT_TRUE(back) << error;
  AnnotationCanvas replayed;
  back->Playback(&replayed);
  EXPECT_EQ(replayed.seen, expected);

  // Older versions still read, and a hand-made version 3 annotation plays.
  for (uint32_t version : {1u, 2u}) {
    std::vector<uint8_t> old = HandMade({11, 5, 0, 0, 0x3f800000, 0x3f800000, 0}, 1, version);
    EXPECT_TRUE(DeserializePicture(old.data(), old.size(), {}, &error)) << version << error;
  }
  // Op 23 takes a rectangle and an index into the annotation table, here entry 0, the pair "ab"
  // and "xyz".
  std::vector<uint8_t> made =
      HandMade({23, 5, 0, 0, 0x3f800000, 0x3f800000, 0}, 0, 3, kOneAnnotation);
  base::RefPtr<Picture> annotated = DeserializePicture(made.data(), made.size(), {}, &error);
  ASSERT_TRUE(annotated) << error;
  AnnotationCanvas from_hand;
  annotated->Playback(&from_hand);
  EXPECT_EQ(from_hand.seen,
            (std::vector<std::string>{"ab 0.000000,0.000000,1.000000,1.000000 at 0.000000 xyz"}));
}

TEST(PictureFormatTest, EveryTruncationIsRefused) {
  base::RefPtr<Picture> nested = NestedPicture();
  PictureRecorder recorder;
  DrawScene(recorder.BeginRecording(Rect::MakeWH(64, 64)), nested.get());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SerializePicture(*recorder.FinishRecordingAsPicture(), {}, &bytes));
  // Every proper prefix, including the empty one, must fail. This holds only while the reader
  // needs each byte the writer puts out; an optional part at the end would let a shorter prefix be
  // read.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string error;
    ASSERT_FALSE(DeserializePicture(bytes.data(), n, {}, &error)) << n;
    ASSERT_FALSE(error.empty());
  }
}

TEST(PictureFormatTest, ImagesGoThroughTheHooks) {
  PictureRecorder recorder;
  base::RefPtr<Image> image = SmallImage();
  recorder.BeginRecording(Rect::MakeWH(8, 8))->DrawImage(image.get(), 0, 0);
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  int encoded = 0, decoded = 0;
  PictureImageHooks procs;
  // The hook assigns to out instead of appending, so it relies on being given a vector that holds
  // nothing else.
  procs.encode_image = [&](const Image& i, std::vector<uint8_t>* out) {
    ++encoded;
    *out = i.EncodedData();
    return true;
  };
  procs.decode_image = [&](const uint8_t* data, size_t size) {
    ++decoded;
    // Copies the range into a vector, so the image does not point into the caller's buffer.
    return Image::MakeFromEncoded({data, data + size});
  };
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SerializePicture(*picture, procs, &bytes));
  std::string error;
  ASSERT_TRUE(DeserializePicture(bytes.data(), bytes.size(), procs, &error)) << error;
  // One image drawn once means one call to each hook.
  EXPECT_EQ(encoded, 1);
  EXPECT_EQ(decoded, 1);
  // A hook that returns null fails the whole read, with the same reason the built-in decoder gives
  // for junk bytes.
  procs.decode_image = [](const uint8_t*, size_t) { return base::RefPtr<Image>(); };
  EXPECT_FALSE(DeserializePicture(bytes.data(), bytes.size(), procs, &error));
  EXPECT_NE(error.find("bad image bytes"), std::string::npos);
}

}  // namespace
}  // namespace gfx2d
