/*
 * Every examination here is a playback of the one recorded picture, and what differs is the canvas
 * that receives the calls and the abort callback asked between steps. A replay pairs
 * StepWindowCanvas with StepCounter and rasters into a bitmap; timing pairs a plain raster canvas
 * with StepTimer; the command log uses one object in both roles. FromTiles first checks and reads
 * all its tiles, then records them into a single picture, so the other methods need not know where
 * a picture came from. The limits applied along the way keep image sizes, log length and the
 * number of recorded times bounded.
 */
#include "engine/frame/paint_snapshot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/base64.h"
#include "base/time/time_values.h"
#include "base/values/value_dictionary.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/picture_format.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

// A command log longer than this is cut: the rest of the picture is not listed.
constexpr int32_t kMaxLoggedCommands = 100000;
// Timing stops once this many step times are recorded over all runs.
constexpr int64_t kMaxTimedSteps = int64_t{1} << 22;

// The limit is inclusive and holds for both signs: 32768 and -32768 pass, 32769 does not.
// Infinities and NaN fail, so a value that passes can be used in further arithmetic.
bool WithinExtent(float value) { return std::isfinite(value) && std::fabs(value) <= kMaxSnapshotExtent; }

// Counts the steps of a playback (asked between steps) and stops it after `last` (none: -1).
class StepCounter final : public gfx2d::PlaybackAbortCallback {
 public:
  // `last` is the index of the last step to play, counted from 0. Any negative value lets the
  // playback run to its end.
  explicit StepCounter(int32_t last) : last_(last) {}
  bool ShouldAbort() override {
    // The count goes up before the comparison, so step_ is the index of the step about to run.
    // With last_ = 2 the first two calls give 1 and 2 and let the playback go on; the third gives
    // 3 and stops it, after steps 0, 1 and 2.
    ++step_;
    return last_ >= 0 && step_ > last_;
  }
  int32_t step() const { return step_; }

 private:
  const int32_t last_;
  int32_t step_ = 0;
};

// Repeats every state change onto its target, and every draw once the step counter has reached
// `first`: earlier steps keep their matrices, clips and layers and draw nothing.
class StepWindowCanvas final : public gfx2d::ForwardingCanvas {
 public:
  // `counter` is borrowed and must outlive the canvas. It has to be the same object that is passed
  // to Playback as the abort callback; otherwise its step stays at 0 and a window with a later
  // first step draws nothing.
  StepWindowCanvas(int32_t width, int32_t height, const StepCounter* counter, int32_t first)
      : ForwardingCanvas(width, height), counter_(counter), first_(first) {}

