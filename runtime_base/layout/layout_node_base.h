// LayoutNodeBase: the record every node of a layout tree starts with: its style reference, the
// node slot (the DOM node it stands for, or the document for an anonymous node), its tree links
// and child list, and its two flag words. The engine's layout classes derive from it; the base
// layer's line layout and paint walks read it without knowing them.
//
//   runtime_base::LayoutNodeBase* child = ...;
//   parent->ChildListInsert(child, /*before=*/nullptr);       // append
//   for (LayoutNodeBase* n = root; n; n = n->NextInPreOrder(root)) ...
//   parent->ChildListRemove(child);
//
// A node holds one reference to its style and releases it with itself. Nodes are owned by the
// tree: a node is unlinked before it is deleted (deleting a linked node traps). Main thread.

#ifndef RUNTIME_BASE_LAYOUT_LAYOUT_NODE_BASE_H_
#define RUNTIME_BASE_LAYOUT_LAYOUT_NODE_BASE_H_

#include <stdint.h>

#include <vector>

#include "runtime_base/layout/layout_text_record.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/computed_style.h"

namespace gfx2d {
class Image;
}

namespace runtime_base {

// The geometry a box keeps (the base layer's line layout and paint read it): its margins, its
// frame rectangle (location in its container's space, border-box size) and the sizes cached by
// layout, which hold -64 (not computed) until layout stores them.
struct ScrollbarState;

// The room a box's scrollbars take inside its borders, in pixels: the vertical bar's width (on
// the left side when `vertical_on_left`) and the horizontal bar's height, 0 for a side without.
struct ScrollbarGutters {
  int32_t vertical = 0;
  int32_t horizontal = 0;
  bool vertical_on_left = false;
};

// One straight stretch of border that a box paints in place of its style's borders (a table of
// the collapsing border model paints the borders it resolved between its cells this way).
struct BorderStretch {
  SubpixelRect rect;   // in the box's space, from its border box's top-left
  uint32_t color = 0;  // ARGB
  uint32_t style = 0;  // the edge line style (style_edges.h)
  bool horizontal = true;
};

struct LayoutBoxGeometry {
  BoxOutsets margins;
  SubpixelRect frame_rect;
  SubpixelLength intrinsic_content_logical_height = SubpixelLength::Indefinite();
  SubpixelLength min_preferred_logical_width = SubpixelLength::Indefinite();
  SubpixelLength max_preferred_logical_width = SubpixelLength::Indefinite();
};

class LayoutNodeBase {
 public:
  // Flag word A.
  static constexpr uint32_t kNeedsSelfLayout = 1u << 0;
  static constexpr uint32_t kNeedsPositionedMovementLayout = 1u << 1;
  static constexpr uint32_t kNormalChildNeedsLayout = 1u << 2;
  static constexpr uint32_t kPositionedChildNeedsLayout = 1u << 3;
  static constexpr uint32_t kNeedsSimplifiedNormalFlowLayout = 1u << 4;
  static constexpr uint32_t kNeedsLayoutMask = 0x1fu;
  static constexpr uint32_t kSelfNeedsOverflowRecalc = 1u << 5;
  static constexpr uint32_t kChildNeedsOverflowRecalc = 1u << 6;
  static constexpr uint32_t kPreferredWidthsDirty = 1u << 7;
  static constexpr uint32_t kMayNeedBackgroundPaintCheck = 1u << 10;
  static constexpr uint32_t kFloating = 1u << 13;
  static constexpr uint32_t kAnonymous = 1u << 14;
  static constexpr uint32_t kIsText = 1u << 15;
  static constexpr uint32_t kIsBox = 1u << 16;
  static constexpr uint32_t kInlineLevel = 1u << 17;
  static constexpr uint32_t kAtomicInlineLevel = 1u << 18;
  static constexpr uint32_t kHorizontalWritingMode = 1u << 19;
  static constexpr uint32_t kHasLayer = 1u << 20;
  static constexpr uint32_t kClipsOverflow = 1u << 21;
  static constexpr uint32_t kHasTransformRelated = 1u << 22;
  static constexpr uint32_t kHasReflection = 1u << 23;
  static constexpr uint32_t kCanContainFixedPosition = 1u << 24;
  // Set by a box's first layout and kept.
  static constexpr uint32_t kEverHadLayout = 1u << 26;
  static constexpr uint32_t kLayoutRequestFlag = 1u << 27;
  static constexpr uint32_t kInsideFragmentationFlow = 1u << 28;

