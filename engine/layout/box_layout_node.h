// BoxLayoutNode: a layout node that is a box: margins, a frame rectangle (location in its
// container's space, border-box size) and the sizes layout caches, -64 until computed. Rare
// data (override sizes) is made only when a setter needs it.
//
//   box->geometry().frame_rect = runtime_base::SubpixelRect::FromInt(8, 8, 784, 20);
//   box->EnsureRareData().override_content_logical_width = width;
//
// Main thread.

#ifndef ENGINE_LAYOUT_BOX_LAYOUT_NODE_H_
#define ENGINE_LAYOUT_BOX_LAYOUT_NODE_H_

#include <memory>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/layout/affinity_position.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/geometry.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {
struct RootLineBox;
}  // namespace runtime_base

namespace engine {

using runtime_base::Length;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

class BlockContainerBox;
class BoxLayoutNode;
// The boxes registered as snap areas of one scroll container (snap_areas.cc).
struct SnapAreaSet;

// What the width and height computations give: the border-box extent, the logical position and
// the two margins along the axis (start and end for widths, before and after for heights).
struct LogicalExtentValues {
  SubpixelLength extent;
  SubpixelLength position;
  SubpixelLength margin_start;
  SubpixelLength margin_end;
};

// The scroll types a scroll passes along: one a user asked for, and one a script asked for.
inline constexpr int32_t kUserScroll = 0;
inline constexpr int32_t kProgrammaticScroll = 1;
// How far inside a scroller's edges a dragged selection starts to autoscroll it, in pixels.
inline constexpr int32_t kAutoscrollBeltPixels = 20;
// How far a user's scroll by lines, pages or the whole document goes.
inline constexpr int32_t kScrollByLine = 0;
inline constexpr int32_t kScrollByPage = 1;
inline constexpr int32_t kScrollByDocument = 2;
inline constexpr float kScrollLineStepPixels = 40;
// A page step keeps the last eighth of the visible part in view.
inline constexpr float kScrollPageStepFraction = 0.875f;
// How wide the scrollbars of a box that scrolls its overflow are, in pixels.
inline constexpr int32_t kBoxScrollbarThickness = 15;

// The scrollbars of a box that scrolls its overflow, as the frame keeps them: the box owns the
// set (so it goes with the box) and hears from it what the pointer does to its bars.
class BoxScrollbarSet {
 public:
  virtual ~BoxScrollbarSet() = default;
  // The part of the bar (vertical or not) under the mouse and the one pressed, as the theme's
  // part values (0: none).
  virtual void PointerParts(bool vertical, uint8_t* hovered, uint8_t* pressed) const = 0;
};
// Told when a box that had no room for scrollbars gains some in layout: the frame gives it its
// set, so that it keeps only the boxes with bars and never walks the tree for them.
using ScrollbarRoomGainedHook = void (*)(BoxLayoutNode* box);
void SetScrollbarRoomGainedHook(ScrollbarRoomGainedHook hook);
// The length (pixels, positive) of one step of `granularity` for a scroller that shows
// `visible_length` of `content_length` along the axis: 40 for a line, seven eighths of the
// visible length (at least 1) for a page, the content length (at least 1) for the document, and
// 0 for any other granularity.
float UserScrollStep(int32_t granularity, float visible_length, float content_length);

// The kinds of a size property: the size itself, its minimum and its maximum.
enum LogicalSizeKind : int32_t { kMainSize = 0, kMinSize = 1, kMaxSize = 2 };

// Whether an available height counts the box's margins, border and padding.
enum AvailableHeightKind : int32_t {
  kExcludeMarginBorderPadding = 0,
  kIncludeMarginBorderPadding = 1
};

// The fields a box keeps only when a setter asks for one.
// What a box's content and painted effects reach beyond its border box, in its own space (from
// its border box's top-left). Made when something first reaches beyond it.
struct BoxOverflowRecord {
  // What scrolling must reach: the client area (OverflowClientRect) at first.
  SubpixelRect scrollable_overflow;
  // What the box paints of its own (the border box grown by its shadows and outline): the
  // border box at first.
  SubpixelRect self_ink_overflow;
  // What its in-flow descendants paint: empty while they paint nothing outside it.
  SubpixelRect contents_ink_overflow;
  // Where the client area ended in the block direction at the box's last layout (0: unknown).
  SubpixelLength layout_client_after_edge;
};

struct BoxExtraData {
  SubpixelLength override_content_logical_width = SubpixelLength::Indefinite();
  SubpixelLength override_content_logical_height = SubpixelLength::Indefinite();
  // Bit 0: an override containing-block content logical width is set; bit 1: a height.
  uint8_t override_flags = 0;
  SubpixelLength override_containing_block_content_logical_width;
  SubpixelLength override_containing_block_content_logical_height;
  // Where a box that scrolls its overflow is scrolled to: the offset of its contents from the
  // top-left of its padding box, (0, 0) until scrolled.
  runtime_base::SubpixelPoint scroll_offset;
  // Where an out-of-flow box would have sat in normal flow (its static position) in its parent's
  // space, recorded when its parent lays out its children: the top of its margin box, and its
  // left edge (its right edge when the parent is right to left).
  runtime_base::SubpixelPoint static_position;
  // For a child of a flex or grid container: the static-position rectangle (the container's
  // content box, its top-left at static_position) and where the box aligns in it along x and y
  // (physical sides: 0 left or top, 1 centre, 2 right or bottom). Other boxes have none.
  bool has_static_area = false;
  uint8_t static_align_x = 0;
  uint8_t static_align_y = 0;
  runtime_base::SubpixelSize static_area;
  // Where the containing block of an out-of-flow box last placed it, in that block's padding
  // box, and whether it has since (a box moved to another set has not): a box that needs no
  // layout is put back there when the boxes between it and that block moved.
  runtime_base::SubpixelPoint out_of_flow_location;
  bool has_out_of_flow_location = false;
  // The block whose percentage-height set holds the box, or null.
  BlockContainerBox* percent_height_container = nullptr;
  // The room left above the box to move it to the next page or column (0: none).
  SubpixelLength pagination_strut;
  // How far below the box's top the page boundary it crossed at its last layout lies (0: it
  // crossed none).
  SubpixelLength offset_to_next_page;
  // How far the box's content and effects reach beyond its border box; null while nothing does.
  std::unique_ptr<BoxOverflowRecord> overflow;
  // The scroll container the box is a snap area of (null: none), and, for a scroll container,
  // the boxes registered as its snap areas (null while it has none; snap_areas.cc).
  BoxLayoutNode* snap_container = nullptr;
  std::unique_ptr<SnapAreaSet> snap_areas;
  // The scrollbars the frame keeps for a box with bars (null: none).
  std::unique_ptr<BoxScrollbarSet> scrollbar_set;
  // For a cell or table of the collapsing border model: the border widths it lays out with in
  // place of its style's (its parts of the borders its table resolved), in whole pixels.
  bool has_collapsed_borders = false;
  runtime_base::BoxOutsets collapsed_borders;

  BoxExtraData();
  ~BoxExtraData();
  BoxExtraData(const BoxExtraData&) = delete;
  BoxExtraData& operator=(const BoxExtraData&) = delete;
};

class BoxLayoutNode : public LayoutNode {
 public:
  explicit BoxLayoutNode(Node* node);
  ~BoxLayoutNode() override;

  runtime_base::LayoutBoxGeometry* box_geometry() override { return &geometry_; }
  runtime_base::LayoutBoxGeometry& geometry() { return geometry_; }
  const runtime_base::LayoutBoxGeometry& geometry() const { return geometry_; }
  const SubpixelRect& FrameRect() const { return geometry_.frame_rect; }

  BoxExtraData* rare_data() const { return rare_data_.get(); }
  BoxExtraData& EnsureRareData();

  // Logical setters (horizontal writing mode: top is y, height is height). A changed value
  // outside layout records the paint marks; a changed size also marks the size observations of
  // the box's element. An unchanged value does nothing.
  void SetLogicalTop(SubpixelLength value);
  void SetLogicalHeight(SubpixelLength value);
  void SetLogicalLeft(SubpixelLength value);
  void SetLogicalWidth(SubpixelLength value);
  // The physical sizes, with the same marks.
  void SetWidth(SubpixelLength value);
  void SetHeight(SubpixelLength value);

