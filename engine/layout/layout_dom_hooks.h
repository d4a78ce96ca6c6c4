// LayoutDomHooks: the layout layer's answers to what the node tree asks of it (DomLayoutHooks):
// documents get a LayoutView, elements the box their display asks for (blocks for block-level
// and not yet supported displays, inline boxes for inline), text nodes text layout nodes, each
// inserted at its place in the layout tree (the layout-tree walks give the parent and the next
// sibling's box).
//
//   engine::InstallLayoutDomHooks();                                   // once per thread
//   engine::ScopedDomServices scope({.layout = engine::GetLayoutDomHooks()});   // tests
//
// Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_DOM_HOOKS_H_
#define ENGINE_LAYOUT_LAYOUT_DOM_HOOKS_H_

#include "engine/dom/hooks/dom_layout_hooks.h"

namespace engine {

class LayoutDomHooks final : public DomLayoutHooks {
 public:
  LayoutNode* CreateLayoutView(Document& document, ComputedStyle* style) override;
  ComputedStyle* LayoutViewStyle(LayoutNode* view) override;
  void SetLayoutViewStyle(LayoutNode* view, ComputedStyle* style) override;
  bool NeedsLayoutTreeRebuild(LayoutNode* view) override { return false; }
  void RebuildLayoutTree(Document& document, LayoutNode* view) override {}
  void DidUpdateStyle(LayoutNode* view) override;
  bool NeedsLayout(LayoutNode* view) override;
  void DestroyLayoutNode(LayoutNode* layout_node) override;
  void DestroyLayoutView(Document& document, LayoutNode* view) override;
  LayoutNode* CreateElementLayoutNode(Element& element, ComputedStyle* style) override;
  LayoutNode* CreateTextLayoutNode(Text& text) override;
  void TextLayoutNodeDataChanged(LayoutNode* layout_node, Text& text) override;
  bool TextStillNeedsLayoutNode(Text& text) override;
  ComputedStyle* StyleOfLayoutNode(LayoutNode* layout_node) override;
  void SetLayoutNodeStyle(LayoutNode* layout_node, ComputedStyle* style, bool with_diff) override;
  bool BuildsElementBoxes() override { return true; }
  // A control's box takes its element's changed control state (a file control's drop
  // acceptance).
  void InvalidateControlState(LayoutNode* layout_node) override;
  void MarkForLayoutWithReason(LayoutNode* layout_node, const char* reason) override;
  void TableCellSpanChanged(LayoutNode* layout_node) override;
  void ListItemNumberingChanged(LayoutNode* layout_node) override;
  void RequestFullPaintInvalidation(LayoutNode* layout_node, uint32_t reason) override;
  void ReplacedContentSizeChanged(LayoutNode* layout_node) override;
  // Whether the theme paints the node's control differently while it is hovered.
  bool ThemeShowsHover(LayoutNode* layout_node) override;
  LayoutNode* ParentOfLayoutNode(LayoutNode* layout_node) override;
  bool IsAnonymousLayoutNode(LayoutNode* layout_node) override;
  uint32_t LayoutNodeFlags(LayoutNode* layout_node) override;
  bool IsLayoutNodeOfKind(LayoutNode* layout_node, int32_t kind) override;
  bool UsedGridTrackSizes(LayoutNode* layout_node, bool columns,
                          std::vector<runtime_base::SubpixelLength>* sizes,
                          int64_t* repeated_tracks) override;
  runtime_base::SubpixelSize BoxContentSize(LayoutNode* box) override;
  runtime_base::SubpixelPoint BoxPaddingOrigin(LayoutNode* box) override;
  std::u16string RenderedTextOfLayoutNode(LayoutNode* text_layout_node, bool* collapsible) override;
  bool IsBlockLevelLayoutNode(LayoutNode* layout_node) override;
  bool BoxBorderRectInDocument(LayoutNode* box, runtime_base::SubpixelRect* rect) override;
  // In layout_intersection_hooks.cc.
  bool IntersectionRootRectOfBox(LayoutNode* box, runtime_base::SubpixelRect* rect) override;
  bool IsInContainingBlockChainOf(LayoutNode* descendant, LayoutNode* ancestor) override;
  bool ClipRectByBoxAncestors(LayoutNode* box, LayoutNode* stop,
                              runtime_base::SubpixelRect* rect) override;
  bool IsBoxModelLayoutNode(LayoutNode* layout_node) override;
  bool AbsoluteBoundingBoxOfLayoutNode(LayoutNode* layout_node, gfx2d::IntRect* rect) override;
  bool FirstBoxCornerInSubtree(LayoutNode* root, FloatPoint* point) override;
  bool LastBoxCornerInSubtree(LayoutNode* root, FloatPoint* point) override;
  float LayoutViewFallbackTop(LayoutNode* view) override;
  bool BoxMetrics(LayoutNode* box, LayoutBoxMetrics* metrics) override;
  bool LayoutValueFactsOf(LayoutNode* layout_node, LayoutValueFacts* facts) override;
  void ScrollBoxTo(LayoutNode* box, runtime_base::SubpixelPoint offset) override;
  Element* OffsetParentOf(LayoutNode* layout_node, runtime_base::SubpixelPoint* offset) override;
  bool OffsetSizeOf(LayoutNode* layout_node, int32_t* width, int32_t* height) override;
  std::vector<FloatQuad> AbsoluteQuadsOf(LayoutNode* layout_node) override;
  std::vector<FloatQuad> TextQuadsForRange(LayoutNode* text_layout_node, int32_t start,
                                           int32_t end) override;
  void ScrollRectIntoViewOfBoxes(LayoutNode* box, runtime_base::SubpixelRect* rect,
                                 ScrollAlignment horizontal, ScrollAlignment vertical,
                                 bool own_rect = false) override;
  runtime_base::SubpixelSize ViewClientSize(LayoutNode* view) override;
  runtime_base::SubpixelSize ViewContentsSize(LayoutNode* view) override;
  Node* NodeOfLayoutNode(LayoutNode* layout_node) override;
  bool IsChildAllowed(LayoutNode* parent, LayoutNode* child, const ComputedStyle* style) override;
  void AddChild(LayoutNode* parent, LayoutNode* child) override;
  LayoutNode* CreateContentItemLayoutNode(Element& element, ComputedStyle* style,
                                          uint32_t index) override;
  void PropagateGeneratedContentStyle(LayoutNode* pseudo_layout_node) override;
  LayoutNode* FirstLetterTextSource(Element& element) override;
  bool AllowsGeneratedContent(LayoutNode* layout_node) override;
};

LayoutDomHooks* GetLayoutDomHooks();
// Makes this thread's node tree build layout trees (and UninstallLayoutDomHooks stops it).
void InstallLayoutDomHooks();
void UninstallLayoutDomHooks();

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_DOM_HOOKS_H_
