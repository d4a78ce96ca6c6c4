// CompositingLayerAgent's layer tree, reasons and paint reports; the snapshot commands are in
// compositing_layer_agent_snapshots.cc.
#include "engine/inspector/compositing_layer_agent.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_handler_class_registry.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/layout_compositor.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "compositingLayer";
// Embedded frames nested deeper than this are not searched for layer nodes.
constexpr int32_t kMaxNodeIdFrameDepth = 16;

RefString IdText(int32_t id) { return MakeProtocolTextFromUtf8(std::to_string(id)); }

// The node a layout node shows for the tool: its own, or for an anonymous one the nearest
// ancestor's.
Node* InspectedNodeForLayoutNode(const LayoutNode* layout_node) {
  // Anonymous layout nodes have no DOM node, so the walk climbs until an ancestor has one. The
  // result is null if the chain runs out first.
  for (const LayoutNode* node = layout_node; node != nullptr; node = node->Parent()) {
    if (Node* shown = node->GetNode()) return shown;
  }
  return nullptr;
}

// The compositor of the document `frame` shows, when it has a layout view.
LayoutCompositor* CompositorOfFrame(InProcessFrame* frame) {
  // Does not bring the layers up to date; RootCompositor does that for the root frame only.
  if (frame == nullptr || frame->document() == nullptr ||
      frame->document()->layout_view() == nullptr) {
    return nullptr;
  }
  return LayoutCompositor::Of(frame->view());
}

// Every layer paint reaches the enabled layer agents of the page it is in.
void ReportLayerPaint(InProcessFrame* frame, const CompositedLayer& layer,
                      const runtime_base::SubpixelRect& rect) {
  InstrumentingAgents* agents = InstrumentingAgentsForFrame(frame);
  // The paint observer is not removed by Disable, so paints can arrive when no layer agent is
  // registered; they end here.
  if (agents == nullptr || !agents->HasAgents(AgentKind::kCompositingLayer)) return;
  for (void* agent : agents->AgentList(AgentKind::kCompositingLayer)) {
    // Agents are registered as ProtocolAgent pointers and come back as void pointers, so the cast
    // must pass through ProtocolAgent first. Going straight to the derived type could give a wrong
    // address if that base does not sit at its start.
    static_cast<CompositingLayerAgent*>(static_cast<ProtocolAgent*>(agent))
        ->OnLayerPaint(&layer, rect);
  }
}

std::unique_ptr<CompositingLayerRegion> MakeRegion(const gfx2d::IntRect& rect, const char* type) {
  auto region = std::make_unique<CompositingLayerRegion>();
  region->rectangle = std::make_unique<NodeTreeRectangle>();
  region->rectangle->x = rect.x;
  region->rectangle->y = rect.y;
  region->rectangle->width = rect.width;
  region->rectangle->height = rect.height;
  region->type = MakeProtocolText(type);
  return region;
}

}  // namespace

std::unique_ptr<std::vector<std::unique_ptr<CompositingLayerRegion>>> BuildLayerRegions(
    const CompositedLayer& layer, bool whole_bounds) {
  auto regions = std::make_unique<std::vector<std::unique_ptr<CompositingLayerRegion>>>();
  const CompositorLayer& compositor_layer = layer.compositor_layer();
  for (const gfx2d::IntRect& rect : compositor_layer.main_thread_scroll_regions()) {
    regions->push_back(MakeRegion(rect, kMainThreadScrollRegionType));
  }
  for (const gfx2d::IntRect& rect : compositor_layer.touch_handler_regions()) {
    regions->push_back(MakeRegion(rect, kTouchHandlerRegionType));
  }
  // The whole-layer rectangle is added after the scroll and touch regions and does not replace
  // them. Its float position is clamped to the int range, since converting an out-of-range float
  // directly is undefined.
  if (whole_bounds) {
    const gfx2d::Point position = compositor_layer.position();
    regions->push_back(MakeRegion(
        {runtime_base::ClampFloatToInt(position.x), runtime_base::ClampFloatToInt(position.y),
         compositor_layer.bounds().width, compositor_layer.bounds().height},
        kWheelHandlerRegionType));
  }
  // No regions is expressed as null rather than as an empty list, and BuildLayerRecord stores that
  // null as it is.
  if (regions->empty()) return nullptr;
  return regions;
}

