// A box's containing-block sizes and its used width and height (CSS 2.1 10.3 and 10.6 for boxes
// in normal flow, with min and max constraints and box-sizing). Floats shrink to fit their
// content; out-of-flow boxes that their containing block lays out are sized by their own rules
// (out_of_flow_layout.cc). The intrinsic width keywords give the preferred widths. Every sum
// saturates; -64 marks an indefinite length.

#include <algorithm>
#include <typeinfo>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/flex_layout_box.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"

namespace engine {

using runtime_base::IsPercentOrCalculated;
using runtime_base::LengthMinimumValue;
using runtime_base::LengthQuadAfter;
using runtime_base::LengthQuadBefore;
using runtime_base::LengthQuadEnd;
using runtime_base::LengthQuadStart;
using runtime_base::LengthType;
using runtime_base::ResolveLength;

namespace {

// Negative room counts as none. The indefinite marker is negative too and comes out as zero, so
// where the difference matters IsIndefinite() has to be asked before this is called.
SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }
// To a sum or a comparison the marker is an ordinary negative number. Test with IsIndefinite()
// before adding to it or subtracting from it, or the result passes for a real length.
constexpr SubpixelLength kIndefinite = SubpixelLength::Indefinite();

// A node without a document counts as being in standards mode.
bool InQuirksMode(const LayoutNode& node) {
  Document* document = node.GetDocument();
  return document != nullptr && document->InQuirksMode();
}

// Whether `element` is a form control.
// Optimization: the answer follows from the element's class alone, so the class last asked
// about on this thread is kept with its answer, sparing the cast's search of the class tree
// for the runs of elements of one class that layout meets box after box. Two classes never
// share a type_info object, so an equal pointer is the same class.
bool IsFormControlClass(const Element& element) {
  // Thread-local, so the pair needs no lock and one thread can't see another's half-written
  // answer. The null start matches no class, so the first call does the cast.
  thread_local const std::type_info* last_class = nullptr;
  thread_local bool last_answer = false;
  // On a reference to a polymorphic object typeid gives the class of the object itself, not
  // Element, which is what makes it usable as the key.
  const std::type_info* element_class = &typeid(element);
  if (element_class != last_class) {
    last_answer = dynamic_cast<const FormControlElement*>(&element) != nullptr;
    // The class and the answer have to change together: a new class stored with the old answer
    // would be believed by the next call.
    last_class = element_class;
  }
  return last_answer;
}

}  // namespace

// --- Containing block ---

BlockContainerBox* BoxLayoutNode::ContainingBlock() const {
  // Takes the nearest block container among the ancestors, starting at the parent and without
  // looking at how this box is positioned. The result is null for a box outside a tree or at its
  // root, and callers have to allow for that.
  for (LayoutNode* node = Parent(); node != nullptr; node = node->Parent()) {
    if (node->IsBlockContainer()) return static_cast<BlockContainerBox*>(node);
  }
  return nullptr;
}

namespace {

// ContainingContentWidth() of `box` whose containing block `cb` was found already.
SubpixelLength ContainingContentWidthIn(const BoxLayoutNode& box, const BlockContainerBox* cb) {
  // Bit 1 of override_flags says that the width override holds a value and bit 2 says the same of
  // the height override. A container that sets them decides what its child measures against,
  // whatever the tree says.
  if (box.rare_data() != nullptr && (box.rare_data()->override_flags & 1) != 0) {
    return box.rare_data()->override_containing_block_content_logical_width;
  }
  // Without a containing block the width is zero, whereas the height functions below answer
  // indefinite in that case.
  return cb != nullptr ? cb->PassContentLogicalWidth() : SubpixelLength();
}

}  // namespace

SubpixelLength BoxLayoutNode::ContainingContentWidth() const {
  return ContainingContentWidthIn(*this, ContainingBlock());
}

// The height that this box's content may measure itself against: the override when bit 2 is set,
// otherwise what the containing block has inside its margins, border and padding.
SubpixelLength BoxLayoutNode::ContainingBlockContentLogicalHeight() const {
  if (rare_data() != nullptr && (rare_data()->override_flags & 2) != 0) {
    return rare_data()->override_containing_block_content_logical_height;
  }
  return ContainingBlockAvailableLogicalHeight(kExcludeMarginBorderPadding);
}

SubpixelLength BoxLayoutNode::ContainingBlockAvailableLogicalHeight(
    AvailableHeightKind kind) const {
  // The override is returned as it stands for both values of `kind`; nothing is added or taken off
  // for margins, border or padding.
  if (rare_data() != nullptr && (rare_data()->override_flags & 2) != 0) {
    return rare_data()->override_containing_block_content_logical_height;
  }
  BlockContainerBox* cb = ContainingBlock();
  return cb != nullptr ? cb->AvailableLogicalHeight(kind) : kIndefinite;
}

// The room for the lines of a box that run across those of its containing block, where the block's
// height plays the part of a width. Tries, in order, the override on this box, the override on the
// containing block, a fixed height in the block's style, and last the block's available height
// held to the viewport.
SubpixelLength BoxLayoutNode::CrossAxisContainingHeight() const {
  if (rare_data() != nullptr && (rare_data()->override_flags & 2) != 0) {
    return rare_data()->override_containing_block_content_logical_height;
  }
  BlockContainerBox* cb = ContainingBlock();
  if (cb == nullptr) return kIndefinite;
  if (cb->rare_data() != nullptr &&
      !cb->rare_data()->override_content_logical_height.IsIndefinite()) {
    return cb->rare_data()->override_content_logical_height;
  }
  const Length& cb_height = cb->StyleLogicalHeight();
  // A fixed height is used without the viewport limit applied further down. The conversion takes
  // off border and padding where box-sizing counts them in the style's height.
  if (cb_height.IsFixed()) return cb->ContentLogicalHeightForBoxSizing(cb_height.Value());
  // Stays zero when no ancestor is a layout view. The loop does not stop at the first view, so
  // with nested views the outermost one sets the limit.
  SubpixelLength fallback;
  for (const LayoutNode* node = cb; node != nullptr; node = node->Parent()) {
    if (node->IsLayoutView()) {
      const auto* view = static_cast<const LayoutView*>(node);
      // The viewport side is chosen by the containing block's writing mode, not this box's,
      // because it is that block's height that is being replaced. For a horizontal block in an 800
      // by 600 viewport the limit is 600.
      fallback = SubpixelLength::FromInt(cb->IsHorizontal() ? view->viewport_height()
                                                            : view->viewport_width());
    }
  }
  SubpixelLength available = cb->ClampContentHeightByMinMax(
      cb->AvailableLogicalHeightFor(cb_height, kExcludeMarginBorderPadding), kIndefinite);
  // A definite height is cut to the viewport: 900 available in a viewport of 600 gives 600, while
  // 400 stays 400.
  return available.IsIndefinite() ? fallback : std::min(available, fallback);
}

// What this block offers its children as a height: its style height held to its minimum and
// maximum. Passing an indefinite intrinsic height means that limits given as content keywords
// can't be resolved here, since the content's height is not known yet.
SubpixelLength BoxLayoutNode::AvailableLogicalHeight(AvailableHeightKind kind) const {
  return ClampContentHeightByMinMax(AvailableLogicalHeightFor(StyleLogicalHeight(), kind),
                                    kIndefinite);
}

