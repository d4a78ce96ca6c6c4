// Boxes out of normal flow and boxes moved from it: which block an absolutely or fixed positioned
// box is placed against, the process-wide sets of out-of-flow boxes each such block lays out
// after its own content, the used widths, heights and positions of those boxes (CSS 2.1 10.3.7
// and 10.6.4), and the offset of a relatively positioned box. A box solves its inline axis
// with the insets, margins and room along its lines (left and right when its lines are
// horizontal, top and bottom when they are vertical) and its block axis across them.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/column_flow_box.h"
#include "engine/layout/inline_layout_box.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/tracked_box_set.h"

namespace engine {

using runtime_base::LengthMinimumValue;
using runtime_base::SubpixelPoint;

namespace {

// The out-of-flow boxes of each block that has some, in registration order
// (OutOfFlowDescendantRegistry), and the block whose set holds each box
// (OutOfFlowContainerRegistry): a box is in at most one set. Both are made on first use.
using OutOfFlowDescendantRegistry =
    OpenHashTable<PointerKeyTraits<const BlockContainerBox>, TrackedBoxSet*>;
using OutOfFlowContainerRegistry =
    OpenHashTable<PointerKeyTraits<const BoxLayoutNode>, BlockContainerBox*>;

OutOfFlowDescendantRegistry& DescendantRegistry() {
  static auto* registry = new OutOfFlowDescendantRegistry();
  return *registry;
}

OutOfFlowContainerRegistry& ContainerRegistry() {
  static auto* registry = new OutOfFlowContainerRegistry();
  return *registry;
}

SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }

bool IsFixedPositioned(const BoxLayoutNode& box) {
  return box.style() != nullptr && PositionKind(*box.style()) == kPositionFixed;
}

// The nearest block container at or above `node`.
BlockContainerBox* BlockAtOrAbove(LayoutNode* node) {
  for (; node != nullptr; node = node->Parent()) {
    if (node->IsBlockContainer()) return static_cast<BlockContainerBox*>(node);
  }
  return nullptr;
}

// Where the out-of-flow boxes placed so far in one pass of `container` have their own spaces in
// the container's: a box enters once placed, and all leave when a box is laid out or moved (it
// may hold boxes placed before it). What is left is exact, as nothing has moved since.
struct PlacedBoxOffsets {
  const BlockContainerBox* container = nullptr;
  std::unordered_map<const LayoutNode*, SubpixelPoint> offsets;
};

thread_local PlacedBoxOffsets* g_placed_offsets = nullptr;

// Where `box`'s own space starts in `ancestor`'s: the frame locations between them added up.
// Optimization: the walk stops at a box placed earlier in `ancestor`'s pass and takes its offset,
// so boxes nested in each other are placed in linear time.
SubpixelPoint OffsetToAncestor(const LayoutNode& node, const LayoutNode& ancestor) {
  const PlacedBoxOffsets* placed = g_placed_offsets != nullptr &&
                                           g_placed_offsets->container == &ancestor &&
                                           !g_placed_offsets->offsets.empty()
                                       ? g_placed_offsets
                                       : nullptr;
  SubpixelPoint offset;
  for (const LayoutNode* n = &node; n != nullptr && n != &ancestor; n = n->Parent()) {
    if (placed != nullptr) {
      auto found = placed->offsets.find(n);
      if (found != placed->offsets.end()) return offset + found->second;
    }
    if (n->IsBox()) offset = offset + static_cast<const BoxLayoutNode*>(n)->FrameRect().location;
  }
  return offset;
}

// The padding-box size a containing block gives its out-of-flow boxes; the layout view gives
// the viewport (the initial containing block).
runtime_base::SubpixelSize PaddingBoxSizeFor(const BlockContainerBox& cb) {
  if (cb.IsLayoutView()) {
    const auto& view = static_cast<const LayoutView&>(cb);
    return {SubpixelLength::FromInt(view.viewport_width()),
            SubpixelLength::FromInt(view.viewport_height())};
  }
  return {cb.ClientWidth(), cb.ClientHeight()};
}

// The positioned inline box between absolutely positioned `box` and `cb`, the block whose lines
// hold it; null when there is none. Fixed boxes are placed against the blocks and views above.
const LayoutNode* PositionedInlineBetween(const BlockContainerBox& cb, const BoxLayoutNode& box) {
  if (IsFixedPositioned(box)) return nullptr;
  for (const LayoutNode* n = box.Parent(); n != nullptr && n != &cb; n = n->Parent()) {
    if (n->IsInlineBox() && n->positioning() != LayoutNode::kStaticPositioning) return n;
  }
  return nullptr;
}

// The area positioned inline box `inline_box` gives the boxes placed against it, in `cb`'s
// padding box. Across the line it runs from the padding edge of its first part to that of its
// last (the first part is the start one: the leftmost from left to right); when the last part
// ends before the first begins the area has no width. Down the lines it covers every part, inside
// their top and bottom borders. False when `cb`'s lines show no part of the box.
bool InlineContainerArea(const BlockContainerBox& cb, const LayoutNode& inline_box,
                         runtime_base::SubpixelRect* area) {
  const runtime_base::LineBoxSequence* lines = const_cast<BlockContainerBox&>(cb).line_boxes();
  if (lines == nullptr || inline_box.style() == nullptr) return false;
  const runtime_base::InlineBoxFragment* first = nullptr;
  const runtime_base::InlineBoxFragment* last = nullptr;
  bool first_on_first_line = false;
  bool last_on_first_line = false;
  SubpixelLength top;
  SubpixelLength bottom;
  bool on_first_line = true;
  for (const runtime_base::RootLineBox& line : lines->lines()) {
    for (const runtime_base::InlineBoxFragment& part : line.inline_boxes) {
      if (part.node != &inline_box) continue;
      if (first == nullptr) {
        first = &part;
        first_on_first_line = on_first_line;
        top = part.rect.y();
        bottom = part.rect.MaxY();
      }
      last = &part;
      last_on_first_line = on_first_line;
      top = std::min(top, part.rect.y());
      bottom = std::max(bottom, part.rect.MaxY());
    }
    on_first_line = false;
  }
  if (first == nullptr) return false;
  const runtime_base::EdgeSet& edges = inline_box.style()->box().edges;
  top = top + SubpixelLength::FromFloat(edges.edges[runtime_base::kTopSide].UsedWidth());
  bottom = bottom - SubpixelLength::FromFloat(edges.edges[runtime_base::kBottomSide].UsedWidth());
  const bool ltr = !inline_box.style()->IsRightToLeft();
  const runtime_base::InlineBoxFragment& left_part = ltr ? *first : *last;
  const runtime_base::InlineBoxFragment& right_part = ltr ? *last : *first;
  const SubpixelLength left =
      left_part.rect.x() +
      BorderLogicalLeft(left_part, ltr ? first_on_first_line : last_on_first_line);
  const SubpixelLength right =
      right_part.rect.MaxX() -
      BorderLogicalRight(right_part, ltr ? last_on_first_line : first_on_first_line);
  *area = {{left - cb.BorderLeft(), top - cb.BorderTop()},
           {std::max(SubpixelLength(), right - left), std::max(SubpixelLength(), bottom - top)}};
  return true;
}

// The rectangle `cb` places its out-of-flow box `box` in, in its padding box: the area of the
// positioned inline box holding it, the area the block names for it, or the padding box.
runtime_base::SubpixelRect ContainingRectFor(const BlockContainerBox& cb,
                                             const BoxLayoutNode& box) {
  runtime_base::SubpixelRect area;
  if (const LayoutNode* inline_box = PositionedInlineBetween(cb, box)) {
    if (InlineContainerArea(cb, *inline_box, &area)) return area;
  }
  if (cb.OutOfFlowContainingArea(box, &area)) return area;
  return {SubpixelPoint(), PaddingBoxSizeFor(cb)};
}

// One axis of an out-of-flow box: the insets, the size and the margins along it, and the
// room they share (the containing block's padding-box extent).
struct AxisInput {
  const Length* start_inset;
  const Length* end_inset;
  const Length* start_margin;
  const Length* end_margin;
  SubpixelLength room;
  SubpixelLength static_start;
  SubpixelLength border_padding;
  // Whether the end side takes what is left in an over-constrained case (left-to-right widths,
  // every height); else the start side does.
  bool solve_end_when_overconstrained;
  // Whether auto margins on both sides leave negative room to one margin (widths) rather than
  // share it (heights).
  bool negative_room_to_one_margin;
  // A static-position rectangle starting at static_start (a flex or grid container's content
  // box; indefinite: none) and where the box aligns in it: 0 start, 1 centre, 2 end.
  SubpixelLength static_extent = SubpixelLength::Indefinite();
  uint8_t static_align = 0;
  // Whether an auto extent between two given insets shrinks to fit the room (form controls)
  // rather than filling it.
  bool shrink_between_insets = false;
};

struct AxisResult {
  SubpixelLength start;   // the border box's start, margin included before it
  SubpixelLength extent;  // the border box
  SubpixelLength margin_start;
  SubpixelLength margin_end;
};

// Solves one axis for a border-box extent (`extent` indefinite: auto, given by `auto_extent`
// from the room left).
template <typename AutoExtent>
AxisResult SolveAxis(const AxisInput& in, SubpixelLength extent, AutoExtent auto_extent) {
  const bool start_auto = in.start_inset->IsAuto();
  const bool end_auto = in.end_inset->IsAuto();
  const bool extent_auto = extent.IsIndefinite();
  const bool margin_start_auto = in.start_margin->IsAuto();
  const bool margin_end_auto = in.end_margin->IsAuto();
  SubpixelLength start = LengthMinimumValue(*in.start_inset, in.room);
  SubpixelLength end = LengthMinimumValue(*in.end_inset, in.room);
  SubpixelLength margin_start = LengthMinimumValue(*in.start_margin, in.room);
  SubpixelLength margin_end = LengthMinimumValue(*in.end_margin, in.room);
  AxisResult result;

  // Both insets auto in a static-position rectangle: the box aligns in it, sized in the room
  // the alignment leaves it in the containing block (from the rectangle's start to the far
  // edge, from the near edge to the rectangle's end, or centred on the rectangle).
  if (start_auto && end_auto && !in.static_extent.IsIndefinite()) {
    const SubpixelLength rect_start = in.static_start;
    const SubpixelLength rect_end = in.static_start + in.static_extent;
    SubpixelLength room = in.room - rect_start;
    if (in.static_align == 2) {
      room = rect_end;
    } else if (in.static_align == 1) {
      const SubpixelLength centre = rect_start + in.static_extent.Half();
      const SubpixelLength half = std::min(centre, in.room - centre);
      room = half + half;
    }
    if (extent_auto) extent = auto_extent(Max0(room - margin_start - margin_end));
    const SubpixelLength outer = margin_start + extent + margin_end;
    start = rect_start;
    if (in.static_align == 2) start = rect_end - outer;
    if (in.static_align == 1) start = rect_start + (in.static_extent - outer).Half();
    result = {start + margin_start, extent, margin_start, margin_end};
    return result;
  }
  // Both insets auto: the start one takes the static position.
  if (start_auto && end_auto) {
    start = in.static_start;
    if (extent_auto) extent = auto_extent(Max0(in.room - start - margin_start - margin_end));
    result = {start + margin_start, extent, margin_start, margin_end};
    return result;
  }
  if (!start_auto && !end_auto && !extent_auto) {
    const SubpixelLength left_over = in.room - start - end - extent;
    if (margin_start_auto && margin_end_auto) {
      // Equal margins, the start one taking the truncated half. Across the inline axis
      // negative room goes whole to the margin the direction solves, the other being 0.
      SubpixelLength half = left_over.Half();
      if (left_over < SubpixelLength() && in.negative_room_to_one_margin) {
        if (in.solve_end_when_overconstrained) {
          margin_start = SubpixelLength();
          margin_end = left_over;
        } else {
          margin_end = SubpixelLength();
          margin_start = left_over;
        }
      } else {
        margin_start = half;
        margin_end = left_over - half;
      }
    } else if (margin_start_auto) {
      margin_start = left_over - margin_end;
    } else if (margin_end_auto) {
      margin_end = left_over - margin_start;
    } else if (!in.solve_end_when_overconstrained) {
      // Over-constrained in right-to-left: the start inset is computed again.
      start = in.room - end - extent - margin_start - margin_end;
    }
    result = {start + margin_start, extent, margin_start, margin_end};
    return result;
  }
  // Otherwise auto margins are 0 and the one auto among insets and extent is solved.
  if (start_auto) {
    if (extent_auto) extent = auto_extent(Max0(in.room - end - margin_start - margin_end));
    start = in.room - end - extent - margin_start - margin_end;
  } else if (extent_auto) {
    const SubpixelLength fill = Max0(in.room - start - end - margin_start - margin_end);
    extent = end_auto || in.shrink_between_insets
                 ? auto_extent(end_auto ? Max0(in.room - start - margin_start - margin_end) : fill)
                 : std::max(fill, in.border_padding);
  }
  result = {start + margin_start, extent, margin_start, margin_end};
  return result;
}

}  // namespace