std::unique_ptr<CompositingLayerRecord> BuildLayerRecord(const CompositedLayer& layer,
                                                         int32_t node_id, bool whole_bounds) {
  const CompositorLayer& compositor_layer = layer.compositor_layer();
  auto record = std::make_unique<CompositingLayerRecord>();
  record->layer_id = IdText(compositor_layer.id());
  if (layer.parent() != nullptr) {
    record->parent_layer_id = IdText(layer.parent()->compositor_layer().id());
  }
  // Zero means that no node was found for the layer, and the field is then left unset.
  if (node_id != 0) record->backend_node_id = node_id;
  record->offset_x = compositor_layer.position().x;
  record->offset_y = compositor_layer.position().y;
  record->width = compositor_layer.bounds().width;
  record->height = compositor_layer.bounds().height;
  const gfx2d::Matrix44& transform = layer.transform();
  // An identity transform is left out, together with its origin, so a record without these fields
  // describes an untransformed layer.
  if (!(transform == gfx2d::Matrix44())) {
    record->transform = std::make_unique<std::vector<double>>();
    for (float entry : transform.column_major()) record->transform->push_back(entry);
    const LayerAnchorPoint anchor = layer.anchor_point();
    // The anchor is turned into a fraction of the layer's size: an anchor x of 50 on a layer 200
    // wide gives 0.25. A zero width or height gives 0 instead of a division by zero. The z value
    // has no extent to be divided by and is passed on unchanged.
    record->origin_x = record->width > 0 ? anchor.x / record->width : 0;
    record->origin_y = record->height > 0 ? anchor.y / record->height : 0;
    record->origin_z = anchor.z;
  }
  record->repaint_count = layer.paint_count();
  record->has_content = compositor_layer.draws_content();
  if (!layer.contents_visible()) record->hidden = true;
  record->regions = BuildLayerRegions(layer, whole_bounds);
  return record;
}

CompositingLayerAgent::CompositingLayerAgent(InspectedFrames* frames)
    : ProtocolAgent(AgentKind::kCompositingLayer, kStateKey), frames_(frames) {}

// Leaving the registry keeps ReportLayerPaint from calling an agent that no longer exists. This
// also covers an agent destroyed without having been disabled.
CompositingLayerAgent::~CompositingLayerAgent() {
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
  ReleaseSnapshots();
  ignored_layer_ids_.ShrinkCapacity(0);
}

void CompositingLayerAgent::WireDomain(ProtocolRouter* router) {
  CompositingLayerDispatcher::Wire(router, this);
  notifier_ = std::make_unique<CompositingLayerNotifier>(channel());
}

ResponseStatus CompositingLayerAgent::DisableDomain() {
  // Disabling comes first so that the agent is out of the registry before its notifier goes.
  // OnLayerPaint also checks for a missing notifier.
  ResponseStatus status = Disable();
  notifier_.reset();
  return status;
}

ResponseStatus CompositingLayerAgent::Enable() {
  // One plain function serves as observer for all agents and finds the right ones through the
  // painted frame's registry, so enabling a second agent only sets the same function again.
  SetLayerPaintObserver(&ReportLayerPaint);
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->AddAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
  InProcessFrame* root = frames_->root();
  Document* document = root != nullptr ? root->document() : nullptr;
  // The tree is sent at once only if the document has already reached the compositing-clean state.
  // Otherwise the command still succeeds, but without a tree notification.
  if (root != nullptr && root->window() != nullptr && document != nullptr &&
      document->lifecycle_state() >= kLifecycleCompositingClean && notifier_ != nullptr) {
    notifier_->TreeChanged(BuildLayerTree());
  }
  return ResponseStatus::Success();
}

ResponseStatus CompositingLayerAgent::Disable() {
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
  ReleaseSnapshots();
  return ResponseStatus::Success();
}

LayoutCompositor* CompositingLayerAgent::RootCompositor() const {
  LayoutCompositor* compositor = CompositorOfFrame(frames_->root());
  // Layers are updated before the compositor is handed out, so BuildLayerTree and FindLayer work
  // on the current tree. Calling this can therefore change layers; take layer pointers only after
  // it has returned.
  if (compositor != nullptr) compositor->UpdateLayers();
  return compositor;
}

