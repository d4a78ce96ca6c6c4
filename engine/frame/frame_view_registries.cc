// The frame view's work outside layout: widget updates of embedded content and the registries of
// layout objects that scrolling and resizing reach.

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// The chain from the tree's root down to `node`.
std::vector<const LayoutNode*> ChainFromRoot(const LayoutNode* node) {
  std::vector<const LayoutNode*> chain;
  for (; node != nullptr; node = node->Parent()) chain.push_back(node);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Whether `a` comes before `b` in a pre-order walk of their tree (an ancestor before its
// descendants). Nodes of different trees keep no order.
bool PrecedesInTree(const std::vector<const LayoutNode*>& a,
                    const std::vector<const LayoutNode*>& b) {
  size_t depth = 0;
  while (depth < a.size() && depth < b.size() && a[depth] == b[depth]) ++depth;
  if (depth == 0) return false;
  if (depth == a.size() || depth == b.size()) return a.size() < b.size();
  for (const LayoutNode* sibling = a[depth]; sibling != nullptr; sibling = sibling->NextSibling()) {
    if (sibling == b[depth]) return true;
  }
  return false;
}

}  // namespace

void FrameView::ProcessPendingUpdateSets() {
  if (post_layout_timer_.IsActive()) PerformPostLayoutTasks();
  if (!widget_update_timer_.IsActive()) return;
  widget_update_timer_.Stop();
  RunWidgetUpdates();
}

void FrameView::AddWidgetUpdate(WidgetUpdateTarget* target) {
  (void)PointerHashSetInsert(widget_updates_, target);
  // Note: the target is updated in a task of its own even when no layout follows.
  if (!widget_update_timer_.IsActive()) widget_update_timer_.Start(KILN_FROM_HERE);
}

void FrameView::RunWidgetUpdates() {
  for (int32_t pass = 0; nested_layout_depth_ < 2 && widget_updates_.size() != 0; ++pass) {
    // The pass works on the set as it stands; updates may add to the view's new set.
    PointerSet<WidgetUpdateTarget> taken(std::move(widget_updates_));
    taken.ForEach([&](auto& bucket) {
      WidgetUpdateTarget* target = bucket.key;
      if (target->CanUpdateWidget()) target->UpdateWidget(*this);
      // A target that asked again during its own update is done for now.
      (void)PointerHashSetRemove(widget_updates_, target);
    });
    if (widget_updates_.size() == 0 || pass == 1) return;
  }
}

void FrameView::FixedBackgroundsChanged(LayoutNode* node) {
  FrameViewServices& services = FrameViewServices::Current();
  if (services.InCompositingMode(*this)) services.FixedObjectsChanged(*this);
  const FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  if (switches.property_tree_mode || switches.paint_artifact_mode) {
    // The object's background moves with the viewport's paint properties, not its own.
    needs_paint_property_update_ = true;
    node->SetPaintPropertiesNeedUpdate();
    node->MarkForPaintCheck();
  }
}

void FrameView::AddFixedBackgroundObject(LayoutNode* node) {
  (void)PointerHashSetInsert(fixed_backgrounds_, node);
  FixedBackgroundsChanged(node);
}

void FrameView::RemoveFixedBackgroundObject(LayoutNode* node) {
  (void)PointerHashSetRemove(fixed_backgrounds_, node);
  FixedBackgroundsChanged(node);
}

bool FrameView::HasFixedBackgroundObject(LayoutNode* node) const {
  return fixed_backgrounds_.Contains(node);
}

void FrameView::AddFixedPositionObject(LayoutNode* node) {
  if (!PointerHashSetInsert(fixed_positions_, node).second) return;
  FrameViewServices& services = FrameViewServices::Current();
  if (services.InCompositingMode(*this)) services.FixedObjectsChanged(*this);
}

void FrameView::RemoveFixedPositionObject(LayoutNode* node) {
  if (!PointerHashSetRemove(fixed_positions_, node)) return;
  FrameViewServices::Current().ViewportConstrainedObjectsChanged(*this);
}

bool FrameView::HasFixedPositionObject(LayoutNode* node) const {
  return fixed_positions_.Contains(node);
}

void FrameView::TrackOrthogonalRoot(LayoutNode* box) {
  (void)PointerHashSetInsert(orthogonal_roots_, box);
  orthogonal_roots_ordered_ = false;
  orthogonal_roots_in_order_.clear();
}

void FrameView::UntrackOrthogonalRoot(LayoutNode* box) {
  (void)PointerHashSetRemove(orthogonal_roots_, box);
  orthogonal_roots_ordered_ = false;
  orthogonal_roots_in_order_.clear();
}

const std::vector<LayoutNode*>& FrameView::OrthogonalRootsInTreeOrder() {
  if (orthogonal_roots_ordered_) return orthogonal_roots_in_order_;
  std::vector<std::pair<std::vector<const LayoutNode*>, LayoutNode*>> chains;
  orthogonal_roots_.ForEach(
      [&](auto& bucket) { chains.emplace_back(ChainFromRoot(bucket.key), bucket.key); });
  std::stable_sort(chains.begin(), chains.end(),
                   [](const auto& a, const auto& b) { return PrecedesInTree(a.first, b.first); });
  orthogonal_roots_in_order_.clear();
  for (const auto& entry : chains) orthogonal_roots_in_order_.push_back(entry.second);
  orthogonal_roots_ordered_ = true;
  return orthogonal_roots_in_order_;
}

void FrameView::SetParentView(FrameView* parent) {
  if (parent == widget_.parent_view) return;
  if (widget_.parent_view != nullptr) widget_.parent_view->RemoveChildView(this);
  widget_.parent_view = parent;
  if (parent != nullptr) parent->child_views_.push_back(this);
  // The view's scrolling part scrolls inside its new parent's now.
  RegisterScrollableWithParent();
  // The owner element's visibility decides from now on whether the view is hidden from sight.
  CreateOwnerObserver();
  // A view inside a throttled local parent is throttled with it.
  InProcessFrame* parent_frame = frame_->parent();
  FrameView* parent_frame_view = parent_frame != nullptr ? parent_frame->view() : nullptr;
  subtree_throttled_ = parent != nullptr && parent_frame_view != nullptr &&
                       parent_frame_view->CanThrottleRendering();
}

void FrameView::RemoveChildView(FrameView* child) {
  // With root-layer scrolling the child's layout root scrolls, and its view's part is never here.
  if (!FrameRuntimeSwitches::Current().root_layer_scrolling) RemoveScrollArea(child->scroll_area());
  auto found = std::find(child_views_.begin(), child_views_.end(), child);
  if (found == child_views_.end()) return;
  child_views_.erase(found);
  child->widget_.parent_view = nullptr;
}

void FrameView::ScrollArea::ServiceScroll() {
  FrameViewServices::Current().ServiceViewScroll(*view_);
}

void FrameView::RegisterObject(ViewRegisteredObject* object) {
  if (object->registered_view_ == this) return;
  if (object->registered_view_ != nullptr) object->registered_view_->UnregisterObject(object);
  object->registered_view_ = this;
  (void)PointerHashSetInsert(registered_objects_, object);
}

void FrameView::UnregisterObject(ViewRegisteredObject* object) {
  if (!PointerHashSetRemove(registered_objects_, object)) return;
  object->registered_view_ = nullptr;
}

bool FrameView::HasRegisteredObject(ViewRegisteredObject* object) const {
  return registered_objects_.Contains(object);
}

}  // namespace engine
