// LayoutNode: the engine's node of a layout tree, over the base layer's record. It knows the DOM
// node it stands for (or, when anonymous, its document), answers the kind tests layout asks and
// takes children through AddChild, which each container kind overrides to keep its child list
// sound.
//
//   engine::LayoutNode* box = ...;
//   box->SetStyle(style);                    // takes its own reference
//   parent->AddChild(box, /*before=*/nullptr);
//   engine::LayoutNode::Destroy(parent->RemoveChild(box));
//
// Destroy deletes a node with its whole subtree and clears the DOM nodes' links to the layout
// nodes it deletes. Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_NODE_H_
#define ENGINE_LAYOUT_LAYOUT_NODE_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/layout/layout_invalidation.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class BoxLayoutNode;
class Document;
struct FirstLineStyleRecord;
class InProcessFrame;
class LayoutView;
class Node;
using runtime_base::ComputedStyle;

// The numbers of IsOfKind.
enum LayoutKind : int32_t {
  kLayoutKindListItem = 11,
  kLayoutKindListMarker = 12,
  kLayoutKindGridContainer = 22,
  kLayoutKindEmbeddedFrame = 23,
  kLayoutKindView = 31,
  kLayoutKindTable = 38,
  kLayoutKindTableCaption = 39,
  kLayoutKindTableCell = 40,
  kLayoutKindTableRow = 41,
  kLayoutKindTableSection = 42,
};

class LayoutNode : public runtime_base::LayoutNodeBase {
 public:
  // `node` null: an anonymous node (SetAnonymousDocument gives it its document).
  explicit LayoutNode(Node* node);
  ~LayoutNode() override;

  // Deletes `node` (unlinked from any parent) and its subtree.
  static void Destroy(LayoutNode* node);

  // The class name shown in layout dumps.
  virtual const char* Name() const = 0;

  // The DOM node (null when anonymous) and the document.
  Node* GetNode() const { return IsAnonymous() ? nullptr : static_cast<Node*>(node_slot()); }
  Document* GetDocument() const;

  LayoutNode* Parent() const { return static_cast<LayoutNode*>(parent()); }
  LayoutNode* PreviousSibling() const { return static_cast<LayoutNode*>(previous_sibling()); }
  LayoutNode* NextSibling() const { return static_cast<LayoutNode*>(next_sibling()); }
  LayoutNode* FirstChild() const { return static_cast<LayoutNode*>(first_child()); }
  LayoutNode* LastChild() const { return static_cast<LayoutNode*>(last_child()); }
  LayoutNode* NextInPreOrder(const LayoutNode* stay_within = nullptr) const {
    return static_cast<LayoutNode*>(LayoutNodeBase::NextInPreOrder(stay_within));
  }

  // --- Kind tests ---
  virtual bool IsOfKind(int32_t kind) const { return false; }
  virtual bool IsBlockContainer() const { return false; }
  virtual bool IsBlockFlow() const { return false; }
  virtual bool IsInlineBox() const { return false; }
  virtual bool IsFlexibleBox() const { return false; }
  // The older flexible box of display box and inline-box (none is built as its own kind yet).
  virtual bool IsLegacyFlexibleBox() const { return false; }
  virtual bool IsFragmentationFlow() const { return false; }
  // A fragmentation flow that lays its content out into pages; any other fragmentation flow lays
  // it out into columns.
  virtual bool IsPagedFlow() const { return false; }
  // The nearest ancestor that is a fragmentation flow, for a node marked as inside one; null for
  // any other node, or when the marked chain holds no flow.
  LayoutNode* EnclosingFragmentationFlow() const;
  bool IsLayoutView() const { return IsOfKind(kLayoutKindView); }
  // An anonymous block container of display block or the legacy box, not a pseudo-element's,
  // not a fragmentation flow and not of kinds 12, 20, 21 or 26.
  bool IsAnonymousBlock() const;
  // An inline-level box laid out inside as a block container or a table (inline-block,
  // inline-table and the other atomic inline containers), as against inline boxes and replaced
  // content on a line.
  bool IsInlineBlockOrTable() const {
    return IsInlineLevel() && HasFlagA(kAtomicInlineLevel) &&
           (IsBlockContainer() || IsOfKind(kLayoutKindTable));
  }
  // The display value of the node's style (block when it has none).
  uint32_t Display() const;
  // The self-alignment position (as stored: 2 stretch, 6 start) the node gives a child whose own
  // value is auto or normal: children stretch, except where a container says otherwise (a grid
  // places replaced content at the start).
  virtual int32_t DefaultChildSelfAlignment(const LayoutNode& child) const { return 2; }