std::unique_ptr<std::vector<std::unique_ptr<CompositingLayerRecord>>>
CompositingLayerAgent::BuildLayerTree() {
  LayoutCompositor* compositor = RootCompositor();
  // Null means that there is no composited tree to describe. An empty list means something else:
  // the root layer itself is being ignored.
  if (compositor == nullptr || !compositor->InCompositingMode()) return nullptr;
  std::map<int32_t, int32_t> node_ids;
  // Node ids are gathered in a separate pass because they hang on the paint layers, while the
  // records are built from the composited layers. The composited layer's id is the key that joins
  // the two.
  CollectLayerNodeIds(compositor->RootPaintLayer(), &node_ids);
  CompositedLayer* root_layer = compositor->RootCompositedLayer();
  const int32_t root_layer_id = root_layer->compositor_layer().id();
  // Blocking wheel listeners make the whole root layer a region the main thread must see.
  EventHandlerClassRegistry* registry = EventHandlerClassRegistry::ForFrame(frames_->root());
  const bool blocking =
      registry != nullptr && registry->HasTargets(kWheelBlockingHandlerClass);
  auto layers = std::make_unique<std::vector<std::unique_ptr<CompositingLayerRecord>>>();
  AppendLayers(root_layer, node_ids, root_layer_id, blocking, layers.get());
  return layers;
}

