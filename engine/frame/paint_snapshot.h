// PaintSnapshot: a recorded picture kept to be examined: replayed into an image (all of it or a
// range of its steps, at a scale), timed step by step, or listed as its drawing commands. One is
// made from a picture the engine recorded, or from tiles of serialised pictures given from outside.
//
//   base::RefPtr<engine::PaintSnapshot> snapshot = engine::PaintSnapshot::FromPicture(picture);
//   std::string png_base64;
//   if (snapshot->ReplayToImageText(0, 0, 1.0, &png_base64)) ...   // every step, scale 1
//
// Tiles come from outside: their pictures are read by the picture format's checked reader, and
// their number, sizes, positions and the whole picture's extent are capped (FromTiles). Replay
// scale and steps, and timing counts and durations, are clamped to bounds that keep images small
// and calls short. Snapshots are shared through counted references; main thread.

#ifndef ENGINE_FRAME_PAINT_SNAPSHOT_H_
#define ENGINE_FRAME_PAINT_SNAPSHOT_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/values/value_list.h"
#include "gfx2d/geometry.h"
#include "gfx2d/picture.h"

namespace engine {

// One tile of a picture given from outside: where it lies and its serialised picture's bytes.
struct SnapshotTile : public base::RefCountedObject {
  float x = 0;
  float y = 0;
  std::vector<uint8_t> picture;
};

// Bounds of tiles given from outside.
inline constexpr size_t kMaxSnapshotTiles = 1024;
inline constexpr size_t kMaxSnapshotTileBytes = size_t{16} << 20;
inline constexpr size_t kMaxSnapshotTotalBytes = size_t{64} << 20;
// Tile positions and the whole picture's edges lie within this many pixels of the origin.
inline constexpr float kMaxSnapshotExtent = 1 << 15;
// Bounds of replays: the image's sides and area, the scale, the timing runs and their duration.
inline constexpr int32_t kMaxSnapshotImageSide = 4096;
inline constexpr int64_t kMaxSnapshotImagePixels = int64_t{1} << 24;
inline constexpr double kMinSnapshotScale = 1.0 / 64;
inline constexpr double kMaxSnapshotScale = 8;
inline constexpr int32_t kMaxSnapshotTimingCount = 100;
inline constexpr double kMaxSnapshotTimingSeconds = 2;
// Runs beyond the count are made only while the minimum duration lasts, and never past this.
inline constexpr int32_t kMaxSnapshotTimingRuns = 1000;

class PaintSnapshot : public base::RefCountedObject {
 public:
  // Null for a null picture.
  static base::RefPtr<PaintSnapshot> FromPicture(base::RefPtr<gfx2d::Picture> picture);
  // The tiles' pictures read and drawn at their positions into one; null, with `error` set, when
  // there are no or too many tiles, one is too large, lies out of bounds or does not read.
  static base::RefPtr<PaintSnapshot> FromTiles(const std::vector<base::RefPtr<SnapshotTile>>& tiles,
                                               std::string* error);

  const gfx2d::Picture& picture() const { return *picture_; }
  // Whether the picture draws nothing over no area.
  bool IsEmpty() const;
  // The number of steps (recorded operations) the picture replays.
  int32_t StepCount() const;

  // Replays steps `first_step` to `last_step` (0 for the last: every step from the first) at
  // `scale` into an image the size of the picture's bounds times the scale, and writes it as PNG
  // in Base64 into `out`. Steps are held to the picture's; the scale to the bounds above, then
  // lowered until the image fits kMaxSnapshotImageSide and kMaxSnapshotImagePixels (a scale that
  // is not a finite positive number counts as 1). Steps before the first keep their state changes
  // (matrices, clips, layers) and draw nothing. False when there is no image to make.
  bool ReplayToImageText(int32_t first_step, int32_t last_step, double scale,
                         std::string* out) const;
  // Replays the picture `count` times (held to 1..kMaxSnapshotTimingCount), and more while
  // `min_seconds` (held to 0..kMaxSnapshotTimingSeconds) have not passed, inside `clip` (null: the
  // whole picture): per run, the milliseconds from its start to the end of each step.
  std::vector<std::vector<double>> Profile(int32_t count, double min_seconds,
                                           const gfx2d::Rect* clip) const;
  // The drawing commands the picture replays, in order: one object per command, with its name and
  // the values it was given.
  std::unique_ptr<base::ValueList> CommandLog() const;

 private:
  explicit PaintSnapshot(base::RefPtr<gfx2d::Picture> picture) : picture_(std::move(picture)) {}
  base::RefPtr<gfx2d::Picture> picture_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAINT_SNAPSHOT_H_