  // --- Line height and baseline on a line ---
  // Directions of lines, baseline types and query modes of the two queries below.
  enum LineDirection : int32_t { kHorizontalLines = 0, kVerticalLines = 1 };
  enum FontBaselineType : int32_t { kAlphabeticBaseline = 0, kIdeographicBaseline = 1 };
  // Where the box is asked about: as it sits on a line of its parent, or for its own lines.
  enum LineQueryMode : int32_t { kPositionOnContainingLine = 0, kPositionOfInteriorLineBoxes = 1 };
  // The margin-box extent across the line of an atomic inline-level box, else 0.
  virtual SubpixelLength LineHeightForLine(bool first_line, LineDirection direction,
                                           LineQueryMode mode) const;
  // An atomic inline-level box's baseline: its margin-box extent in whole pixels (less its
  // half for the ideographic baseline), else 0.
  virtual int32_t BaselineForLine(FontBaselineType baseline_type, bool first_line,
                                  LineDirection direction, LineQueryMode mode) const;

  // The margins after collapsing (blocks override them).
  virtual SubpixelLength CollapsedMarginBefore() const;
  virtual SubpixelLength CollapsedMarginAfter() const;

  // --- Current geometry in the box's writing mode ---
  bool IsHorizontal() const { return HasFlagA(kHorizontalWritingMode); }
  uint32_t WritingModeOf() const { return style() ? style()->GetWritingMode() : 0; }
  bool IsLeftToRight() const { return style() == nullptr || !style()->IsRightToLeft(); }
  SubpixelLength LogicalTop() const { return IsHorizontal() ? FrameRect().y() : FrameRect().x(); }
  SubpixelLength LogicalLeft() const { return IsHorizontal() ? FrameRect().x() : FrameRect().y(); }
  SubpixelLength LogicalWidth() const {
    return IsHorizontal() ? FrameRect().width() : FrameRect().height();
  }
  SubpixelLength LogicalHeight() const {
    return IsHorizontal() ? FrameRect().height() : FrameRect().width();
  }
  SubpixelLength MarginBefore() const {
    return runtime_base::OutsetsLogicalBefore(geometry_.margins, WritingModeOf());
  }
  SubpixelLength MarginAfter() const {
    return runtime_base::OutsetsLogicalAfter(geometry_.margins, WritingModeOf());
  }
  SubpixelLength MarginStart() const {
    return runtime_base::OutsetsLogicalStart(geometry_.margins, WritingModeOf(), IsLeftToRight());
  }
  SubpixelLength MarginEnd() const {
    return runtime_base::OutsetsLogicalEnd(geometry_.margins, WritingModeOf(), IsLeftToRight());
  }
  // The margin on the start side of the writing mode and direction of `other` (another box's
  // style; null: horizontal, left to right).
  SubpixelLength MarginStartInStyle(const ComputedStyle* other) const;
  // The margin on the end side of `other`'s writing mode and direction.
  SubpixelLength MarginEndInStyle(const ComputedStyle* other) const;

  // --- Borders and padding (box_layout_node_edges.cc) ---
  SubpixelLength BorderTop() const;
  SubpixelLength BorderBottom() const;
  SubpixelLength BorderLeft() const;
  SubpixelLength BorderRight() const;
  SubpixelLength BorderBefore() const;
  SubpixelLength BorderAfter() const;
  SubpixelLength BorderStart() const;
  SubpixelLength BorderEnd() const;
  // The four border widths at once (one look at the table's collapsed widths and the style).
  runtime_base::BoxOutsets BorderWidths() const;
  // Whether a side has a non-zero width with a style other than none (hidden counts).
  bool HasBorder() const;
  runtime_base::BoxOutsets UsedPaddings() const override {
    return {PaddingTop(), PaddingRight(), PaddingBottom(), PaddingLeft()};
  }
  virtual SubpixelLength PaddingTop() const;
  virtual SubpixelLength PaddingBottom() const;
  virtual SubpixelLength PaddingLeft() const;
  virtual SubpixelLength PaddingRight() const;
  virtual SubpixelLength PaddingBefore() const;
  virtual SubpixelLength PaddingAfter() const;
  virtual SubpixelLength PaddingStart() const;
  virtual SubpixelLength PaddingEnd() const;
  SubpixelLength BorderAndPaddingBefore() const;
  SubpixelLength BorderAndPaddingAfter() const;
  // 0 at once for a style without borders or padding (no padding getter is asked), else the
  // before and after sides.
  SubpixelLength BorderAndPaddingLogicalHeight() const;
  // The physical sum: bottom and top borders, then top and bottom paddings.
  SubpixelLength BorderAndPaddingHeight() const;
  SubpixelLength BorderAndPaddingLogicalWidth() const;
  SubpixelLength PaddingLogicalHeight() const;
  // Border and padding from the style alone (not through the virtual padding getters).
  SubpixelLength BorderAndStylePaddingLogicalWidth() const;
  SubpixelLength BorderAndStylePaddingLogicalHeight() const;
  SubpixelLength BorderAndPaddingLogicalLeft() const;
  SubpixelLength ContentRightEdge() const;
  // The room a vertical scrollbar on the left side takes before the content (0 without one).
  SubpixelLength LeftScrollbarRoom() const;
  SubpixelLength StartOffsetForContent() const;
  SubpixelLength EndOffsetForContent() const;
  // Box-sizing: a style width (pixels) as a border-box width, and style sizes as content sizes.
  SubpixelLength BorderBoxLogicalWidthForBoxSizing(float width) const;
  SubpixelLength ContentLogicalWidthForBoxSizing(float width) const;
  SubpixelLength ContentLogicalHeightForBoxSizing(float height) const;
  bool UsesBorderBoxSizing() const {
    return style() != nullptr && (style()->size().flags & 2) != 0;
  }

  // --- Client geometry ---
  // Whether the box clips its overflow (and so scrolls it), as its style last set it: block
  // containers whose overflow is not visible, other than the box whose overflow the viewport
  // takes.
  bool ClipsOverflow() const { return HasFlagA(kClipsOverflow); }
  // Whether the box clips its overflow, asking the box itself only when its flag is clear: the
  // flag answers at once, else ClipsOverflowUnder with the style the box has now (a style the
  // flag has not caught up with yet).
  bool ClipsOverflowOrAsks() const { return ClipsOverflow() || ClipsOverflowUnder(style()); }
  // Whether the box would clip its overflow under `style`: only block containers may.
  virtual bool ClipsOverflowUnder(const ComputedStyle* style) const { return false; }
  // The room the box's scrollbars take (0 without one): a box that clips its overflow keeps a
  // bar along an axis whose overflow is scroll, or auto (or overlay) while its content overflows
  // along it, as its last layout found.
  int32_t VerticalScrollbarWidth() const {
    return (scrollbar_room_ & kVerticalBarRoom) != 0 ? kBoxScrollbarThickness : 0;
  }
  int32_t HorizontalScrollbarHeight() const {
    return (scrollbar_room_ & kHorizontalBarRoom) != 0 ? kBoxScrollbarThickness : 0;
  }
  // Sets the room from the style, an auto axis keeping what it had (a layout starts from it);
  // answers whether it changed.
  bool UpdateScrollbarRoomFromStyle();
  // After a layout: an auto axis takes a bar when the content overflows along it and drops it
  // when it does not, each axis at most once per layout (`changed_axes` keeps which did); answers
  // whether the room changed, so the box is laid out again.
  bool UpdateScrollbarRoomFromOverflow(uint8_t* changed_axes);
  // The scrollbars the frame keeps for the box (null: none), owned by the box's extra data.
  BoxScrollbarSet* scrollbar_set() const;
  void SetScrollbarSet(std::unique_ptr<BoxScrollbarSet> set);
  // What the theme draws for the box's bar of that direction, the pointer's parts from the set:
  // false when the box has no such bar.
  bool ScrollbarThemeState(bool vertical, runtime_base::ScrollbarState* state) const override;
  runtime_base::ScrollbarGutters ScrollbarRoom() const override;
  SubpixelLength BlockDirectionScrollbar() const {
    return SubpixelLength::FromInt(IsHorizontal() ? HorizontalScrollbarHeight()
                                                  : VerticalScrollbarWidth());
  }
  SubpixelLength ClientWidth() const;
  SubpixelLength ClientHeight() const;
  SubpixelLength ContentLogicalWidth() const;
  SubpixelLength ContentLogicalHeight() const;
  SubpixelLength ClientLeft() const;
  SubpixelLength ClientTop() const { return BorderTop(); }
  // A vertical scrollbar sits on the left of a right-to-left box in horizontal-tb.
  bool VerticalScrollbarOnLeft() const;
  // Whether the box scrolls along an axis: it clips its overflow, and overflow-x is scroll,
  // auto or overlay (paged-x does not scroll), overflow-y one of those or paged-y.
  bool ScrollsHorizontally() const;
  bool ScrollsVertically() const;