  // Flag word B.
  static constexpr uint32_t kChildrenInline = 1u << 0;
  static constexpr uint32_t kHasBoxDecorationBackground = 1u << 7;
  static constexpr uint32_t kBackgroundChangedSincePaint = 1u << 13;

  // Positioning kinds (flag word B bits 20-21).
  enum PositioningKind : uint32_t {
    kStaticPositioning = 0,
    kRelativePositioning = 1,
    kOutOfFlowPositioning = 2,
    kStickyPositioning = 3,
  };

  // `node_slot` is the DOM node the layout node stands for; null for an anonymous node, whose
  // slot later takes its document (SetAnonymousDocument).
  explicit LayoutNodeBase(void* node_slot);
  virtual ~LayoutNodeBase();
  LayoutNodeBase(const LayoutNodeBase&) = delete;
  LayoutNodeBase& operator=(const LayoutNodeBase&) = delete;

  // --- Style ---
  ComputedStyle* style() const { return style_; }
  // Takes a reference to `style` and releases the previous one.
  void SetStyleReference(ComputedStyle* style);

  // --- Node slot ---
  void* node_slot() const { return node_slot_; }
  bool IsAnonymous() const { return HasFlagA(kAnonymous); }
  // Marks the node anonymous, its slot holding the document.
  void SetAnonymousDocument(void* document);

  // --- Tree links ---
  LayoutNodeBase* parent() const { return parent_; }
  LayoutNodeBase* previous_sibling() const { return previous_; }
  LayoutNodeBase* next_sibling() const { return next_; }
  LayoutNodeBase* first_child() const { return first_child_; }
  LayoutNodeBase* last_child() const { return last_child_; }

  // Links `child` (unlinked) before `before` (one of this node's children; null appends).
  void ChildListInsert(LayoutNodeBase* child, LayoutNodeBase* before);
  // Unlinks `child`, one of this node's children.
  void ChildListRemove(LayoutNodeBase* child);
  // A count on this thread that every ChildListInsert and ChildListRemove moves on: what was
  // found about the ancestors of any node holds while it stays the same.
  static uint64_t ChildListVersion();

  // --- Tree queries ---
  // The next node in pre-order, never leaving `stay_within`'s subtree (null: the whole tree).
  LayoutNodeBase* NextInPreOrder(const LayoutNodeBase* stay_within = nullptr) const;
  // The same, skipping this node's descendants.
  LayoutNodeBase* NextInPreOrderAfterChildren(const LayoutNodeBase* stay_within = nullptr) const;
  LayoutNodeBase* PreviousInPreOrder() const;
  bool IsDescendantOf(const LayoutNodeBase* ancestor) const;
  LayoutNodeBase* Root();
  uint32_t ChildCount() const;

  // --- Flags ---
  uint32_t flags_a() const { return flags_a_; }
  uint32_t flags_b() const { return flags_b_; }
  bool HasFlagA(uint32_t bits) const { return (flags_a_ & bits) != 0; }
  bool HasFlagB(uint32_t bits) const { return (flags_b_ & bits) != 0; }
  void SetFlagA(uint32_t bits, bool on = true) {
    flags_a_ = on ? flags_a_ | bits : flags_a_ & ~bits;
  }
  void SetFlagB(uint32_t bits, bool on = true) {
    flags_b_ = on ? flags_b_ | bits : flags_b_ & ~bits;
  }