// --- The containing block ---

namespace {

// The containing blocks found in the current OutOfFlowContainerScope, valid for the child-list
// version they were found at.
struct OutOfFlowContainerMemo {
  OpenHashTable<PointerKeyTraits<const BoxLayoutNode>, BlockContainerBox*> answers;
  // Whether an absolutely positioned box stands above each fixed box asked about, below the
  // view.
  OpenHashTable<PointerKeyTraits<const BoxLayoutNode>, bool> absolute_above;
  uint64_t version = 0;
};

thread_local OutOfFlowContainerMemo* g_container_memo = nullptr;

// The memo of the current scope, emptied first when a child list changed since it was filled;
// null outside a scope.
OutOfFlowContainerMemo* CurrentContainerMemo() {
  OutOfFlowContainerMemo* memo = g_container_memo;
  if (memo == nullptr) return nullptr;
  const uint64_t version = runtime_base::LayoutNodeBase::ChildListVersion();
  if (memo->version != version) {
    memo->answers.Clear();
    memo->absolute_above.Clear();
    memo->version = version;
  }
  return memo;
}

}  // namespace

BoxLayoutNode::OutOfFlowContainerScope::OutOfFlowContainerScope() {
  if (g_container_memo != nullptr) return;
  outermost_ = true;
  g_container_memo = new OutOfFlowContainerMemo();
  g_container_memo->version = runtime_base::LayoutNodeBase::ChildListVersion();
}