 protected:
  // With first_ = 3, draws in steps 0 to 2 are dropped and those from step 3 on pass. There is no
  // upper bound here: the counter ends the playback after the last step. A draw hook without an
  // override below goes straight to the base class, whatever the step.
  bool Draws() const { return counter_->step() >= first_; }
  void OnDrawPaint(const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawPaint(paint);
  }
  void OnDrawRect(const gfx2d::Rect& rect, const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawRect(rect, paint);
  }
  void OnDrawRRect(const gfx2d::RoundedRectangle& rrect, const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawRRect(rrect, paint);
  }
  void OnDrawDRRect(const gfx2d::RoundedRectangle& outer, const gfx2d::RoundedRectangle& inner,
                    const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawDRRect(outer, inner, paint);
  }
  void OnDrawOval(const gfx2d::Rect& oval, const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawOval(oval, paint);
  }
  void OnDrawArc(const gfx2d::Rect& oval, float start, float sweep, bool use_center,
                 const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawArc(oval, start, sweep, use_center, paint);
  }
  void OnDrawPoints(PointMode mode, size_t count, const gfx2d::Point points[],
                    const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawPoints(mode, count, points, paint);
  }
  void OnDrawPath(const gfx2d::Path& path, const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawPath(path, paint);
  }
  void OnDrawRegion(const gfx2d::Region& region, const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawRegion(region, paint);
  }
  void OnDrawImage(const gfx2d::Image* image, float left, float top,
                   const gfx2d::Paint* paint) override {
    if (Draws()) ForwardingCanvas::OnDrawImage(image, left, top, paint);
  }
  void OnDrawImageRect(const gfx2d::Image* image, const gfx2d::Rect* src, const gfx2d::Rect& dst,
                       const gfx2d::Paint* paint, SrcRectConstraint constraint) override {
    if (Draws()) ForwardingCanvas::OnDrawImageRect(image, src, dst, paint, constraint);
  }
  void OnDrawPicture(const gfx2d::Picture* picture, const gfx2d::Matrix* matrix,
                     const gfx2d::Paint* paint) override {
    if (Draws()) ForwardingCanvas::OnDrawPicture(picture, matrix, paint);
  }
  void OnDrawBitmap(const gfx2d::Bitmap& bitmap, float left, float top,
                    const gfx2d::Paint* paint) override {
    if (Draws()) ForwardingCanvas::OnDrawBitmap(bitmap, left, top, paint);
  }
  void OnDrawText(const void* text, size_t bytes, float x, float y,
                  const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawText(text, bytes, x, y, paint);
  }
  void OnDrawPosText(const void* text, size_t bytes, const gfx2d::Point positions[],
                     const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawPosText(text, bytes, positions, paint);
  }
  void OnDrawTextBlob(const gfx2d::TextBlob* blob, float x, float y,
                      const gfx2d::Paint& paint) override {
    if (Draws()) ForwardingCanvas::OnDrawTextBlob(blob, x, y, paint);
  }
  void OnDrawAnnotation(const gfx2d::Rect& rect, const char* key,
                        const gfx2d::Data& data) override {
    if (Draws()) ForwardingCanvas::OnDrawAnnotation(rect, key, data);
  }

 private:
  const StepCounter* counter_;
  const int32_t first_;
};

// Lists each call a playback makes, up to kMaxLoggedCommands; it also stops the playback there.
class CommandLogCanvas final : public gfx2d::NoDrawCanvas, public gfx2d::PlaybackAbortCallback {
 public:
  // `log` is borrowed and filled in place; it must outlive the playback.
  CommandLogCanvas(int32_t width, int32_t height, base::ValueList* log)
      : NoDrawCanvas(width, height), log_(log) {}
  bool ShouldAbort() override { return count_ >= kMaxLoggedCommands; }