// Works upward. A view, a definite flex item size, a length that resolves, or an override ends the
// search; otherwise the question goes to the containing block through AvailableLogicalHeight(),
// which comes back here one level up with that block's own style.
SubpixelLength BoxLayoutNode::AvailableLogicalHeightFor(const Length& length,
                                                        AvailableHeightKind kind) const {
  if (IsLayoutView()) {
    const auto* view = static_cast<const LayoutView*>(this);
    return SubpixelLength::FromInt(IsHorizontal() ? view->viewport_height()
                                                  : view->viewport_width());
  }
  // A flex item's flexed or stretched size, where its container holds it definite.
  if (const auto* flex = dynamic_cast<const FlexLayoutBox*>(Parent())) {
    const SubpixelLength item_height = flex->ItemHeightForPercentage(*this);
    if (!item_height.IsIndefinite()) {
      // The item's height is that of its content box, so the other kind adds the outer parts back.
      // Content of 100 with margins of 10 and 10 and 20 of border and padding gives 140.
      return kind == kExcludeMarginBorderPadding
                 ? item_height
                 : item_height + MarginBefore() + MarginAfter() + BorderAndPaddingLogicalHeight();
    }
  }
  // With no intrinsic height to offer, auto and the content keywords come back indefinite and fall
  // through to the containing block; fixed lengths and percentages with a definite base are
  // settled here.
  SubpixelLength from_length = LogicalHeightFromLength(kMainSize, length, kIndefinite);
  if (!from_length.IsIndefinite()) {
    // Box-sizing is applied first and the scrollbar taken off after, because the scrollbar uses up
    // room inside the content box. A scrollbar thicker than the box leaves zero, not a negative
    // height.
    return Max0(ContentLogicalHeightForBoxSizing(from_length.ToFloat()) -
                BlockDirectionScrollbar());
  }
  if (rare_data() != nullptr && (rare_data()->override_flags & 2) != 0) {
    return rare_data()->override_containing_block_content_logical_height;
  }
  BlockContainerBox* cb = ContainingBlock();
  if (cb == nullptr) return kIndefinite;
  SubpixelLength available = cb->AvailableLogicalHeight(kind);
  // An indefinite height has to leave before the subtraction below, which would bury the marker in
  // an ordinary number.
  if (available.IsIndefinite() || kind != kExcludeMarginBorderPadding) return available;
  // This box's own outer parts come off what the block above offers. With 300 available, margins
  // of 10 and 10 and 30 of border and padding, 250 is left.
  return available - MarginBefore() - MarginAfter() - BorderAndPaddingLogicalHeight();
}

// The limits count as well as the width: a box with a fixed width and a maximum in percent still
// depends on its containing block's width.
bool BoxLayoutNode::HasPercentLikeLogicalWidth() const {
  if (style() == nullptr) return false;
  return IsPercentOrCalculated(StyleLogicalWidth()) ||
         IsPercentOrCalculated(StyleLogicalMinWidth()) ||
         IsPercentOrCalculated(StyleLogicalMaxWidth());
}

// The same test across the lines. A box without a style depends on nothing.
bool BoxLayoutNode::HasPercentLikeLogicalHeight() const {
  if (style() == nullptr) return false;
  return IsPercentOrCalculated(StyleLogicalHeight()) ||
         IsPercentOrCalculated(StyleLogicalMinHeight()) ||
         IsPercentOrCalculated(StyleLogicalMaxHeight());
}

// --- Width ---

namespace {

// An out-of-flow box laid out by its containing block, which gave it that block's padding-box
// sizes as its containing-block overrides.
bool PlacedByContainingBlock(const BoxLayoutNode& box) {
  // Both override bits must be set, not just one. The two functions below read rare_data() without
  // a null check and rely on this test having passed.
  return box.IsOutOfFlowPositioned() && box.style() != nullptr && box.rare_data() != nullptr &&
         (box.rare_data()->override_flags & 3) == 3;
}

// The containing block's padding-box extents along and across a placed box's lines: the
// overrides its containing block gave hold them physically (width, then height).
SubpixelLength PlacedRoomAlongLines(const BoxLayoutNode& box) {
  const BoxExtraData& extra = *box.rare_data();
  return box.IsHorizontal() ? extra.override_containing_block_content_logical_width
                            : extra.override_containing_block_content_logical_height;
}
// The other one of the two overrides, under the same condition: with 800 and 600, a horizontal box
// has 600 across its lines and a vertical one 800.
SubpixelLength PlacedRoomAcrossLines(const BoxLayoutNode& box) {
  const BoxExtraData& extra = *box.rare_data();
  return box.IsHorizontal() ? extra.override_containing_block_content_logical_height
                            : extra.override_containing_block_content_logical_width;
}

}  // namespace

// Settles the inline axis of the box: width, left, and the start and end margins. The values are
// worked out in full before the first of them is stored, because the computation reads the box's
// present width, position and margins. The before and after margins belong to
// UpdateLogicalHeight() and stay as they are.
void BoxLayoutNode::UpdateLogicalWidth() {
  LogicalExtentValues values;
  if (PlacedByContainingBlock(*this)) {
    ComputeOutOfFlowLogicalWidth(PlacedRoomAlongLines(*this), LogicalLeft(), &values);
  } else {
    ResolveLogicalWidth(&values);
  }
  SetLogicalWidth(values.extent);
  SetLogicalLeft(values.position);
  // Margins are kept by physical side, so writing mode and direction pick the side: in horizontal
  // right-to-left text the start margin goes to the right.
  runtime_base::SetOutsetsLogicalStart(geometry_.margins, WritingModeOf(), IsLeftToRight(),
                                       values.margin_start);
  runtime_base::SetOutsetsLogicalEnd(geometry_.margins, WritingModeOf(), IsLeftToRight(),
                                     values.margin_end);
}

