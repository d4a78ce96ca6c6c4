/*
 * Plays a recorded picture through a DebugCanvas laid over a raster canvas, then checks both
 * sides: the list of recorded operations and the pixels that reached the bitmap. The debug
 * canvases share one raster target, so pixels and state left by one are there for the next.
 * Recorded values are turned into JSON and searched for fragments, which leaves the order of keys
 * free.
 */
#include "app/graphics/debug_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/values/json_writer.h"
#include "gfx2d/picture.h"
#include "gfx2d/raster_canvas.h"

namespace app {
namespace {

// Falls through to an empty string when a lookup step fails, so a malformed entry shows up as a
// name mismatch in the caller's comparison.
std::string NameOf(const base::ValueList& ops, size_t i) {
  const base::Value* op = nullptr;
  const base::ValueDictionary* dict = nullptr;
  std::string name;
  if (ops.ElementAt(i, &op) && op->AsDictionary(&dict)) {
    const base::Value* v = nullptr;
    if (dict->LookupForKey("cmd_string", &v)) v->AsString(&name);
  }
  return name;
}

TEST(DebugCanvasTest, RecordsAndForwards) {
  EXPECT_TRUE(PaintToValue(gfx2d::Paint())->is_dictionary());
  const base::ValueDictionary* empty = nullptr;
  // Kept in a variable because empty points into the dictionary it owns.
  std::unique_ptr<base::Value> default_paint = PaintToValue(gfx2d::Paint());
  ASSERT_TRUE(default_paint->AsDictionary(&empty));
  EXPECT_TRUE(empty->empty());

  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(20, 20)));
  gfx2d::RasterCanvas raster(&bitmap);
  DebugCanvas debug(&raster);
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* recording = recorder.BeginRecording(gfx2d::Rect::MakeWH(20, 20));
  recording->Save();
  recording->ClipRect(gfx2d::Rect::MakeWH(10, 10));
  // The rect covers all 20 x 20 pixels but the clip stops at 10, so blue (the low byte) must show
  // at (5, 5) and be absent at (15, 15).
  recording->DrawRect(gfx2d::Rect::MakeWH(20, 20), gfx2d::Paint(0xff0000ff));
  recording->Restore();
  recording->DrawText("ab", 2, 2, 15, gfx2d::Paint());
  base::RefPtr<gfx2d::Picture> picture = recorder.FinishRecordingAsPicture();
  picture->Playback(&debug);

  std::vector<std::string> names;
  for (size_t i = 0; i < debug.OpCount(); ++i) names.push_back(NameOf(debug.Ops(), i));
  // Playback wraps the picture in its own save and restore.
  EXPECT_EQ(names, (std::vector<std::string>{"Save", "Save", "ClipRect", "DrawRect", "Restore",
                                             "DrawTextBlob", "Restore"}));
  EXPECT_EQ(bitmap.GetRow32(5)[5], 0xff0000ffu);  // forwarded, clipped
  EXPECT_EQ(bitmap.GetRow32(15)[15] & 0xff, 0u);
  EXPECT_GE(debug.GetOpTime(3), 0);
  // OpCount() is one past the last index, and asking for the time of an operation that does not
  // exist gives 0.
  EXPECT_EQ(debug.GetOpTime(debug.OpCount()), 0);

  // A NaN coordinate is recorded as 0; an image rect without a source records no source.
  DebugCanvas plain(&raster);
  plain.DrawRect(gfx2d::Rect::MakeLTRB(NAN, 0, 4, 4), gfx2d::Paint());
  std::string json;
  base::JsonWriter::WriteDefault(plain.Ops(), &json);
  EXPECT_EQ(json.find("nan"), std::string::npos) << json;
  EXPECT_NE(json.find("\"left\":0"), std::string::npos) << json;

  // A bitmap is recorded as a bitmap, with its size and place, and drawn on the target; a null
  // bitmap records nothing.
  DebugCanvas bitmaps(&raster);
  gfx2d::Bitmap small;
  ASSERT_TRUE(small.Allocate(gfx2d::ImageInfo::MakeN32Premul(3, 2)));
  small.EraseColor(0xff00ff00);
  bitmaps.DrawBitmap(gfx2d::Bitmap(), 0, 0);
  // The block is 3 x 2 at (16, 17), so its last pixel is (18, 18). That lies outside the picture's
  // 10 x 10 clip, which the forwarded Restore has already lifted from the raster canvas.
  bitmaps.DrawBitmap(small, 16, 17);
  ASSERT_EQ(bitmaps.OpCount(), 1u);
  EXPECT_EQ(NameOf(bitmaps.Ops(), 0), "DrawBitmap");
  json.clear();
  base::JsonWriter::WriteDefault(bitmaps.Ops(), &json);
  for (const char* entry : {"\"width\":3.0", "\"height\":2.0", "\"left\":16.0", "\"top\":17.0"}) {
    EXPECT_NE(json.find(entry), std::string::npos) << entry << " in " << json;
  }
  EXPECT_EQ(bitmap.GetRow32(18)[18], 0xff00ff00u);

  gfx2d::Paint styled;
  // The alpha byte 0x80 is the 128 expected below.
  styled.SetColor(0x80102030);
  styled.SetAntiAlias(true);
  styled.SetTextSize(20);
  styled.SetBlendMode(gfx2d::BlendMode::kMultiply);
  json.clear();
  base::JsonWriter::WriteDefault(*PaintToValue(styled), &json);
  for (const char* entry :
       {"\"a\":128", "\"blendMode\":\"Multiply\"", "\"flags\":\"AntiAlias\"", "\"textSize\":20"}) {
    EXPECT_NE(json.find(entry), std::string::npos) << entry << " in " << json;
  }
}

}  // namespace
}  // namespace app