  bool NeedsLayout() const { return HasFlagA(kNeedsLayoutMask); }
  bool SelfNeedsLayout() const { return HasFlagA(kNeedsSelfLayout); }
  bool IsBox() const { return HasFlagA(kIsBox); }
  bool IsTextNode() const { return HasFlagA(kIsText); }
  bool IsInlineLevel() const { return HasFlagA(kInlineLevel); }
  bool IsFloating() const { return HasFlagA(kFloating); }
  bool ChildrenInline() const { return HasFlagB(kChildrenInline); }
  void SetChildrenInline(bool on) { SetFlagB(kChildrenInline, on); }

  PositioningKind positioning() const {
    return static_cast<PositioningKind>((flags_b_ >> 20) & 3u);
  }
  void SetPositioning(PositioningKind kind) { SetFieldB(20, 2, kind); }
  bool IsOutOfFlowPositioned() const { return positioning() == kOutOfFlowPositioning; }
  uint32_t selection_state() const { return (flags_b_ >> 22) & 7u; }
  void SetSelectionState(uint32_t state) { SetFieldB(22, 3, state); }
  uint32_t background_obscured_state() const { return (flags_b_ >> 25) & 3u; }
  void SetBackgroundObscuredState(uint32_t state) { SetFieldB(25, 2, state); }
  uint32_t full_paint_invalidation_reason() const { return flags_b_ >> 27; }
  void SetFullPaintInvalidationReason(uint32_t reason) { SetFieldB(27, 5, reason); }

  // --- Bookkeeping ---
  // Sets the normal-child needs-layout bit on every ancestor up to the first that has it (or,
  // for an out-of-flow node, the positioned-child bit).
  void MarkAncestorsForLayout();
  // Marks the node's overflow as out of date after a style change that laid nothing out (bit 5)
  // and every ancestor, up to the first already marked, as having a descendant whose overflow is
  // (bit 6), so that the walk that works overflow out again finds it from the root. A node
  // inserted with marks marks its new ancestors the same way.
  void MarkOverflowRecalcAfterStyleChange();
  bool NeedsOverflowRecalc() const {
    return HasFlagA(kSelfNeedsOverflowRecalc | kChildNeedsOverflowRecalc);
  }
  // The paint marks (recorded until the paint walk reads them): the geometry changed and the
  // node may need a paint check.
  void MarkGeometryChangedForPaint() { geometry_changed_for_paint_ = true; }
  void MarkMayNeedPaintInvalidation() { may_need_paint_invalidation_ = true; }
  bool geometry_changed_for_paint() const { return geometry_changed_for_paint_; }
  bool may_need_paint_invalidation() const { return may_need_paint_invalidation_; }
  // The node may need repainting: it is marked and its ancestors lead the paint walk to it.
  void MarkForPaintCheck() {
    MarkMayNeedPaintInvalidation();
    MarkPaintInvalidationPath();
  }
  // What a layout leaves on a box it laid out: it may have moved or changed size.
  void MarkForPaintInvalidation() { MarkMayNeedPaintInvalidation(); }
  // Marks every ancestor as holding a node that may need repainting, up to the first marked so.
  void MarkPaintInvalidationPath();
  bool descendant_needs_paint_check() const { return descendant_needs_paint_check_; }
  // The node is repainted whole for `reason` (never 0) though its geometry stayed: the first
  // reason stays until the paint walk clears it.
  void RequestPaintInvalidationWithoutGeometryChange(uint32_t reason);
  // The paint properties (clips, effects, transforms) the node gives its contents must be
  // computed again.
  void SetPaintPropertiesNeedUpdate() { paint_properties_need_update_ = true; }
  bool paint_properties_need_update() const { return paint_properties_need_update_; }
  // Whether the paint walk has anything to do at the node: a mark of its own, or one below it.
  bool HasPaintMarks() const {
    return geometry_changed_for_paint_ || may_need_paint_invalidation_ ||
           descendant_needs_paint_check_ || paint_properties_need_update_ ||
           full_paint_invalidation_reason() != 0;
  }
  // Clears every paint mark of the node (the paint walk's last step at it).
  void ClearPaintMarks() {
    geometry_changed_for_paint_ = may_need_paint_invalidation_ = false;
    descendant_needs_paint_check_ = paint_properties_need_update_ = false;
    SetFullPaintInvalidationReason(0);
  }

