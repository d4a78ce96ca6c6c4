// DomLayoutHooks: what the node tree asks of the layout engine, declared here and implemented by
// the layout layer at start-up. Layout nodes are opaque to the node tree: it stores a node's
// LayoutNode and hands the document's layout view back to these hooks.
//
//   engine::DomLayoutHooks& layout = *engine::DomServices::Current().layout;
//   engine::LayoutNode* view = layout.CreateLayoutView(document);
//
// Without a layout layer the inert hooks answer "no layout": no layout view is made and no node
// ever needs a layout node; a call that can only come with a layout node traps there. Main
// thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_LAYOUT_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOM_LAYOUT_HOOKS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/scroll_to_options.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class Document;
class Element;
class LayoutNode;
class Node;
class Text;

// What element geometry reads of a box, in 1/64 px of the box's own (zoomed) space: its client
// edges and size (pixel-snapped), the size of its scrollable content, where it is scrolled to
// (the position scripts see, measured from the start of its scrollable overflow, so 0 to the
// scroll size less the client size in every direction) and whether it scrolls its overflow at
// all.
struct LayoutBoxMetrics {
  runtime_base::SubpixelLength client_left;
  runtime_base::SubpixelLength client_top;
  runtime_base::SubpixelLength client_width;
  runtime_base::SubpixelLength client_height;
  runtime_base::SubpixelLength scroll_width;
  runtime_base::SubpixelLength scroll_height;
  runtime_base::SubpixelPoint scroll_offset;
  bool has_scrollable_area = false;
};

// What the computed values that report used sizes read of a laid-out node, in 1/64 px: whether
// it is a box and whether it keeps a used size of its own (table columns and column groups do
// not), how it is positioned (0 static, 1 relative, 2 out of flow, 3 sticky), its frame
// rectangle (relative to its container), border-box size, top and left borders, used margins,
// the bases its percentages resolve against, its client size, its vertical scrollbar (whole
// pixels, and whether it sits on the left) and the box it is placed in (null: none; for an
// out-of-flow box the box that holds its positioned descendants).
struct LayoutValueFacts {
  bool is_box = false;
  bool keeps_used_size = false;
  int32_t positioning = 0;
  runtime_base::SubpixelRect frame_rect;
  runtime_base::SubpixelLength border_box_width;
  runtime_base::SubpixelLength border_box_height;
  runtime_base::SubpixelLength border_top;
  runtime_base::SubpixelLength border_left;
  runtime_base::SubpixelLength margin_top;
  runtime_base::SubpixelLength margin_bottom;
  runtime_base::SubpixelLength margin_left;
  runtime_base::SubpixelLength margin_right;
  runtime_base::SubpixelLength percent_base_width;
  runtime_base::SubpixelLength percent_base_height;
  runtime_base::SubpixelLength client_width;
  runtime_base::SubpixelLength client_height;
  bool scrollbar_on_left = false;
  int32_t vertical_scrollbar_width = 0;
  LayoutNode* containing_block = nullptr;
};

class DomLayoutHooks {
 public:
  virtual ~DomLayoutHooks() = default;