 protected:
  void WillSave() override { Add("save"); }
  // Layers are noted in this hook, which passes the base class's choice on unchanged. A layer is
  // closed by an ordinary "restore" entry, just as a plain save is.
  SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) override {
    Add("saveLayer");
    return NoDrawCanvas::GetSaveLayerStrategy(rec);
  }
  void WillRestore() override { Add("restore"); }
  void DidConcat(const gfx2d::Matrix& matrix) override { AddMatrix("concat", matrix); }
  void DidSetMatrix(const gfx2d::Matrix& matrix) override { AddMatrix("setMatrix", matrix); }
  // The clip hooks also call the base class, so that the canvas keeps its own clip state while
  // listing. The draw hooks below have nothing to keep and add an entry without calling it. The
  // clip operation and anti-aliasing are not listed.
  void OnClipRect(const gfx2d::Rect& rect, gfx2d::ClipOp op, bool anti_alias) override {
    AddRect("clipRect", rect);
    NoDrawCanvas::OnClipRect(rect, op, anti_alias);
  }
  void OnClipRRect(const gfx2d::RoundedRectangle& rrect, gfx2d::ClipOp op,
                   bool anti_alias) override {
    Add("clipRoundedRect");
    NoDrawCanvas::OnClipRRect(rrect, op, anti_alias);
  }
  void OnClipPath(const gfx2d::Path& path, gfx2d::ClipOp op, bool anti_alias) override {
    Add("clipPath");
    NoDrawCanvas::OnClipPath(path, op, anti_alias);
  }
  void OnClipRegion(const gfx2d::Region& region, gfx2d::ClipOp op) override {
    Add("clipRegion");
    NoDrawCanvas::OnClipRegion(region, op);
  }
  void OnDrawPaint(const gfx2d::Paint&) override { Add("drawPaint"); }
  void OnDrawRect(const gfx2d::Rect& rect, const gfx2d::Paint&) override {
    AddRect("drawRect", rect);
  }
  void OnDrawRRect(const gfx2d::RoundedRectangle&, const gfx2d::Paint&) override {
    Add("drawRoundedRect");
  }
  void OnDrawDRRect(const gfx2d::RoundedRectangle&, const gfx2d::RoundedRectangle&,
                    const gfx2d::Paint&) override {
    Add("drawRoundedRing");
  }
  void OnDrawOval(const gfx2d::Rect& oval, const gfx2d::Paint&) override {
    AddRect("drawOval", oval);
  }
  void OnDrawArc(const gfx2d::Rect& oval, float, float, bool, const gfx2d::Paint&) override {
    AddRect("drawArc", oval);
  }
  void OnDrawPoints(PointMode, size_t, const gfx2d::Point[], const gfx2d::Paint&) override {
    Add("drawPoints");
  }
  void OnDrawPath(const gfx2d::Path&, const gfx2d::Paint&) override { Add("drawPath"); }
  void OnDrawRegion(const gfx2d::Region&, const gfx2d::Paint&) override { Add("drawRegion"); }
  void OnDrawImage(const gfx2d::Image*, float, float, const gfx2d::Paint*) override {
    Add("drawImage");
  }
  void OnDrawImageRect(const gfx2d::Image*, const gfx2d::Rect*, const gfx2d::Rect& dst,
                       const gfx2d::Paint*, SrcRectConstraint) override {
    AddRect("drawImageRect", dst);
  }
  // A nested picture becomes a single entry: it is not played back here, so its own commands are
  // not listed.
  void OnDrawPicture(const gfx2d::Picture*, const gfx2d::Matrix*, const gfx2d::Paint*) override {
    Add("drawPicture");
  }
  void OnDrawBitmap(const gfx2d::Bitmap&, float, float, const gfx2d::Paint*) override {
    Add("drawBitmap");
  }
  void OnDrawText(const void*, size_t, float, float, const gfx2d::Paint&) override {
    Add("drawText");
  }
  void OnDrawPosText(const void*, size_t, const gfx2d::Point[], const gfx2d::Paint&) override {
    Add("drawPositionedText");
  }
  void OnDrawTextBlob(const gfx2d::TextBlob*, float, float, const gfx2d::Paint&) override {
    Add("drawTextRun");
  }
  void OnDrawAnnotation(const gfx2d::Rect& rect, const char*, const gfx2d::Data&) override {
    AddRect("drawAnnotation", rect);
  }

 private:
  // A number of a hostile picture may be anything: what JSON cannot hold is written as 0.
  static double Finite(float value) { return std::isfinite(value) ? value : 0.0; }

  // Adds the command's entry, with `values` under `key` when given. The entry is whole before it
  // goes into the log, which keeps its values by value.
  void Add(const char* name, const char* key = nullptr,
           std::unique_ptr<base::ValueList> values = nullptr) {
    // The limit is checked here as well as in ShouldAbort, because that is asked between steps and
    // one step may make several calls. The log therefore never exceeds kMaxLoggedCommands entries.
    if (count_ >= kMaxLoggedCommands) return;
    ++count_;
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreStringForKey("command", name);
    if (key != nullptr) entry->StoreForKey(key, std::move(values));
    log_->AddLast(std::move(entry));
  }
  void AddRect(const char* name, const gfx2d::Rect& rect) {
    auto values = std::make_unique<base::ValueList>();
    for (float value : {rect.left, rect.top, rect.right, rect.bottom}) {
      values->AddDouble(Finite(value));
    }
    Add(name, "rect", std::move(values));
  }
  void AddMatrix(const char* name, const gfx2d::Matrix& matrix) {
    auto values = std::make_unique<base::ValueList>();
    // All nine values are written, in the index order of Matrix::Get, so perspective terms are
    // kept too.
    for (int i = 0; i < 9; ++i) values->AddDouble(Finite(matrix.Get(i)));
    Add(name, "matrix", std::move(values));
  }

  base::ValueList* log_;
  int32_t count_ = 0;
};

