/*
 * Keeps a tree of views consistent and walks it for layout, painting and input. Upward walks over
 * the parent links find the widget and its focus keeper, mark layouts and convert coordinates;
 * downward walks over the children lay out, paint and find the view under a point. The widget is
 * looked up on the root, so a subtree cut off from its root loses its widget and focus keeper, and
 * its paint requests go nowhere. Painting and hit testing share the child order: the last child is
 * painted on top and asked first.
 */
#include "runtime_base/ui/views/view.h"

#include <algorithm>

#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"
#include "runtime_base/ui/views/widget.h"
#include "runtime_base/ui/views/window_focus_keeper.h"

namespace runtime_base {

View::View() = default;

View::~View() {
  // A view with a parent also gets this from RemoveChildView; for a root, this is what stops the
  // focus keeper from holding a deleted view.
  if (WindowFocusKeeper* focus = GetWindowFocusKeeper();
      focus != nullptr && Contains(focus->GetFocusedView())) {
    focus->SetFocusedView(nullptr);
  }
  if (parent_ != nullptr) parent_->RemoveChildView(this);
  // Children are detached first, so a child deleted here does not reach back into this list.
  std::vector<View*> children = std::move(children_);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  children_.clear();
  for (View* child : children) {
    child->parent_ = nullptr;
    // With its parent link already null, a child owned by its client lives on as the root of its
    // own tree.
    if (!child->owned_by_client_) delete child;
  }
}

void View::AddChildView(View* child) { AddChildViewAt(child, children_.size()); }

void View::AddChildViewAt(View* child, size_t index) {
  // Contains(this) is true for this view itself and for its ancestors; linking one of them in
  // would close a loop that the walks up the parents could not leave.
  if (child == nullptr || child->Contains(this)) return;
  if (child->parent_ != nullptr) child->parent_->RemoveChildView(child);
  child->parent_ = this;
  // The index is clamped after the removal above, which may have shortened this same list: adding
  // the first of three children again passes 3, the list then has 2, and the child goes to the
  // end.
  children_.insert(
      children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())), child);
  InvalidateLayout();
  SchedulePaint();
}

// Drops a focus held inside the child's subtree, which leaves the widget along with it, and then
// unlinks the child. The caller is left to delete the child or add it elsewhere.
void View::RemoveChildView(View* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  if (WindowFocusKeeper* focus = GetWindowFocusKeeper();
      focus != nullptr && child->Contains(focus->GetFocusedView())) {
    focus->SetFocusedView(nullptr);
  }
  children_.erase(it);
  child->parent_ = nullptr;
  InvalidateLayout();
  SchedulePaint();
}

// Climbs from `view`, so the cost is its depth. The parent link of `view` is read, so it must
// still exist; null gives false.
bool View::Contains(const View* view) const {
  for (const View* at = view; at != nullptr; at = at->parent_) {
    if (at == this) return true;
  }
  return false;
}

void View::SetBoundsRect(const UiRect& bounds) {
  if (bounds == bounds_) return;
  const bool size_changed = bounds.size() != bounds_.size();
  bounds_ = bounds;
  // A move alone needs no layout, as the children's bounds are relative to this view. On a resize
  // Layout runs at once, and the children it resizes lay out in turn the same way.
  if (size_changed) {
    needs_layout_ = true;
    Layout();
    needs_layout_ = false;
  }
  SchedulePaint();
}

// The bounds are half-open: a view 200 wide holds x from 0 to 199. The part of a child that sticks
// out of this view is not found, because this view's own bounds are checked first.
View* View::GetEventHandlerForPoint(const UiPoint& point) {
  if (!visible_ || point.x < 0 || point.y < 0 || point.x >= bounds_.width ||
      point.y >= bounds_.height) {
    return nullptr;
  }
  // The later children paint over the earlier ones, so they are asked first.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    View* child = *it;
    if (!child->targets_events_) continue;
    // A point at 50,10 becomes 10,10 for a child placed at 40,0.
    const UiPoint inside = {point.x - child->bounds_.x, point.y - child->bounds_.y};
    if (View* found = child->GetEventHandlerForPoint(inside)) return found;
  }
  return this;
}

bool View::OnMousePressed(const UiPoint&) { return false; }

bool View::DeliverMousePress(const UiPoint& point) { return DeliverMousePressTo(point) != nullptr; }

View* View::DeliverMousePressTo(const UiPoint& point) {
  return OfferFromPoint(point,
                        [](View* view, const UiPoint& at) { return view->OnMousePressed(at); });
}

bool View::DeliverMouseWheel(const UiPoint& point, int32_t delta, int32_t key_state) {
  return OfferFromPoint(point, [&](View* view, const UiPoint& at) {
           return view->OnMouseWheel(at, delta, key_state);
         }) != nullptr;
}

bool View::DeliverMouseHorizontalWheel(const UiPoint& point, int32_t delta, int32_t key_state) {
  return OfferFromPoint(point, [&](View* view, const UiPoint& at) {
           return view->OnMouseHorizontalWheel(at, delta, key_state);
         }) != nullptr;
}