  // The layout view of a document being attached to its frame, prepared and given the
  // document's style (null: no layout).
  virtual LayoutNode* CreateLayoutView(Document& document, ComputedStyle* style) = 0;
  // The style the layout view shows, and a new one for it.
  virtual ComputedStyle* LayoutViewStyle(LayoutNode* view) = 0;
  virtual void SetLayoutViewStyle(LayoutNode* view, ComputedStyle* style) = 0;
  // Whether the view's layout tree must be rebuilt, and the rebuild itself.
  virtual bool NeedsLayoutTreeRebuild(LayoutNode* view) = 0;
  virtual void RebuildLayoutTree(Document& document, LayoutNode* view) = 0;
  // The view's step after a style update.
  virtual void DidUpdateStyle(LayoutNode* view) = 0;
  // Whether any of the view's needs-layout bits is set.
  virtual bool NeedsLayout(LayoutNode* view) = 0;
  // Destroys a node's layout node together with the anonymous boxes around it (detachment).
  virtual void DestroyLayoutNode(LayoutNode* layout_node) = 0;
  // Detaches and destroys the document's layout tree (teardown).
  virtual void DestroyLayoutView(Document& document, LayoutNode* view) = 0;
  // The layout node of `element` for `style` when the element needs one there, inserted into
  // the layout tree; null when it needs none. The base makes none.
  virtual LayoutNode* CreateElementLayoutNode(Element& element, ComputedStyle* style) {
    return nullptr;
  }
  // The layout node of text node `text`, inserted into the layout tree; null when the text needs
  // none there (no layout parent, or white space that makes no box). The base makes none.
  virtual LayoutNode* CreateTextLayoutNode(Text& text) { return nullptr; }
  // The text of a text node's layout node changed with its data.
  virtual void TextLayoutNodeDataChanged(LayoutNode* layout_node, Text& text) {}
  // Whether text node `text`, which has a layout node, still needs one where it stands with its
  // current data (white space that collapses away needs none). The base: yes.
  virtual bool TextStillNeedsLayoutNode(Text& text) { return true; }
  // The style of a layout node (null in the base), and its replacement: `with_diff` lets the
  // layout layer act on the difference; without it the reference is only swapped. The node takes
  // its own reference.
  virtual ComputedStyle* StyleOfLayoutNode(LayoutNode* layout_node) { return nullptr; }
  virtual void SetLayoutNodeStyle(LayoutNode* layout_node, ComputedStyle* style, bool with_diff) {}
  // Whether the layout layer builds boxes for elements. Until one does, every element keeps its
  // style without a box, so that styles can still be read and compared; once one does, only the
  // styles that stand for a boxless element are kept. The base: no.
  virtual bool BuildsElementBoxes() { return false; }

  // The layout tree as pseudo-elements see it (the base: no layout node exists, so these are
  // never reached with one). A layout node's parent, whether it is anonymous (made by layout for
  // no node of its own), the node it stands for and whether it is a quote.
  virtual LayoutNode* ParentOfLayoutNode(LayoutNode* layout_node) { return nullptr; }
  virtual bool IsAnonymousLayoutNode(LayoutNode* layout_node) { return false; }
  virtual Node* NodeOfLayoutNode(LayoutNode* layout_node) { return nullptr; }
  virtual bool IsQuoteLayoutNode(LayoutNode* layout_node) { return false; }
  // The layout node of item `index` of the generated-content list of `style` for `element`
  // (null: the item makes none); not yet in the tree.
  virtual LayoutNode* CreateContentItemLayoutNode(Element& element, ComputedStyle* style,
                                                  uint32_t index) {
    return nullptr;
  }
  // Whether `parent` (of `style`) takes `child`, and the append at its end.
  virtual bool IsChildAllowed(LayoutNode* parent, LayoutNode* child, const ComputedStyle* style) {
    return false;
  }
  virtual void AddChild(LayoutNode* parent, LayoutNode* child) {}
  // The text layout node the first letter of `element` is taken from (null: none).
  virtual LayoutNode* FirstLetterTextSource(Element& element) { return nullptr; }
  // Whether boxes generated for ::before and the like may hang from `layout_node` (a replaced
  // or childless box takes none).
  virtual bool AllowsGeneratedContent(LayoutNode* layout_node) { return layout_node != nullptr; }
  // A quote joins the quote depth bookkeeping.
  virtual void RegisterQuote(LayoutNode* quote) {}
  // The generated content below a pseudo-element's layout node (text, quotes and images) takes
  // that node's style as its own.
  virtual void PropagateGeneratedContentStyle(LayoutNode* pseudo_layout_node) {}
  // A themed control's box after one of its element's user-action states changed: its control
  // states are cleared and it is invalidated for paint. Whether the theme shows hover on it.
  virtual void InvalidateControlState(LayoutNode* layout_node) {}
  // The layout node lays out again, and measures its preferred widths anew, for `reason` (a
  // static text): what the element shows inside it changed without a style change.
  virtual void MarkForLayoutWithReason(LayoutNode* layout_node, const char* reason) {}
  // A table cell's column or row span changed: its table builds its grid again and lays out.
  virtual void TableCellSpanChanged(LayoutNode* layout_node) {}
  // A list item's number may have changed (its value, or its list's start or direction): it
  // numbers itself again at the next layout.
  virtual void ListItemNumberingChanged(LayoutNode* layout_node) {}
  // The layout node is repainted whole for `reason` (never 0) though its geometry stayed: what
  // a control shows changed with its state. The base has no boxes to paint.
  virtual void RequestFullPaintInvalidation(LayoutNode* layout_node, uint32_t reason) {}
  // The natural size of a replaced element's content changed (a canvas's bitmap): its box
  // lays out again.
  virtual void ReplacedContentSizeChanged(LayoutNode* layout_node) {}
  virtual bool ThemeShowsHover(LayoutNode* layout_node) { return false; }
  // The layout view repaints entirely (a layout that waited for style sheets may now paint).
  virtual void InvalidatePaintOfView(LayoutNode* layout_view) {}
  // What a read of a used value asks of an element's layout node: its first flag word (bit
  // 0x10000: a box) and whether it is of a layout kind (22: a node that holds grid tracks).
  virtual uint32_t LayoutNodeFlags(LayoutNode* layout_node) { return 0; }
  virtual bool IsLayoutNodeOfKind(LayoutNode* layout_node, int32_t kind) { return false; }
  // What size observation reads of a box layout node (flag 0x10000 set): its content-box size,
  // and its left and top paddings as (x, y). The base: (0, 0) for both.
  virtual runtime_base::SubpixelSize BoxContentSize(LayoutNode* box) { return {}; }
  virtual runtime_base::SubpixelPoint BoxPaddingOrigin(LayoutNode* box) { return {}; }