  // The box geometry of a box (null for nodes that are not boxes).
  virtual LayoutBoxGeometry* box_geometry() { return nullptr; }
  const LayoutBoxGeometry* box_geometry() const {
    return const_cast<LayoutNodeBase*>(this)->box_geometry();
  }
  // The padding a box lays out with, percentages resolved (other nodes: none). Background layers
  // whose origin or clip is the content box read it.
  virtual BoxOutsets UsedPaddings() const { return {}; }
  // Where a node that scrolls its overflow has scrolled its contents to ((0, 0) for other nodes):
  // what lies inside it shows moved back by this much.
  virtual SubpixelPoint ContentsScrollOffset() const { return {}; }
  // What a node that scrolls its overflow scrolls over, in its own space from its border box's
  // top-left, unscrolled (other nodes: empty). Backgrounds that scroll with the contents are
  // placed in it.
  virtual SubpixelRect ScrolledContentsRect() const { return {}; }
  // The room a box that scrolls its overflow keeps for its scrollbars (other nodes: none), and
  // what the theme draws for its bar of either direction (false: it has no such bar).
  virtual ScrollbarGutters ScrollbarRoom() const { return {}; }
  virtual bool ScrollbarThemeState(bool vertical, ScrollbarState* state) const { return false; }
  // How far a relatively positioned inline box that is not a box of its own moves its part of the
  // lines it sits on ((0, 0) for other nodes): its text, and the text of the inline boxes inside
  // it, which add their own offsets to it.
  virtual SubpixelPoint InlineRelativeOffset() const { return {}; }
  // The text of a text layout node (null for other nodes).
  virtual LayoutTextRecord* layout_text() { return nullptr; }
  const LayoutTextRecord* layout_text() const {
    return const_cast<LayoutNodeBase*>(this)->layout_text();
  }
  // The lines of a block that lays out inline children (null for other nodes).
  virtual LineBoxSequence* line_boxes() { return nullptr; }
  const LineBoxSequence* line_boxes() const {
    return const_cast<LayoutNodeBase*>(this)->line_boxes();
  }
  // The decoded image a replaced box shows, drawn scaled into its content box (null for other
  // nodes, and while a replaced box has nothing to show).
  virtual const gfx2d::Image* replaced_image() const { return nullptr; }
  // Whether the node stands for a forced line break in its line (a line-break element).
  virtual bool IsLineBreak() const { return false; }
  // Whether the box leaves its own background and borders unpainted though its style has them
  // (an empty table cell under empty-cells: hide); what it holds still paints.
  virtual bool HidesOwnDecorations() const { return false; }
  // Whether the box leaves its style's borders unpainted (its background still paints), and
  // paints the stretches it adds to `stretches` (when not null) in their place, over the
  // backgrounds of the boxes it holds.
  virtual bool ReplacesOwnBorders(std::vector<BorderStretch>* stretches) const { return false; }
  // Whether the box's background and borders start below its border box's top, with a stretch
  // of the before border left out where a caption stands over it (a field set under its legend):
  // `top_inset` is how far below the top they start, `gap` the stretch left out, both in the
  // border box's space.
  virtual bool DecorationsBehindCaption(SubpixelLength* top_inset, SubpixelRect* gap) const {
    (void)top_inset;
    (void)gap;
    return false;
  }
  // Whether the node is the box of an element of its document's top layer (shown above the rest
  // of the document, such as a modal dialog). Such a box hangs from the tree's root, after the
  // root's other children and in top-layer order.
  virtual bool StandsInTopLayer() const { return false; }
  // The style the node's content takes on its block's first formatted line, where ::first-line
  // rules reach it (line layout and the paint walk read it for lines marked first_line_style);
  // by default the node's own style.
  virtual ComputedStyle* FirstLineStyle() const { return style(); }

