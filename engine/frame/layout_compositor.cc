/*
 * Keeps for each frame view a tree of composited layers that mirrors the boxes having a reason for
 * a layer of their own. UpdateLayers rebuilds the tree from the layout tree, reuses the layers of
 * boxes that had one, and joins in the trees of embedded local frames by calling their compositors
 * in turn. The compositors live in one map keyed by view: DidPaintView creates an entry, Of finds
 * it and ForgetView destroys it. Parent and child links between layers are plain pointers that own
 * nothing; each compositor owns its root and box layers, and a layer unlinks itself when
 * destroyed.
 */
#include "engine/frame/layout_compositor.h"

#include <algorithm>
#include <utility>

#include "base/memory/ref_counted_object.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/display_list.h"
#include "runtime_base/layout/box_effects.h"
#include "runtime_base/layout/paint_layers.h"

namespace engine {
namespace {

int32_t g_last_compositor_layer_id = 0;
LayerPaintObserver g_layer_paint_observer = nullptr;

// The map itself is never destroyed, so no compositor is torn down at exit; entries go only
// through ForgetView.
std::map<const FrameView*, std::unique_ptr<LayoutCompositor>>& Compositors() {
  static auto* compositors = new std::map<const FrameView*, std::unique_ptr<LayoutCompositor>>();
  return *compositors;
}

// A chain of embedded frames deeper than this is not followed further.
constexpr int32_t kMaxEmbeddedFrameDepth = 16;

// Zero means the box gets no layer. The layout view is excluded because the root layer already
// stands for it. Reasons add up, so an embedded frame with a transform carries two bits.
uint64_t ReasonsOf(const LayoutNode& node) {
  if (!node.IsBox() || node.IsLayoutView() || node.style() == nullptr) return 0;
  uint64_t reasons = 0;
  if (runtime_base::HasBoxTransform(*node.style())) reasons |= kCompositingReasonTransform;
  if (runtime_base::FixedToTreeRoot(node)) reasons |= kCompositingReasonFixedPosition;
  if (node.IsOfKind(kLayoutKindEmbeddedFrame)) reasons |= kCompositingReasonEmbeddedFrame;
  return reasons;
}

// The 4x4 form of a 2D matrix (its perspective row kept).
gfx2d::Matrix44 ToMatrix44(const gfx2d::Matrix& m) {
  // The 2D indices 0, 1 and 2 map to 0, 1 and 3. Row and column 2, the z axis, keep what a default
  // Matrix44 holds.
  gfx2d::Matrix44 out;
  out.Set(0, 0, m.Get(gfx2d::Matrix::kScaleX));
  out.Set(0, 1, m.Get(gfx2d::Matrix::kSkewX));
  out.Set(0, 3, m.Get(gfx2d::Matrix::kTransX));
  out.Set(1, 0, m.Get(gfx2d::Matrix::kSkewY));
  out.Set(1, 1, m.Get(gfx2d::Matrix::kScaleY));
  out.Set(1, 3, m.Get(gfx2d::Matrix::kTransY));
  out.Set(3, 0, m.Get(gfx2d::Matrix::kPersp0));
  out.Set(3, 1, m.Get(gfx2d::Matrix::kPersp1));
  out.Set(3, 3, m.Get(gfx2d::Matrix::kPersp2));
  return out;
}

// The view of the frame `node` (an embedded frame's box) shows, when it is a local frame's.
FrameView* EmbeddedView(const LayoutNode& node) {
  Node* owner = node.GetNode();
  if (owner == nullptr || !owner->IsElementNode() ||
      !static_cast<Element*>(owner)->IsFrameOwnerElement()) {
    return nullptr;
  }
  InProcessFrame* frame =
      InProcessFrame::InProcessOrNull(static_cast<FrameOwnerElement*>(owner)->ContentFrame());
  return frame != nullptr ? frame->view() : nullptr;
}

// What a composited descendant needs from its ancestor: the layer and the paint layer to hang
// below, and the origin to subtract from its own. The pointers own nothing.
struct PlacedLayer {
  CompositedLayer* layer;
  CompositingPaintLayer* paint_layer;
  gfx2d::Point origin;  // in the document's coordinates
};

// Sets the geometry and transform of a box's layer, and gives where the box lies in the
// document before its own transform (its layer's origin there).
gfx2d::Point PlaceBoxLayer(const LayoutNode& node, CompositedLayer* layer) {
  int32_t width = 0;
  int32_t height = 0;
  if (node.IsBox()) {
    const runtime_base::SubpixelRect& frame = static_cast<const BoxLayoutNode&>(node).FrameRect();
    width = std::max(0, frame.width().ToInt());
    height = std::max(0, frame.height().ToInt());
  }
  const runtime_base::SubpixelPoint document_origin = DocumentOriginOf(node);
  const gfx2d::Point origin{document_origin.first.ToFloat(), document_origin.second.ToFloat()};
  gfx2d::Matrix matrix;
  const gfx2d::Rect box = gfx2d::Rect::MakeWH(static_cast<float>(width), static_cast<float>(height));
  const runtime_base::TransformUse use = runtime_base::BoxTransformOf(node, box, &matrix);
  // Both the transform and the visibility are written in every case, because a reused layer still
  // carries those of the previous update. A use that neither applies nor hides gives the default
  // matrix and visible contents.
  layer->set_transform(use == runtime_base::TransformUse::kApplies ? ToMatrix44(matrix)
                                                                   : gfx2d::Matrix44());
  layer->set_contents_visible(use != runtime_base::TransformUse::kHides);
  // The matrix already holds the transform origin, so the layer's anchor is its corner.
  layer->set_anchor_point({});
  layer->compositor_layer().set_bounds({width, height});
  // Box layers are marked as drawing nothing; the constructor of LayoutCompositor marks only the
  // root layer as drawing.
  layer->compositor_layer().set_draws_content(false);
  return origin;
}

}  // namespace

// An entry matches when it shares at least one bit, and it then takes its bits away from later
// entries, so table order matters. With reasons 0x1 and entries of masks 0x3 and 0x1 in that
// order, only the first is named.
std::vector<std::string> CompositingReasonNames(uint64_t reasons,
                                                std::span<const CompositingReasonEntry> table) {
  std::vector<std::string> names;
  for (const CompositingReasonEntry& entry : table) {
    if ((entry.mask & reasons) == 0) continue;
    names.emplace_back(entry.name);
    reasons &= ~entry.mask;
  }
  return names;
}

// The counter is raised before use, so the first layer gets id 1.
CompositorLayer::CompositorLayer() : id_(++g_last_compositor_layer_id) {}

void SetLayerPaintObserver(LayerPaintObserver observer) { g_layer_paint_observer = observer; }

// Neighbours hold plain pointers to this layer, so both directions are undone here; otherwise a
// parent or child would keep a dangling one.
CompositedLayer::~CompositedLayer() {
  RemoveFromParent();
  RemoveAllChildren();
}

// Leaving the old parent first keeps a layer in one child list at a time. Adding a layer that is
// already a child moves it to the end.
void CompositedLayer::AddChild(CompositedLayer* child) {
  child->RemoveFromParent();
  child->parent_ = this;
  children_.push_back(child);
}

void CompositedLayer::RemoveFromParent() {
  if (parent_ == nullptr) return;
  std::vector<CompositedLayer*>& siblings = parent_->children_;
  // The search must succeed, since erasing the end iterator is undefined. It does as long as
  // `parent_` and the parent's list change together, as they do in AddChild and here.
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

// Each call to RemoveFromParent shrinks this very list, so the loop takes the last child until
// none is left instead of iterating over it.
void CompositedLayer::RemoveAllChildren() {
  while (!children_.empty()) children_.back()->RemoveFromParent();
}

// Draws this layer's own content and not its children. DidPaint follows even when there is no view
// or no display list, so the paint is counted either way.
void CompositedLayer::Paint(gfx2d::Canvas* canvas) {
  const CompositorLayerSize size = compositor_layer_.bounds();
  if (content_view_ != nullptr) {
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*content_view_);
    if (list != nullptr) list->Play(canvas, nullptr);
  }
  DidPaint(runtime_base::SubpixelRect::FromInt(0, 0, size.width, size.height));
}

void CompositedLayer::DidPaint(const runtime_base::SubpixelRect& rect) {
  ++paint_count_;
  if (g_layer_paint_observer == nullptr) return;
  FrameView* view = content_view_;
  // A box layer has no view of its own here, so the nearest ancestor with one supplies the frame.
  // A layer cut off from such an ancestor reports a null frame.
  for (const CompositedLayer* layer = this; view == nullptr && layer != nullptr;
       layer = layer->parent_) {
    view = layer->content_view_;
  }
  g_layer_paint_observer(view != nullptr ? view->frame() : nullptr, *this, rect);
}

LayoutCompositor::LayoutCompositor(FrameView* view)
    : view_(view),
      root_layer_(std::make_unique<CompositedLayer>(nullptr)),
      root_paint_layer_(std::make_unique<CompositingPaintLayer>()) {
  // The root layer is made without a layout node, and the root paint layer gets its node only in
  // UpdateLayers, once the document has a layout view.
  root_layer_->set_content_view(view);
  root_layer_->set_compositing_reasons(kCompositingReasonRoot);
  root_layer_->compositor_layer().set_draws_content(true);
  root_paint_layer_->mapping = std::make_unique<CompositedLayerMapping>();
  root_paint_layer_->mapping->main_layer = root_layer_.get();
}

LayoutCompositor::~LayoutCompositor() {
  // The box layers go before the root they hang from; the paint layers only point at them.
  root_paint_layer_.reset();
  box_layers_.clear();
}

LayoutCompositor* LayoutCompositor::Of(const FrameView* view) {
  auto found = Compositors().find(view);
  return found != Compositors().end() ? found->second.get() : nullptr;
}

// The first paint of a view creates its compositor, so until then Of answers null for it. Only the
// root layer is touched here; box layers wait for UpdateLayers.
void LayoutCompositor::DidPaintView(FrameView& view) {
  std::unique_ptr<LayoutCompositor>& compositor = Compositors()[&view];
  if (compositor == nullptr) compositor = std::make_unique<LayoutCompositor>(&view);
  CompositedLayer* root = compositor->root_layer_.get();
  root->compositor_layer().set_bounds({view.size().width, view.size().height});
  root->DidPaint(runtime_base::SubpixelRect::FromInt(0, 0, view.size().width, view.size().height));
}

// Destroying the compositor also unlinks its root layer from the box layer of an embedding frame,
// so no stale child remains there.
void LayoutCompositor::ForgetView(const FrameView* view) { Compositors().erase(view); }

void LayoutCompositor::UpdateLayers() {
  // Shared by all compositors, so it counts how many embedded frames deep the current nested call
  // is.
  static int32_t depth = 0;
  root_layer_->RemoveAllChildren();
  root_layer_->compositor_layer().set_bounds({view_->size().width, view_->size().height});
  root_paint_layer_->node = nullptr;
  root_paint_layer_->children.clear();
  std::map<const LayoutNode*, std::unique_ptr<CompositedLayer>> kept;
  Document* document = view_->document();
  const LayoutNode* layout_view = document != nullptr ? document->layout_view() : nullptr;
  if (layout_view == nullptr) {
    // Without a layout tree there are no boxes to mirror; the root layer stays, with no children.
    box_layers_.clear();
    return;
  }
  root_paint_layer_->node = layout_view;

  // Pre-order over the boxes; each composited box hangs below its nearest composited ancestor.
  std::map<const LayoutNode*, PlacedLayer> placed;
  const PlacedLayer root{root_layer_.get(), root_paint_layer_.get(), {0, 0}};
  for (const LayoutNode* node = layout_view->FirstChild(); node != nullptr;
       node = node->NextInPreOrder(layout_view)) {
    const uint64_t reasons = ReasonsOf(*node);
    if (reasons == 0) continue;
    PlacedLayer parent = root;
    // Pre-order guarantees that composited ancestors are already in `placed`. Ancestors without a
    // layer are skipped, and the root remains the parent when none has one.
    for (const LayoutNode* up = node->Parent(); up != nullptr && up != layout_view;
         up = up->Parent()) {
      auto found = placed.find(up);
      if (found == placed.end()) continue;
      parent = found->second;
      break;
    }
    std::unique_ptr<CompositedLayer>& slot = kept[node];
    auto old = box_layers_.find(node);
    // Moving the old layer over keeps its id and paint count across updates. Whatever stays behind
    // in `box_layers_` is destroyed when the map is replaced at the end.
    if (old != box_layers_.end()) slot = std::move(old->second);
    if (slot == nullptr) slot = std::make_unique<CompositedLayer>(node);
    CompositedLayer* layer = slot.get();
    // A reused layer still has last time's children; they go before descendants that are
    // composited now are added again.
    layer->RemoveAllChildren();
    layer->set_compositing_reasons(reasons);
    const gfx2d::Point origin = PlaceBoxLayer(*node, layer);
    // Origins are in document coordinates while a layer's position is relative to its parent: a
    // box at (50, 80) below a layer at (20, 30) is placed at (30, 50).
    layer->compositor_layer().set_position({origin.x - parent.origin.x, origin.y - parent.origin.y});
    parent.layer->AddChild(layer);

    auto paint_layer = std::make_unique<CompositingPaintLayer>();
    paint_layer->node = node;
    paint_layer->mapping = std::make_unique<CompositedLayerMapping>();
    paint_layer->mapping->main_layer = layer;
    // The raw pointer has to be taken before the next line moves the paint layer away. It stays
    // valid because the move passes on ownership and not the object.
    placed[node] = PlacedLayer{layer, paint_layer.get(), origin};
    parent.paint_layer->children.push_back(std::move(paint_layer));

    // The root layer of an embedded local frame's view hangs below the frame's box.
    if ((reasons & kCompositingReasonEmbeddedFrame) != 0 && depth < kMaxEmbeddedFrameDepth) {
      // A frame that is not local, or whose view has not been painted yet, finds no compositor,
      // and its box layer gets no inner root. At the depth limit the box likewise keeps its layer
      // but the inner tree is not followed.
      if (LayoutCompositor* inner = Of(EmbeddedView(*node))) {
        ++depth;
        inner->UpdateLayers();
        --depth;
        layer->AddChild(inner->RootCompositedLayer());
      }
    }
  }
  // Layers of boxes that lost their reasons, or went, go now.
  box_layers_ = std::move(kept);
}

CompositedLayer* FindCompositedLayerById(CompositedLayer* layer, int32_t id) {
  // Iterative: a tree of many nested layers must not run the stack out.
  std::vector<CompositedLayer*> pending;
  if (layer != nullptr) pending.push_back(layer);
  while (!pending.empty()) {
    CompositedLayer* next = pending.back();
    pending.pop_back();
    if (next->compositor_layer().id() == id) return next;
    const std::vector<CompositedLayer*>& children = next->children();
    // Children are pushed last to first so that they are popped in order: a layer 1 with children
    // 2 and 3 is searched as 1, 2, 3.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

}  // namespace engine