BoxLayoutNode::OutOfFlowContainerScope::~OutOfFlowContainerScope() {
  if (!outermost_) return;
  delete g_container_memo;
  g_container_memo = nullptr;
}

void BoxLayoutNode::ForgetOutOfFlowContainers() {
  if (g_container_memo == nullptr) return;
  g_container_memo->answers.Clear();
  g_container_memo->absolute_above.Clear();
}

bool BlockContainerBox::OutOfFlowContainingArea(const BoxLayoutNode&,
                                                runtime_base::SubpixelRect*) const {
  return false;
}

BlockContainerBox* BoxLayoutNode::ContainerForPositioning() const {
  OutOfFlowContainerMemo* memo = CurrentContainerMemo();
  if (memo != nullptr) {
    if (auto* found = memo->answers.Find(this)) return found->value;
  }
  const bool fixed = IsFixedPositioned(*this);
  BlockContainerBox* answer = nullptr;
  for (LayoutNode* node = Parent(); node != nullptr; node = node->Parent()) {
    if (node->IsLayoutView()) {
      answer = static_cast<BlockContainerBox*>(node);
      break;
    }
    // Transforms, filters and containment hold fixed-position boxes as well as absolute ones.
    const bool holds_fixed = node->HasFlagA(kHasTransformRelated | kCanContainFixedPosition);
    const bool positioned = node->positioning() != kStaticPositioning;
    if (fixed ? holds_fixed : positioned || holds_fixed) {
      // A positioned inline box answers through the block it sits in.
      answer = BlockAtOrAbove(node);
      break;
    }
    // Optimization: a fixed ancestor that holds no fixed boxes looks for its containing block
    // above itself as this box does; its remembered answer is this box's too.
    if (fixed && memo != nullptr && node->IsBox() &&
        IsFixedPositioned(static_cast<const BoxLayoutNode&>(*node))) {
      if (auto* found = memo->answers.Find(static_cast<const BoxLayoutNode*>(node))) {
        answer = found->value;
        break;
      }
    }
  }
  if (memo != nullptr) memo->answers.Add(this, answer);
  return answer;
}

SubpixelPoint BoxLayoutNode::RelativeOffset() const {
  return RelativeOffsetIn(*this, ContainingBlock());
}

SubpixelPoint InlineAncestorsRelativeOffset(const LayoutNode& node,
                                            const BlockContainerBox& block) {
  SubpixelPoint offset;
  for (const LayoutNode* n = node.Parent(); n != nullptr && n != &block; n = n->Parent()) {
    if (!n->IsInlineBox()) break;
    offset = offset + RelativeOffsetIn(*n, &block);
  }
  return offset;
}

SubpixelPoint InlineLayoutBox::InlineRelativeOffset() const {
  // Against the block whose lines it sits on, as its text is moved.
  const LayoutNode* block = Parent();
  while (block != nullptr && block->IsInlineBox()) block = block->Parent();
  if (block == nullptr || !block->IsBlockContainer()) return RelativeOffsetIn(*this, nullptr);
  return RelativeOffsetIn(*this, static_cast<const BlockContainerBox*>(block));
}

