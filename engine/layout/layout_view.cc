/*
 * Keeps the root box of a layout tree in step with its viewport or page size, and holds the chain
 * of states for the block passes running under it. The size setters return early on an unchanged
 * value, else store it and mark boxes for layout; the two Update overrides later turn the stored
 * sizes into the view's logical width and height. The chain hangs off the view's current pointer,
 * so each Enter needs a matching Leave, innermost first.
 */
#include "engine/layout/layout_view.h"

#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/layout/generated_counters.h"

namespace engine {

// A view answers for itself without asking its document. Null comes back when the node has no
// document, the document has no view, or that view is of another kind, so callers must test the
// result.
LayoutView* LayoutViewOf(const LayoutNode& node) {
  if (node.IsLayoutView()) return static_cast<LayoutView*>(const_cast<LayoutNode*>(&node));
  Document* document = node.GetDocument();
  LayoutNode* view = document != nullptr ? document->layout_view() : nullptr;
  return view != nullptr && view->IsLayoutView() ? static_cast<LayoutView*>(view) : nullptr;
}

void EnterLayoutPassState(LayoutPassState* state, const BoxLayoutNode& box,
                          bool logical_width_changed) {
  EnterLayoutPassState(state, box, logical_width_changed, LayoutViewOf(box));
}

void LeaveLayoutPassState(LayoutPassState* state, const BoxLayoutNode& box) {
  LeaveLayoutPassState(state, LayoutViewOf(box));
}

void EnterLayoutPassState(LayoutPassState* state, const BoxLayoutNode& box,
                          bool logical_width_changed, LayoutView* view) {
  state->box = &box;
  state->logical_width_changed = logical_width_changed;
  state->previous = nullptr;
  if (view == nullptr) return;
  state->previous = view->current_layout_pass_state_;
  if (state->previous != nullptr) {
    // Or-ing keeps bits the caller set beforehand. Of the outer state's bits only kPaginated
    // crosses over: outer flags 5 (paginated, pagination changed) add 1 to the nested state.
    state->flags |= state->previous->flags & LayoutPassState::kPaginated;
  }
  view->current_layout_pass_state_ = state;
}

void LeaveLayoutPassState(LayoutPassState* state, LayoutView* view) {
  if (view == nullptr) return;
  KILN_CHECK(view->current_layout_pass_state_ == state,
             "layout states are left in the reverse order they were entered");
  view->current_layout_pass_state_ = state->previous;
}

LayoutView::LayoutView(Document* document) : BlockFlowBox(document), document_(document) {
  SetFlagA(kCanContainFixedPosition);
}

void LayoutView::SetViewportSize(int32_t width, int32_t height) {
  if (width == viewport_width_ && height == viewport_height_) return;
  viewport_width_ = width;
  viewport_height_ = height;
  // Percentage heights of the children resolve against the viewport: a new height reaches them
  // even when the width stays.
  MarkAvailableSizesChanged(true, true);
  MarkNeedsLayout(layout_reason::kViewportResized);
}

void LayoutView::SetPageLogicalHeight(SubpixelLength height) {
  if (height == page_logical_height_) return;
  page_logical_height_ = height;
  for (LayoutNode* node = this; node != nullptr; node = node->NextInPreOrder(this)) {
    node->SetFlagA(kNeedsSelfLayout);
  }
}

void LayoutView::SetPrintingLogicalSize(SubpixelLength width, SubpixelLength height) {
  // The flag is tested first, so a size equal to the stored one still takes effect when printing
  // was off.
  if (has_printing_logical_size_ && width == printing_logical_width_ &&
      height == printing_logical_height_) {
    return;
  }
  has_printing_logical_size_ = true;
  printing_logical_width_ = width;
  printing_logical_height_ = height;
  MarkAvailableSizesChanged(true, true);
  MarkNeedsLayout(layout_reason::kViewportResized);
}

void LayoutView::ClearPrintingLogicalSize() {
  if (!has_printing_logical_size_) return;
  // The stored page size stays behind; this flag alone decides whether it is used.
  has_printing_logical_size_ = false;
  MarkAvailableSizesChanged(true, true);
  MarkNeedsLayout(layout_reason::kViewportResized);
}

void LayoutView::Layout() {
  // A box made or removed outside a style update may have moved counter values.
  UpdateGeneratedContentIfDirty(*this);
  // A named local, so that it lasts until the block layout below has returned.
  const OutOfFlowContainerScope containers;
  BlockFlowBox::Layout();
}

// In a vertical writing mode the axes swap: an 800 by 600 viewport gives a logical width of 800
// when horizontal, 600 when vertical.
void LayoutView::UpdateLogicalWidth() {
  SetLogicalWidth(
      has_printing_logical_size_
          ? printing_logical_width_
          : SubpixelLength::FromInt(IsHorizontal() ? viewport_width_ : viewport_height_));
  SetLogicalLeft(SubpixelLength());
  geometry().margins = runtime_base::BoxOutsets();
}

void LayoutView::UpdateLogicalHeight() {
  SetLogicalHeight(
      has_printing_logical_size_
          ? printing_logical_height_
          : SubpixelLength::FromInt(IsHorizontal() ? viewport_height_ : viewport_width_));
  SetLogicalTop(SubpixelLength());
}

}  // namespace engine