  // What an element's rendered text reads of the layout tree: the text a text node's layout node
  // shows, white space collapsed under its style on its own, with `collapsible` told whether its
  // spaces collapse (false: kept, as under pre); and whether a layout node is block-level. The
  // base: no text, and inline.
  virtual std::u16string RenderedTextOfLayoutNode(LayoutNode* text_layout_node, bool* collapsible) {
    *collapsible = true;
    return std::u16string();
  }
  virtual bool IsBlockLevelLayoutNode(LayoutNode* layout_node) { return false; }
  // What intersection observation reads of a box layout node: its border box in the coordinates
  // of its document's layout view (the frame rectangles summed up the containing boxes, less the
  // scroll offsets of those that scroll and that the box follows: an out-of-flow box not those
  // between it and its containing block; a box fixed to the viewport lies where the viewport is
  // scrolled to). False for anything that is not a box; the base has none.
  virtual bool BoxBorderRectInDocument(LayoutNode* box, runtime_base::SubpixelRect* rect) {
    return false;
  }
  // Clips `rect`, in the coordinates BoxBorderRectInDocument gives, by what each box between
  // `box` and `stop` clips of its contents (its overflow clip and CSS clip rectangle, where the
  // scrolls above it put them), passing over the boxes between an out-of-flow box and its
  // containing block, whose clips do not reach it; `stop` null (or not met) goes up to the layout
  // view, whose viewport is not applied. Rectangles whose edges touch overlap, with no area. False
  // once the rectangle is clipped away entirely. The base: nothing clips.
  virtual bool ClipRectByBoxAncestors(LayoutNode* box, LayoutNode* stop,
                                      runtime_base::SubpixelRect* rect) {
    return true;
  }
  // What an intersection measurement reads of a root box: its rectangle in the coordinates
  // BoxBorderRectInDocument gives, the content box of a box that clips its overflow and the
  // border box of any other (false for anything that is not a box); and whether `ancestor` is
  // reached from `descendant` by climbing containing blocks (an out-of-flow node's being the box
  // it is laid out against). The base has no boxes.
  virtual bool IntersectionRootRectOfBox(LayoutNode* box, runtime_base::SubpixelRect* rect) {
    return false;
  }
  virtual bool IsInContainingBlockChainOf(LayoutNode* descendant, LayoutNode* ancestor) {
    return false;
  }
  // Full-screen mode: the element's layout node is wrapped in a full-screen wrapper under its
  // parent (the wrapper, or null when none was made; the base makes none), and a wrapper is
  // taken away again, its content put back where it was.
  virtual LayoutNode* WrapInFullScreenWrapper(Element& element, LayoutNode* layout_node) {
    return nullptr;
  }
  virtual void UnwrapFullScreenWrapper(LayoutNode* wrapper) {}