// Computes without storing, in this order: override, containing block, replaced or ordinary width,
// margins, and last the margin that absorbs what is left over. The caller decides whether the
// result is kept.
void BoxLayoutNode::ResolveLogicalWidth(LogicalExtentValues* values) const {
  // The box's present values are filled in first, so the early returns below hand back a complete
  // set and leave unchanged what they did not work out.
  values->extent = LogicalWidth();
  values->position = LogicalLeft();
  values->margin_start = MarginStart();
  values->margin_end = MarginEnd();
  if (style() == nullptr) return;
  // A width imposed from outside is a content width, so border and padding are added. Style limits
  // are not applied to it, and the margins keep their present values.
  if (rare_data() != nullptr && !rare_data()->override_content_logical_width.IsIndefinite()) {
    values->extent = rare_data()->override_content_logical_width + BorderAndPaddingLogicalWidth();
    return;
  }
  const BlockContainerBox* cb = ContainingBlock();
  SubpixelLength container_width = Max0(ContainingContentWidthIn(*this, cb));
  const Length& start_length =
      LengthQuadStart(style()->box().margins, WritingModeOf(), IsLeftToRight());
  const Length& end_length =
      LengthQuadEnd(style()->box().margins, WritingModeOf(), IsLeftToRight());
  // Replaced content takes its used width from its intrinsic size and the style, limits
  // included, for its content box (legacy flexible boxes have no stretching to exempt it from).
  const bool replaced = ShouldSizeAsReplaced();
  // Worked out ahead of the branches because both the inline-level case and the block case below
  // use it.
  const SubpixelLength replaced_width = replaced ? ReplacedLogicalWidth() : SubpixelLength();
  if (IsInlineLevel() && !IsInlineBlockOrTable()) {
    // An inline-level box that is not an inline-block or inline table gets its margins from the
    // style, with auto as zero. Its width changes only for replaced content; otherwise the present
    // extent stays.
    values->margin_start = LengthMinimumValue(start_length, container_width);
    values->margin_end = LengthMinimumValue(end_length, container_width);
    if (replaced) {
      values->extent =
          std::max(replaced_width + BorderAndPaddingLogicalWidth(), MinPreferredLogicalWidth());
    }
    return;
  }
  // True when the lines of the two boxes run at right angles. A box without a containing block
  // counts as parallel.
  bool perpendicular = cb != nullptr && cb->IsHorizontal() != IsHorizontal();
  // The width is measured against the containing block's height when the lines cross, but the
  // margins further down still resolve against container_width.
  SubpixelLength inline_container_width =
      perpendicular ? CrossAxisContainingHeight() : container_width;
  if (replaced) {
    values->extent = replaced_width + BorderAndPaddingLogicalWidth();
  } else {
    // The clamp gets the same available room as the width itself, so percentage limits and a
    // percentage width share one base.
    values->extent = ClampLogicalWidthByMinMax(
        ResolveLogicalWidthFor(kMainSize, StyleLogicalWidth(), inline_container_width, cb),
        inline_container_width, cb);
  }
  // The 1 asks for auto margins to be shared out. This needs the final width, so it has to come
  // after the limits have been applied.
  ResolveMarginsAlongAxis(1, cb, container_width, values->extent, &values->margin_start,
                          &values->margin_end, start_length, end_length);

  // Over-constrained: the margin on the containing block's end side takes what is left. It is
  // computed from the margin just resolved on the start side, so that the same input gives the
  // same margins on every layout.
  if (cb != nullptr && !perpendicular && container_width >= SubpixelLength::FromInt(1) &&
      values->extent + values->margin_start + values->margin_end != container_width &&
      !IsFloating() && !IsInlineLevel() && !cb->IsFlexibleBox() &&
      !cb->IsOfKind(kLayoutKindGridContainer)) {
    // The end side is the containing block's, so when the directions differ it is this box's start
    // margin that lies there. In a container of 500, a box of 300 with both margins 20 has its
    // margin on that side raised to 180; a box of 600 with no margins gets -100 there.
    bool directions_differ = cb->IsLeftToRight() != IsLeftToRight();
    if (directions_differ) {
      values->margin_start = container_width - values->extent - values->margin_end;
    } else {
      values->margin_end = container_width - values->extent - values->margin_start;
    }
  }
}

// Turns one style length into a border-box width. It serves the width and both limits; `kind`
// matters because an auto minimum is just border and padding, and because several of the shrinking
// rules apply to the main size alone.
SubpixelLength BoxLayoutNode::ResolveLogicalWidthFor(LogicalSizeKind kind, const Length& length,
                                                     SubpixelLength available,
                                                     const BlockContainerBox* cb) const {
  if (kind == kMinSize && length.IsAuto()) return BorderBoxLogicalWidthForBoxSizing(0);
  switch (length.type()) {
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFillAvailable:
      return IntrinsicWidthForKeyword(length, available, BorderAndPaddingLogicalWidth());
    case LengthType::kAuto:
    case LengthType::kFitContent: {
      // The fill-available measure: the room the margins leave. A float, an inline-level block
      // container (an inline-block, which counts as replaced for the line it sits on but sizes
      // by its content), and any box asking for fit-content, shrink to fit their content in it.
      const SubpixelLength fill = FillAvailableMeasure(available);
      // Items of flex and grid containers and of the older box fit their content unless they
      // stretch across it.
      const bool container_item =
          Parent() != nullptr && (Parent()->IsFlexibleBox() || Parent()->IsLegacyFlexibleBox() ||
                                  Parent()->IsOfKind(kLayoutKindGridContainer));
      // The explicit fit-content keyword, floats and inline-level block containers, and tables
      // shrink for limits as well as for the width. The cases tied to kMainSize would otherwise
      // turn a limit into a measure of the content.
      const bool shrinks =
          length.type() == LengthType::kFitContent ||
          (((IsFloating() && !TreatAsReplaced()) || IsInlineLevel()) && IsBlockContainer()) ||
          IsOfKind(kLayoutKindTable) ||
          (kind == kMainSize && container_item && IsBlockContainer() && WidthFitsContent(length)) ||
          (kind == kMainSize && AutoWidthFitsContent() && WidthFitsContent(length)) ||
          // A block whose lines run across its containing block's fits its content in the
          // room the containing block gives that way.
          (kind == kMainSize && IsBlockContainer() && cb != nullptr &&
           cb->IsHorizontal() != IsHorizontal());
      return shrinks ? ShrinkToFitLogicalWidth(fill) : fill;
    }
    default:
      // Fixed, percentage and calculated lengths. The length is resolved first and box-sizing
      // applied to the result: half of 400 is 200, to which border and padding are added only if
      // the style's width leaves them out.
      return BorderBoxLogicalWidthForBoxSizing(ResolveLength(length, available).ToFloat());
  }
}

// Auto margins count as zero here, and percentage margins are of `available`. Room of 500 with
// margins of 20 and 30 gives 450; room of 40 with margins of 30 and 30 gives 0. The box must have
// a style.
SubpixelLength BoxLayoutNode::FillAvailableMeasure(SubpixelLength available) const {
  const Length& start_length =
      LengthQuadStart(style()->box().margins, WritingModeOf(), IsLeftToRight());
  const Length& end_length =
      LengthQuadEnd(style()->box().margins, WritingModeOf(), IsLeftToRight());
  return Max0(available - LengthMinimumValue(start_length, available) -
              LengthMinimumValue(end_length, available));
}

// Gives border-box widths, like ResolveLogicalWidthFor(), which calls it. A length type that is
// not one of the four keywords gives zero.
SubpixelLength BoxLayoutNode::IntrinsicWidthForKeyword(const Length& length,
                                                       SubpixelLength available,
                                                       SubpixelLength borders_padding) const {
  switch (length.type()) {
    case LengthType::kFillAvailable:
      // The filled width can't fall below the box's own border and padding, even when the margins
      // use up the room.
      return std::max(borders_padding, FillAvailableMeasure(available));
    case LengthType::kMinContent:
      return MinPreferredLogicalWidth();
    case LengthType::kMaxContent:
      return MaxPreferredLogicalWidth();
    case LengthType::kFitContent:
      // The room decides between the two preferred widths. With a minimum of 100 and a maximum of
      // 400, room of 250 gives 250, room of 50 gives 100 and room of 600 gives 400.
      return std::max(MinPreferredLogicalWidth(),
                      std::min(MaxPreferredLogicalWidth(), FillAvailableMeasure(available)));
    default:
      return SubpixelLength();
  }
}

// Works on border-box widths. A width of 500 with a maximum of 300 and a minimum of 400 is first
// cut to 300 and then raised to 400.
SubpixelLength BoxLayoutNode::ClampLogicalWidthByMinMax(SubpixelLength width,
                                                        SubpixelLength available,
                                                        const BlockContainerBox* cb) const {
  const Length& min_width = StyleLogicalMinWidth();
  const Length& max_width = StyleLogicalMaxWidth();
  // Most boxes have no maximum and an auto minimum: at least their borders and padding.
  if (max_width.IsNone() && min_width.IsAuto()) {
    // Gives what the general path would give, since ResolveLogicalWidthFor() returns this same
    // value for an auto minimum; the shortcut must stay in step with it.
    return std::max(width, BorderBoxLogicalWidthForBoxSizing(0));
  }
  if (!max_width.IsNone()) {
    width =
        std::min(width, ResolveLogicalWidthFor(kMaxSize, StyleLogicalMaxWidth(), available, cb));
  }
  // The minimum is applied last, so it wins over a smaller maximum.
  return std::max(width, ResolveLogicalWidthFor(kMinSize, StyleLogicalMinWidth(), available, cb));
}

