// The frame view's work outside layout: widget updates of embedded content and the registries of
// layout objects that scrolling and resizing reach.

#include <algorithm>
#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/frame/frame_view.h"

namespace engine {

void FrameView::ProcessPendingUpdateSets() {
  if (!post_layout_tasks_.empty()) SchedulePostLayoutTasks();
  if (!widget_update_task_pending_) return;
  widget_update_task_pending_ = false;
  RunWidgetUpdates();
}

void FrameView::AddWidgetUpdate(WidgetUpdateTarget* target) {
  (void)PointerHashSetInsert(widget_updates_, target);
  if (widget_update_task_pending_) return;
  widget_update_task_pending_ = true;
  std::weak_ptr<bool> alive = alive_;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](FrameView* view, std::weak_ptr<bool> alive) {
                            if (alive.expired() || !view->widget_update_task_pending_) return;
                            view->widget_update_task_pending_ = false;
                            view->RunWidgetUpdates();
                          },
                          this, std::move(alive)));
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

void FrameView::AddFixedBackgroundObject(LayoutNode* node) {
  // FIXME: with a compositor, the page's layer record hears of fixed objects.
  (void)PointerHashSetInsert(fixed_backgrounds_, node);
}

void FrameView::RemoveFixedBackgroundObject(LayoutNode* node) {
  (void)PointerHashSetRemove(fixed_backgrounds_, node);
}

bool FrameView::HasFixedBackgroundObject(LayoutNode* node) const {
  return fixed_backgrounds_.Contains(node);
}

void FrameView::AddFixedPositionObject(LayoutNode* node) {
  (void)PointerHashSetInsert(fixed_positions_, node);
}

void FrameView::RemoveFixedPositionObject(LayoutNode* node) {
  (void)PointerHashSetRemove(fixed_positions_, node);
}

void FrameView::SetParentView(FrameView* parent) {
  if (parent == parent_view_) return;
  if (parent_view_ != nullptr) parent_view_->RemoveChildView(this);
  parent_view_ = parent;
  if (parent != nullptr) parent->child_views_.push_back(this);
}

void FrameView::RemoveChildView(FrameView* child) {
  auto found = std::find(child_views_.begin(), child_views_.end(), child);
  if (found == child_views_.end()) return;
  child_views_.erase(found);
  child->parent_view_ = nullptr;
}

}  // namespace engine