  // --- Scrolling (box_layout_node_scroll.cc) ---
  // A box that clips its overflow scrolls it: it has a scrollable area.
  bool HasScrollableArea() const { return ClipsOverflow(); }
  // The extent of the box's scrollable content, from its scrollable overflow as its last layout
  // left it: a box that clips its overflow scrolls over all of it; another box reports its
  // client size grown by what reaches past it, to the right (to the left in right to left).
  SubpixelLength ScrollWidth() const;
  SubpixelLength ScrollHeight() const;
  // How far the contents are moved by scrolling: 0 shows the client area's start (its right
  // side in right to left), and the offset runs from minus the scroll origin to the scroll size
  // less the client size less the origin on each axis.
  runtime_base::SubpixelPoint ScrollOffset() const;
  runtime_base::SubpixelPoint ContentsScrollOffset() const override { return ScrollOffset(); }
  runtime_base::SubpixelRect ScrolledContentsRect() const override {
    return HasScrollableArea() ? ScrollableOverflowRect() : runtime_base::SubpixelRect();
  }
  // Where offset 0 lies in the scrollable overflow, in whole pixels: how far the overflow
  // reaches before the client area, which a clipping box lets it do only on the left in right
  // to left horizontal writing, and at the top in right to left vertical writing. (0, 0) for a
  // box without a scrollable area.
  IntPoint ScrollOrigin() const;
  // The scroll position scripts read and set: the offset plus the origin, so that it runs from
  // 0 to the scroll size less the client size whatever the direction (a right-to-left box
  // starts at its largest). 0 for a box without a scrollable area, where setting does nothing.
  SubpixelLength ScrollLeft() const;
  SubpixelLength ScrollTop() const;
  void SetScrollLeft(SubpixelLength value);
  void SetScrollTop(SubpixelLength value);
  // Scrolling a box whose vertical scrollbar sits on the left (vertical-rl, or right to left in
  // horizontal writing) moves its contents' origin by that scrollbar's width, in whole pixels.
  IntPoint ScrollbarOriginAdjustment() const;
  // The offset to paint a clipping box's contents by: the scroll offset floored to whole pixels
  // with the scrollbar's origin adjustment, less a left scrollbar's width in horizontal writing.
  IntPoint ScrolledContentOffset() const;
  // Whether the page may resize the box: it clips its overflow (or is an embedded frame) and its
  // resize is not none.
  bool CanResize() const;
  // Whether scripts' scrolling reaches the box: a document's box always; else a box that clips
  // and either scrolls along an axis where its content is larger than its client area, or is
  // editable (an editing host, inside one, or made editable by its style).
  bool AcceptsScriptScrolling() const;

  // --- Snap areas (snap_areas.cc) ---
  // The scroll container this box is a snap area of, or null.
  BoxLayoutNode* SnapContainer() const;
  // Whether `area` is registered as a snap area of this box, and how many are.
  bool HasSnapArea(const BoxLayoutNode* area) const;
  uint32_t SnapAreaCount() const;
  // Registers the box as a snap area of `container` (null: of none), leaving the one it had.
  void MoveToSnapContainer(BoxLayoutNode* container);
  // The box that takes this box as a snap area: the nearest box above it that scrolls its
  // overflow (clips it), else the view; null outside a tree.
  BoxLayoutNode* NearestSnapContainer() const;
  // Registers the box with its nearest snap container when its style gives it snap coordinates,
  // else with none: after a style change and as the box joins a tree.
  void UpdateSnapRegistration();
  // Lets every snap area registered with this box go (each forgets its container) and frees the
  // set; nothing for a box without one.
  void ReleaseDependentSet();
  // AcceptsScriptScrolling, and the content is larger than the client area along some axis.
  bool HasScrollableOverflowArea() const;
  // The client and scroll sizes snapped to whole pixels against where the client area starts
  // (the box's location in its container, past its left or top border and a left scrollbar).
  int32_t PixelSnappedClientWidth() const;
  int32_t PixelSnappedClientHeight() const;
  int32_t PixelSnappedScrollWidth() const;
  int32_t PixelSnappedScrollHeight() const;
  // Scrolls to `offset` (a ScrollOffset), clamped to the range the scroll size and the origin
  // leave; nothing for a box without a scrollable area. A move (a script's, the user's or a
  // scrollbar's) queues the element's scroll event for the next animation frame.
  void ScrollTo(runtime_base::SubpixelPoint offset);

  // --- Scrolling into view (scroll_into_view.cc) ---
  // Scrolls `rect` (in the box's own space, from its border box's top-left, as it shows now)
  // into view: the box itself when it scrolls its overflow, then its containing block with the
  // rectangle as it then shows there, and so on up; the layout view scrolls its frame's
  // viewport and, when the frame may scroll its parent, the walk goes on at the box of the
  // frame's owner element in the parent document. An empty side counts as one pixel. The walk
  // stops at a scroller that shows nothing of the rectangle, at the viewport for a fixed box
  // placed against it, and at the top of a frame without a view. `scroll_type` (1 script, 0
  // user) and `visual_viewport` (the viewport step scrolls the visual viewport with the layout
  // one) pass through unchanged. Style and layout must be clean.
  void ScrollRectIntoView(const SubpixelRect& rect, ScrollAlignment align_x,
                          ScrollAlignment align_y, int32_t scroll_type, bool visual_viewport);
  // The same for a rectangle of the box's own (its element's border box): only the scrollers
  // around the box move, never the box's own scroll offset.
  void ScrollOwnRectIntoView(const SubpixelRect& rect, ScrollAlignment align_x,
                             ScrollAlignment align_y, int32_t scroll_type, bool visual_viewport);
  // Scrolls the box by `delta` (pixels) when it scrolls its overflow, passing what its range
  // cannot take to the nearest scrolling box above it; a box that does not scroll its overflow
  // scrolls its frame's viewport instead. A zero delta does nothing.
  void ScrollByThroughAncestors(gfx2d::Point delta);

  // --- Scrolling by lines and pages (box_layout_node_user_scroll.cc) ---
  // A user's scroll of the box's own contents by `granularity` (kScrollByLine, kScrollByPage,
  // kScrollByDocument) towards `unit`, one of (0, -1), (0, 1), (-1, 0) and (1, 0): the offset
  // moves by UserScrollStep along that axis, clamped to the box's range. Whether it moved along
  // each axis; nothing moves for a box that does not scroll along the axis (no scrollable area,
  // or overflow that users do not scroll) and for the layout view, whose scrolling is its frame
  // view's.
  struct UserScrollResult {
    bool did_scroll_x = false;
    bool did_scroll_y = false;
    bool DidScroll() const { return did_scroll_x || did_scroll_y; }
  };
  UserScrollResult ScrollByGranularity(int32_t granularity, IntPoint unit);
  // While a selection is dragged: scrolls a one-pixel rectangle at `point` (root-frame
  // pixels) into view from this box up, to the nearer edge of each scroller.
  void AutoscrollToPoint(gfx2d::Point point);
  // While a selection is dragged past the box's edges: how far to scroll for a pointer at
  // `point` (root-frame pixels), 20 px towards each edge the pointer is within 20 px of or past,
  // else 0, on each axis; (0, 0) for a box whose document has no frame view.
  runtime_base::SubpixelPoint AutoscrollDelta(runtime_base::SubpixelPoint point) const;
  // The box an autoscroll starting at `node` scrolls: the nearest box at or above it (through
  // frame owners into parent documents) that has something to scroll: a layout view whose frame
  // can scroll, or a box that scrolls its overflow and whose scroll size differs from its client
  // size. Null when none does, or when a box fixed to the viewport comes first.
  static BoxLayoutNode* NearestAutoscrollable(LayoutNode* node);
  // The nearest box above this one that has a scrollable area, else the layout view; null
  // outside a tree.
  BoxLayoutNode* NearestScrollableBox() const;