void CompositingLayerAgent::AppendLayers(
    CompositedLayer* root, const std::map<int32_t, int32_t>& node_ids, int32_t root_layer_id,
    bool blocking, std::vector<std::unique_ptr<CompositingLayerRecord>>* out) const {
  // Depth first, each layer before its children; an ignored layer's subtree is skipped. Kept on
  // a list of its own rather than the stack: layer trees may be deep.
  std::vector<CompositedLayer*> pending{root};
  while (!pending.empty()) {
    CompositedLayer* layer = pending.back();
    pending.pop_back();
    const int32_t id = layer->compositor_layer().id();
    // The test comes before the children are queued, which is what drops the whole subtree and not
    // just this one record.
    if (IsIgnored(id)) continue;
    auto found = node_ids.find(id);
    // Layers without an entry in the map pass 0, which BuildLayerRecord treats as no node. The
    // blocking flag reaches only the root layer's record.
    out->push_back(BuildLayerRecord(*layer, found != node_ids.end() ? found->second : 0,
                                    blocking && id == root_layer_id));
    const std::vector<CompositedLayer*>& children = layer->children();
    // Pushed in reverse because the list is popped from its end: for children A and B, B goes in
    // first, so A and everything below it come out before B.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

// Walks the paint layers with an explicit list and crosses into embedded frames, mapping
// composited layer ids to the ids of the nodes they show. Each entry carries its own frame depth,
// because entries from different frames are on the list at the same time.
void CompositingLayerAgent::CollectLayerNodeIds(const CompositingPaintLayer* paint_layer,
                                                std::map<int32_t, int32_t>* ids) {
  struct Pending {
    const CompositingPaintLayer* layer;
    int32_t frame_depth;
  };
  std::vector<Pending> pending{{paint_layer, 0}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const CompositingPaintLayer* layer = next.layer;
    // The starting layer, or an embedded frame's root paint layer, can be null; such entries are
    // dropped here, so the places that push them need no check.
    if (layer == nullptr) continue;
    if (layer->mapping != nullptr && layer->mapping->main_layer != nullptr) {
      if (Node* node = InspectedNodeForLayoutNode(layer->node)) {
        // One paint layer's mapping can own several composited layers. The id is recorded for the
        // one that attaches to the parent, so the others in the mapping get no node from this
        // step.
        CompositedLayer* attaching = layer->mapping->LayerForParent();
        (*ids)[attaching->compositor_layer().id()] =
            static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(node));
      }
    }
    // The embedded local frame's layers continue below its box's (visited after the children).
    const LayoutNode* box = layer->node;
    // The limit bounds the descent: the root frame has depth 0, a box at depth 15 still leads into
    // a frame at depth 16, and boxes found at depth 16 are not followed.
    if (box != nullptr && box->IsOfKind(kLayoutKindEmbeddedFrame) && !box->IsAnonymous() &&
        next.frame_depth < kMaxNodeIdFrameDepth) {
      Node* owner = box->GetNode();
      if (owner != nullptr && owner->IsElementNode() &&
          static_cast<Element*>(owner)->IsFrameOwnerElement()) {
        InProcessFrame* inner = InProcessFrame::InProcessOrNull(
            static_cast<FrameOwnerElement*>(owner)->ContentFrame());
        // A frame that is not in this process, or has no document or layout view yet, gives no
        // compositor, and its layers are left out.
        if (LayoutCompositor* compositor = CompositorOfFrame(inner)) {
          pending.push_back({compositor->RootPaintLayer(), next.frame_depth + 1});
        }
      }
    }
    for (auto child = layer->children.rbegin(); child != layer->children.rend(); ++child) {
      pending.push_back({child->get(), next.frame_depth});
    }
  }
}

// Turns the tool's text id into a layer of the root compositor. The output pointer is written only
// on success, and each way to fail has its own message: malformed id, no compositor, unknown id.
ResponseStatus CompositingLayerAgent::FindLayer(const RefString& layer_id,
                                                CompositedLayer** out_layer) {
  const std::string text = RefStringToUtf8(layer_id);
  char* end = nullptr;
  // A successful strtoll leaves errno alone, so a value left over from an earlier call would look
  // like an overflow if it were not cleared.
  errno = 0;
  const long long value = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
  // The whole text must be a number that fits in 32 bits: "12" passes, while "12x" stops at the x
  // and "3000000000" is above INT32_MAX. For empty text strtoll is not called, and `end` stays
  // null.
  if (text.empty() || end == nullptr || *end != '\0' || errno != 0 || value < INT32_MIN ||
      value > INT32_MAX) {
    return ResponseStatus::ServerError(kLayerIdNotANumberMessage);
  }
  LayoutCompositor* compositor = RootCompositor();
  if (compositor == nullptr) return ResponseStatus::ServerError(kNotCompositedMessage);
  CompositedLayer* layer =
      FindCompositedLayerById(compositor->RootCompositedLayer(), static_cast<int32_t>(value));
  if (layer == nullptr) return ResponseStatus::ServerError(kNoLayerWithIdMessage);
  *out_layer = layer;
  return ResponseStatus::Success();
}

ResponseStatus CompositingLayerAgent::ExplainCompositing(
    const RefString& layer_id, std::unique_ptr<std::vector<RefString>>* out_reasons) {
  CompositedLayer* layer = nullptr;
  ResponseStatus status = FindLayer(layer_id, &layer);
  // A failed lookup is returned unchanged and leaves the output untouched.
  if (!status.IsSuccess()) return status;
  auto reasons = std::make_unique<std::vector<RefString>>();
  for (const std::string& name : CompositingReasonNames(layer->compositing_reasons())) {
    reasons->push_back(MakeProtocolTextFromUtf8(name));
  }
  *out_reasons = std::move(reasons);
  return ResponseStatus::Success();
}

void CompositingLayerAgent::OnLayerPaint(const CompositedLayer* layer,
                                         const runtime_base::SubpixelRect& rect) {
  if (suppress_paint_reports_ || layer == nullptr || notifier_ == nullptr) return;
  auto clip = std::make_unique<NodeTreeRectangle>();
  // Raw values count 64ths of a unit, so a raw 96 becomes 1.5. Dividing by a floating-point 64
  // keeps the fraction that integer division would lose.
  clip->x = rect.x().Raw() / 64.0;
  clip->y = rect.y().Raw() / 64.0;
  clip->width = rect.width().Raw() / 64.0;
  clip->height = rect.height().Raw() / 64.0;
  notifier_->LayerPainted(IdText(layer->compositor_layer().id()), std::move(clip));
}

void CompositingLayerAgent::IgnoreLayer(const CompositedLayer& layer) {
  // Duplicates are not filtered: ignoring the same layer twice stores its id twice, and it then
  // takes two UnignoreLayer calls before the layer shows up again.
  ignored_layer_ids_.Append(layer.compositor_layer().id());
}

void CompositingLayerAgent::UnignoreLayer(const CompositedLayer& layer) {
  const int32_t id = layer.compositor_layer().id();
  for (uint32_t i = 0; i < ignored_layer_ids_.size(); ++i) {
    // Removes the first match only and returns at once, so the loop never continues over a list
    // whose indices have shifted. An id that was not ignored changes nothing.
    if (ignored_layer_ids_.At(i) != id) continue;
    ignored_layer_ids_.RemoveAt(i);
    return;
  }
}

bool CompositingLayerAgent::IsIgnored(int32_t id) const {
  for (int32_t ignored : ignored_layer_ids_) {
    if (ignored == id) return true;
  }
  return false;
}

}  // namespace engine
