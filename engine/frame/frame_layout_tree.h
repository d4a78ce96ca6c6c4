// FrameLayoutTree: what a frame view asks of its document's layout tree. The view decides when
// layout runs, over what and in which document state; the tree lays itself out.
//
//   view->set_layout_tree(&tree);           // the document's layout view
//   if (tree.RootNeedsLayout()) ...
//
// The layout view of the layout layer implements it once it exists; until then tests give a
// recording one. Layout nodes stay opaque here. Main thread only.

#ifndef ENGINE_FRAME_FRAME_LAYOUT_TREE_H_
#define ENGINE_FRAME_FRAME_LAYOUT_TREE_H_

#include <stdint.h>

#include "engine/layout/paint_invalidation.h"

namespace engine {

class LayoutNode;

class FrameLayoutTree {
 public:
  virtual ~FrameLayoutTree() = default;

  // The layout root (the document's layout view).
  virtual LayoutNode* Root() = 0;
  // Whether any needs-layout bit of the layout root is set.
  virtual bool RootNeedsLayout() = 0;
  // Sets the root's first needs-layout bit and marks its containing chain; answers whether the
  // bit was clear before.
  virtual bool MarkRootNeedsLayout() = 0;
  // Whether any needs-layout bit of `node` is set, and its depth below the root (the root is 0).
  virtual bool NodeNeedsLayout(LayoutNode* node) = 0;
  virtual int32_t DepthOf(LayoutNode* node) = 0;
  // Marks the ancestors of `node` as having a descendant that needs layout, without scheduling a
  // layout. A tree that keeps no marks has nothing to mark.
  virtual void MarkContainingChainForLayout(LayoutNode* node) {}
  // The root's step before a layout.
  virtual void PrepareForLayout() = 0;
  // Lays out the whole tree from the root, or the subtree of `root` alone.
  virtual void LayoutRoot() = 0;
  virtual void LayoutSubtree(LayoutNode* root) = 0;
  // The root's step after a layout.
  virtual void DidFinishLayout() = 0;
  // Works out again the overflow of the nodes whose style change asked only for that, without a
  // layout; whether any was marked. A tree that keeps no marks has none.
  virtual bool RefreshOverflowAfterStyleChange() { return false; }
  // Walks the tree where its paint marks lead, clearing them; what it found. A tree that keeps
  // no marks finds nothing.
  virtual PaintInvalidationCounts InvalidatePaint() { return {}; }
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_LAYOUT_TREE_H_