  // The content box: the client area less the paddings on both sides, never below 0. Each
  // subtraction saturates, so a huge client size less a negative padding stays the largest
  // length instead of wrapping. ContentSize gives (width, height).
  SubpixelLength ContentWidth() const;
  SubpixelLength ContentHeight() const;
  runtime_base::SubpixelSize ContentSize() const;

  // --- Overflow (box_overflow.cc) ---
  // The client area in the box's own space: inside the borders, less the scrollbars.
  SubpixelRect OverflowClientRect() const;
  // Whether scrollable overflow may reach past the left side (right to left in horizontal
  // writing) or the top; the opposite sides are reached in the other cases.
  bool OverflowReachesLeft() const;
  bool OverflowReachesTop() const;
  // Grows what scrolling must reach by `rect` (the box's own space). A box that clips its
  // overflow, and the layout view, cut off what can never be scrolled to: the side opposite to
  // the one overflow reaches.
  void AddScrollableOverflow(const SubpixelRect& rect);
  // The same with the box's OverflowClientRect() already read as `client`, for a caller adding
  // many rectangles while the box's size and borders stay put.
  void AddScrollableOverflowBeyond(const SubpixelRect& rect, const SubpixelRect& client);
  void ClearScrollableOverflow();
  // The scrollable overflow: the client area grown by what was added.
  SubpixelRect ScrollableOverflowRect() const;
  // The logical height, or for a box that does not clip, how far its scrollable overflow reaches
  // in the block direction when that is recorded.
  SubpixelLength LogicalHeightWithOverflow() const;
  // What the box adds to its parent's scrollable overflow, in its own space: its border box,
  // and, unless it clips, its own scrollable overflow.
  SubpixelRect ScrollableOverflowForParent() const;
  // Grows what the box paints of its own beyond its border box (its shadows, its outline) by
  // `rect`, in its own space; nothing for an empty rectangle or one inside the border box.
  void AddSelfInkOverflow(const SubpixelRect& rect);
  // Grows what its descendants paint by `rect`: nothing for an empty rectangle, nor for one
  // inside the border box of a box that does not clip (a clipping box keeps it: what it clips
  // away still counts for it, though not for its parent).
  void AddContentsInkOverflow(const SubpixelRect& rect);
  void ClearInkOverflow();
  // The box's overflow record, null while nothing reaches beyond its border box; the second
  // makes it (the client area scrollable, the border box painted) when missing.
  const BoxOverflowRecord* overflow_record() const;
  BoxOverflowRecord& EnsureOverflowRecord();
  // Everything the box and its in-flow descendants paint, in its own space: its self ink
  // overflow, with what its descendants paint unless it clips them; the border box when nothing
  // reaches beyond it. Positioned descendants paint in layers of their own and are not counted.
  SubpixelRect InkOverflowRect() const;
  // What the box adds to its parent's contents ink overflow, in its own space: its ink overflow
  // and the reflection of it, where the box paints all it paints again, mirrored beside it.
  SubpixelRect InkOverflowForParent() const {
    SubpixelRect ink = InkOverflowRect();
    AddReflection(&ink);
    return ink;
  }
  // How far the box's shadows, outline and border image reach beyond its border box on each
  // side (never below 0), and the border box grown by them added as self ink overflow.
  runtime_base::BoxOutsets EffectInkOutsets() const;
  void AddEffectInkOverflow();
  // The area a control's theme paints past its border box (a focus ring).
  void AddThemeInkOverflow();
  // Carries `child`'s ink overflow into this box, the child placed at `offset`: not for a
  // positioned child, which paints in a layer of its own.
  void AddChildInkOverflow(const BoxLayoutNode& child, runtime_base::SubpixelPoint offset);
  // Whether the last overflow rebuild found no positioned box among the box's descendants (its
  // in-flow subtree, through inline boxes and the boxes that are not positioned). False until a
  // rebuild says so, and for boxes that are never rebuilt.
  bool KnownToHoldNoPositionedBox() const { return holds_no_positioned_box_; }
  // The box's layer kind: 1 for a positioned or transformed box (or one with a reflection or
  // columns), 2 for one that only clips its overflow, else 0.
  int32_t NeededLayerKind() const;

  // --- Clips (box_clipping.cc) ---
  // The padding box of the box placed at `location`; for a box that clips its overflow, less
  // its scrollbars (`overlay_policy`: whether overlay scrollbars count).
  SubpixelRect OverflowClipArea(runtime_base::SubpixelPoint location, int32_t overlay_policy) const;
  // `rect` less the room the box's scrollbars take (the vertical one on the left in a
  // right-to-left box); `rect` itself for a box without a scrollable area.
  SubpixelRect ExcludeScrollbars(const SubpixelRect& rect, int32_t overlay_policy) const;
  // Whether the style gives a CSS clip rectangle (clip is not auto).
  bool HasClipRect() const;
  // The CSS clip rectangle of the box placed at `location`: its border box, each side that is
  // not auto moved in (left and top from the left and top edges, right and bottom measured
  // from them too); saturating.
  SubpixelRect ClipRect(runtime_base::SubpixelPoint location) const;
  // What clips the box's contents, in its own space: nothing (the infinite rectangle) unless it
  // clips its overflow (its overflow clip area), cut by the CSS clip rectangle of an
  // absolutely positioned box.
  SubpixelRect ClippingRect() const;
  // Whether anything the box shows lies in the visible part of the outermost frame's viewport,
  // through the frames around it (each clipping to its own viewport).
  bool IntersectsVisibleViewport() const;
  // Whether the box clips what it holds to its overflow clip area: a box that clips its
  // overflow, except the layout view (its frame view scrolls and clips it).
  bool ShouldClipOverflow() const { return ClipsOverflow() && !IsLayoutView(); }
  // The whole pixels the vertical (horizontal) scrollbar takes for `overlay_policy` (whether
  // overlay scrollbars count); the box's bars always take room, so the policy changes nothing.
  int32_t ScrollbarWidthForPolicy(int32_t overlay_policy) const;
  int32_t ScrollbarHeightForPolicy(int32_t overlay_policy) const;
  // Whether the box clips its contents to a rectangle of its control's own (a form control
  // keeping its content inside its frame), and that rectangle for the box placed at `location`
  // (the border box unless a control says otherwise).
  virtual bool ClipsToControl() const { return false; }
  virtual SubpixelRect ControlClipRect(runtime_base::SubpixelPoint location) const;