// Resolves the pair of margins on one axis of the box. A nonzero `flow` means that this axis runs
// along the containing block's lines, where auto margins share the free room;
// ResolveLogicalWidth() passes 1, and ResolveLogicalHeight() passes 1 only when the two writing
// modes cross. Percentages are of container_width in either case.
void BoxLayoutNode::ResolveMarginsAlongAxis(
    int32_t flow, const BlockContainerBox* cb, SubpixelLength container_width,
    SubpixelLength child_width, SubpixelLength* margin_start, SubpixelLength* margin_end,
    const Length& start_length_in, const Length& end_length_in) const {
  // Here auto margins are zero and nothing is centred or pushed aside.
  if (flow == 0 || IsFloating() || IsInlineLevel()) {
    *margin_start = LengthMinimumValue(start_length_in, container_width);
    *margin_end = LengthMinimumValue(end_length_in, container_width);
    return;
  }
  // Only whether each margin is auto matters past its width (an auto margin's width is 0), so
  // the lengths are not copied: a flexible box's auto margins count as 0 here.
  const bool in_flexible_box = cb != nullptr && cb->IsFlexibleBox();
  // With both marked as not auto, margins inside a flexible box can't absorb free room here.
  bool start_auto = start_length_in.IsAuto() && !in_flexible_box;
  bool end_auto = end_length_in.IsAuto() && !in_flexible_box;
  SubpixelLength start_width = LengthMinimumValue(start_length_in, container_width);
  SubpixelLength end_width = LengthMinimumValue(end_length_in, container_width);
  SubpixelLength available = container_width;
  SubpixelLength margin_box_width = child_width;
  // When a width is set, the margins count towards whether the box still fits. If it does not,
  // control passes to the end of the function, where an auto margin has its resolved width of zero
  // and the box overflows.
  if (!style()->size().width.IsAuto())
    margin_box_width = margin_box_width + start_width + end_width;
  if (margin_box_width < available) {
    uint32_t text_align = cb != nullptr && cb->style() != nullptr ? cb->style()->Bits(1, 17, 4) : 0;
    bool both_auto = start_auto && end_auto;
    // Alignment value 6 on the containing block centres a child block that has no auto margin of
    // its own. One auto margin is enough to turn this off and let that margin take the room.
    bool legacy_centre = !start_auto && !end_auto && text_align == 6;
    if (both_auto || legacy_centre) {
      // A box of 300 in 500 with two auto margins gets 100 on either side. The end margin is found
      // by subtraction, not by a second halving, so that with auto margins the parts add up
      // exactly to the available width.
      SubpixelLength centre = Max0((available - child_width - start_width - end_width).Half());
      *margin_start = centre + start_width;
      *margin_end = available - child_width - *margin_start + end_width;
      return;
    }
    bool cb_ltr = cb == nullptr || cb->IsLeftToRight();
    // In these two combinations the box is to sit at the containing block's end side, so the
    // margin on the block's start side is made to act as auto. When the directions differ that is
    // the child's end margin. A margin on the opposite side that is already auto keeps its effect.
    if ((text_align == 4 && !cb_ltr) || (text_align == 5 && cb_ltr)) {
      bool directions_differ = cb_ltr != IsLeftToRight();
      if (directions_differ) {
        if (!start_auto) end_auto = true;
      } else if (!end_auto) {
        start_auto = true;
      }
    }
    // A single auto margin takes what is left: a box of 300 in 500 with a start margin of 50 gets
    // an end margin of 150.
    if (end_auto) {
      *margin_start = start_width;
      *margin_end = available - child_width - *margin_start;
      return;
    }
    // The mirror case. Both flags can't be set here: two auto margins were centred above, and the
    // alignment step sets one flag only when the other is clear.
    if (start_auto) {
      *margin_end = end_width;
      *margin_start = available - child_width - *margin_end;
      return;
    }
  }
  *margin_start = start_width;
  *margin_end = end_width;
}

// --- Height ---

void BoxLayoutNode::UpdateLogicalHeight() {
  // Noted before SetLogicalHeight() below replaces the height that the content arrived at. Call
  // this after the content is laid out, because the present LogicalHeight() is also what an
  // automatic height falls back on.
  geometry_.intrinsic_content_logical_height = ContentLogicalHeight();
  LogicalExtentValues values;
  ComputeLogicalHeight(LogicalHeight(), LogicalTop(), &values);
  SetLogicalHeight(values.extent);
  SetLogicalTop(values.position);
  // The block axis uses the start and end fields of the struct for the margins before and after
  // the box.
  runtime_base::SetOutsetsLogicalBefore(geometry_.margins, WritingModeOf(), values.margin_start);
  runtime_base::SetOutsetsLogicalAfter(geometry_.margins, WritingModeOf(), values.margin_end);
}

// Takes the height and top as arguments and stores nothing in the box, so the height of a block
// can be asked for while something else is being sized; ReplacedLogicalHeightFor() does so with
// its containing block.
void BoxLayoutNode::ComputeLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                                         LogicalExtentValues* values) const {
  if (PlacedByContainingBlock(*this)) {
    ComputeOutOfFlowLogicalHeight(PlacedRoomAcrossLines(*this), logical_top, logical_height,
                                  values);
    return;
  }
  ResolveLogicalHeight(logical_height, logical_top, values);
}

// Answers where the box would lie and how wide it would be at another top. It does a real
// UpdateLogicalWidth() on the box and then puts the old geometry back, so the box must not be read
// by others in between.
void BoxLayoutNode::InlineExtentAtLogicalTop(SubpixelLength logical_top,
                                             LogicalExtentValues* values) {
  const SubpixelLength saved_width = LogicalWidth();
  const SubpixelLength saved_left = LogicalLeft();
  const SubpixelLength saved_top = LogicalTop();
  // The whole set of margins is copied, since which physical sides UpdateLogicalWidth() writes
  // depends on the writing mode and direction.
  const runtime_base::BoxOutsets saved_margins = geometry_.margins;
  // The trial top has to be in place before the width is worked out, so that a computation that
  // looks at the box's position sees the new one.
  SetLogicalTop(logical_top);
  UpdateLogicalWidth();
  values->extent = LogicalWidth();
  values->position = LogicalLeft();
  values->margin_start = MarginStart();
  values->margin_end = MarginEnd();
  // The results are already in `values`, so from here on the saved geometry can go back. A field
  // that UpdateLogicalWidth() newly writes has to be saved and restored here too.
  SetLogicalWidth(saved_width);
  SetLogicalLeft(saved_left);
  SetLogicalTop(saved_top);
  geometry_.margins = saved_margins;
}

