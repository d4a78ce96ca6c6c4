#include "engine/frame/paint_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/text/base64.h"
#include "base/values/json_writer.h"
#include "gfx2d/paint.h"
#include "gfx2d/picture.h"
#include "gfx2d/picture_format.h"

namespace engine {
namespace {

// A picture of `rects` filled rectangles side by side, 10 x 10 each, in a 40 x 20 cull.
base::RefPtr<gfx2d::Picture> RectsPicture(int rects) {
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(gfx2d::Rect::MakeWH(40, 20));
  gfx2d::Paint paint;
  paint.SetColor(0xff2040a0);
  for (int i = 0; i < rects; ++i) canvas->DrawRect(gfx2d::Rect::MakeXYWH(10.f * i, 0, 10, 10), paint);
  return recorder.FinishRecordingAsPicture();
}

base::RefPtr<SnapshotTile> Tile(float x, float y, std::vector<uint8_t> bytes) {
  auto tile = base::MakeRefCounted<SnapshotTile>();
  tile->x = x;
  tile->y = y;
  tile->picture = std::move(bytes);
  return tile;
}

std::vector<uint8_t> Serialized(const gfx2d::Picture& picture) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(gfx2d::SerializePicture(picture, {}, &bytes));
  return bytes;
}

// The width and height in a PNG's header, read from its Base64 text.
std::pair<uint32_t, uint32_t> PngSize(const std::string& base64) {
  std::vector<uint8_t> png;
  EXPECT_TRUE(base::DecodeBase64(base64, &png));
  if (png.size() < 24) return {0, 0};
  auto word = [&png](size_t at) {
    return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
           png[at + 3];
  };
  return {word(16), word(20)};
}

TEST(PaintSnapshotTest, TilesFromOutsideAreReadWithinBounds) {
  const std::vector<uint8_t> good = Serialized(*RectsPicture(2));
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<base::RefPtr<SnapshotTile>> tiles;
    bool reads;
  };
  std::vector<base::RefPtr<SnapshotTile>> too_many;
  for (size_t i = 0; i <= kMaxSnapshotTiles; ++i) too_many.push_back(Tile(0, 0, good));
  const Case cases[] = {
      {"one tile", {Tile(0, 0, good)}, true},
      {"two tiles at their places", {Tile(0, 0, good), Tile(40, 0, good)}, true},
      {"no tiles", {}, false},
      {"too many tiles", too_many, false},
      {"garbage bytes", {Tile(0, 0, {1, 2, 3, 4, 5})}, false},
      {"a cut picture", {Tile(0, 0, truncated)}, false},
      {"a position that is not a number", {Tile(nan, 0, good)}, false},
      {"a position far out", {Tile(0, 1e9f, good)}, false},
      {"a picture too large", {Tile(0, 0, std::vector<uint8_t>(kMaxSnapshotTileBytes + 1))}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    base::RefPtr<PaintSnapshot> snapshot = PaintSnapshot::FromTiles(c.tiles, &error);
    EXPECT_EQ(snapshot != nullptr, c.reads) << error;
    if (!c.reads) {
      EXPECT_FALSE(error.empty());
    }
  }
  // Two tiles make one picture of both tiles' steps over both places.
  std::string error;
  base::RefPtr<PaintSnapshot> joined =
      PaintSnapshot::FromTiles({Tile(0, 0, good), Tile(40, 0, good)}, &error);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->picture().cull_rect().width(), 80);
  std::string json;
  ASSERT_TRUE(base::JsonWriter::WriteDefault(*joined->CommandLog(), &json));
  size_t draws = 0;
  for (size_t at = json.find("drawRect"); at != std::string::npos; at = json.find("drawRect", at + 1)) {
    ++draws;
  }
  EXPECT_EQ(draws, 4u) << json;
}