  // --- Visual rectangles up the tree (box_visual_mapping.cc) ---
  // `point` in the box's own space as its flipped blocks read it: mirrored across the box in the
  // block direction for a vertical-rl style (x' = width - x), as it is in every other mode.
  runtime_base::SubpixelPoint FlipPointForWritingMode(runtime_base::SubpixelPoint point) const;
  // Where `child` (placed in this box) lies as a physical location: its frame location, mirrored
  // across this box for a vertical-rl style (x' = width - child's width - x).
  runtime_base::SubpixelPoint FlipChildPointForWritingMode(const BoxLayoutNode& child) const;
  // The content box as a quad in the document, carried through the transforms of the box and
  // the boxes above it.
  runtime_base::LayoutQuad ContentQuadInDocument() const;
  // Whether the box paints nothing whatever its size: no scrollbar, selection, decorations,
  // effects that reach outside it, mask, clip path or CSS clip.
  bool PaintsNothingRegardlessOfSize() const;
  // The offset of the box's own space from `container`'s before `container` scrolls (the
  // container being the box the box is placed in: its nearest box above, or, out of flow, the
  // block it is placed against; the view for a fixed box, the view's scroll counted).
  runtime_base::SubpixelPoint OffsetFromContainer(const LayoutNode& container) const;
  // The box mapping steps `VisualRectInAncestor` takes, each answering false when nothing of
  // `rect` is left: into `container`'s space from the box's own placed at `offset` (through the
  // box's transform), then, unless `container` is `ancestor`, into the container's own space
  // (MapScrollingContentsToBoxSpace: less its scroll offset, then ApplyBoxClips: cut by its
  // ClippingRect).
  bool MapVisualRectToContainer(const BoxLayoutNode& container, runtime_base::SubpixelPoint offset,
                                const LayoutNode* ancestor, SubpixelRect* rect,
                                uint32_t flags) const;
  bool MapScrollingContentsToBoxSpace(SubpixelRect* rect, uint32_t flags) const;
  bool ApplyBoxClips(SubpixelRect* rect, uint32_t flags) const;
  // Grows `rect` (the box's own space) by what the box's filter spreads it (and by its
  // reflection); nothing without a filter.
  void InflateForFilter(SubpixelRect* rect) const;
  // Unites `rect` (in the box's own space) with its mirror image in the box's reflection; no
  // change without a reflection.
  void AddReflection(SubpixelRect* rect) const;
  // For a box placed in a container that is not its parent: grows `rect` by the filters of the
  // boxes between (from the parent up, not the container), stopping after `stop`.
  void InflateForFiltersUpTo(SubpixelRect* rect, const BoxLayoutNode& container,
                             const LayoutNode* stop) const;
  // Where `rect` (the box's own space) shows in `ancestor`'s space (null: the root's): true while
  // something of it is still visible.
  bool VisualRectInAncestor(const LayoutNode* ancestor, SubpixelRect* rect, uint32_t flags) const;

  // --- Whether a box's background is hidden (box_background_obscured.cc) ---
  // Background rectangle kinds: where the background layers paint, and where they are known to
  // paint opaque.
  static constexpr int32_t kBackgroundClipRect = 0;
  static constexpr int32_t kBackgroundKnownOpaqueRect = 1;
  // The largest box the background layers reach (border, padding, content; the text clip and
  // no layer give an empty one), in the box's own space; for the known-opaque kind only layers
  // that paint opaque count: normal blending over what is below, and the last layer's colour
  // fully opaque (images are not known to be).
  SubpixelRect BackgroundRect(int32_t kind) const;
  // What the box's background paints over, in its own space: the border box while a colour or
  // more than one layer paints it; false when that cannot be told (a lone image layer, whose
  // tiles depend on the image, or one fixed to the viewport).
  bool PaintedBackgroundRect(SubpixelRect* rect) const;
  // Whether the box's background is known to cover `rect` (its own space) opaquely: never for the
  // document's root, a background the viewport paints, a native appearance, rounded corners, a
  // clip path or a blend mode.
  bool BackgroundOpaqueInRect(const SubpixelRect& rect) const;
  // Whether the box's children (down to `depth` levels) cover `rect` opaquely.
  bool ForegroundOpaqueInRect(const SubpixelRect& rect, int32_t depth) const;
  // Whether `child` may be trusted to paint where it lies for the test above: visible, in flow
  // or placed against this box, not empty, without a shape, a composited or transformed or
  // transparent layer, a filter, or a rounded clip.
  bool IsOpacityTestCandidate(const BoxLayoutNode& child) const;
  // Not fully opaque, masked or blended.
  bool IsTransparentForOpacityTest() const;
  // Whether what the box holds hides its whole painted background: never for a box that scrolls,
  // the view, a box without a background or with a box shadow; else its children, four levels
  // deep, must cover it. The answer is what the background-obscured state caches (1 obscured,
  // 2 not).
  bool ComputeBackgroundObscured() const;

  // --- Visual rectangles (box_visual_rects.cc) ---
  // The padding box in the box's own space: inside the left and top borders, as wide and tall
  // as the client area.
  SubpixelRect PaddingBoxRect() const;
  // The content box in the box's own space: inside the borders and paddings.
  SubpixelRect ContentBoxRect() const;
  // The border box from the box's own origin, in pixels.
  gfx2d::FloatRect LocalBoundingBox() const;
  // Appends the border box placed at `offset` to `rects`; with `only_non_empty`, only when it
  // is both wide and tall.
  void CollectOutlineRects(std::vector<SubpixelRect>* rects, runtime_base::SubpixelPoint offset,
                           bool only_non_empty = false) const;
  // What the box paints, in its own space: everything its ink overflow reaches (the border box
  // when nothing reaches beyond it); nothing while it is not visible.
  SubpixelRect VisualOverflowArea() const { return InkOverflowRect(); }
  SubpixelRect OwnVisualRect() const;
  // The content box in the document, its size snapped to whole pixels and placed at the
  // document position of the box's origin (whole pixels, truncated).
  gfx2d::IntRect ContentBoxInDocument() const;
  // Whether what the box paints, in the document, shows any of its content box (or holds it
  // whole when the content box is empty); `area` gets how many whole square pixels of the
  // content box it covers (0 when it does not show it or the content box is empty).
  bool VisibleAreaInContentBox(int32_t* area) const;

  // --- Size changes (size_change_repaint.cc) ---
  // Whether a change of the box's width (height) must repaint its mask, background or border
  // image, whose geometry follows the box's size.
  bool WidthChangeRepaintsDecorations() const;
  bool HeightChangeRepaintsDecorations() const;
  // Whether the box draws a border image: it has a border (or a border image that fills) and
  // the image renders and has loaded.
  bool HasDrawableBorderImage() const;
  // Whether the box shows a scrollbar without a layer of its own.
  bool HasUnlayeredScrollbars() const;
  // After the box's scrolling-related state changed: a box that scrolls its overflow keeps its
  // offset inside its range.
  virtual void ScrollingAreaFollowUp();

  // --- Containing block (box_layout_node_sizing.cc) ---
  // The nearest block container above the box (null for the layout view).
  BlockContainerBox* ContainingBlock() const;
  SubpixelLength ContainingContentWidth() const;
  SubpixelLength ContainingBlockContentLogicalHeight() const;
  SubpixelLength ContainingBlockAvailableLogicalHeight(AvailableHeightKind kind) const;
  SubpixelLength CrossAxisContainingHeight() const;
  SubpixelLength AvailableLogicalHeight(AvailableHeightKind kind) const;
  SubpixelLength AvailableLogicalHeightFor(const Length& length, AvailableHeightKind kind) const;
  bool HasPercentLikeLogicalWidth() const;
  bool HasPercentLikeLogicalHeight() const;

  // --- Width ---
  // Resolves the width and inline margins and stores them (the layout view overrides it).
  virtual void UpdateLogicalWidth();
  void ResolveLogicalWidth(LogicalExtentValues* values) const;
  SubpixelLength ResolveLogicalWidthFor(LogicalSizeKind kind, const Length& length,
                                        SubpixelLength available,
                                        const BlockContainerBox* cb) const;
  SubpixelLength ClampLogicalWidthByMinMax(SubpixelLength width, SubpixelLength available,
                                           const BlockContainerBox* cb) const;
  // The border-box width a sizing keyword (min-content, max-content, fill-available,
  // fit-content) asks for in `available` room: fill-available is the room the margins leave,
  // at least `borders_padding`; fit-content is that room held between the min- and max-content
  // widths. Any other length gives 0.
  SubpixelLength IntrinsicWidthForKeyword(const Length& length, SubpixelLength available,
                                          SubpixelLength borders_padding) const;
  // What `available` leaves once the box's inline margins are taken from it, at least 0.
  SubpixelLength FillAvailableMeasure(SubpixelLength available) const;
  // The cached preferred widths hold again.
  void ClearPreferredWidthsDirty() { SetFlagA(kPreferredWidthsDirty, false); }
  // Margins along an axis (0 block direction, 1 inline direction) for a box of `child_width`.
  void ResolveMarginsAlongAxis(int32_t flow, const BlockContainerBox* cb,
                               SubpixelLength container_width, SubpixelLength child_width,
                               SubpixelLength* margin_start, SubpixelLength* margin_end,
                               const Length& start_length, const Length& end_length) const;