// `logical_height` is the border-box height that the content led to. It is the result when the
// style does not settle a height, and the basis for the content keywords.
void BoxLayoutNode::ResolveLogicalHeight(SubpixelLength logical_height, SubpixelLength logical_top,
                                         LogicalExtentValues* values) const {
  values->extent = logical_height;
  values->position = logical_top;
  values->margin_start = MarginBefore();
  values->margin_end = MarginAfter();
  // A table cell keeps the height, top and margins it came with; its style height is not applied
  // here.
  if (style() == nullptr || IsOfKind(kLayoutKindTableCell)) return;
  const BlockContainerBox* cb = ContainingBlock();
  bool perpendicular = cb != nullptr && cb->IsHorizontal() != IsHorizontal();
  const SubpixelLength border_padding = BorderAndPaddingLogicalHeight();
  // The content's own height without border and padding, which is what the content keywords in the
  // height and its limits stand for.
  SubpixelLength content = logical_height - border_padding;
  if (rare_data() != nullptr && !rare_data()->override_content_logical_height.IsIndefinite()) {
    // An imposed content height passes by the style's height and its limits.
    values->extent = border_padding + rare_data()->override_content_logical_height;
  } else if (ShouldSizeAsReplaced()) {
    // Replaced content: its limits are part of the replaced height.
    values->extent = border_padding + ReplacedLogicalHeight();
  } else {
    SubpixelLength resolved = ResolveLogicalHeightFor(kMainSize, StyleLogicalHeight(), content);
    // Auto, and a percentage without a definite base, come back indefinite, and the height of the
    // content is used.
    if (resolved.IsIndefinite()) resolved = logical_height;
    // Without a maximum and with an auto minimum (most boxes), the limits leave the height at
    // least its border and padding.
    values->extent = StyleLogicalMaxHeight().IsNone() && StyleLogicalMinHeight().IsAuto()
                         ? std::max(resolved, border_padding)
                         : ClampLogicalHeightByMinMax(resolved, content);
  }
  // With parallel lines the 0 makes auto margins before and after zero. With crossed lines this
  // box's block axis runs along the containing block's lines, so the box can be centred there. The
  // base for percentages is the containing block's width in both cases.
  ResolveMarginsAlongAxis(perpendicular ? 1 : 0, cb, ContainingContentWidthIn(*this, cb),
                          values->extent, &values->margin_start, &values->margin_end,
                          LengthQuadBefore(style()->box().margins, WritingModeOf()),
                          LengthQuadAfter(style()->box().margins, WritingModeOf()));
  // In quirks mode the root and the body grow to fill the viewport, less the margins around them.
  if (FillsViewport()) {
    // The margins as they stand after collapsing, since those are what separates the box from its
    // surroundings.
    SubpixelLength margins = CollapsedMarginAfter() + CollapsedMarginBefore();
    if (!IsDocumentElementBox(*this)) {
      if (const LayoutNode* parent = Parent(); parent != nullptr && parent->IsBox()) {
        const auto* parent_box = static_cast<const BoxLayoutNode*>(parent);
        // The body also has to leave room for the outer parts of the root box around it. In a
        // viewport of 600, body margins of 8 and 8 inside a root without margins, border or
        // padding give the body at least 584.
        margins = margins + parent_box->MarginBefore() + parent_box->MarginAfter() +
                  parent_box->BorderAndPaddingLogicalHeight();
      }
    }
    for (const LayoutNode* node = this; node != nullptr; node = node->Parent()) {
      if (!node->IsLayoutView()) continue;
      const auto* view = static_cast<const LayoutView*>(node);
      // While printing, the page is the viewport they fill.
      values->extent = std::max(values->extent, view->ViewportLogicalHeight() - margins);
    }
  }
}

// Anonymous boxes are turned away first, since the tests that follow are about the boxes of the
// root and body elements.
bool BoxLayoutNode::FillsViewport() const {
  if (!InQuirksMode(*this) || IsAnonymous() || style() == nullptr) return false;
  if (!IsDocumentElementBox(*this) && !IsBodyElementBox(*this)) return false;
  // A set height wins over the quirk, and so does whatever takes the box out of ordinary block
  // flow or puts it inside a fragmentation flow.
  return StyleLogicalHeight().IsAuto() && !IsFloating() && !IsOutOfFlowPositioned() &&
         !IsInlineLevel() && !HasFlagA(kInsideFragmentationFlow);
}

// Gives a border-box height, or indefinite when the length can't be resolved; callers have to test
// for that before they use it.
SubpixelLength BoxLayoutNode::ResolveLogicalHeightFor(LogicalSizeKind kind, const Length& length,
                                                      SubpixelLength intrinsic) const {
  SubpixelLength r = LogicalHeightFromLength(kind, length, intrinsic);
  if (r.IsIndefinite()) return r;
  if (length.IsPercent() || length.IsFixed() || length.IsCalculated()) {
    SubpixelLength as_pixels = SubpixelLength::FromFloat(r.ToFloat());
    // A height of 100 with 20 of border and padding gives 120 when the style's height means the
    // content, and 100 when it means the border box. In the second case a height of 10 still gives
    // 20, because border and padding can't be squeezed.
    return UsesBorderBoxSizing() ? std::max(as_pixels, BorderAndStylePaddingLogicalHeight())
                                 : as_pixels + BorderAndStylePaddingLogicalHeight();
  }
  // The content keywords and an auto minimum measure content whatever box-sizing says, so border
  // and padding are added without asking.
  return r + BorderAndPaddingLogicalHeight();
}

// The content-box counterpart of ResolveLogicalHeightFor(), with the scrollbar taken off too. For
// the keywords this undoes the scrollbar that LogicalHeightFromLength() added, and the content's
// height comes out again.
SubpixelLength BoxLayoutNode::ContentHeightForLength(LogicalSizeKind kind, const Length& length,
                                                     SubpixelLength intrinsic) const {
  SubpixelLength r = LogicalHeightFromLength(kind, length, intrinsic);
  if (r.IsIndefinite()) return r;
  if (length.IsPercent() || length.IsFixed() || length.IsCalculated()) {
    r = ContentLogicalHeightForBoxSizing(r.ToFloat());
  }
  return Max0(r - BlockDirectionScrollbar());
}

SubpixelLength BoxLayoutNode::IntrinsicContentLogicalHeightFor(
    const Length& length, SubpixelLength intrinsic_content_height,
    SubpixelLength border_and_padding) const {
  switch (length.type()) {
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFitContent:
      // Across the block axis the three keywords come to the content's height; replaced content
      // has a height of its own.
      return ShouldSizeAsReplaced() ? IntrinsicLogicalHeight() : intrinsic_content_height;
    case LengthType::kFillAvailable: {
      const BlockContainerBox* cb = ContainingBlock();
      if (cb == nullptr) return kIndefinite;
      // Filling needs the containing block's height with that block's own limits applied. It is
      // asked for with an indefinite intrinsic height because the block's content, this box
      // included, is still being sized.
      const SubpixelLength available = cb->ClampContentHeightByMinMax(
          cb->AvailableLogicalHeightFor(cb->StyleLogicalHeight(), kExcludeMarginBorderPadding),
          kIndefinite);
      if (available.IsIndefinite()) return kIndefinite;
      return available - border_and_padding;
    }
    default:
      return SubpixelLength();
  }
}