// Records the time at the end of each step of a playback.
class StepTimer final : public gfx2d::PlaybackAbortCallback {
 public:
  // Times are appended to `times`, in milliseconds since `start`. They are cumulative: the
  // duration of one step is the difference between its entry and the one before.
  StepTimer(base::MonotonicTime start, std::vector<double>* times) : start_(start), times_(times) {}
  bool ShouldAbort() override {
    times_->push_back((base::MonotonicTime::Now() - start_).ToMillisecondsDouble());
    return false;
  }

 private:
  const base::MonotonicTime start_;
  std::vector<double>* times_;
};

// The side of an image for `extent` pixels at `scale`, at least 1.
int32_t ImageSide(float extent, double scale) {
  // Rounding up keeps a partly covered last pixel: an extent of 100.5 at scale 1 gives 101. An
  // extent of 10 at scale 1/64 gives 1. The product must be finite and fit an int32_t, so callers
  // check the bounds and limit the scale or extent first.
  return std::max(1, static_cast<int32_t>(std::ceil(static_cast<double>(extent) * scale)));
}

// The scale held to its bounds, then lowered until the picture's image fits the image bounds.
double FittedScale(const gfx2d::Rect& bounds, double scale) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  scale = std::clamp(scale, kMinSnapshotScale, kMaxSnapshotScale);
  // Sides below one pixel count as 1, which keeps the divisions below away from zero and tiny
  // divisors.
  const double width = std::max(1.0f, bounds.width());
  const double height = std::max(1.0f, bounds.height());
  // For 8192 by 2048 at scale 1 the candidates are 1, 0.5, 2 and 1, so 0.5 wins and the image is
  // 4096 by 1024. This comes after the clamp, so the result may fall below kMinSnapshotScale: a
  // side of 1048576 gives 1/256.
  scale = std::min({scale, kMaxSnapshotImageSide / width, kMaxSnapshotImageSide / height,
                    std::sqrt(static_cast<double>(kMaxSnapshotImagePixels) / (width * height))});
  return scale;
}

}  // namespace

base::RefPtr<PaintSnapshot> PaintSnapshot::FromPicture(base::RefPtr<gfx2d::Picture> picture) {
  // Refusing null here lets the other methods use picture_ without checking it.
  if (picture == nullptr) return nullptr;
  return base::RefPtr<PaintSnapshot>(new PaintSnapshot(std::move(picture)));
}