  // --- Content shown in columns ---
  // A box whose content is laid out as one tall strip and shown cut into columns: each piece
  // is the part of the strip one column shows (`content`, in the box's own space) and how far
  // that part moves to show where its column stands (`offset`).
  struct ColumnPiece {
    SubpixelRect content;
    SubpixelPoint offset;
  };
  // A rule drawn in the gap between two columns, in the box's own space.
  struct ColumnRuleLine {
    SubpixelRect rect;
    uint32_t color = 0;
    uint32_t line_style = 0;  // 0 none .. 9 double, as a border's
  };
  // Whether the node shows its content in columns (then its children and lines paint and are hit
  // only through its pieces).
  virtual bool ShowsContentInColumns() const { return false; }
  // The pieces in column order, and the rules between the columns (both empty for other nodes).
  virtual void CollectColumnPieces(std::vector<ColumnPiece>* pieces) const {}
  virtual void CollectColumnRules(std::vector<ColumnRuleLine>* rules) const {}
  // How far a point of the strip at `point` (the box's own space) moves to show in its column;
  // (0, 0) for other nodes.
  virtual SubpixelPoint ColumnOffsetAt(SubpixelPoint point) const { return {}; }
  // Whether the node starts a fragmentation context: the nodes inserted below it are inside
  // one (kInsideFragmentationFlow).
  virtual bool StartsFragmentationContext() const { return false; }

 private:
  // Sets bit 6 on `node`'s ancestors up to the first that has it.
  static void MarkAncestorsForOverflowRecalc(LayoutNodeBase* node);
  void SetFieldB(int shift, int width, uint32_t value) {
    uint32_t mask = ((1u << width) - 1) << shift;
    flags_b_ = (flags_b_ & ~mask) | ((value << shift) & mask);
  }

  ComputedStyle* style_ = nullptr;
  void* node_slot_ = nullptr;
  LayoutNodeBase* parent_ = nullptr;
  LayoutNodeBase* previous_ = nullptr;
  LayoutNodeBase* next_ = nullptr;
  LayoutNodeBase* first_child_ = nullptr;
  LayoutNodeBase* last_child_ = nullptr;
  uint32_t flags_a_ = 0;
  uint32_t flags_b_ = 0;
  bool geometry_changed_for_paint_ = false;
  bool may_need_paint_invalidation_ = false;
  bool descendant_needs_paint_check_ = false;
  bool paint_properties_need_update_ = false;
};

// The reason a style change gives a repaint it asks for.
constexpr uint32_t kPaintInvalidationForStyleChange = 1;
// The reason a box that leaves or enters normal flow gives for repainting where it was.
constexpr uint32_t kPaintInvalidationForFlowChange = 3;

// The box-model part of a style change, under every layout node's own hooks (`difference`: the
// bits of runtime_base/style/style_difference.h). Before the swap, a node whose look changes is
// marked for a paint check so that where it was drawn is repainted. After it, the node is marked
// for what the difference asks: a full layout (the node, its preferred widths and its ancestors),
// or only a positioned move, and a repaint for the style-change reason.
void BoxModelBeforeStyleChange(LayoutNodeBase& node, uint32_t difference,
                               const ComputedStyle* new_style);
void BoxModelAfterStyleChange(LayoutNodeBase& node, uint32_t difference,
                              const ComputedStyle* old_style);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_LAYOUT_NODE_BASE_H_