  // --- Height ---
  // Applies the style's height, min and max to the height the content gave and stores the
  // result with the block-direction margins (the layout view overrides it).
  virtual void UpdateLogicalHeight();
  // The height, top and block-direction margins the box gets for a border-box height of
  // `logical_height` (from its content) at `logical_top`, leaving the box unchanged.
  virtual void ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                                    LogicalExtentValues* values) const;
  // The width, left and inline margins the box would get at `logical_top` (where its left may
  // depend on the top, as beside floats); the box is left as it was.
  void InlineExtentAtLogicalTop(SubpixelLength logical_top, LogicalExtentValues* values);
  void ResolveLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                            LogicalExtentValues* values) const;
  SubpixelLength ResolveLogicalHeightFor(LogicalSizeKind kind, const Length& length,
                                         SubpixelLength intrinsic_content_height) const;
  SubpixelLength ClampLogicalHeightByMinMax(SubpixelLength height,
                                            SubpixelLength intrinsic_content_height) const;
  SubpixelLength ClampContentHeightByMinMax(SubpixelLength height,
                                            SubpixelLength intrinsic_content_height) const;
  SubpixelLength ContentHeightForLength(LogicalSizeKind kind, const Length& length,
                                        SubpixelLength intrinsic_content_height) const;
  // The content height an intrinsic sizing keyword gives: min-content, max-content and
  // fit-content the content's own height (replaced content's intrinsic height), fill-available
  // the containing block's available height less `border_and_padding` (indefinite when that is);
  // 0 for any other length.
  SubpixelLength IntrinsicContentLogicalHeightFor(const Length& length,
                                                  SubpixelLength intrinsic_content_height,
                                                  SubpixelLength border_and_padding) const;
  SubpixelLength LogicalHeightFromLength(LogicalSizeKind kind, const Length& length,
                                         SubpixelLength intrinsic_content_height) const;
  // A percentage of the containing block's height (skipping the blocks that give none); the box
  // registers with the block it resolved against.
  SubpixelLength PercentageLogicalHeight(const Length& length) const;
  // Takes every box of this subtree (this one too) out of its percentage-height set.
  void UnregisterPercentHeightSubtree();
  bool SkipContainingBlockForPercentHeight(const BlockContainerBox& cb) const;
  // The root element's box or a body box with an auto height, in flow, of a quirks-mode
  // document: it is at least as tall as the viewport less the margins around it.
  bool FillsViewport() const;
  // The before and after margins of `child` from its style, stored into its margin outsets.
  static void ComputeChildBlockMargins(BoxLayoutNode* child);

  // --- Replaced sizing (box_layout_node_sizing.cc) ---
  // Whether the box is sized like replaced content (an image): from its intrinsic size, with
  // the style's sizes and limits applied to its content box.
  virtual bool ShouldSizeAsReplaced() const { return false; }
  // The intrinsic (width, height) of replaced content, in physical directions.
  virtual runtime_base::SubpixelPair IntrinsicSize() const { return {}; }
  SubpixelLength IntrinsicLogicalWidth() const;
  SubpixelLength IntrinsicLogicalHeight() const;
  // The used content width of replaced content; `computing_preferred` while the box's preferred
  // widths are computed, when percentage limits do not bind.
  SubpixelLength ReplacedLogicalWidth(bool computing_preferred = false) const;
  SubpixelLength ReplacedLogicalWidthClamped(SubpixelLength width, bool computing_preferred) const;
  SubpixelLength ReplacedLogicalWidthFor(LogicalSizeKind kind, const Length& length) const;
  // The used content height of replaced content.
  SubpixelLength ReplacedLogicalHeight() const;
  SubpixelLength ReplacedLogicalHeightClamped(SubpixelLength height) const;
  SubpixelLength ReplacedLogicalHeightFor(LogicalSizeKind kind, const Length& length) const;
  // Whether the min-height (kind 1) or max-height (kind 2) limits nothing: it is the initial
  // value, or a percentage of a containing block whose height is automatic.
  bool LogicalHeightResolvesToNone(LogicalSizeKind kind) const;

  // The style's logical sizes (width and height swap in vertical writing modes).
  // Inline: layout asks these several times for every box it sizes.
  const Length& StyleLogicalWidth() const {
    return IsHorizontal() ? style()->size().width : style()->size().height;
  }
  const Length& StyleLogicalMinWidth() const {
    return IsHorizontal() ? style()->size().min_width : style()->size().min_height;
  }
  const Length& StyleLogicalMaxWidth() const {
    return IsHorizontal() ? style()->size().max_width : style()->size().max_height;
  }
  const Length& StyleLogicalHeight() const {
    return IsHorizontal() ? style()->size().height : style()->size().width;
  }
  const Length& StyleLogicalMinHeight() const {
    return IsHorizontal() ? style()->size().min_height : style()->size().min_width;
  }
  const Length& StyleLogicalMaxHeight() const {
    return IsHorizontal() ? style()->size().max_height : style()->size().max_width;
  }

  // --- Fragmentation (block_fragmentation.cc) ---
  // Whether a break-between value is honoured where the box stands: auto always; otherwise only
  // for a block-level box in flow in a block flow, where the nearest fragmentation context above
  // it takes the value (a column flow the column values and avoid, a paged flow or the paginated
  // document the others).
  bool BreakBetweenIsControllable(uint8_t value) const;
  // Whether a break-inside value is honoured: auto always; avoid-column inside a column flow;
  // avoid inside any flow; the others in a paginated document or under a paged flow.
  bool BreakInsideIsControllable(uint8_t value) const;
  // The style's break values when honoured, else auto. A block flow adds the values its first
  // and last children hand up to it.
  virtual uint8_t BreakBefore() const;
  virtual uint8_t BreakAfter() const;
  // The box's logical top measured from the top of the first page: 0 unless the document is
  // paginated.
  SubpixelLength PageLogicalOffset() const;
  // Content of this box reaches down to `offset` (below its logical top): the column flow the
  // box is laid out in hears of it.
  void NotifyColumnFlowContentLaidOut(SubpixelLength offset) const;
  // Whether the box spans all the columns of the column flow it is a child of: its style says
  // `column-span: all` and it is an in-flow block child of a column flow.
  bool IsColumnSpanAll() const;
  // How the box may be broken across pages: anywhere, never (replaced content, scrollers that
  // must stay whole, a box whose writing mode turns from its parent's, a fixed box), or better
  // not (break-inside avoid or avoid-page).
  enum BreakInsidePolicy : int32_t {
    kBreaksAllowed = 0,
    kBreaksForbidden = 1,
    kBreaksAvoided = 2,
  };
  BreakInsidePolicy BreakabilityInFlow() const;
  // A box that scrolls its block direction and has a definite block size (height, or a max or a
  // positive min height that resolves) stays whole on a page, except while printing, where its
  // content is shown unscrolled.
  bool IsUnsplittableScroller() const;
  // Whether a 100% logical height would resolve against the containing blocks.
  bool CanResolvePercentHeight() const;
  SubpixelLength PaginationStrut() const {
    return rare_data() != nullptr ? rare_data()->pagination_strut : SubpixelLength();
  }
  void SetPaginationStrut(SubpixelLength strut);
  SubpixelLength OffsetToNextPage() const {
    return rare_data() != nullptr ? rare_data()->offset_to_next_page : SubpixelLength();
  }
  // The box's logical height grown by what it paints below it.
  SubpixelLength LogicalHeightWithVisibleOverflow() const;

  // --- Hit testing (layout_hit_testing.cc) ---
  // Whether a hit test made with `request_flags` may hit the box itself: not when it is hidden
  // (visibility other than visible), nor, unless the request ignores pointer-events (0x400),
  // when its pointer-events is none.
  bool VisibleToHitTest(uint32_t request_flags) const;
  // Whether `point` (in the space the box's parent is placed in, the box's parent sitting at
  // `offset`) lies outside the box's border box as its corner radii round it, snapped as it is
  // painted; a box without radii answers for its plain border box.
  bool IsOutsideRoundedBorder(runtime_base::SubpixelPoint point,
                              runtime_base::SubpixelPoint offset) const;

  // --- Out-of-flow and relative positioning (out_of_flow_layout.cc) ---
  // The block an absolutely positioned box is placed against: the nearest positioned ancestor
  // (an inline one answers through its containing block), else the layout view; a fixed box is
  // placed against the layout view. Null for a box outside a view.
  BlockContainerBox* ContainerForPositioning() const;
  // While one lives (on the stack of a view's layout), the answers of ContainerForPositioning are
  // remembered, and a fixed box's walk up stops at a fixed ancestor already answered, whose
  // answer is its own: nested fixed boxes find their containing blocks in linear time. The
  // answers are forgotten when any child list changes (LayoutNodeBase::ChildListVersion) or
  // ForgetOutOfFlowContainers is called. Main thread; scopes may nest (the outermost keeps them).
  class OutOfFlowContainerScope {
   public:
    OutOfFlowContainerScope();
    ~OutOfFlowContainerScope();
    OutOfFlowContainerScope(const OutOfFlowContainerScope&) = delete;
    OutOfFlowContainerScope& operator=(const OutOfFlowContainerScope&) = delete;

   private:
    bool outermost_ = false;
  };
  // Forgets the answers remembered in the current scope: a node's positioning or its holding of
  // out-of-flow boxes changed.
  static void ForgetOutOfFlowContainers();
  // How far a relatively positioned box (a float too) is moved from where the flow put it:
  // left, or minus right (with both given, left wins in a left-to-right containing block and
  // right in a right-to-left one), and top, else minus bottom; percentages resolve against the
  // containing block's content width and, when definite, its height. (0, 0) for other boxes.
  runtime_base::SubpixelPoint RelativeOffset() const;
  // An out-of-flow box's border-box width, inline margins and left in its containing block's
  // padding box (CSS 2.1 10.3.7); its height, block margins and top against the content height
  // its layout gave (10.6.4). `cb_width` and `cb_height` are the containing block's padding-box
  // sizes, `static_position` the static position in the same space.
  void ComputeOutOfFlowLogicalWidth(SubpixelLength cb_width, SubpixelLength static_left,
                                    LogicalExtentValues* values) const;
  // min(max(the minimum preferred width, `available` + borders and padding), the maximum
  // preferred width), less the borders and padding: the content width that fits `available`.
  SubpixelLength FitContentLogicalWidth(SubpixelLength available,
                                        SubpixelLength borders_padding) const;
  // One pass of the out-of-flow width equation for the width length `width` (as the main,
  // minimum or maximum width): the border-box width, the inline margins and the left (in the
  // containing block's padding box) into `values`. Auto offsets were replaced by the static
  // position already (OutOfFlowStaticInlineDistance), except in a static rectangle that starts
  // at `static_left`.
  void OutOfFlowLogicalWidthFor(LogicalSizeKind kind, const Length& width,
                                const BlockContainerBox* container, bool container_ltr,
                                SubpixelLength containing_width, SubpixelLength borders_padding,
                                const Length& logical_left, const Length& logical_right,
                                const Length& margin_left, const Length& margin_right,
                                SubpixelLength static_left, LogicalExtentValues* values) const;
  // The block-direction twin: the border-box height (`current_height` the content's, borders
  // and padding included), the before and after margins and the top.
  void OutOfFlowLogicalHeightFor(LogicalSizeKind kind, const Length& height,
                                 const BlockContainerBox* container,
                                 SubpixelLength containing_height, SubpixelLength borders_padding,
                                 SubpixelLength current_height, const Length& logical_top,
                                 const Length& logical_bottom, const Length& margin_before,
                                 const Length& margin_after, SubpixelLength static_top,
                                 LogicalExtentValues* values) const;
  void ComputeOutOfFlowLogicalHeight(SubpixelLength cb_height, SubpixelLength static_top,
                                     SubpixelLength content_height,
                                     LogicalExtentValues* values) const;

  // --- Preferred widths (preferred_widths.cc) ---
  // The border-box widths the box takes with every line break it may take (min-content) and
  // with only its forced ones (max-content); computed again while the preferred-widths-dirty
  // flag is set or the box needs layout. Boxes other than block containers report their fixed
  // width, else the width they are laid out at.
  SubpixelLength MinPreferredLogicalWidth() const;
  SubpixelLength MaxPreferredLogicalWidth() const;
  virtual void RefreshPreferredWidths();
  bool PreferredWidthsStale() const;
  // The shrink-to-fit width in `available` (the room its margins leave):
  // min(max(min-content, available), max-content).
  SubpixelLength ShrinkToFitLogicalWidth(SubpixelLength available) const;
  // The widest marker among the list items that are children of the box, in pixels (its logical
  // width; its height when vertical), each laid out first when it needs it; 0 without any
  // (list_marker_box.cc).
  float MaxListMarkerWidth();

  // --- Caret rectangles (caret_rect.cc) ---
  // The caret's rectangle in the box's own space for a caret at `caret_offset` (0: before the
  // box's content, else after it) in the box, `line` being the line the box sits on (null when
  // it sits on none). The caret is as tall as that line, at least its font's height, and sits
  // inside the border and padding of a box whose node takes positions of its own. With
  // `extra_width`, the room from the caret's right edge to the box's right edge is stored there.
  virtual runtime_base::SubpixelRect CaretRectInBox(const runtime_base::RootLineBox* line,
                                                    int32_t caret_offset,
                                                    SubpixelLength* extra_width) const;

  // --- Positions for points (layout_position_for_point.cc) ---
  // The DOM position for `point` in the box's own space: the child whose content box holds it
  // answers, else the nearest child (by squared distance, the earlier of equally near ones),
  // else the first position in the box's node (the nearest ancestor's for an anonymous box);
  // block containers search their block children and lines first.
  virtual AffinityPosition PositionForPoint(runtime_base::SubpixelPoint point) const;
  // For an atomic inline-level box with a node: a point before or above it gives the first
  // position in its node, one past or below it the last; null inside it and for other boxes.
  AffinityPosition EdgePositionOutsideAtomic(runtime_base::SubpixelPoint point) const;

  // --- Style change and tree hooks (box_tree_hooks.cc) ---
  // Whether the box paints what it holds as a group: not fully opaque, masked, filtered,
  // reflected or blended.
  bool CreatesGroup() const;
  // How far the sizing of an out-of-flow box moves its logical left (inline) or top (block) past
  // what its offsets give, while those offsets are not auto; kept beside the box (0 unless set)
  // until cleared or the box goes.
  void SetInlineOffsetAdjustment(SubpixelLength value);
  void SetBlockOffsetAdjustment(SubpixelLength value);
  SubpixelLength InlineOffsetAdjustment() const;
  SubpixelLength BlockOffsetAdjustment() const;
  void ClearOffsetAdjustments();
  // A floating box leaves the float lists of the blocks it reached into (their lines around it
  // lay out again); an out-of-flow box leaves the set of the block it is placed against. Nothing
  // while the document is torn down.
  void RemoveFromFloatLists();
  // After a style change: a changed shape-outside (its value, margin or image threshold) drops
  // the shape laid out for the float and relays the lines around it.
  void UpdateShapeOutsideAfterStyleChange(const ComputedStyle* style,
                                          const ComputedStyle* old_style);
  // After a style change of a grid item: a changed placement or order (or a change between in
  // flow and out of it) lays the grid out again; nothing for a box out of flow in both styles.
  void UpdateGridPlacementAfterStyleChange(const ComputedStyle* old_style);
  // After a style change, as the box joins a tree (no old style) and before it leaves one (no
  // new style): a box snaps in its nearest snap container while its style gives it snap
  // coordinates, else in none.
  void UpdateScrollSnapAfterStyleChange(const ComputedStyle* style, const ComputedStyle* old_style);
  // After a style change: the box is one of its frame view's fixed-background objects (repainted
  // where it stands as the view scrolls) while a layer of its background is an image fixed to
  // the viewport, and leaves the view's set as soon as it has none, or is torn down. The
  // document element's and the body's backgrounds, when the canvas takes them, count for the
  // view root instead.
  void UpdateFixedBackgroundStatus();
  bool IsFixedBackgroundObject() const { return fixed_background_registered_; }
  void InsertedIntoTree() override;
  void BeforeRemovalFromTree() override;
  // The box's last steps before it is deleted: its override sizes reset, its offset
  // adjustments, its place among its container's out-of-flow boxes, its percentage-height
  // registration, its snap registrations and its shape record dropped.
  void PrepareForTeardown();

  // --- Style changes (layout_style_change.cc) ---
  // Before: a full layout marks the containing chain (or, for a box about to leave the flow, the
  // box itself), and a box leaving static positioning repaints where it was; the root's and the
  // body's boxes repaint the view. After: the base marks, then the ancestors' cached
  // background-obscured state is reset on a repaint.
  void BeforeStyleChange(uint32_t difference, const ComputedStyle* new_style) override;
  void AfterStyleChange(uint32_t difference, const ComputedStyle* old_style) override;

  // --- Geometry ---
  // Its border box (layout_geometry.cc).
  void RectsInDocument(std::vector<SubpixelRect>* rects) const override;
  void QuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const override;

  // --- Layout ---
  // Whether the box lets floats reach into it (blocks override; formatting context roots do not).
  virtual bool KeepsClearOfFloats() const;
  bool TreatAsReplaced() const;
  bool NarrowsBesideFloats() const;
  // An atomic inline-level box that is not a block container or table: replaced content.
  bool IsAtomicInlineButNotBlock() const {
    return HasFlagA(kAtomicInlineLevel) && !IsInlineBlockOrTable();
  }
  // A block-level, in-flow, non-floating child of a flexible box; the second also counts a child
  // of the older flexible box.
  bool IsFlexItem() const;
  bool IsAnyFlexItem() const;
  // --- Fitting and stretching (box_layout_node_stretch.cc) ---
  // Whether an auto width `length` shrinks to fit the content rather than filling the
  // containing block: floats, inline blocks and tables, out-of-flow boxes; grid items that do not
  // stretch; flex items of a row, a wrapping column or a column they do not stretch in; items of
  // an older box that is horizontal or does not stretch; other boxes when their writing mode is
  // orthogonal to their containing block's.
  bool WidthFitsContent(const Length& length) const;
  // Whether a child of a column flex container stretches across it: no auto inline margin, and
  // its align-self (the container's align-items for an auto one) resolves to stretch.
  bool ColumnFlexItemStretches() const;
  // Whether the box is stretched across a column: of a vertical older box that stretches, or of a
  // single-line column flex container it stretches in.
  bool StretchesInColumnFlex() const;
  // Whether a grid item's auto width stretches across its area: an auto width, no auto inline
  // margin, and the self-alignment along its containing block's inline axis resolves to stretch.
  bool StretchesLogicalWidth() const;
  // Whether an auto width of the box fits its content rather than filling the room: form
  // controls (input, select, button and textarea elements) and a legend that is not absolutely
  // or fixed positioned. False for anonymous boxes.
  bool AutoWidthFitsContent() const;
  // A box that scrolls keeps its scroll offset inside the range its new content leaves.
  void UpdateScrollableAreaAfterLayout();
  // ScrollTo without the scroll event (layout keeping the offset in range); answers whether the
  // offset changed.
  bool StoreScrollOffset(runtime_base::SubpixelPoint offset);
  // Stores `offset` as it is, without keeping it inside the present scroll range: a zoom change
  // scales the offset before the content is laid out at the new size, and the layout that
  // follows brings the offset back into the new range (UpdateScrollableAreaAfterLayout).
  void SetScrollOffsetUnconditionally(runtime_base::SubpixelPoint offset);
  // Lays the box out when it needs it; the base only clears its marks.
  virtual void Layout();
  // Clears the needs-layout state after a layout.
  void MarkLaidOut();

 private:
  // Leaves the snap container the box is an area of, and lets the areas registered with it go
  // (as the box goes).
  void ForgetSnapRegistrations();
  // The walk of ScrollRectIntoView; `scroll_self` false leaves this box's own offset alone.
  void ScrollRectIntoViewFrom(const SubpixelRect& rect, ScrollAlignment align_x,
                              ScrollAlignment align_y, int32_t scroll_type, bool visual_viewport,
                              bool scroll_self);
  // Stores `value`; on a change outside layout records the paint marks. Answers whether it changed.
  bool StoreWithPaintMarks(SubpixelLength* field, SubpixelLength value);
  // StoreWithPaintMarks for a size, then the element's size observations on a change.
  void StoreSizeWithMarks(SubpixelLength* field, SubpixelLength value);

  runtime_base::LayoutBoxGeometry geometry_;
  std::unique_ptr<BoxExtraData> rare_data_;
  // Stores the room; a box gaining room where it had none is told to the frame. Answers whether it
  // changed.
  bool SetScrollbarRoom(uint8_t room);
  static constexpr uint8_t kVerticalBarRoom = 1;
  static constexpr uint8_t kHorizontalBarRoom = 2;
  uint8_t scrollbar_room_ = 0;

 protected:
  // Set by the overflow rebuild of a block container (box_overflow.cc).
  bool holds_no_positioned_box_ = false;
  // Whether the box is in its frame view's set of fixed-background objects.
  bool fixed_background_registered_ = false;
};