base::RefPtr<PaintSnapshot> PaintSnapshot::FromTiles(
    const std::vector<base::RefPtr<SnapshotTile>>& tiles, std::string* error) {
  // `error` may be null; the null result alone tells of the failure.
  auto fail = [error](const char* why) {
    if (error != nullptr) *error = why;
    return base::RefPtr<PaintSnapshot>();
  };
  if (tiles.empty()) return fail("no tiles");
  if (tiles.size() > kMaxSnapshotTiles) return fail("too many tiles");
  size_t total = 0;
  std::vector<base::RefPtr<gfx2d::Picture>> pictures;
  gfx2d::Rect bounds;
  bool first = true;
  // The first bad tile fails the whole call, and nothing is recorded until all have passed. Sizes
  // are checked before a picture is read, so an oversized one is never decoded.
  for (const base::RefPtr<SnapshotTile>& tile : tiles) {
    if (tile == nullptr) return fail("a tile is missing");
    if (tile->picture.size() > kMaxSnapshotTileBytes) return fail("a tile's picture is too large");
    total += tile->picture.size();
    if (total > kMaxSnapshotTotalBytes) return fail("the tiles' pictures are too large");
    if (!WithinExtent(tile->x) || !WithinExtent(tile->y)) return fail("a tile lies out of bounds");
    std::string why;
    base::RefPtr<gfx2d::Picture> picture =
        gfx2d::DeserializePicture(tile->picture.data(), tile->picture.size(), {}, &why);
    if (picture == nullptr) return fail("a tile's picture does not read");
    // The tile's area is checked again after it is moved to its place: a tile at x = 32000 is
    // within bounds, but with a picture 1000 wide its right edge is 33000 and it is refused.
    gfx2d::Rect cull = picture->cull_rect();
    cull = gfx2d::Rect{cull.left + tile->x, cull.top + tile->y, cull.right + tile->x,
                       cull.bottom + tile->y};
    if (!WithinExtent(cull.left) || !WithinExtent(cull.top) || !WithinExtent(cull.right) ||
        !WithinExtent(cull.bottom)) {
      return fail("a tile's picture lies out of bounds");
    }
    if (first) {
      bounds = cull;
      first = false;
    } else {
      bounds.Join(cull);
    }
    pictures.push_back(std::move(picture));
  }
  // The tiles' steps are replayed into one picture, each at its place, so that the snapshot's
  // steps are theirs.
  gfx2d::PictureRecorder recorder;
  // Recording needs the joined bounds of all tiles, which is why the pictures are read in a pass
  // of their own. That pass adds one picture per tile, so pictures[i] belongs to tiles[i].
  gfx2d::Canvas* canvas = recorder.BeginRecording(bounds);
  for (size_t i = 0; i < tiles.size(); ++i) {
    // Save and Restore keep one tile's offset from adding to the next: without them, two tiles
    // both at x = 256 would land at 256 and 512.
    canvas->Save();
    canvas->Translate(tiles[i]->x, tiles[i]->y);
    pictures[i]->Playback(canvas);
    canvas->Restore();
  }
  return FromPicture(recorder.FinishRecordingAsPicture());
}

// Either condition is enough: a picture with steps but an empty area counts as empty.
bool PaintSnapshot::IsEmpty() const { return picture_->op_count() == 0 || picture_->cull_rect().IsEmpty(); }

int32_t PaintSnapshot::StepCount() const {
  return static_cast<int32_t>(std::min<size_t>(picture_->op_count(), INT32_MAX));
}

bool PaintSnapshot::ReplayToImageText(int32_t first_step, int32_t last_step, double scale,
                                      std::string* out) const {
  const gfx2d::Rect bounds = picture_->cull_rect();
  // A picture from FromPicture has not had its bounds checked, so empty and non-finite ones are
  // turned away before they become image sizes. `out` is written only on success.
  if (bounds.IsEmpty() || !bounds.IsFinite()) return false;
  scale = FittedScale(bounds, scale);
  const int32_t width = ImageSide(bounds.width(), scale);
  const int32_t height = ImageSide(bounds.height(), scale);
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height))) return false;
  bitmap.EraseColor(0);
  gfx2d::RasterCanvas raster(&bitmap);

  const int32_t steps = StepCount();
  // Holding the upper end to at least 0 keeps the clamp's range valid for a picture without steps.
  // With 10 steps, a first step of 20 becomes 9.
  first_step = std::clamp(first_step, 0, std::max(0, steps - 1));
  // Zero or less means no last step, so step 0 cannot be asked for alone. A last step before the
  // first is raised to it: 4 to 2 plays step 4 only.
  last_step = last_step <= 0 ? -1 : std::clamp(last_step, first_step, std::max(0, steps - 1));
  StepCounter counter(last_step);
  StepWindowCanvas window(width, height, &counter, first_step);
  // The raster canvas is attached before the scale and offset are set, so that it receives them
  // too. Scale comes first, so a point maps to (point - origin) * scale: with left = 100 and scale
  // 0.5, x = 120 lands at 10.
  window.AddCanvas(&raster);
  window.Scale(static_cast<float>(scale), static_cast<float>(scale));
  window.Translate(-bounds.left, -bounds.top);
  picture_->Playback(&window, &counter);
  window.RemoveAll();

  std::vector<uint8_t> png;
  if (!gfx2d::EncodePng(bitmap, &png)) return false;
  *out = base::EncodeBase64(png.data(), png.size());
  return true;
}