// The common first step for heights and their limits. For fixed and percentage lengths the result
// is in the box that box-sizing names, while the keywords give content plus scrollbar;
// ResolveLogicalHeightFor() and ContentHeightForLength() each convert from there.
SubpixelLength BoxLayoutNode::LogicalHeightFromLength(LogicalSizeKind kind, const Length& length,
                                                      SubpixelLength intrinsic) const {
  switch (length.type()) {
    case LengthType::kAuto:
      // An auto minimum is a real limit of zero, whereas an auto height means that the content
      // decides.
      return kind == kMinSize ? SubpixelLength() : kIndefinite;
    case LengthType::kFixed:
      return SubpixelLength::FromFloat(length.Value());
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFitContent:
    case LengthType::kFillAvailable: {
      // Callers that don't know the content's height pass an indefinite one, and then none of the
      // keywords can be resolved, fill-available included.
      if (intrinsic.IsIndefinite()) return kIndefinite;
      const SubpixelLength height =
          IntrinsicContentLogicalHeightFor(length, intrinsic, BorderAndPaddingLogicalHeight());
      if (height.IsIndefinite()) return kIndefinite;
      return height + BlockDirectionScrollbar();
    }
    case LengthType::kPercent:
    case LengthType::kCalculated:
      return PercentageLogicalHeight(length);
    default:
      return kIndefinite;
  }
}

// Works on border-box heights; ClampContentHeightByMinMax() does the same for content heights.
SubpixelLength BoxLayoutNode::ClampLogicalHeightByMinMax(SubpixelLength height,
                                                         SubpixelLength intrinsic) const {
  if (!StyleLogicalMaxHeight().IsNone()) {
    SubpixelLength max = ResolveLogicalHeightFor(kMaxSize, StyleLogicalMaxHeight(), intrinsic);
    // A maximum that can't be resolved, such as a percentage of an automatic height, limits
    // nothing.
    if (!max.IsIndefinite()) height = std::min(height, max);
  }
  // Last, so that the minimum wins over the maximum. If it can't be resolved it is the negative
  // marker, which a real height always exceeds.
  return std::max(height, ResolveLogicalHeightFor(kMinSize, StyleLogicalMinHeight(), intrinsic));
}

SubpixelLength BoxLayoutNode::ClampContentHeightByMinMax(SubpixelLength height,
                                                         SubpixelLength intrinsic) const {
  if (style() == nullptr) return height;
  const Length& max_length = StyleLogicalMaxHeight();
  if (!max_length.IsNone()) {
    const Length& height_length = StyleLogicalHeight();
    // A height of 50% that came to 200 means a base of 400, so a maximum of 30% is 120. This saves
    // a second search for the base. A height of 0% has to go the other way, as it would divide by
    // zero.
    if (max_length.IsPercent() && height_length.IsPercent() && height_length.Value() != 0) {
      // Both percentages of the same base: recover the base from the height.
      SubpixelLength base =
          SubpixelLength::FromFloat(height.ToFloat() / height_length.Value() * 100.0f);
      height = std::min(height, ResolveLength(max_length, base));
    } else {
      SubpixelLength max = ContentHeightForLength(kMaxSize, max_length, intrinsic);
      if (!max.IsIndefinite()) height = std::min(height, max);
    }
  }
  return std::max(height, ContentHeightForLength(kMinSize, StyleLogicalMinHeight(), intrinsic));
}

// Whether a percentage height looks past `cb` to the next containing block. Where the lines cross,
// the percentage is of that block's width, so there is no reason to look further.
bool BoxLayoutNode::SkipContainingBlockForPercentHeight(const BlockContainerBox& cb) const {
  if (cb.IsHorizontal() != IsHorizontal()) return false;
  if (cb.IsAnonymous()) {
    uint32_t display = cb.Display();
    return display == 1 || display == 3;
  }
  // In quirks mode a percentage passes through blocks of automatic height. Table cells,
  // out-of-flow boxes and grid containers stop it, as does a block whose height is set.
  return InQuirksMode(cb) && !cb.IsOfKind(kLayoutKindTableCell) && !cb.IsOutOfFlowPositioned() &&
         !cb.IsOfKind(kLayoutKindGridContainer) && cb.style() != nullptr &&
         cb.StyleLogicalHeight().IsAuto();
}

// Climbs to the block whose height the percentage is of, finds that height and resolves against
// it. Returns indefinite when there is no such height. The result is still subject to box-sizing,
// which callers apply.
SubpixelLength BoxLayoutNode::PercentageLogicalHeight(const Length& length) const {
  // The box just below `cb` on the way up, so that its containing block is the `cb` finally
  // chosen; the crossed-lines case depends on this.
  const BoxLayoutNode* through = this;
  BlockContainerBox* cb = ContainingBlock();
  if (cb == nullptr) return kIndefinite;
  SubpixelLength root_extra;
  bool skipped = false;
  if (!cb->IsLayoutView()) {
    while (SkipContainingBlockForPercentHeight(*cb)) {
      if (IsDocumentElementBox(*cb) || IsBodyElementBox(*cb)) {
        // A root or body that is passed over still takes up room inside the viewport. With a
        // viewport of 600 and body margins of 8 and 8, the base is 584 and a height of 50% is 292.
        root_extra = root_extra + cb->MarginBefore() + cb->MarginAfter() +
                     cb->BorderAndPaddingLogicalHeight();
      }
      BlockContainerBox* next = cb->ContainingBlock();
      if (next == nullptr) break;
      through = cb;
      cb = next;
      skipped = true;
      // The view ends the climb, and the test for passing through is not put to it.
      if (cb->IsLayoutView()) break;
    }
  }
  SubpixelLength available;
  if (cb->IsHorizontal() != IsHorizontal()) {
    // Asked of the box below `cb` rather than of this one, because after a climb this box's own
    // containing block is a different one.
    available = through->ContainingContentWidth();
  } else if (rare_data() != nullptr && (rare_data()->override_flags & 2) != 0) {
    available = rare_data()->override_containing_block_content_logical_height;
  } else if (cb->IsOfKind(kLayoutKindTableCell)) {
    cb->RegisterPercentHeightBox(const_cast<BoxLayoutNode*>(this));
    // A percentage that reached the cell through blocks of automatic height has no base. The box
    // is registered before this return, so the cell knows of it all the same.
    if (skipped) return kIndefinite;
    // A cell has a base only once a content height has been imposed on it. Until then the
    // percentage counts as automatic.
    if (cb->rare_data() == nullptr ||
        cb->rare_data()->override_content_logical_height.IsIndefinite()) {
      return kIndefinite;
    }
    available = cb->rare_data()->override_content_logical_height;
  } else {
    // Note: registered even while the height is indefinite, since a new height may make it
    // definite.
    cb->RegisterPercentHeightBox(const_cast<BoxLayoutNode*>(this));
    available = cb->PercentHeightBase();
  }
  // Tested before root_extra is taken off, since the subtraction would turn the marker into a
  // plain negative height.
  if (available.IsIndefinite()) return kIndefinite;
  available = available - root_extra;
  return ResolveLength(length, available);
}

// --- Replaced sizing ---

SubpixelLength BoxLayoutNode::IntrinsicLogicalWidth() const {
  // The intrinsic size is physical, so in a vertical writing mode the logical width is its height.
  // IntrinsicLogicalHeight() takes the other side.
  const runtime_base::SubpixelPair size = IntrinsicSize();
  return IsHorizontal() ? size.width() : size.height();
}

SubpixelLength BoxLayoutNode::IntrinsicLogicalHeight() const {
  const runtime_base::SubpixelPair size = IntrinsicSize();
  return IsHorizontal() ? size.height() : size.width();
}