SubpixelPoint RelativeOffsetIn(const LayoutNode& node, const BlockContainerBox* cb) {
  if (node.positioning() != LayoutNode::kRelativePositioning || node.style() == nullptr) return {};
  const Length(&insets)[4] = node.style()->box().insets;
  const SubpixelLength width = cb != nullptr ? cb->ContentLogicalWidth() : SubpixelLength();
  SubpixelPoint offset;
  // With both left and right given, left wins in a left-to-right containing block and right in
  // a right-to-left one.
  const bool has_left = !insets[runtime_base::kLeftSide].IsAuto();
  const bool has_right = !insets[runtime_base::kRightSide].IsAuto();
  const bool cb_ltr = cb == nullptr || cb->IsLeftToRight();
  if (has_left && (!has_right || cb_ltr)) {
    offset.first = LengthMinimumValue(insets[runtime_base::kLeftSide], width);
  } else if (has_right) {
    offset.first = SubpixelLength() - LengthMinimumValue(insets[runtime_base::kRightSide], width);
  }
  // A percentage of an indefinite height is auto.
  auto vertical = [&](const Length& length, SubpixelLength* out) {
    if (length.IsAuto()) return false;
    if (runtime_base::IsPercentOrCalculated(length)) {
      const SubpixelLength height = cb != nullptr ? cb->PercentHeightBase() : SubpixelLength();
      if (height.IsIndefinite()) return false;
      *out = LengthMinimumValue(length, height);
      return true;
    }
    *out = LengthMinimumValue(length, SubpixelLength());
    return true;
  };
  SubpixelLength top;
  if (vertical(insets[runtime_base::kTopSide], &top)) {
    offset.second = top;
  } else if (vertical(insets[runtime_base::kBottomSide], &top)) {
    offset.second = SubpixelLength() - top;
  }
  return offset;
}

// --- Widths and heights ---

namespace {

// min-content, max-content, fill-available or fit-content.
bool IsSizingKeyword(const Length& length) {
  return length.type() >= runtime_base::LengthType::kMinContent &&
         length.type() <= runtime_base::LengthType::kFitContent;
}

}  // namespace

namespace {

// The offsets on the logical top and bottom sides of a box of writing mode `writing_mode`: the
// sides its block direction starts and ends on.
const Length& LengthQuadLogicalTop(const Length (&quad)[4], uint32_t writing_mode) {
  return runtime_base::LengthQuadBefore(quad, writing_mode);
}
const Length& LengthQuadLogicalBottom(const Length (&quad)[4], uint32_t writing_mode) {
  return runtime_base::LengthQuadAfter(quad, writing_mode);
}

// The writing mode the out-of-flow equations read a box with horizontal lines in: its insets
// are read as left, right, top and bottom.
constexpr uint32_t kLaidOutWritingMode = 0;

// A placed box's two axes in physical terms: the inline one runs along its lines (x when they
// are horizontal, y when vertical), the block one across them; each with the sides its insets
// sit on, the containing room, the static place and the place the box was given.
struct PlacedAxes {
  uint32_t inline_start_side;
  uint32_t inline_end_side;
  uint32_t block_start_side;
  uint32_t block_end_side;
  SubpixelLength inline_room;
  SubpixelLength block_room;
  SubpixelLength inline_static;
  SubpixelLength block_static;
  SubpixelLength inline_placed;
  SubpixelLength block_placed;

  static PlacedAxes Of(const BoxLayoutNode& box, runtime_base::SubpixelSize room,
                       SubpixelPoint static_position, SubpixelPoint placed) {
    if (box.IsHorizontal()) {
      return {runtime_base::kLeftSide,
              runtime_base::kRightSide,
              runtime_base::kTopSide,
              runtime_base::kBottomSide,
              room.width(),
              room.height(),
              static_position.first,
              static_position.second,
              placed.first,
              placed.second};
    }
    return {runtime_base::kTopSide,  runtime_base::kBottomSide,
            runtime_base::kLeftSide, runtime_base::kRightSide,
            room.height(),           room.width(),
            static_position.second,  static_position.first,
            placed.second,           placed.first};
  }
};

}  // namespace

SubpixelLength OutOfFlowContainingLogicalWidth(const BlockContainerBox& container,
                                               const BoxLayoutNode& box) {
  return ContainingRectFor(container, box).width();
}

SubpixelLength OutOfFlowContainingLogicalHeight(const BlockContainerBox& container,
                                                const BoxLayoutNode& box) {
  return ContainingRectFor(container, box).height();
}

void OutOfFlowStaticInlineDistance(Length* logical_left, Length* logical_right,
                                   const BoxLayoutNode& box, const BlockContainerBox* container,
                                   SubpixelLength containing_width, SubpixelLength static_left) {
  if (!logical_left->IsAuto() || !logical_right->IsAuto()) return;
  // A box aligned in a static rectangle (a flex or grid container's) keeps both auto: it is
  // placed in that rectangle.
  const BoxExtraData* extra = box.rare_data();
  if (extra != nullptr && extra->has_static_area) return;
  // The static position is in the containing block's padding box already (the offsets of the
  // boxes between, relative offsets included, were added when it was taken). In a right-to-left
  // parent it stands for the box's right margin edge: the right offset is given.
  const LayoutNode* parent = box.Parent();
  const bool parent_ltr =
      parent == nullptr || parent->style() == nullptr || !parent->style()->IsRightToLeft();
  if (parent_ltr) {
    *logical_left = Length::Fixed(static_left.ToFloat());
  } else {
    *logical_right = Length::Fixed((containing_width - static_left).ToFloat());
  }
  (void)container;
}

void OutOfFlowStaticBlockDistance(Length* logical_top, Length* logical_bottom,
                                  const BoxLayoutNode& box, const BlockContainerBox* container,
                                  SubpixelLength static_top) {
  if (!logical_top->IsAuto() || !logical_bottom->IsAuto()) return;
  const BoxExtraData* extra = box.rare_data();
  if (extra != nullptr && extra->has_static_area) return;
  *logical_top = Length::Fixed(static_top.ToFloat());
  (void)container;
}

SubpixelLength BoxLayoutNode::FitContentLogicalWidth(SubpixelLength available,
                                                     SubpixelLength borders_padding) const {
  return std::min(std::max(MinPreferredLogicalWidth() - borders_padding, available),
                  MaxPreferredLogicalWidth() - borders_padding);
}