View* View::DeliverTouchDownTo(uint32_t touch_id, const UiPoint& point, bool primary) {
  return OfferFromPoint(point, [&](View* view, const UiPoint& at) {
    return view->OnTouch(TouchPhase::kDown, touch_id, at, primary);
  });
}

// After a refusal the view's parent link and bounds are read to go on upward, so a handler that
// answers false must leave its view alive and in the tree.
View* View::OfferFromPoint(const UiPoint& point,
                           const std::function<bool(View*, const UiPoint&)>& offer) {
  View* target = GetEventHandlerForPoint(point);
  if (target == nullptr) return nullptr;
  // The point in the target's coordinates, and then in each parent's.
  UiPoint at = point;
  for (const View* view = target; view != this; view = view->parent_) {
    at.x -= view->bounds_.x;
    at.y -= view->bounds_.y;
  }
  for (View* view = target;; view = view->parent_) {
    if (offer(view, at)) return view;
    // Checked after the offer, so this view gets its turn before the search gives up.
    if (view == this) return nullptr;
    at.x += view->bounds_.x;
    at.y += view->bounds_.y;
  }
}

UiPoint View::ConvertPointFromRoot(const UiPoint& point) const {
  UiPoint at = point;
  // The loop stops at the root without subtracting the root's own origin, as the point is already
  // relative to it.
  for (const View* view = this; view->parent_ != nullptr; view = view->parent_) {
    at.x -= view->bounds_.x;
    at.y -= view->bounds_.y;
  }
  return at;
}

UiRect View::GetBoundsInScreen() const {
  UiPoint origin = bounds_.origin();
  const View* root = this;
  for (const View* at = parent_; at != nullptr; at = at->parent_) {
    origin.x += at->bounds_.x;
    origin.y += at->bounds_.y;
    root = at;
  }
  // With a client area at 108,131, a child at 10,20 of a root at 0,0 gives 118,151.
  if (const Widget* widget = root->GetWidget(); widget != nullptr) {
    const UiRect client = widget->GetClientAreaBoundsInScreen();
    origin.x += client.x;
    origin.y += client.y;
  }
  return MakeSaturatedRect(origin.x, origin.y, bounds_.width, bounds_.height);
}

void View::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (parent_ != nullptr) parent_->InvalidateLayout();
  SchedulePaint();
}

void View::SetSolidBackground(uint32_t argb) {
  has_background_ = true;
  background_color_ = argb;
  SchedulePaint();
}

void View::ClearBackground() {
  has_background_ = false;
  background_color_ = 0;
  SchedulePaint();
}

void View::Layout() {}

void View::InvalidateLayout() {
  // Marks the path to the root, so a layout from the root reaches this view.
  for (View* at = this; at != nullptr; at = at->parent_) at->needs_layout_ = true;
  SchedulePaint();
}

void View::LayoutIfNeeded() {
  // An unmarked view ends the descent, which relies on InvalidateLayout marking the ancestors of a
  // marked view as well.
  if (!needs_layout_) return;
  // Cleared before Layout, so that a mark set while it runs stays for the next pass.
  needs_layout_ = false;
  Layout();
  // Copied: a layout may add or remove children.
  const std::vector<View*> children = children_;
  for (View* child : children) child->LayoutIfNeeded();
}

UiSize View::GetPreferredSize() const { return {}; }
UiSize View::GetMinimumSize() const { return {}; }
UiSize View::GetMaximumSize() const { return {}; }

void View::Paint(gfx2d::Canvas* canvas) {
  if (!visible_ || bounds_.IsEmpty() || canvas == nullptr) return;
  const int32_t saved = canvas->Save();
  canvas->Translate(static_cast<float>(bounds_.x), static_cast<float>(bounds_.y));
  const gfx2d::Rect local =
      gfx2d::Rect::MakeWH(static_cast<float>(bounds_.width), static_cast<float>(bounds_.height));
  // Clips add up on the way down, so a descendant cannot draw outside the views above it.
  canvas->ClipRect(local);
  if (has_background_) {
    gfx2d::Paint paint(background_color_);
    canvas->DrawRect(local, paint);
  }
  // The children paint on the canvas state that OnPaint leaves, so an override must undo its own
  // translations and clips.
  OnPaint(canvas);
  for (View* child : children_) child->Paint(canvas);
  canvas->RestoreToCount(saved);
}

void View::OnPaint(gfx2d::Canvas*) {}

void View::SchedulePaint() {
  // The widget ignores the rectangle and repaints its whole client area, so the bounds are passed
  // without conversion.
  if (Widget* widget = GetWidget(); widget != nullptr) widget->SchedulePaintInRect(bounds_);
}

Widget* View::GetWidget() {
  View* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->widget_;
}

const Widget* View::GetWidget() const { return const_cast<View*>(this)->GetWidget(); }

WindowFocusKeeper* View::GetWindowFocusKeeper() {
  Widget* widget = GetWidget();
  return widget == nullptr ? nullptr : widget->GetWindowFocusKeeper();
}

}  // namespace runtime_base