// Gives a content-box width with the limits applied; callers add border and padding themselves.
// `computing_preferred` is for callers that work before the containing block has a width.
SubpixelLength BoxLayoutNode::ReplacedLogicalWidth(bool computing_preferred) const {
  return ReplacedLogicalWidthClamped(ReplacedLogicalWidthFor(kMainSize, StyleLogicalWidth()),
                                     computing_preferred);
}

SubpixelLength BoxLayoutNode::ReplacedLogicalWidthClamped(SubpixelLength width,
                                                          bool computing_preferred) const {
  const Length& min_length = StyleLogicalMinWidth();
  const Length& max_length = StyleLogicalMaxWidth();
  // While preferred widths are computed the containing block's width is not known, so
  // percentage limits leave the width as it is.
  const SubpixelLength min = computing_preferred && IsPercentOrCalculated(min_length)
                                 ? width
                                 : ReplacedLogicalWidthFor(kMinSize, min_length);
  // Using the width itself as the maximum makes that limit harmless without a separate branch.
  const SubpixelLength max =
      (computing_preferred && IsPercentOrCalculated(max_length)) || max_length.IsNone()
          ? width
          : ReplacedLogicalWidthFor(kMaxSize, max_length);
  // The minimum wins: a width of 300 with a maximum of 200 and a minimum of 250 gives 250.
  return std::max(min, std::min(width, max));
}

// Gives a content-box width for the width or one of its limits. Unlike ordinary blocks, replaced
// content does not fill its container when its width is auto but takes its intrinsic width.
SubpixelLength BoxLayoutNode::ReplacedLogicalWidthFor(LogicalSizeKind kind,
                                                      const Length& length) const {
  if (kind == kMinSize && length.IsAuto()) return ContentLogicalWidthForBoxSizing(0);
  switch (length.type()) {
    case LengthType::kAuto:
    case LengthType::kNone:
      return IntrinsicLogicalWidth();
    case LengthType::kFixed:
      return ContentLogicalWidthForBoxSizing(length.Value());
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFitContent:
      // Replaced content has one intrinsic width: its minimum and maximum are the same.
      return IntrinsicLogicalWidth();
    case LengthType::kFillAvailable:
    case LengthType::kPercent:
    case LengthType::kCalculated: {
      const SubpixelLength container_width = ContainingContentWidth();
      if (length.type() == LengthType::kFillAvailable) {
        const Length& start_length =
            LengthQuadStart(style()->box().margins, WritingModeOf(), IsLeftToRight());
        const Length& end_length =
            LengthQuadEnd(style()->box().margins, WritingModeOf(), IsLeftToRight());
        // Border and padding come off here, which FillAvailableMeasure() does not do, because the
        // callers add them back to a content width.
        return Max0(container_width - LengthMinimumValue(start_length, container_width) -
                    LengthMinimumValue(end_length, container_width) -
                    BorderAndPaddingLogicalWidth());
      }
      const BlockContainerBox* cb = ContainingBlock();
      // A container width of zero may be real or may just not be known yet. It is taken as real
      // when the container's style sets a width.
      const bool definite_container =
          cb != nullptr && cb->style() != nullptr &&
          (cb->StyleLogicalWidth().IsFixed() || IsPercentOrCalculated(cb->StyleLogicalWidth()));
      if (container_width > SubpixelLength() ||
          (container_width == SubpixelLength() && definite_container)) {
        // With a container really zero wide, a calculated width of 50% plus 10 pixels still comes
        // to 10 before box-sizing; with one not settled yet the result is zero.
        return ContentLogicalWidthForBoxSizing(
            LengthMinimumValue(length, container_width).ToFloat());
      }
      return SubpixelLength();
    }
    default:
      return SubpixelLength();
  }
}

SubpixelLength BoxLayoutNode::ReplacedLogicalHeight() const {
  return ReplacedLogicalHeightClamped(ReplacedLogicalHeightFor(kMainSize, StyleLogicalHeight()));
}

// Works on content-box heights. A limit without effect becomes zero for the minimum and the height
// itself for the maximum, so a single expression serves all cases and the minimum still wins.
SubpixelLength BoxLayoutNode::ReplacedLogicalHeightClamped(SubpixelLength height) const {
  const SubpixelLength min = LogicalHeightResolvesToNone(kMinSize)
                                 ? SubpixelLength()
                                 : ReplacedLogicalHeightFor(kMinSize, StyleLogicalMinHeight());
  const SubpixelLength max = LogicalHeightResolvesToNone(kMaxSize)
                                 ? height
                                 : ReplacedLogicalHeightFor(kMaxSize, StyleLogicalMaxHeight());
  return std::max(min, std::min(height, max));
}

// Finding out about a percentage runs PercentageLogicalHeight(), which may also register this box
// with the block the percentage is of.
bool BoxLayoutNode::LogicalHeightResolvesToNone(LogicalSizeKind kind) const {
  const Length& length = kind == kMinSize ? StyleLogicalMinHeight() : StyleLogicalMaxHeight();
  if (kind == kMinSize && length.IsAuto()) return true;
  if (kind == kMaxSize && length.IsNone()) return true;
  // A percentage of a containing block whose height is automatic limits nothing.
  if (IsPercentOrCalculated(length)) return PercentageLogicalHeight(length).IsIndefinite();
  return false;
}

