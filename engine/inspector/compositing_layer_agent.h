// CompositingLayerAgent: serves the compositing layer domain: on enable it sends the tree of the
// root frame's composited layers (depth first, each parent before its children) with their
// geometry, transforms, nodes and regions; while enabled it reports each layer paint; it names
// the reasons a layer is composited; and it keeps paint snapshots of layers (captured from a
// layer's paint, or rebuilt from pictures the tool gives) that it replays into images, times,
// lists as commands and drops (compositing_layer_agent_snapshots.cc).
//
//   engine::CompositingLayerAgent agent(&frames);
//   connection.AddAgent(&agent);      // attach: domain wired
//   // CompositingLayer.enable        // the layer tree, once the document is composited
//   // CompositingLayer.capturePicture {"layerId":"3"}  ->  {"pictureId":"1"}
//
// The layers are the frame views' LayoutCompositor layers (engine/frame/layout_compositor.h).
// Snapshot ids come from one counter of the process, so they never repeat across agents. The
// agent keeps nothing in its state object. Main thread only.

#ifndef ENGINE_INSPECTOR_COMPOSITING_LAYER_AGENT_H_
#define ENGINE_INSPECTOR_COMPOSITING_LAYER_AGENT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/frame/paint_snapshot.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/compositing_layer_bindings.h"
#include "engine/inspector/protocol_agent.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class CompositedLayer;
class CompositingPaintLayer;
class InspectedFrames;
class LayoutCompositor;

// The texts of the three kinds of layer region.
inline constexpr char kMainThreadScrollRegionType[] = "mainThreadScroll";
inline constexpr char kTouchHandlerRegionType[] = "touchHandler";
inline constexpr char kWheelHandlerRegionType[] = "wheelHandler";

// What a replay's image text starts with: 22 characters.
inline constexpr char kSnapshotImagePrefix[] = "data:image/png;base64,";

class CompositingLayerAgent final : public ProtocolAgent, public CompositingLayerBackend {
 public:
  explicit CompositingLayerAgent(InspectedFrames* frames);
  ~CompositingLayerAgent() override;

  // --- CompositingLayerBackend ---
  ResponseStatus Enable() override;
  ResponseStatus Disable() override;
  ResponseStatus ExplainCompositing(const RefString& layer_id,
                                    std::unique_ptr<std::vector<RefString>>* out_reasons) override;
  ResponseStatus CapturePicture(const RefString& layer_id, RefString* out_picture_id) override;
  ResponseStatus LoadPicture(
      std::unique_ptr<std::vector<std::unique_ptr<CompositingPictureTile>>> tiles,
      RefString* out_picture_id) override;
  ResponseStatus ReleasePicture(const RefString& picture_id) override;
  ResponseStatus ProfilePicture(const RefString& picture_id, std::optional<int32_t> repeat_count,
                                std::optional<double> minimum_time,
                                std::unique_ptr<NodeTreeRectangle> clip,
                                std::unique_ptr<std::vector<std::vector<double>>>* out_timings) override;
  ResponseStatus RenderPicture(const RefString& picture_id, std::optional<int32_t> range_start,
                               std::optional<int32_t> range_end, std::optional<double> scale,
                               RefString* out_image) override;
  ResponseStatus ListPictureCommands(
      const RefString& picture_id,
      std::unique_ptr<std::vector<std::unique_ptr<ProtocolValue>>>* out_commands) override;

  // --- Hooks (through the hook set's layer agents) ---
  // A layer painted `rect` (layer coordinates): the layer-painted notification, unless the agent
  // is painting a layer for a snapshot itself.
  void OnLayerPaint(const CompositedLayer* layer, const runtime_base::SubpixelRect& rect);
  // Hides `layer` and all below it from the reported tree, and shows it again. Each ignore is
  // undone by one unignore: a layer ignored twice stays hidden after one.
  void IgnoreLayer(const CompositedLayer& layer);
  void UnignoreLayer(const CompositedLayer& layer);

  // The layer tree as enable sends it; null when the root document is not composited.
  std::unique_ptr<std::vector<std::unique_ptr<CompositingLayerRecord>>> BuildLayerTree();
  // The layer of `layer_id` (decimal text) in the root frame's layer tree.
  ResponseStatus FindLayer(const RefString& layer_id, CompositedLayer** out_layer);
  // Checks that a command log read back as a protocol value is a list of objects and gives them;
  // each failure goes to `errors` under the element's index.
  static std::unique_ptr<std::vector<std::unique_ptr<ProtocolValue>>> ParseCommandLog(
      const ProtocolValue* value, ProtocolErrorCollector* errors);

  size_t snapshot_count() const { return snapshots_.size(); }

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override;

 private:
  struct SnapshotEntry {
    RefString id;
    base::RefPtr<PaintSnapshot> snapshot;
  };
  using SnapshotTable = OpenHashTable<RefStringKeyTraits, SnapshotEntry>;

  // The root frame's compositor, its layers brought up to date; null when it has none.
  LayoutCompositor* RootCompositor() const;
  // Maps the compositor layer id of each composited paint layer below `paint_layer` (across the
  // compositors of embedded local frames) to the stable id of its node.
  static void CollectLayerNodeIds(const CompositingPaintLayer* paint_layer,
                                  std::map<int32_t, int32_t>* ids);
  void AppendLayers(CompositedLayer* root, const std::map<int32_t, int32_t>& node_ids,
                    int32_t root_layer_id, bool blocking,
                    std::vector<std::unique_ptr<CompositingLayerRecord>>* out) const;
  bool IsIgnored(int32_t id) const;
  // Stores `snapshot` under the next id of the process.
  RefString StoreSnapshot(base::RefPtr<PaintSnapshot> snapshot);
  PaintSnapshot* FindSnapshot(const RefString& id) const;
  void ReleaseSnapshots();

  InspectedFrames* frames_;
  std::unique_ptr<CompositingLayerNotifier> notifier_;
  InlineVector<int32_t, 2> ignored_layer_ids_;
  SnapshotTable snapshots_;
  bool suppress_paint_reports_ = false;
};

// Builds the record of `layer` as the layer tree lists it: `node_id` 0 for none; with the whole
// layer as a wheel handler region when `whole_bounds` is set.
std::unique_ptr<CompositingLayerRecord> BuildLayerRecord(const CompositedLayer& layer,
                                                         int32_t node_id, bool whole_bounds);
// The regions of `layer`; null when it has none.
std::unique_ptr<std::vector<std::unique_ptr<CompositingLayerRegion>>> BuildLayerRegions(
    const CompositedLayer& layer, bool whole_bounds);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_COMPOSITING_LAYER_AGENT_H_