void BoxLayoutNode::OutOfFlowLogicalWidthFor(
    LogicalSizeKind kind, const Length& width, const BlockContainerBox* container,
    bool container_ltr, SubpixelLength containing_width, SubpixelLength borders_padding,
    const Length& logical_left, const Length& logical_right, const Length& margin_left,
    const Length& margin_right, SubpixelLength static_left, LogicalExtentValues* values) const {
  AxisInput in{&logical_left, &logical_right,  &margin_left,  &margin_right, containing_width,
               static_left,   borders_padding, container_ltr, true};
  in.shrink_between_insets = AutoWidthFitsContent();
  const BoxExtraData* extra = rare_data();
  if (extra != nullptr && extra->has_static_area) {
    in.static_extent = extra->static_area.first;
    in.static_align = extra->static_align_x;
  }
  // An auto width shrinks to fit the room it is given (border box in, border box out).
  auto shrink = [&](SubpixelLength available) {
    return FitContentLogicalWidth(available - borders_padding, borders_padding) + borders_padding;
  };
  // A fit-content width between two given insets shrinks to fit the room they leave (auto
  // margins counting as 0), where an auto width would fill it; so auto margins can centre the
  // box. With an inset auto it is what an auto width comes to.
  auto fit_content = [&]() {
    if (logical_left.IsAuto() || logical_right.IsAuto()) return SubpixelLength::Indefinite();
    SubpixelLength room = containing_width - LengthMinimumValue(logical_left, containing_width) -
                          LengthMinimumValue(logical_right, containing_width);
    for (const Length* margin : {&margin_left, &margin_right}) {
      if (!margin->IsAuto()) room = room - LengthMinimumValue(*margin, containing_width);
    }
    return shrink(Max0(room));
  };
  SubpixelLength extent;
  if (ShouldSizeAsReplaced() && (width.IsAuto() || IsSizingKeyword(width))) {
    // Replaced content has a width of its own where the style gives none.
    extent = IntrinsicLogicalWidth() + borders_padding;
  } else if (width.IsAuto()) {
    // No minimum: the borders and padding alone.
    extent = kind == kMinSize ? borders_padding : SubpixelLength::Indefinite();
  } else if (width.type() == runtime_base::LengthType::kFitContent) {
    extent = fit_content();
  } else if (width.type() == runtime_base::LengthType::kMinContent ||
             width.type() == runtime_base::LengthType::kMaxContent) {
    extent = IntrinsicWidthForKeyword(width, SubpixelLength(), borders_padding);
  } else {
    extent = BorderBoxLogicalWidthForBoxSizing(
        runtime_base::ResolveLength(width, containing_width).ToFloat());
  }
  if (kind == kMinSize && !extent.IsIndefinite()) {
    extent = std::max(extent, borders_padding);
  }
  (void)container;
  const AxisResult result = SolveAxis(in, extent, shrink);
  values->extent = result.extent;
  values->position = result.start;
  const bool ltr = IsLeftToRight();
  values->margin_start = ltr ? result.margin_start : result.margin_end;
  values->margin_end = ltr ? result.margin_end : result.margin_start;
}

void BoxLayoutNode::ComputeOutOfFlowLogicalWidth(SubpixelLength cb_width,
                                                 SubpixelLength static_left,
                                                 LogicalExtentValues* values) const {
  const runtime_base::BoxData& box = style()->box();
  // The containing block's direction settles an over-constrained width and negative room
  // between auto margins.
  const BlockContainerBox* container = ContainerForPositioning();
  const bool container_ltr = container == nullptr || container->IsLeftToRight();
  const SubpixelLength borders_padding = BorderAndPaddingLogicalWidth();
  // Along vertical lines the inline axis runs from the top down.
  const bool horizontal = IsHorizontal();
  const uint32_t start_side = horizontal ? runtime_base::kLeftSide : runtime_base::kTopSide;
  const uint32_t end_side = horizontal ? runtime_base::kRightSide : runtime_base::kBottomSide;
  const Length& margin_left = box.margins[start_side];
  const Length& margin_right = box.margins[end_side];
  Length logical_left = box.insets[start_side];
  Length logical_right = box.insets[end_side];
  // The static place is kept in the container's space; it is solved in the box's own.
  OutOfFlowLogicalLeftInContainer(&static_left, *this, LogicalWidth(), container, cb_width);
  OutOfFlowStaticInlineDistance(&logical_left, &logical_right, *this, container, cb_width,
                                static_left);
  const auto pass = [&](LogicalSizeKind kind, const Length& width, LogicalExtentValues* into) {
    OutOfFlowLogicalWidthFor(kind, width, container, container_ltr, cb_width, borders_padding,
                             logical_left, logical_right, margin_left, margin_right, static_left,
                             into);
  };
  pass(kMainSize, StyleLogicalWidth(), values);
  // The maximum, then the minimum, each solving the equation again at that width: the minimum
  // wins over the maximum.
  if (!StyleLogicalMaxWidth().IsNone()) {
    LogicalExtentValues max_values;
    pass(kMaxSize, StyleLogicalMaxWidth(), &max_values);
    if (max_values.extent < values->extent) *values = max_values;
  }
  LogicalExtentValues min_values;
  pass(kMinSize, StyleLogicalMinWidth(), &min_values);
  if (values->extent < min_values.extent) *values = min_values;
  OutOfFlowLogicalLeftInContainer(&values->position, *this, values->extent, container, cb_width);
}

void BoxLayoutNode::OutOfFlowLogicalHeightFor(
    LogicalSizeKind kind, const Length& height, const BlockContainerBox* container,
    SubpixelLength containing_height, SubpixelLength borders_padding, SubpixelLength current_height,
    const Length& logical_top, const Length& logical_bottom, const Length& margin_before,
    const Length& margin_after, SubpixelLength static_top, LogicalExtentValues* values) const {
  AxisInput in{&logical_top, &logical_bottom, &margin_before, &margin_after, containing_height,
               static_top,   borders_padding, true,           false};
  const BoxExtraData* extra = rare_data();
  if (extra != nullptr && extra->has_static_area) {
    in.static_extent = extra->static_area.second;
    in.static_align = extra->static_align_y;
  }
  // An auto height is the content's, whatever room is left; replaced content has one of its
  // own.
  auto content = [current_height](SubpixelLength) { return current_height; };
  const bool replaced = ShouldSizeAsReplaced();
  SubpixelLength extent;
  if (replaced && kind == kMainSize && (height.IsAuto() || IsSizingKeyword(height))) {
    extent = IntrinsicLogicalHeight() + borders_padding;
  } else if (kind == kMinSize && height.IsAuto()) {
    // No minimum: the borders and padding alone.
    extent = borders_padding;
  } else if (!replaced && IsSizingKeyword(height) &&
             height.type() != runtime_base::LengthType::kFillAvailable) {
    // Across the block axis min-content, max-content and fit-content all come to the content's
    // height, even between two given insets (which an auto height fills); so auto margins can
    // centre the box.
    extent = current_height;
  } else if (!height.IsFixed() && !height.IsPercent() && !height.IsCalculated()) {
    extent = SubpixelLength::Indefinite();
  } else {
    const SubpixelLength resolved = runtime_base::ResolveLength(height, containing_height);
    extent =
        std::max(borders_padding, UsesBorderBoxSizing() ? resolved : resolved + borders_padding);
  }
  (void)container;
  const AxisResult result = SolveAxis(in, extent, content);
  values->extent = result.extent;
  values->position = result.start;
  values->margin_start = result.margin_start;
  values->margin_end = result.margin_end;
}

