// DocumentLayoutTree: the layout tree of the document a frame view shows, as the view asks for
// it: the document's layout view is the root, sized to the view's visible content before each
// layout. A document without a layout view (no layout layer installed) has nothing to lay out.
//
//   FrameView view(frame, document);        // uses a DocumentLayoutTree unless given another
//   view.UpdateLifecycleToState(kLifecycleLayoutClean);
//
// Main thread only.

#ifndef ENGINE_FRAME_DOCUMENT_LAYOUT_TREE_H_
#define ENGINE_FRAME_DOCUMENT_LAYOUT_TREE_H_

#include "engine/frame/frame_layout_tree.h"

namespace engine {

class FrameView;
class LayoutView;

class DocumentLayoutTree final : public FrameLayoutTree {
 public:
  explicit DocumentLayoutTree(FrameView* view) : view_(view) {}

  LayoutNode* Root() override;
  bool RootNeedsLayout() override;
  bool MarkRootNeedsLayout() override;
  bool NodeNeedsLayout(LayoutNode* node) override;
  int32_t DepthOf(LayoutNode* node) override;
  void MarkContainingChainForLayout(LayoutNode* node) override;
  void PrepareForLayout() override;
  void LayoutRoot() override;
  void LayoutSubtree(LayoutNode* root) override;
  void DidFinishLayout() override {}
  bool RefreshOverflowAfterStyleChange() override;
  PaintInvalidationCounts InvalidatePaint() override;

 private:
  LayoutView* View() const;

  FrameView* view_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_DOCUMENT_LAYOUT_TREE_H_