TEST(PaintSnapshotTest, ReplayScaleIsHeldSoImagesStaySmall) {
  base::RefPtr<PaintSnapshot> snapshot = PaintSnapshot::FromPicture(RectsPicture(3));
  struct Case {
    double scale;
    uint32_t width;
    uint32_t height;
  };
  const Case cases[] = {
      {1.0, 40, 20},
      {0.5, 20, 10},
      {std::numeric_limits<double>::quiet_NaN(), 40, 20},  // counts as 1
      {-3, 40, 20},
      {1e300, static_cast<uint32_t>(40 * kMaxSnapshotScale),
       static_cast<uint32_t>(20 * kMaxSnapshotScale)},
      {1e-300, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    std::string image;
    ASSERT_TRUE(snapshot->ReplayToImageText(0, 0, c.scale, &image));
    EXPECT_EQ(PngSize(image), std::make_pair(c.width, c.height));
  }
  // A picture with a huge cull rectangle still gives an image within the bounds.
  gfx2d::PictureRecorder recorder;
  recorder.BeginRecording(gfx2d::Rect::MakeWH(30000, 30000))
      ->DrawRect(gfx2d::Rect::MakeWH(10, 10), gfx2d::Paint());
  base::RefPtr<PaintSnapshot> huge = PaintSnapshot::FromPicture(recorder.FinishRecordingAsPicture());
  std::string image;
  ASSERT_TRUE(huge->ReplayToImageText(0, 0, 8, &image));
  const auto [width, height] = PngSize(image);
  EXPECT_LE(width, static_cast<uint32_t>(kMaxSnapshotImageSide));
  EXPECT_LE(int64_t{width} * height, kMaxSnapshotImagePixels);
}

TEST(PaintSnapshotTest, StepsOutsideThePictureAreHeldToIt) {
  base::RefPtr<PaintSnapshot> snapshot = PaintSnapshot::FromPicture(RectsPicture(3));
  // Every range gives an image; steps past the end or negative do not fail.
  for (auto [first, last] : std::vector<std::pair<int32_t, int32_t>>{
           {0, 0}, {1, 1}, {2, 0}, {-5, -5}, {100, 200}, {INT32_MAX, INT32_MIN}}) {
    SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
    std::string image;
    EXPECT_TRUE(snapshot->ReplayToImageText(first, last, 1, &image));
  }
  // Only the steps asked for draw: the first two rectangles, or the last alone; the same range
  // replays the same.
  std::string all, first_two, last_only, again;
  ASSERT_TRUE(snapshot->ReplayToImageText(0, 0, 1, &all));
  ASSERT_TRUE(snapshot->ReplayToImageText(0, 1, 1, &first_two));
  ASSERT_TRUE(snapshot->ReplayToImageText(2, 0, 1, &last_only));
  ASSERT_TRUE(snapshot->ReplayToImageText(0, 1, 1, &again));
  EXPECT_NE(all, first_two);
  EXPECT_NE(all, last_only);
  EXPECT_NE(first_two, last_only);
  EXPECT_EQ(first_two, again);
}

TEST(PaintSnapshotTest, TimingCountAndDurationAreHeld) {
  base::RefPtr<PaintSnapshot> snapshot = PaintSnapshot::FromPicture(RectsPicture(3));
  EXPECT_EQ(snapshot->Profile(1, 0, nullptr).size(), 1u);
  EXPECT_EQ(snapshot->Profile(0, 0, nullptr).size(), 1u);
  EXPECT_EQ(snapshot->Profile(-7, std::numeric_limits<double>::quiet_NaN(), nullptr).size(), 1u);
  EXPECT_EQ(snapshot->Profile(INT32_MAX, 0, nullptr).size(),
            static_cast<size_t>(kMaxSnapshotTimingCount));
  // A duration of ages is held to the longest one, and the runs to their bound.
  const std::vector<std::vector<double>> runs = snapshot->Profile(1, 1e300, nullptr);
  EXPECT_GE(runs.size(), 1u);
  EXPECT_LE(runs.size(), static_cast<size_t>(kMaxSnapshotTimingRuns));
  // Each run times each step, in order.
  ASSERT_EQ(runs[0].size(), static_cast<size_t>(snapshot->StepCount()));
  for (size_t i = 1; i < runs[0].size(); ++i) EXPECT_GE(runs[0][i], runs[0][i - 1]);
}


// The reader's bounds hold for damaged input: a serialised picture with bytes changed at random
// (fixed seed) is refused with a reason or reads into a snapshot that replays, times and lists
// within its bounds. The fuzz target beside this file does the same with any bytes.
TEST(PaintSnapshotTest, DamagedPicturesAreRefusedOrReplaySafely) {
  const std::vector<uint8_t> good = Serialized(*RectsPicture(3));
  std::mt19937 random(20270104);
  int read = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes = good;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    if (round % 10 == 0) bytes.resize(random() % bytes.size());
    std::string error;
    base::RefPtr<PaintSnapshot> snapshot = PaintSnapshot::FromTiles({Tile(0, 0, bytes)}, &error);
    if (snapshot == nullptr) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ++read;
    std::string image;
    (void)snapshot->ReplayToImageText(0, 0, 2, &image);
    EXPECT_LE(snapshot->Profile(1, 0, nullptr).size(), 1u);
    EXPECT_NE(snapshot->CommandLog(), nullptr);
  }
  // Some damage (inside colours and coordinates) still reads.
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace engine
