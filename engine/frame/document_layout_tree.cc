/*
 * Carries out the layout and paint invalidation steps a frame view asks for on the layout tree of
 * its document. Steps on the root look the layout view up afresh on each call, so no node is kept
 * here, and without a layout view they do nothing or return an empty answer. Steps on a given node
 * accept null. The caller sets the order: PrepareForLayout has to run before LayoutRoot for the
 * layout to use the current visible size.
 */
#include "engine/frame/document_layout_tree.h"

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/layout/layout_view.h"

namespace engine {

LayoutView* DocumentLayoutTree::View() const {
  LayoutNode* root = view_->document()->layout_view();
  // The kind is tested before the cast; a root of another kind counts as no layout view.
  return root != nullptr && root->IsLayoutView() ? static_cast<LayoutView*>(root) : nullptr;
}

LayoutNode* DocumentLayoutTree::Root() { return View(); }

bool DocumentLayoutTree::RootNeedsLayout() {
  LayoutView* view = View();
  return view != nullptr && view->NeedsLayout();
}

bool DocumentLayoutTree::MarkRootNeedsLayout() {
  LayoutView* view = View();
  if (view == nullptr) return false;
  // Read before marking, which would set the flag. The result tells whether this call was the one
  // that marked the root.
  bool was_clear = !view->SelfNeedsLayout();
  view->MarkNeedsLayout(layout_reason::kLayoutRootInvalidated);
  return was_clear;
}

bool DocumentLayoutTree::NodeNeedsLayout(LayoutNode* node) {
  return node != nullptr && node->NeedsLayout();
}

int32_t DocumentLayoutTree::DepthOf(LayoutNode* node) {
  int32_t depth = 0;
  // Counting starts at the parent, so the root has depth 0, its child 1 and a grandchild 2; null
  // also gives 0.
  for (LayoutNode* n = node != nullptr ? node->Parent() : nullptr; n != nullptr; n = n->Parent()) {
    ++depth;
  }
  return depth;
}

void DocumentLayoutTree::MarkContainingChainForLayout(LayoutNode* node) {
  if (node != nullptr) node->MarkAncestorsForLayout();
}

void DocumentLayoutTree::PrepareForLayout() {
  LayoutView* view = View();
  if (view == nullptr) return;
  ViewSize visible = view_->VisibleContentSize();
  view->SetViewportSize(visible.width, visible.height);
}

bool DocumentLayoutTree::RefreshOverflowAfterStyleChange() {
  LayoutView* view = View();
  if (view == nullptr || !view->NeedsOverflowRecalc()) return false;
  view->RefreshOverflowForStyle();
  return true;
}

void DocumentLayoutTree::LayoutRoot() {
  if (LayoutView* view = View()) view->Layout();
}

namespace {

// Records on `frame_view` each node the walk of InvalidatePaintOfSubtree is about to repaint:
// the same marked paths, read before the walk clears them.
void RecordRepaints(FrameView& frame_view, LayoutNode& root) {
  LayoutNode* node = &root;
  while (node != nullptr) {
    // An unmarked node is passed over with its whole subtree. Giving the root as the limit ends
    // the walk with null.
    if (!node->HasPaintMarks()) {
      node = static_cast<LayoutNode*>(node->NextInPreOrderAfterChildren(&root));
      continue;
    }
    const uint32_t whole = node->full_paint_invalidation_reason();
    // A node may be due for repaint without a full invalidation; it is then recorded with reason
    // 0.
    if (whole != 0 || node->may_need_paint_invalidation() || node->geometry_changed_for_paint()) {
      frame_view.RecordTrackedInvalidation(*node, whole);
    }
    node = static_cast<LayoutNode*>(node->descendant_needs_paint_check()
                                        ? node->NextInPreOrder(&root)
                                        : node->NextInPreOrderAfterChildren(&root));
  }
}

}  // namespace

PaintInvalidationCounts DocumentLayoutTree::InvalidatePaint() {
  LayoutView* view = View();
  if (view == nullptr) return PaintInvalidationCounts();
  // Recording needs a second walk, so it is done only while the view tracks invalidations.
  if (view_->tracks_invalidations()) RecordRepaints(*view_, *view);
  return InvalidatePaintOfSubtree(*view);
}

void DocumentLayoutTree::LayoutSubtree(LayoutNode* root) {
  // Only a box can be laid out by itself; null or any other node is ignored.
  if (root != nullptr && root->IsBox()) static_cast<BoxLayoutNode*>(root)->Layout();
}

}  // namespace engine