void BoxLayoutNode::ComputeOutOfFlowLogicalHeight(SubpixelLength cb_height,
                                                  SubpixelLength static_top,
                                                  SubpixelLength content_height,
                                                  LogicalExtentValues* values) const {
  const runtime_base::BoxData& box = style()->box();
  const BlockContainerBox* container = ContainerForPositioning();
  const SubpixelLength borders_padding = BorderAndPaddingLogicalHeight();
  // A box with vertical lines reads its block axis across them: from the left in vertical-lr,
  // from the right in vertical-rl.
  const uint32_t writing_mode = IsHorizontal() ? kLaidOutWritingMode : WritingModeOf();
  const Length& margin_before = runtime_base::LengthQuadBefore(box.margins, writing_mode);
  const Length& margin_after = runtime_base::LengthQuadAfter(box.margins, writing_mode);
  Length logical_top = LengthQuadLogicalTop(box.insets, writing_mode);
  Length logical_bottom = LengthQuadLogicalBottom(box.insets, writing_mode);
  // The static place is kept in the container's space; it is solved in the box's own.
  OutOfFlowLogicalTopInContainer(&static_top, *this, content_height, container, cb_height);
  OutOfFlowStaticBlockDistance(&logical_top, &logical_bottom, *this, container, static_top);
  const auto pass = [&](LogicalSizeKind kind, const Length& height, LogicalExtentValues* into) {
    OutOfFlowLogicalHeightFor(kind, height, container, cb_height, borders_padding, content_height,
                              logical_top, logical_bottom, margin_before, margin_after, static_top,
                              into);
  };
  pass(kMainSize, StyleLogicalHeight(), values);
  if (!StyleLogicalMaxHeight().IsNone()) {
    LogicalExtentValues max_values;
    pass(kMaxSize, StyleLogicalMaxHeight(), &max_values);
    if (values->extent > max_values.extent) *values = max_values;
  }
  LogicalExtentValues min_values;
  pass(kMinSize, StyleLogicalMinHeight(), &min_values);
  if (values->extent < min_values.extent) *values = min_values;
  OutOfFlowLogicalTopInContainer(&values->position, *this, values->extent, container, cb_height);
}

namespace {

bool FlipsBlocks(const BoxLayoutNode& box) {
  return box.WritingModeOf() == runtime_base::kVerticalRightToLeftWritingMode;
}

}  // namespace

void OutOfFlowLogicalLeftInContainer(SubpixelLength* position, const BoxLayoutNode& box,
                                     SubpixelLength logical_width,
                                     const BlockContainerBox* container,
                                     SubpixelLength containing_width) {
  // A box across the container's lines has its inline axis along the container's block axis,
  // which a vertical-rl container keeps from its right.
  if (container == nullptr || box.IsHorizontal() == container->IsHorizontal() ||
      !FlipsBlocks(*container)) {
    return;
  }
  *position = containing_width - logical_width - *position;
}

void OutOfFlowLogicalTopInContainer(SubpixelLength* position, const BoxLayoutNode& box,
                                    SubpixelLength logical_height,
                                    const BlockContainerBox* container,
                                    SubpixelLength containing_height) {
  const bool flips = FlipsBlocks(box);
  const bool container_flips = container != nullptr && FlipsBlocks(*container);
  const bool same_axis = container == nullptr || box.IsHorizontal() == container->IsHorizontal();
  // A box whose block axis runs from the right, placed where places are kept from the left, or
  // one on the container's axis that runs the other way, is mirrored in the height it solves in.
  if ((flips && !same_axis) || (flips != container_flips && same_axis)) {
    *position = containing_height - logical_height - *position;
  }
}

// --- The sets ---

void BlockContainerBox::AddOutOfFlowDescendant(BoxLayoutNode* box) {
  OutOfFlowContainerRegistry& containers = ContainerRegistry();
  if (auto* found = containers.Find(box)) {
    if (found->value == this) return;
    RemoveOutOfFlowDescendant(box);
  }
  containers.Add(box, this);
  OutOfFlowDescendantRegistry& sets = DescendantRegistry();
  auto [bucket, is_new] = sets.Add(this, nullptr);
  if (is_new) bucket->value = new TrackedBoxSet();
  bucket->value->Add(box);
  has_out_of_flow_set_ = true;
}

void BlockContainerBox::RemoveOutOfFlowDescendant(BoxLayoutNode* box) {
  OutOfFlowContainerRegistry& containers = ContainerRegistry();
  auto* found = containers.Find(box);
  if (found == nullptr) return;
  BlockContainerBox* block = found->value;
  containers.Remove(found);
  // Wherever it goes next, the box has no place there yet.
  if (box->rare_data() != nullptr) box->EnsureRareData().has_out_of_flow_location = false;
  OutOfFlowDescendantRegistry& sets = DescendantRegistry();
  auto* set = sets.Find(block);
  if (set == nullptr) return;
  set->value->Remove(box);
  if (!set->value->empty()) return;
  delete set->value;
  sets.Remove(set);
  block->has_out_of_flow_set_ = false;
}

const TrackedBoxSet* BlockContainerBox::OutOfFlowDescendants() const {
  if (!has_out_of_flow_set_) return nullptr;
  auto* set = DescendantRegistry().Find(this);
  return set != nullptr ? set->value : nullptr;
}

BlockContainerBox* BlockContainerBox::OutOfFlowContainerOf(const BoxLayoutNode* box) {
  auto* found = ContainerRegistry().Find(box);
  return found != nullptr ? found->value : nullptr;
}