std::vector<std::vector<double>> PaintSnapshot::Profile(int32_t count, double min_seconds,
                                                        const gfx2d::Rect* clip) const {
  count = std::clamp(count, 1, kMaxSnapshotTimingCount);
  if (!std::isfinite(min_seconds) || min_seconds < 0) min_seconds = 0;
  min_seconds = std::min(min_seconds, kMaxSnapshotTimingSeconds);
  std::vector<std::vector<double>> runs;
  const gfx2d::Rect bounds = picture_->cull_rect();
  if (bounds.IsEmpty() || !bounds.IsFinite()) return runs;
  // The picture is drawn at a scale that fits the image bounds, as a replay would draw it.
  const double scale = FittedScale(bounds, 1.0);
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(ImageSide(bounds.width(), scale),
                                                        ImageSide(bounds.height(), scale)))) {
    return runs;
  }
  const int64_t steps = std::max<int64_t>(1, StepCount());
  const base::MonotonicTime start = base::MonotonicTime::Now();
  int64_t timed = 0;
  // The caps on runs and recorded times win over `count` and `min_seconds`. If each run records
  // 1048576 times, the loop ends after four runs even when 100 were asked for.
  while (static_cast<int32_t>(runs.size()) < kMaxSnapshotTimingRuns && timed < kMaxTimedSteps) {
    const double elapsed = (base::MonotonicTime::Now() - start).ToSecondsDouble();
    // Both the count and the duration must be reached. The clock is read between runs, so a slow
    // run is not cut short, and the first always takes place.
    const bool enough = static_cast<int32_t>(runs.size()) >= count && elapsed >= min_seconds;
    // However many runs were asked for, timing gives up after the longest duration it takes.
    if (enough || (!runs.empty() && elapsed >= kMaxSnapshotTimingSeconds)) break;
    bitmap.EraseColor(0);
    // A new canvas per run starts without the previous run's matrix and clip, so the scale and
    // offset do not pile up.
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Scale(static_cast<float>(scale), static_cast<float>(scale));
    canvas.Translate(-bounds.left, -bounds.top);
    // The clip is set after the scale and offset, so it is given in the picture's own coordinates.
    if (clip != nullptr) canvas.ClipRect(*clip);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(std::min<int64_t>(steps, kMaxTimedSteps)));
    const base::MonotonicTime run_start = base::MonotonicTime::Now();
    StepTimer timer(run_start, &times);
    picture_->Playback(&canvas, &timer);
    // The callback is asked between steps, so the end of the last step is recorded here. A run
    // thus has at least one entry, even for a picture without steps.
    times.push_back((base::MonotonicTime::Now() - run_start).ToMillisecondsDouble());
    timed += static_cast<int64_t>(times.size());
    runs.push_back(std::move(times));
  }
  return runs;
}

std::unique_ptr<base::ValueList> PaintSnapshot::CommandLog() const {
  auto log = std::make_unique<base::ValueList>();
  const gfx2d::Rect bounds = picture_->cull_rect();
  // No offset is applied here, so the canvas reaches from the origin to the picture's right and
  // bottom edges instead of taking its width and height. Non-finite bounds give a 1 by 1 canvas.
  CommandLogCanvas canvas(
      bounds.IsFinite() ? ImageSide(std::clamp(bounds.right, 0.f, kMaxSnapshotExtent), 1) : 1,
      bounds.IsFinite() ? ImageSide(std::clamp(bounds.bottom, 0.f, kMaxSnapshotExtent), 1) : 1,
      log.get());
  // The same object receives the calls and is asked whether to stop.
  picture_->Playback(&canvas, &canvas);
  return log;
}

}  // namespace engine