  // Whether the node is the containing block of fixed-position descendants (flag word A).
  bool CanContainFixedPosition() const { return HasFlagA(kCanContainFixedPosition); }
  // Whether the node's document is being torn down (its lifecycle is past painting): the hooks
  // that keep side tables in step then do nothing, the whole tree going at once.
  bool DocumentBeingDestroyed() const;
  // Whether the node has a mask (its style masks it).
  bool HasMask() const;

  // --- Children ---
  // Whether the node can hold children at all.
  virtual bool CanHaveChildren() const { return false; }
  // Told as the node is linked into a parent (after the link), and before it is unlinked from
  // one: the base does nothing; boxes register and unregister what they keep beside the tree.
  virtual void InsertedIntoTree() {}
  virtual void BeforeRemovalFromTree() {}
  // Inserts `child` before `before` (null appends); the base inserts it directly.
  virtual void AddChild(LayoutNode* child, LayoutNode* before = nullptr);
  // Unlinks `child` and returns it; its needs-layout marks reach this node. Block flows also
  // tidy the anonymous blocks around the gap it leaves.
  virtual LayoutNode* RemoveChild(LayoutNode* child);

  // --- Style (layout_style_change.cc) ---
  // Takes `style` (its own reference) as a new style that asks for everything: a full layout and
  // a repaint.
  void SetStyle(ComputedStyle* style);
  // Takes `style` in place of the current one, `difference` (the style-difference bits of
  // runtime_base/style/style_difference.h) saying what the change asks for: the hook before the
  // swap, the flags read from the style (inline level, floating, positioning), the hook after.
  void SetStyleWithDifference(ComputedStyle* style, uint32_t difference);
  // The style-change hooks. Before: the node still has its old style (null on the first set).
  // After: the node has its new style; the base marks what the difference asks for: the node
  // for layout (and its ancestors), or only for a positioned move, and for a repaint.
  virtual void BeforeStyleChange(uint32_t difference, const ComputedStyle* new_style) {}
  virtual void AfterStyleChange(uint32_t difference, const ComputedStyle* old_style);
  // Reads the flags the node keeps from its style, right after each swap: inline level,
  // floating, positioning and, for boxes, whether a transform-related property is set. Block
  // containers add whether they clip their overflow.
  virtual void ApplyStyleFlags();
  // Told by a box inside this fragmentation flow around each change of its style (before: the box
  // has its old style; after: its new one). Flows that keep per-box state override them.
  virtual void BeforeFragmentationDescendantStyleChange(LayoutNode* box, uint32_t difference,
                                                        const ComputedStyle* new_style) {}
  virtual void AfterFragmentationDescendantStyleChange(LayoutNode* box, uint32_t difference,
                                                       const ComputedStyle* old_style) {}
  // The style of the node's content on its block's first formatted line (first_line_style.cc):
  // for a block with ::first-line rules, its ::first-line style; for the blocks that begin such
  // a line and the inline boxes and text on it, their styles inheriting from the line's; the
  // node's own style where no ::first-line rule reaches it (and always in a document without
  // any). Atomic and replaced boxes keep their own. Borrowed: the node keeps the style it made
  // until its own style or its parent's first-line style changes.
  ComputedStyle* FirstLineStyle() const override;
  // The box of an element (a backdrop too) marked as in its document's top layer, hanging from
  // the layout view.
  bool StandsInTopLayer() const override;

  // --- Geometry (layout_geometry.cc) ---
  // The rectangles and quads the node shows, in document coordinates, appended in order: a box
  // its border box, a text node the parts of its lines, an inline box its text and atomic boxes.
  virtual void RectsInDocument(std::vector<runtime_base::SubpixelRect>* rects) const;
  virtual void QuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const;

  // --- Mapping to ancestors (box_visual_mapping.cc) ---
  // Moves `state`, in the node's own space, into `ancestor`'s (its border box's top-left, before
  // it scrolls; null: the document): through the frame locations and the scroll offsets of the
  // boxes between, which an out-of-flow box follows only from the block it is placed against up.
  // `mode` bit 0 says that what is mapped is fixed to the viewport; each box on the way sets it
  // or clears it for itself (kMapFixed). MapFromAncestor is the reverse move; nothing when the
  // node is the ancestor.
  virtual void MapToAncestor(const LayoutNode* ancestor, runtime_base::GeometryMappingState* state,
                             uint32_t mode) const;
  void MapFromAncestor(const LayoutNode* ancestor, runtime_base::GeometryMappingState* state,
                       uint32_t mode) const;
  // The offset of the node's own space from `ancestor`'s (null: the document).
  runtime_base::SubpixelPoint OffsetFromAncestor(const LayoutNode* ancestor) const;
  // Maps `rect` (in the node's own space) to where it shows in `ancestor`'s space (null: the
  // root's), through the transforms, scroll offsets, clips and filters of the boxes between;
  // false when a clip leaves nothing of it. A node that is not a box lies in the scrolled
  // contents of the nearest box above it. `flags` bit 0 (kEdgeInclusiveVisualRect): a rectangle
  // that only touches a clip still counts, shrunk to the touching edge.
  bool MapRectToAncestorVisual(const LayoutNode* ancestor, runtime_base::SubpixelRect* rect,
                               uint32_t flags) const;
  static constexpr uint32_t kMapFixed = 1;
  // The box whose space holds the node's location: the nearest box above it (null at the root).
  const BoxLayoutNode* LocationBox() const;
  static constexpr uint32_t kEdgeInclusiveVisualRect = 1;