void BlockContainerBox::MarkOutOfFlowDescendantsForLayout() {
  const TrackedBoxSet* boxes = OutOfFlowDescendants();
  if (boxes == nullptr) return;
  for (BoxLayoutNode* box : *boxes) {
    if (box->HasFlagA(kNormalChildNeedsLayout)) continue;
    box->SetFlagA(kNormalChildNeedsLayout);
    box->MarkAncestorsForLayout();
  }
}

void BlockContainerBox::ForgetOutOfFlowSet() {
  if (!has_out_of_flow_set_) return;
  OutOfFlowDescendantRegistry& sets = DescendantRegistry();
  auto* set = sets.Find(this);
  has_out_of_flow_set_ = false;
  if (set == nullptr) return;
  TrackedBoxSet* boxes = set->value;
  sets.Remove(set);
  OutOfFlowContainerRegistry& containers = ContainerRegistry();
  for (BoxLayoutNode* box : *boxes) containers.RemoveKey(box);
  delete boxes;
}

void BlockContainerBox::LayOutOutOfFlowDescendants(bool relayout_children, OutOfFlowPassMode mode) {
  // Laying a box out may register more boxes here (a fixed box inside an absolute one, both
  // placed against the view): they join the end of the set and are laid out in this pass too.
  // So the walk looks the set up again after each box and steps on from the last box it laid
  // out that is still there (starting over, where only clean boxes are placed again, when none
  // is).
  PlacedBoxOffsets placed{this, {}};
  PlacedBoxOffsets* const outer_placed = g_placed_offsets;
  g_placed_offsets = &placed;
  BoxLayoutNode* last_done = nullptr;
  for (;;) {
    const TrackedBoxSet* registered = OutOfFlowDescendants();
    if (registered == nullptr) break;
    BoxLayoutNode* box = last_done != nullptr && registered->Contains(last_done)
                             ? registered->After(last_done)
                             : registered->First();
    if (box == nullptr) break;
    // Note: the containing block found is always an ancestor, so a box that names this block is
    // inside it.
    if (!box->IsOutOfFlowPositioned() || box->style() == nullptr ||
        box->ContainerForPositioning() != this) {
      RemoveOutOfFlowDescendant(box);
      continue;
    }
    LayOutOutOfFlowDescendant(box, relayout_children, mode);
    last_done = box;
  }
  g_placed_offsets = outer_placed;
}

void BlockContainerBox::LayOutOutOfFlowDescendant(BoxLayoutNode* box, bool relayout_children,
                                                  OutOfFlowPassMode mode) {
  Document* document = GetDocument();
  KILN_CHECK(document != nullptr && document->lifecycle_state() == kLifecycleLayoutRunning,
             "out-of-flow boxes are laid out only while their document is in layout");
  MarkMovedFixedDescendant(box);
  const runtime_base::SubpixelRect area = ContainingRectFor(*this, *box);
  const runtime_base::SubpixelSize room = area.size;
  BoxExtraData& extra = box->EnsureRareData();
  if (mode != kLayOutOnlyMarkedOutOfFlow) {
    // A new padding box or static position, or new widths here, lay the box out again; so does
    // a place it never had.
    const bool room_changed =
        extra.override_containing_block_content_logical_width != room.width() ||
        extra.override_containing_block_content_logical_height != room.height();
    if (!box->HasFlagA(kNormalChildNeedsLayout) &&
        (relayout_children || room_changed || height_availability_changed() ||
         StaticPositionChanged(*box))) {
      box->SetFlagA(kNormalChildNeedsLayout);
    }
    if (relayout_children) box->SetFlagA(kPreferredWidthsDirty);
    if (mode == kLayOutAllAfterMove) box->SetFlagA(kNeedsSelfLayout);
  }
  if (!extra.has_out_of_flow_location) box->SetFlagA(kNeedsSelfLayout);

  LayoutNode* parent = box->Parent();
  const SubpixelPoint parent_origin = OffsetToAncestor(*parent, *this);
  // The box's insets solve in the area's space, which starts this far into the block.
  const SubpixelPoint padding_origin = PaddingOriginOf(area);
  const bool laid_out = box->NeedsLayout();
  if (laid_out) {
    // Laid out at its static position in this block's padding box, the space its width and
    // height solve their insets in (they see the block's padding-box size through the
    // containing-block overrides).
    extra.override_flags |= 1 | 2;
    extra.override_containing_block_content_logical_width = room.width();
    extra.override_containing_block_content_logical_height = room.height();
    // A box that only lays out what is inside it keeps its place; one that sizes itself again
    // starts from its static position.
    const bool sizes_again =
        box->HasFlagA(kNeedsSelfLayout | kNeedsPositionedMovementLayout | kNormalChildNeedsLayout);
    box->geometry().frame_rect.location =
        sizes_again ? StaticPositionInContainer(*box, parent_origin) : extra.out_of_flow_location;
    box->Layout();
    extra.override_flags &= static_cast<uint8_t>(~(1 | 2));
    extra.out_of_flow_location = box->FrameRect().location;
    extra.has_out_of_flow_location = true;
  }
  // Back into the parent's space, where the tree's geometry adds locations up: a box that was
  // not laid out still follows the boxes between it and this block.
  const SubpixelPoint location = extra.out_of_flow_location + padding_origin - parent_origin;
  const bool moved = location != box->FrameRect().location;
  if (moved) {
    box->geometry().frame_rect.location = location;
    box->MarkForPaintInvalidation();
  }
  KILN_CHECK(!box->NeedsLayout(), "an out-of-flow box still needs layout once placed");
  // The box's own space in this block's, for the boxes inside it placed after it. Its parent
  // kept its place while the box was laid out inside it.
  if (g_placed_offsets != nullptr && g_placed_offsets->container == this) {
    if (laid_out || moved) g_placed_offsets->offsets.clear();
    g_placed_offsets->offsets[box] = location + parent_origin;
  }
}

SubpixelPoint BlockContainerBox::PaddingOriginOf(const runtime_base::SubpixelRect& area) const {
  // A vertical-rl block keeps its children's places from its right edge: the area starts that
  // far from it, inside the right border.
  if (WritingModeOf() == runtime_base::kVerticalRightToLeftWritingMode) {
    const SubpixelLength padding_width = FrameRect().width() - BorderLeft() - BorderRight();
    return {BorderRight() + padding_width - area.MaxX(), BorderTop() + area.y()};
  }
  return {BorderLeft() + area.x(), BorderTop() + area.y()};
}