// Gives a content-box height. Where a length has no definite base the intrinsic height stands in,
// so the caller does not have to deal with an indefinite result.
SubpixelLength BoxLayoutNode::ReplacedLogicalHeightFor(LogicalSizeKind kind,
                                                       const Length& length) const {
  if (kind == kMinSize && length.IsAuto()) return ContentLogicalHeightForBoxSizing(0);
  switch (length.type()) {
    case LengthType::kFixed:
      return ContentLogicalHeightForBoxSizing(length.Value());
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFitContent:
      return IntrinsicLogicalHeight();
    case LengthType::kFillAvailable: {
      const BlockContainerBox* cb = ContainingBlock();
      if (cb == nullptr) return IntrinsicLogicalHeight();
      const SubpixelLength available = cb->ClampContentHeightByMinMax(
          cb->AvailableLogicalHeightFor(cb->StyleLogicalHeight(), kExcludeMarginBorderPadding),
          kIndefinite);
      if (available.IsIndefinite()) return IntrinsicLogicalHeight();
      // The room is for the whole margin box, so margins, border and padding come off before it is
      // a content height. With 200 available, margins of 10 and 10 and 20 of border and padding,
      // 160 is left.
      return Max0(available - MarginBefore() - MarginAfter() - BorderAndPaddingLogicalHeight());
    }
    case LengthType::kPercent:
    case LengthType::kCalculated: {
      // The block the percentage is of: anonymous blocks give no height of their own.
      BlockContainerBox* cb = ContainingBlock();
      // The view ends the walk even if it counts as anonymous. Otherwise the walk could run past
      // it and find no block at all.
      while (cb != nullptr && cb->IsAnonymous() && !cb->IsLayoutView()) {
        cb = cb->ContainingBlock();
      }
      if (cb == nullptr) return IntrinsicLogicalHeight();
      // Recorded before the height is known, so the block has this box on its list on every path
      // below.
      cb->RegisterPercentHeightBox(const_cast<BoxLayoutNode*>(this));
      SubpixelLength available;
      const ComputedStyle* cb_style = cb->style();
      if (cb_style != nullptr && cb->IsOutOfFlowPositioned() && cb_style->size().height.IsAuto() &&
          !cb_style->box().insets[runtime_base::kTopSide].IsAuto() &&
          !cb_style->box().insets[runtime_base::kBottomSide].IsAuto()) {
        // An absolutely positioned block stretched between its top and bottom has a height
        // before its content is laid out.
        LogicalExtentValues values;
        // The block's own members are not changed by this call. The top is passed as zero because
        // only the extent is read from the result.
        cb->ComputeLogicalHeight(cb->LogicalHeight(), SubpixelLength(), &values);
        const SubpixelLength content =
            values.extent - cb->BorderAndPaddingLogicalHeight() - cb->BlockDirectionScrollbar();
        available = cb->ContentLogicalHeightForBoxSizing(content.ToFloat());
      } else if (rare_data() != nullptr && (rare_data()->override_flags & 2) != 0) {
        return ContentLogicalHeightForBoxSizing(
            ResolveLength(length, rare_data()->override_containing_block_content_logical_height)
                .ToFloat());
      } else if (cb->IsOfKind(kLayoutKindTableCell)) {
        // In a table cell the percentage is of the cell's height, and the content's own height
        // when that is more.
        const SubpixelLength cell = cb->rare_data() != nullptr
                                        ? cb->rare_data()->override_content_logical_height
                                        : kIndefinite;
        // A cell without an imposed height uses the intrinsic height as base, so the percentage
        // still has something to be of.
        const SubpixelLength base = cell.IsIndefinite() ? IntrinsicLogicalHeight()
                                                        : std::max(cell, IntrinsicLogicalHeight());
        // Border and padding come off the base before the percentage is taken. For a cell of 200,
        // an intrinsic height of 150 and 10 of border and padding, 50% gives 95.
        return Max0(ResolveLength(length, base - BorderAndPaddingLogicalHeight()));
      } else {
        // Of the first block with a definite height, skipping those the percentage passes
        // through; with none (an automatic height between) the height is the intrinsic one.
        available = PercentageLogicalHeight(length);
        if (available.IsIndefinite()) return IntrinsicLogicalHeight();
        // PercentageLogicalHeight() has already taken the percentage, so it must not be resolved
        // again. That is why this branch returns instead of going on to the shared end.
        return ContentLogicalHeightForBoxSizing(available.ToFloat());
      }
      // Reached from the stretched case alone, where `available` is the base and the percentage
      // has still to be taken.
      if (available.IsIndefinite()) return IntrinsicLogicalHeight();
      return ContentLogicalHeightForBoxSizing(ResolveLength(length, available).ToFloat());
    }
    default:
      return IntrinsicLogicalHeight();
  }
}

// Sets the child's margins before and after from its style, with auto as zero; the start and end
// margins are left alone. Sides are picked by the child's writing mode, not by this box's.
void BoxLayoutNode::ComputeChildBlockMargins(BoxLayoutNode* child) {
  if (child->style() == nullptr) return;
  // Percentages in the margins before and after are also of the containing block's width, not its
  // height.
  SubpixelLength base = child->ContainingContentWidth();
  // A reference to the four lengths in the style, so nothing is copied.
  const Length(&margins)[4] = child->style()->box().margins;
  runtime_base::SetOutsetsLogicalBefore(
      child->geometry_.margins, child->WritingModeOf(),
      LengthMinimumValue(LengthQuadBefore(margins, child->WritingModeOf()), base));
  runtime_base::SetOutsetsLogicalAfter(
      child->geometry_.margins, child->WritingModeOf(),
      LengthMinimumValue(LengthQuadAfter(margins, child->WritingModeOf()), base));
}

// --- Layout ---

namespace {

// The element of a box made for one (not an anonymous box), or null.
const Element* ElementOfBox(const BoxLayoutNode& box) {
  if (box.IsAnonymous()) return nullptr;
  const Node* node = box.GetNode();
  // The node kind is checked before the cast, since a box can also belong to a node that is not an
  // element, such as text.
  return node != nullptr && node->IsElementNode() ? static_cast<const Element*>(node) : nullptr;
}

// The tags layout asks boxes' elements about, interned once and never released (layout runs on
// the main thread, whose strings they are), so that asking costs a comparison of records.
struct LayoutTagNames {
  InternedString img{"img"};
  InternedString hr{"hr"};
  InternedString legend{"legend"};
};

const LayoutTagNames& TagNames() {
  // Built on the first call instead of at startup. As the object stays on the heap, no destructor
  // runs at exit while something might still ask for a name.
  static const LayoutTagNames* const names = new LayoutTagNames();
  return *names;
}

}  // namespace

// The flag is tested first because it is the cheapest answer. Without it, form controls and images
// count as replaced by their element, and a box without an element does not.
bool BoxLayoutNode::TreatAsReplaced() const {
  if (HasFlagA(kAtomicInlineLevel)) return true;
  const Element* element = ElementOfBox(*this);
  if (element == nullptr) return false;
  return IsFormControlClass(*element) || element->HasHtmlTagName(TagNames().img);
}

// Collects the reasons for which a box does not let floats reach into it. The tests stand alone,
// so one that holds is enough.
bool BoxLayoutNode::KeepsClearOfFloats() const {
  if (TreatAsReplaced() || ClipsOverflow()) return true;
  // A thematic break and a fieldset's caption keep clear of floats like replaced content.
  if (const Element* element = ElementOfBox(*this)) {
    const LayoutTagNames& tags = TagNames();
    if (element->HasHtmlTagName(tags.hr) || element->HasHtmlTagName(tags.legend)) return true;
  }
  const LayoutNode* parent = Parent();
  // A box whose lines run across its parent's can't have them shortened by the parent's floats.
  if (parent != nullptr && parent->HasFlagA(kHorizontalWritingMode) != IsHorizontal()) return true;
  if (IsFlexItem()) return true;
  if (style() != nullptr && HasPaintOrLayoutContainment(*style())) return true;
  return Display() == 21;
}

// Of the boxes that keep clear of floats, those with an automatic width can become narrower to fit
// next to one; a set width can't give way.
bool BoxLayoutNode::NarrowsBesideFloats() const {
  if (IsInlineLevel() || !KeepsClearOfFloats() || IsFloating()) return false;
  return style() != nullptr && style()->size().width.IsAuto();
}

// Counts items of the current flexible box and not of the legacy one, which IsAnyFlexItem() adds.
// A floating or out-of-flow child is not an item for either.
bool BoxLayoutNode::IsFlexItem() const {
  return !IsInlineLevel() && !IsFloating() && !IsOutOfFlowPositioned() && Parent() != nullptr &&
         Parent()->IsFlexibleBox();
}

bool BoxLayoutNode::IsAnyFlexItem() const {
  return !IsInlineLevel() && !IsFloating() && !IsOutOfFlowPositioned() && Parent() != nullptr &&
         (Parent()->IsFlexibleBox() || Parent()->IsLegacyFlexibleBox());
}

// The base box has no children to lay out, so its layout consists of recording that it is done.
void BoxLayoutNode::Layout() { MarkLaidOut(); }

// Clears both the needs-layout bits and the request flag, so that a later change can ask for
// layout afresh, and then has paint look at the box, whose geometry may have changed.
void BoxLayoutNode::MarkLaidOut() {
  SetFlagA(kNeedsLayoutMask | kLayoutRequestFlag, false);
  MarkMayNeedPaintInvalidation();
}

}  // namespace engine