  // The frame showing the node's document (null when the document has none or there is none).
  InProcessFrame* GetFrame() const;

  // --- Layout marks ---
  // Marks the node as needing layout for `reason` (a static text, see layout_invalidation.h).
  // The first marking (the self-needs-layout bit was clear) is traced and marks the ancestors as
  // having a child that needs layout; marking a node again does neither. Every marking asks for
  // a paint check (InvalidatePaint with kPaintCheckForLayout), marks the node's preferred widths
  // dirty and, unless the node is an out-of-flow positioned box, those of its containers.
  void MarkNeedsLayout(const char* reason);
  // MarkNeedsLayout for a node just linked into a new place (an added or moved child, a new
  // wrapper): its marks may predate the move, so the new ancestors are marked either way.
  void MarkNeedsLayoutInNewPlace(const char* reason);
  void ClearNeedsLayout() { SetFlagA(kNeedsLayoutMask, false); }
  // Stores `flag` as the node's layout-request flag; a true flag also marks the node as needing
  // layout (for a style change) and asks for a full repaint of it.
  void SetNeedsLayoutWithFlag27(bool flag);
  // Marks the preferred widths of the containers dirty, up to the first that already is or the
  // first out-of-flow positioned one (its size does not reach further up).
  void MarkContainerChainPreferredWidthsDirty();

  // --- Paint marks ---
  // The node asks for a paint check for `reason`: the base marks it as possibly needing a repaint
  // and leads the paint walk to it; it never forces a whole repaint.
  virtual void InvalidatePaint(uint32_t reason);

  // --- Small queries (size_change_repaint.cc) ---
  // The box whose layer paints the node: the nearest box at or above it that is the layout view
  // or paints a layer of its own (positioned or transformed); null outside a view's tree.
  const BoxLayoutNode* EnclosingLayer() const;
  // The owner of the node's entry in the inspection tools' side table
  // (runtime_base/layout/layout_node_side_table.h), or null when the node is not tracked.
  void* TrackedSideRecord() const;

  // --- Predicates the frame view asks ---
  // Whether the node may be taken as a root for a separate layout: never while its document
  // rebuilds its layout tree (state 5), else when it is the layout view or in a tree, and a block
  // container that is not inline-level and not a table cell, caption, row, row group or column
  // (whose sizes their table decides).
  bool IsLayoutRootCandidate() const;
  // The DOM node the box was made for: its node, the owner element for a pseudo-element's box,
  // null for an anonymous box.
  Node* GeneratingNode() const;

 private:
  mutable std::unique_ptr<FirstLineStyleRecord> first_line_;
};

// The paint-check reason of a marking for layout.
inline constexpr uint32_t kPaintCheckForLayout = 3;
// The whole-repaint reason of a box whose embedded frame view came, went or was replaced.
inline constexpr uint32_t kPaintInvalidationForEmbeddedContent = 4;

// Whether `style` sets a transform of any kind: the transform list, or one of the translate,
// rotate and scale properties.
bool HasTransformRelatedStyle(const ComputedStyle& style);

// Whether a box of `style` is the containing block of its fixed-position descendants (and so of
// its absolutely positioned ones too): a transform of any kind, a filter, paint or layout
// containment (strict and content include both), or a will-change naming a property whose value
// would make it one.
bool ContainsFixedPositionByStyle(const ComputedStyle& style);

// Whether `style` asks for paint or layout containment (strict and content include both): the
// box then keeps its floats and margins inside and keeps clear of the floats outside.
bool HasPaintOrLayoutContainment(const ComputedStyle& style);

// Whether `holder`'s layout node is a grid container (kind 22); false for a null node.
bool IsKind22(const LayoutNode* holder);

// The layout view of `node`'s document (the node itself when it is a layout view), or null when
// the document has none.
LayoutView* LayoutViewOf(const LayoutNode& node);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_NODE_H_
