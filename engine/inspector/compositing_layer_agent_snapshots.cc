// CompositingLayerAgent's paint snapshots: captured from a layer's paint or rebuilt from the
// tool's tiles, kept under ids of one process-wide counter until dropped or the domain is
// disabled, and replayed, timed and listed on request.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/text/base64.h"
#include "base/values/json_writer.h"
#include "engine/frame/layout_compositor.h"
#include "engine/frame/paint_snapshot.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/compositing_layer_agent.h"
#include "engine/inspector/protocol_json_reader.h"
#include "gfx2d/picture.h"

namespace engine {
namespace {

// The last snapshot id given in the process; the first is 1.
uint32_t g_last_snapshot_id = 0;

// Base64 text longer than this cannot hold a tile's picture within its bound.
constexpr size_t kMaxTilePictureText = kMaxSnapshotTileBytes / 3 * 4 + 4;

// NaN and both infinities fail here, while a value exactly at plus or minus the extent passes.
bool WithinExtent(double value) {
  return std::isfinite(value) && std::fabs(value) <= kMaxSnapshotExtent;
}

}  // namespace

// The id is the decimal text of the counter after it is raised, so with the counter at 4 the
// snapshot is stored under "5". A caller gets here only with a finished snapshot, so a failed
// capture or load uses up no id.
RefString CompositingLayerAgent::StoreSnapshot(base::RefPtr<PaintSnapshot> snapshot) {
  RefString id = MakeProtocolTextFromUtf8(std::to_string(++g_last_snapshot_id));
  SnapshotEntry entry{id, std::move(snapshot)};
  // Add leaves an entry that already has this id as it was, so the new snapshot has to be moved
  // over it. A repeat needs the 32-bit counter to have wrapped around while an old snapshot is
  // still held.
  auto [bucket, added] = snapshots_.Add(id.record(), entry);
  if (!added) bucket->value = std::move(entry);
  return id;
}

// The pointer returned is borrowed from the table: it must not be kept past the command, since a
// release or a disable drops the table's reference. A null id is turned away first because its
// record is what the table is searched by.
PaintSnapshot* CompositingLayerAgent::FindSnapshot(const RefString& id) const {
  if (id.IsNull()) return nullptr;
  auto* bucket = snapshots_.Find(id.record());
  return bucket != nullptr ? bucket->value.snapshot.get() : nullptr;
}

// The process counter is left alone, so ids handed out before the clear are not handed out again
// afterwards.
void CompositingLayerAgent::ReleaseSnapshots() { snapshots_.Clear(); }

// The layer is painted afresh into a recorder, and the recording becomes the snapshot. The output
// id is written only on success.
ResponseStatus CompositingLayerAgent::CapturePicture(const RefString& layer_id,
                                                     RefString* out_picture_id) {
  CompositedLayer* layer = nullptr;
  ResponseStatus status = FindLayer(layer_id, &layer);
  if (!status.IsSuccess()) return status;
  if (!layer->draws_content()) return ResponseStatus::ServerError(kLayerDrawsNothingMessage);
  // The recorded area starts at 0,0 and has the layer's own size, whatever the layer's place on
  // the page.
  const CompositorLayerSize size = layer->compositor_layer().bounds();
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(
      gfx2d::Rect::MakeWH(static_cast<float>(size.width), static_cast<float>(size.height)));
  // The agent's own paint of the layer is not a paint to report.
  suppress_paint_reports_ = true;
  // OnLayerPaint runs inside this call and reads the flag set above. No return may be put between
  // setting and clearing it, or later real paints would go unreported.
  layer->Paint(canvas);
  suppress_paint_reports_ = false;
  base::RefPtr<PaintSnapshot> snapshot = PaintSnapshot::FromPicture(recorder.FinishRecordingAsPicture());
  if (snapshot == nullptr) return ResponseStatus::ServerError(kNoReplayImageMessage);
  *out_picture_id = StoreSnapshot(std::move(snapshot));
  return ResponseStatus::Success();
}

// Loading is all or nothing: tiles are checked and decoded into a local list, and the table is
// touched only after the whole set has made a non-empty picture. The first bad tile ends the
// command with its error.
ResponseStatus CompositingLayerAgent::LoadPicture(
    std::unique_ptr<std::vector<std::unique_ptr<CompositingPictureTile>>> tiles,
    RefString* out_picture_id) {
  if (tiles == nullptr || tiles->empty()) return ResponseStatus::ServerError(kNoTilesMessage);
  // The count is checked before any decoding, so an oversized list costs no decoding work.
  if (tiles->size() > kMaxSnapshotTiles) {
    return ResponseStatus::ServerError(
        MakeProtocolTextFromUtf8(std::string(kTilesMakeNoPictureMessage) + "too many tiles"));
  }
  std::vector<base::RefPtr<SnapshotTile>> decoded;
  for (const std::unique_ptr<CompositingPictureTile>& tile : *tiles) {
    // Positions are narrowed to single precision only once they are known to fit.
    if (!WithinExtent(tile->x) || !WithinExtent(tile->y)) {
      return ResponseStatus::ServerError(MakeProtocolTextFromUtf8(
          std::string(kTilesMakeNoPictureMessage) + "a tile lies out of bounds"));
    }
    // Base64 writes 3 bytes as 4 characters. Were the bound 3000 bytes, the limit would be 3000 /
    // 3 * 4 + 4 = 4004 characters, the last 4 leaving room for a partial group. The length is
    // tested before decoding so that a huge text is never expanded.
    if (tile->picture.Length() > kMaxTilePictureText) {
      return ResponseStatus::ServerError(MakeProtocolTextFromUtf8(
          std::string(kTilesMakeNoPictureMessage) + "a tile's picture is too large"));
    }
    auto made = base::MakeRefCounted<SnapshotTile>();
    made->x = static_cast<float>(tile->x);
    made->y = static_cast<float>(tile->y);
    if (!base::DecodeBase64(RefStringToUtf8(tile->picture), &made->picture)) {
      return ResponseStatus::ServerError(kTileNotBase64Message);
    }
    decoded.push_back(std::move(made));
  }
  std::string error;
  // On failure the snapshot is null and the text in error is appended to the common message, so
  // the tool learns which step refused the tiles.
  base::RefPtr<PaintSnapshot> snapshot = PaintSnapshot::FromTiles(decoded, &error);
  if (snapshot == nullptr) {
    return ResponseStatus::ServerError(
        MakeProtocolTextFromUtf8(std::string(kTilesMakeNoPictureMessage) + error));
  }
  // Tiles can decode well and still add up to nothing to draw; that gets its own message and is
  // not stored.
  if (snapshot->IsEmpty()) return ResponseStatus::ServerError(kEmptySnapshotMessage);
  *out_picture_id = StoreSnapshot(std::move(snapshot));
  return ResponseStatus::Success();
}

// The bucket itself is needed for the removal, so this searches the table directly instead of
// through FindSnapshot. Releasing the same id twice fails the second time.
ResponseStatus CompositingLayerAgent::ReleasePicture(const RefString& picture_id) {
  auto* bucket = picture_id.IsNull() ? nullptr : snapshots_.Find(picture_id.record());
  if (bucket == nullptr) return ResponseStatus::ServerError(kNoSnapshotWithIdMessage);
  snapshots_.Remove(bucket);
  return ResponseStatus::Success();
}

ResponseStatus CompositingLayerAgent::ProfilePicture(
    const RefString& picture_id, std::optional<int32_t> repeat_count,
    std::optional<double> minimum_time, std::unique_ptr<NodeTreeRectangle> clip,
    std::unique_ptr<std::vector<std::vector<double>>>* out_timings) {
  PaintSnapshot* snapshot = FindSnapshot(picture_id);
  if (snapshot == nullptr) return ResponseStatus::ServerError(kNoSnapshotWithIdMessage);
  gfx2d::Rect clip_rect;
  // A clip edge of 1e300 becomes the extent, and an infinite or NaN one becomes 0. Without a clip
  // the replay is given a null pointer, not an empty rectangle.
  if (clip != nullptr) {
    // Edges held within the extent pictures may have, so that narrowing them is safe.
    auto edge = [](double value) {
      return std::isfinite(value) ? static_cast<float>(std::clamp<double>(
                                        value, -kMaxSnapshotExtent, kMaxSnapshotExtent))
                                  : 0.f;
    };
    clip_rect = gfx2d::Rect::MakeXYWH(edge(clip->x), edge(clip->y), edge(clip->width),
                                      edge(clip->height));
  }
  *out_timings = std::make_unique<std::vector<std::vector<double>>>(snapshot->Profile(
      repeat_count.value_or(1), minimum_time.value_or(0), clip != nullptr ? &clip_rect : nullptr));
  return ResponseStatus::Success();
}

ResponseStatus CompositingLayerAgent::RenderPicture(const RefString& picture_id,
                                                    std::optional<int32_t> range_start,
                                                    std::optional<int32_t> range_end,
                                                    std::optional<double> scale,
                                                    RefString* out_image) {
  PaintSnapshot* snapshot = FindSnapshot(picture_id);
  if (snapshot == nullptr) return ResponseStatus::ServerError(kNoSnapshotWithIdMessage);
  std::string encoded;
  // A missing range is passed as 0 to 0 and a missing scale as 1. Range and scale go on as the
  // tool gave them, and a false result becomes the error below.
  if (!snapshot->ReplayToImageText(range_start.value_or(0), range_end.value_or(0),
                                   scale.value_or(1.0), &encoded)) {
    return ResponseStatus::ServerError(kNoReplayImageMessage);
  }
  std::string text;
  // sizeof counts the closing zero of the prefix, hence the minus one: 23 - 1 = 22 characters.
  text.reserve(sizeof(kSnapshotImagePrefix) - 1 + encoded.size());
  text += kSnapshotImagePrefix;
  text += encoded;
  *out_image = MakeProtocolTextFromUtf8(text);
  return ResponseStatus::Success();
}

// An empty array gives an empty list, whereas null means that errors has something in it.
std::unique_ptr<std::vector<std::unique_ptr<ProtocolValue>>>
CompositingLayerAgent::ParseCommandLog(const ProtocolValue* value,
                                       ProtocolErrorCollector* errors) {
  const ProtocolArray* array = value != nullptr ? value->AsArray() : nullptr;
  if (array == nullptr) {
    errors->AddError(kArrayExpected);
    return nullptr;
  }
  auto commands = std::make_unique<std::vector<std::unique_ptr<ProtocolValue>>>();
  errors->PushPath();
  for (uint32_t i = 0; i < array->size(); ++i) {
    errors->SetPathIndex(i);
    const ProtocolValue* element = array->at(i);
    if (element == nullptr || element->AsObject() == nullptr) {
      errors->AddError(kObjectExpected);
      // The loop goes on after a bad element, so one pass reports them all, each under its own
      // index, and PopPath is still reached.
      continue;
    }
    // The elements belong to the caller's value, which ListPictureCommands destroys when it
    // returns, so the list needs copies of its own.
    commands->push_back(element->Clone());
  }
  errors->PopPath();
  // Errors that were in the collector before this call also count, so callers should pass a fresh
  // one.
  if (errors->HasErrors()) return nullptr;
  return commands;
}

// The log is made of base values while the reply needs protocol values, so it is written out as
// JSON and read back. ParseCommandLog then makes sure of its shape before anything reaches the
// output.
ResponseStatus CompositingLayerAgent::ListPictureCommands(
    const RefString& picture_id,
    std::unique_ptr<std::vector<std::unique_ptr<ProtocolValue>>>* out_commands) {
  PaintSnapshot* snapshot = FindSnapshot(picture_id);
  if (snapshot == nullptr) return ResponseStatus::ServerError(kNoSnapshotWithIdMessage);
  std::string json;
  std::unique_ptr<base::ValueList> log = snapshot->CommandLog();
  if (!base::JsonWriter::WriteDefault(*log, &json)) return ResponseStatus::InternalError();
  // A text that cannot be read back gives no array, which ParseCommandLog records as an error, so
  // no separate test is needed here.
  std::unique_ptr<ProtocolValue> value = ParseJsonValueFromText(std::string_view(json));
  ProtocolErrorCollector errors;
  auto commands = ParseCommandLog(value.get(), &errors);
  if (errors.HasErrors()) return ResponseStatus::ServerError(errors.JoinedErrors());
  *out_commands = std::move(commands);
  return ResponseStatus::Success();
}

}  // namespace engine