SubpixelPoint BlockContainerBox::StaticPositionInContainer(const BoxLayoutNode& box,
                                                           SubpixelPoint parent_origin) const {
  const runtime_base::SubpixelRect area = ContainingRectFor(*this, box);
  const SubpixelPoint padding_origin = PaddingOriginOf(area);
  const SubpixelPoint static_position =
      box.rare_data() != nullptr ? box.rare_data()->static_position : SubpixelPoint();
  return static_position + parent_origin - padding_origin +
         ColumnTranslationForStaticPosition(box, static_position);
}

SubpixelPoint BlockContainerBox::ColumnTranslationForStaticPosition(
    const BoxLayoutNode& box, SubpixelPoint static_position) const {
  // Where the box would have stood in a column flow between it and this block, it shows moved
  // into its column: the running position is taken up to each flow and mapped there.
  SubpixelPoint translation;
  SubpixelPoint running = static_position;
  for (const LayoutNode* n = box.Parent(); n != nullptr && n != this; n = n->Parent()) {
    if (!n->IsBox()) continue;
    const auto* between = static_cast<const BoxLayoutNode*>(n);
    if (between->IsFragmentationFlow() && !between->IsPagedFlow()) {
      const auto* flow = static_cast<const ColumnFlowBox*>(between);
      const SubpixelPoint moved = flow->ColumnFlowTranslatePoint(running) - running;
      translation = translation + moved;
      running = running + moved;
    }
    running = running + between->FrameRect().location;
  }
  return translation;
}

bool BlockContainerBox::StaticPositionChanged(const BoxLayoutNode& box) const {
  const BoxExtraData* extra = box.rare_data();
  if (extra == nullptr || !extra->has_out_of_flow_location) return true;
  const runtime_base::BoxData& style = box.style()->box();
  const SubpixelPoint static_position =
      StaticPositionInContainer(box, OffsetToAncestor(*box.Parent(), *this));
  const runtime_base::SubpixelSize room{OutOfFlowContainingLogicalWidth(*this, box),
                                        OutOfFlowContainingLogicalHeight(*this, box)};
  const PlacedAxes axes = PlacedAxes::Of(box, room, static_position, extra->out_of_flow_location);
  LogicalExtentValues values;
  if (style.insets[axes.block_start_side].IsAuto() && style.insets[axes.block_end_side].IsAuto()) {
    box.ComputeOutOfFlowLogicalHeight(axes.block_room, axes.block_static, box.LogicalHeight(),
                                      &values);
    if (values.position != axes.block_placed || values.extent != box.LogicalHeight()) {
      return true;
    }
  }
  if (style.insets[axes.inline_start_side].IsAuto() &&
      style.insets[axes.inline_end_side].IsAuto()) {
    box.ComputeOutOfFlowLogicalWidth(axes.inline_room, axes.inline_static, &values);
    if (values.position != axes.inline_placed || values.extent != box.LogicalWidth()) {
      return true;
    }
  }
  return false;
}

namespace {

// Whether an absolutely positioned box stands between fixed box `box` and its view. Optimization:
// in an OutOfFlowContainerScope the answers are remembered, and the walk up stops at a fixed
// ancestor already answered (not absolute itself, it has the same boxes above it), so nested
// fixed boxes are answered in linear time.
bool HasAbsoluteAncestor(const BoxLayoutNode& box) {
  OutOfFlowContainerMemo* memo = CurrentContainerMemo();
  if (memo != nullptr) {
    if (auto* found = memo->absolute_above.Find(&box)) return found->value;
  }
  bool answer = false;
  for (const LayoutNode* ancestor = box.Parent(); ancestor != nullptr && !ancestor->IsLayoutView();
       ancestor = ancestor->Parent()) {
    if (ancestor->style() != nullptr && PositionKind(*ancestor->style()) == kPositionAbsolute) {
      answer = true;
      break;
    }
    if (memo != nullptr && ancestor->IsBox()) {
      if (auto* found = memo->absolute_above.Find(static_cast<const BoxLayoutNode*>(ancestor))) {
        answer = found->value;
        break;
      }
    }
  }
  if (memo != nullptr) memo->absolute_above.Add(&box, answer);
  return answer;
}

}  // namespace

void BlockContainerBox::MarkMovedFixedDescendant(BoxLayoutNode* box) {
  if (!IsFixedPositioned(*box) || box->NeedsLayout()) return;
  const BoxExtraData* extra = box->rare_data();
  if (extra == nullptr || !extra->has_out_of_flow_location) return;
  const runtime_base::BoxData& style = box->style()->box();
  const PlacedAxes sides = PlacedAxes::Of(*box, {}, {}, {});
  const bool static_inline = style.insets[sides.inline_start_side].IsAuto() &&
                             style.insets[sides.inline_end_side].IsAuto();
  const bool static_block =
      style.insets[sides.block_start_side].IsAuto() && style.insets[sides.block_end_side].IsAuto();
  if (!static_inline && !static_block) return;
  // Only an absolutely positioned ancestor carries the box along with it.
  if (!HasAbsoluteAncestor(*box)) return;
  const SubpixelPoint static_position =
      StaticPositionInContainer(*box, OffsetToAncestor(*box->Parent(), *this));
  const runtime_base::SubpixelSize room = ContainingRectFor(*this, *box).size;
  const PlacedAxes axes = PlacedAxes::Of(*box, room, static_position, extra->out_of_flow_location);
  LogicalExtentValues values;
  if (static_inline) {
    box->ComputeOutOfFlowLogicalWidth(axes.inline_room, axes.inline_static, &values);
    if (values.position != axes.inline_placed) {
      box->SetFlagA(kNeedsSelfLayout);
      return;
    }
  }
  if (static_block) {
    box->ComputeOutOfFlowLogicalHeight(axes.block_room, axes.block_static, box->LogicalHeight(),
                                       &values);
    if (values.position != axes.block_placed) box->SetFlagA(kNeedsSelfLayout);
  }
}

}  // namespace engine