// How far a relatively positioned box, inline or block-level, is moved from where the flow put
// it, with `cb` as its containing block (null: none); as BoxLayoutNode::RelativeOffset.
runtime_base::SubpixelPoint RelativeOffsetIn(const LayoutNode& node, const BlockContainerBox* cb);

// The sum of the relative offsets of the inline boxes that hold `node` inside `block`, the block
// whose lines it sits on: how far the text and atomic boxes of a relatively positioned inline
// box move with it, without changing the lines they sit on.
runtime_base::SubpixelPoint InlineAncestorsRelativeOffset(const LayoutNode& node,
                                                          const BlockContainerBox& block);

// The width and height `container` gives its out-of-flow box `box`: its padding box, or the
// static rectangle it names for the box.
SubpixelLength OutOfFlowContainingLogicalWidth(const BlockContainerBox& container,
                                               const BoxLayoutNode& box);
SubpixelLength OutOfFlowContainingLogicalHeight(const BlockContainerBox& container,
                                                const BoxLayoutNode& box);
// With both offsets auto, one becomes the static position (`static_left`, `static_top`: in the
// containing block's padding box, the boxes between counted): the left one in a left-to-right
// parent, the right one (as the distance from the right edge) in a right-to-left one, and the
// top one. Nothing for a box aligned in a static rectangle, which is placed in it.
void OutOfFlowStaticInlineDistance(Length* logical_left, Length* logical_right,
                                   const BoxLayoutNode& box, const BlockContainerBox* container,
                                   SubpixelLength containing_width, SubpixelLength static_left);
void OutOfFlowStaticBlockDistance(Length* logical_top, Length* logical_bottom,
                                  const BoxLayoutNode& box, const BlockContainerBox* container,
                                  SubpixelLength static_top);
// An out-of-flow box's solved place along its inline axis (logical left, `logical_width` wide)
// and block axis (logical top, `logical_height` tall), measured in its own direction from the
// containing block's padding edge, turned into the containing block's space: a vertical-rl
// container keeps its children's places from its right edge, so a place measured from the left
// there is mirrored in the `containing_width` (`containing_height`) it is solved in; so is a
// block place measured from the right (a vertical-rl box) in a container that keeps places from
// the left. The borders are added where the box is placed in the container's padding box.
void OutOfFlowLogicalLeftInContainer(SubpixelLength* position, const BoxLayoutNode& box,
                                     SubpixelLength logical_width,
                                     const BlockContainerBox* container,
                                     SubpixelLength containing_width);
void OutOfFlowLogicalTopInContainer(SubpixelLength* position, const BoxLayoutNode& box,
                                    SubpixelLength logical_height,
                                    const BlockContainerBox* container,
                                    SubpixelLength containing_height);

}  // namespace engine

#endif  // ENGINE_LAYOUT_BOX_LAYOUT_NODE_H_