  // What node geometry reads of the layout tree (the base has no layout nodes, so it answers
  // "none"). Whether a layout node is a box model (a box or an inline box); its bounding box in
  // the document's coordinates in whole pixels (false: it shows nothing).
  virtual bool IsBoxModelLayoutNode(LayoutNode* layout_node) { return false; }
  virtual bool AbsoluteBoundingBoxOfLayoutNode(LayoutNode* layout_node, gfx2d::IntRect* rect) {
    return false;
  }
  // The first layout node in pre-order within `root`'s subtree (inline boxes passed over) that
  // shows something, and its upper-left corner in the document; the last one walking backwards
  // and its lower-right corner. False when the subtree has none.
  virtual bool FirstBoxCornerInSubtree(LayoutNode* root, FloatPoint* point) { return false; }
  virtual bool LastBoxCornerInSubtree(LayoutNode* root, FloatPoint* point) { return false; }
  // The vertical position a node without boxes takes in its document's layout view: the bottom
  // of the document's content.
  virtual float LayoutViewFallbackTop(LayoutNode* view) { return 0; }

  // What element geometry reads and changes (the base: no boxes, so nothing). A box's metrics
  // (false for anything that is not a box); scrolling a box with a scrollable area to a position
  // as scripts give it (clamped to its range); the offset parent of a layout node's element with
  // the element's border-box position relative to it (its padding edge; the document's origin when
  // the parent is the body or there is none); the quads a layout node shows, in document
  // coordinates.
  virtual bool BoxMetrics(LayoutNode* box, LayoutBoxMetrics* metrics) { return false; }
  // The facts of a laid-out node that used-value conversions read (false: none, the base).
  virtual bool LayoutValueFactsOf(LayoutNode* layout_node, LayoutValueFacts* facts) {
    return false;
  }
  virtual void ScrollBoxTo(LayoutNode* box, runtime_base::SubpixelPoint offset) {}
  virtual Element* OffsetParentOf(LayoutNode* layout_node, runtime_base::SubpixelPoint* offset) {
    *offset = {};
    return nullptr;
  }
  virtual std::vector<FloatQuad> AbsoluteQuadsOf(LayoutNode* layout_node) { return {}; }
  // The offset size of a box-model layout node in whole layout pixels: a box's border box
  // snapped against where it starts, an inline box's bounding box of its pieces on the lines.
  // False for anything else.
  virtual bool OffsetSizeOf(LayoutNode* layout_node, int32_t* width, int32_t* height) {
    return false;
  }
  // The quads, in document coordinates, of the characters of a text layout node from data offset
  // `start` to `end` (clamped to its data); a collapsed span gives one zero-width quad where a
  // caret there stands. None for other nodes and text no line shows.
  virtual std::vector<FloatQuad> TextQuadsForRange(LayoutNode* text_layout_node, int32_t start,
                                                   int32_t end) {
    return {};
  }
  // Scrolls `rect` (document coordinates) into view from `box` up as the alignments ask: every
  // box around it that scrolls its overflow, the frame's viewport and the documents of the
  // frames around it; `rect` follows to where it then lies in the document. With `own_rect`,
  // `rect` is `box`'s own border box: `box` keeps its scroll offset.
  virtual void ScrollRectIntoViewOfBoxes(LayoutNode* box, runtime_base::SubpixelRect* rect,
                                         ScrollAlignment horizontal, ScrollAlignment vertical,
                                         bool own_rect = false) {}
  // The layout view's client size (the viewport's) and the size of the document's content.
  virtual runtime_base::SubpixelSize ViewClientSize(LayoutNode* view) { return {}; }
  virtual runtime_base::SubpixelSize ViewContentsSize(LayoutNode* view) { return {}; }
  // A grid container's used column (or row) sizes, implicit tracks too, and how many tracks its
  // automatic repetition made; false when the node is no grid container or laid out no tracks.
  virtual bool UsedGridTrackSizes(LayoutNode* layout_node, bool columns,
                                  std::vector<runtime_base::SubpixelLength>* sizes,
                                  int64_t* repeated_tracks) {
    return false;
  }
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_LAYOUT_HOOKS_H_
