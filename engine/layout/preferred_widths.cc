// Preferred (intrinsic) widths: the narrowest border-box width a box takes without overflowing
// (min-content) and the width it takes with only its forced line breaks (max-content). A block
// container computes them from a fixed width when its style gives one, else from its content:
// its lines through the line builder's measure, or its block children, floats side by side.
// They are kept in the box's geometry and computed again while the preferred-widths-dirty flag
// is set or the box needs layout. Like layout, the computation goes no deeper than
// BlockFlowBox::kMaxLaidOutBlockDepth blocks: a box deeper than that counts without its content.

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/column_flow_box.h"
#include "engine/layout/layout_block_flow.h"
#include "runtime_base/layout/inline_children_layout.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/text_style.h"

namespace engine {

using runtime_base::IsPercentOrCalculated;
using runtime_base::SubpixelPair;

namespace {

SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }

// How many content computations are running on this thread, one inside the other.
thread_local int32_t g_content_widths_depth = 0;

// A box's min-content and max-content widths, computed at most once: while a box needs layout
// each of its accessors would compute them again, and again for every descendant below it.
SubpixelPair PreferredWidthsOf(const BoxLayoutNode& box) {
  const SubpixelLength min = box.MinPreferredLogicalWidth();
  return {min, box.geometry().max_preferred_logical_width};
}

// A fixed length's value in whole pixels as a length; 0 for any other kind (a margin that is
// auto or a percentage of a width these widths are there to find counts nothing).
SubpixelLength FixedOrZero(const Length& length) {
  return length.IsFixed() ? SubpixelLength::FromFloat(length.Value()) : SubpixelLength();
}

// The atomic boxes on a block's lines count with their own preferred widths and fixed margins.
class IntrinsicAtomicInlines final : public runtime_base::AtomicInlineLayout {
 public:
  Metrics LayOut(runtime_base::LayoutNodeBase&) override { return {}; }
  void Place(runtime_base::LayoutNodeBase&, runtime_base::SubpixelPair) override {}
  SubpixelPair IntrinsicWidths(runtime_base::LayoutNodeBase& node) override {
    auto& box = static_cast<BoxLayoutNode&>(static_cast<LayoutNode&>(node));
    SubpixelLength margins;
    if (box.style() != nullptr) {
      margins = FixedOrZero(box.style()->box().margins[runtime_base::kLeftSide]) +
                FixedOrZero(box.style()->box().margins[runtime_base::kRightSide]);
    }
    const SubpixelPair widths = PreferredWidthsOf(box);
    return {widths.first + margins, widths.second + margins};
  }
};

// clear: none 0, left 1, right 2, both 3 (word 2 bits 13-14); float: none 0, left 1, right 2.
uint32_t ClearOf(const LayoutNode& node) {
  return node.style() != nullptr ? node.style()->Bits(2, 13, 2) : 0;
}

// Whether `box` is a marquee element's box whose direction is left or right (a missing or
// unknown direction is left).
bool IsSidewaysMarquee(const BoxLayoutNode& box) {
  if (box.IsAnonymous()) return false;
  const Node* node = box.GetNode();
  if (node == nullptr || !node->IsElementNode()) return false;
  const auto& element = static_cast<const Element&>(*node);
  const InternedString marquee("marquee");
  if (!element.HasHtmlTagName(marquee)) return false;
  static QualifiedName* const direction = AttributeName("direction");
  const RefString value = element.GetStoredAttribute(direction);
  return !EqualsIgnoringAsciiCase(value, "up") && !EqualsIgnoringAsciiCase(value, "down");
}

// Size containment (contain bit 3): the box is sized as if it had no content.
bool HasSizeContainment(const BoxLayoutNode& box) {
  return box.style() != nullptr && (box.style()->extra().contain & 0b1000u) != 0;
}

// The largest whole number of pixels a rounded-up table cell width takes.
constexpr int32_t kMaxCellWidthPixels = (1 << 25) - 1;

// `length` rounded up to whole pixels, at most kMaxCellWidthPixels.
SubpixelLength CeilToWholePixels(SubpixelLength length) {
  const int64_t raw = length.Raw();
  const int64_t pixels = raw >= 0 ? (raw + 63) / 64 : -((-raw) / 64);
  if (pixels >= kMaxCellWidthPixels) return SubpixelLength::FromInt(kMaxCellWidthPixels);
  return SubpixelLength::FromInt(static_cast<int32_t>(pixels));
}

// A table cell's logical width: its own when it is not auto.
// FIXME: an auto cell takes its column's (or column group's) width once tables are laid out;
// until then it stays auto.
Length CellOrColumnWidth(const BoxLayoutNode& cell) {
  return cell.style() != nullptr ? cell.StyleLogicalWidth() : Length();
}

}  // namespace

// Note: a box whose subtree needs layout may have changed content that no flag reports to its
// preferred widths, so they are computed again then; after its layout they stay.
bool BoxLayoutNode::PreferredWidthsStale() const {
  return NeedsLayout() || HasFlagA(kPreferredWidthsDirty) ||
         geometry_.min_preferred_logical_width.IsIndefinite();
}

SubpixelLength BoxLayoutNode::MinPreferredLogicalWidth() const {
  if (PreferredWidthsStale()) {
    const_cast<BoxLayoutNode*>(this)->RefreshPreferredWidths();
  }
  return geometry_.min_preferred_logical_width;
}

SubpixelLength BoxLayoutNode::MaxPreferredLogicalWidth() const {
  if (PreferredWidthsStale()) {
    const_cast<BoxLayoutNode*>(this)->RefreshPreferredWidths();
  }
  return geometry_.max_preferred_logical_width;
}

void BoxLayoutNode::RefreshPreferredWidths() {
  // A box that is not a block container: its fixed width, else what it is laid out at.
  SubpixelLength width = LogicalWidth();
  if (style() != nullptr && StyleLogicalWidth().IsFixed()) {
    width = BorderBoxLogicalWidthForBoxSizing(StyleLogicalWidth().Value());
  }
  geometry_.min_preferred_logical_width = geometry_.max_preferred_logical_width = Max0(width);
  ClearPreferredWidthsDirty();
}

SubpixelLength BoxLayoutNode::ShrinkToFitLogicalWidth(SubpixelLength available) const {
  return std::min(std::max(MinPreferredLogicalWidth(), available), MaxPreferredLogicalWidth());
}

void BlockContainerBox::RefreshPreferredWidths() {
  bool cut_off = false;
  SubpixelLength min;
  SubpixelLength max;
  const Length* width = style() != nullptr ? &StyleLogicalWidth() : nullptr;
  if (width != nullptr && ShouldSizeAsReplaced()) {
    // Replaced content is as wide as its used width, its limits included; a percentage of a
    // width not known yet gives nothing.
    if (!IsPercentOrCalculated(*width)) min = max = ReplacedLogicalWidth(true);
    const SubpixelLength edges = BorderAndPaddingLogicalWidth();
    geometry().min_preferred_logical_width = min + edges;
    geometry().max_preferred_logical_width = max + edges;
    ClearPreferredWidthsDirty();
    return;
  }
  if (width != nullptr && width->IsFixed() && width->Value() >= 0 &&
      !IsOfKind(kLayoutKindTableCell)) {
    min = max = ContentLogicalWidthForBoxSizing(width->Value());
  } else if (BlockFlowBox::LayoutDepth() + g_content_widths_depth >=
             BlockFlowBox::kMaxLaidOutBlockDepth) {
    // Too deep to look into, as too deep to lay out: the content counts as empty, and the
    // widths stay dirty so that a shallower place computes them in full.
    cut_off = true;
  } else {
    ++g_content_widths_depth;
    const SubpixelPair content = ContentIntrinsicWidths();
    --g_content_widths_depth;
    min = content.first;
    max = content.second;
  }
  if (style() != nullptr) {
    const Length& min_width = StyleLogicalMinWidth();
    if (min_width.IsFixed() && min_width.Value() > 0) {
      const SubpixelLength w = Max0(ContentLogicalWidthForBoxSizing(min_width.Value()));
      max = std::max(max, w);
      min = std::max(min, w);
    }
    // The maximum comes second, so a fixed max-width below a fixed min-width wins here.
    const Length& max_width = StyleLogicalMaxWidth();
    if (max_width.IsFixed()) {
      const SubpixelLength w = Max0(ContentLogicalWidthForBoxSizing(max_width.Value()));
      max = std::min(max, w);
      min = std::min(min, w);
    }
  }
  // A table cell's widths become whole pixels, rounded up, so columns built from them never
  // come out a fraction too narrow for the cell.
  if (IsOfKind(kLayoutKindTableCell)) {
    min = CeilToWholePixels(min);
    max = CeilToWholePixels(max);
  }
  const SubpixelLength edges = BorderAndPaddingLogicalWidth();
  geometry().min_preferred_logical_width = min + edges;
  geometry().max_preferred_logical_width = max + edges;
  SetFlagA(kPreferredWidthsDirty, cut_off);
}

SubpixelPair BlockContainerBox::ContentIntrinsicWidths() {
  SubpixelLength min;
  SubpixelLength max;
  // Size containment: the content does not count, nor does a scrollbar.
  if (HasSizeContainment(*this)) return {min, max};
  if (ChildrenInline()) {
    IntrinsicAtomicInlines atomics;
    const runtime_base::InlineIntrinsicWidths widths = runtime_base::InlineContentIntrinsicWidths(
        *this, &atomics, FirstLineStyleSource() != nullptr);
    min = widths.min;
    max = widths.max;
    // Floats among the inline content sit side by side at most. The walk goes into inline
    // boxes only: what a box (a float, an inline block) holds counts in its own widths.
    SubpixelLength floats;
    for (LayoutNode* n = FirstChild(); n != nullptr;) {
      if (!n->IsBox()) {
        n = n->NextInPreOrder(this);
        continue;
      }
      if (n->IsFloating()) {
        const SubpixelPair widths = PreferredWidthsOf(*static_cast<BoxLayoutNode*>(n));
        min = std::max(min, widths.first);
        floats += widths.second;
      }
      n = static_cast<LayoutNode*>(n->NextInPreOrderAfterChildren(this));
    }
    max += floats;
  } else {
    const SubpixelPair widths = BlockChildrenIntrinsicWidths();
    min = widths.first;
    max = widths.second;
  }
  min = Max0(min);
  max = std::max(Max0(max), min);
  // Content shown in columns is that many columns wide.
  if (IsBlockFlow() && static_cast<const BlockFlowBox*>(this)->column_flow() != nullptr &&
      style() != nullptr) {
    const SubpixelPair widths = ColumnContainerIntrinsicWidths(*style(), {min, max});
    min = widths.first;
    max = widths.second;
  }
  // A marquee that scrolls its content sideways may be narrower than any of it.
  if (IsSidewaysMarquee(*this)) min = SubpixelLength();
  // A table cell with a fixed width (its own or its column's) is at least that wide at most.
  if (IsOfKind(kLayoutKindTableCell)) {
    const Length width = CellOrColumnWidth(*this);
    if (width.IsFixed() && width.Value() > 0) {
      max = std::max(min, ContentLogicalWidthForBoxSizing(width.Value()));
    }
  }
  const SubpixelLength scrollbar = BlockDirectionScrollbar();
  return {min + scrollbar, max + scrollbar};
}

SubpixelLength BlockContainerBox::ChildFixedInlineMargins(const BoxLayoutNode& child) const {
  if (child.style() == nullptr || style() == nullptr) return SubpixelLength();
  const Length(&margins)[4] = child.style()->box().margins;
  const uint32_t writing_mode = style()->GetWritingMode();
  const bool ltr = IsLeftToRight();
  return FixedOrZero(runtime_base::LengthQuadStart(margins, writing_mode, ltr)) +
         FixedOrZero(runtime_base::LengthQuadEnd(margins, writing_mode, ltr));
}

SubpixelPair BlockContainerBox::ChildIntrinsicContribution(BoxLayoutNode& child) const {
  // A child set across this block's lines is as wide, along them, as it is tall in its own
  // writing mode: its laid-out height, or the height it would take with nothing but its edges.
  if (child.IsHorizontal() != IsHorizontal()) {
    if (!child.NeedsLayout()) return {child.LogicalHeight(), child.LogicalHeight()};
    LogicalExtentValues values;
    child.ComputeLogicalHeight(child.BorderAndPaddingLogicalHeight(), SubpixelLength(), &values);
    return {values.extent, values.extent};
  }
  SubpixelPair widths = PreferredWidthsOf(child);
  // A block sized to one of its intrinsic widths takes that width whatever room it has.
  if (child.IsBlockContainer() && child.style() != nullptr) {
    const runtime_base::LengthType type = child.StyleLogicalWidth().type();
    if (type == runtime_base::LengthType::kMaxContent) widths.first = widths.second;
    if (type == runtime_base::LengthType::kMinContent) widths.second = widths.first;
  }
  return widths;
}

SubpixelPair BlockContainerBox::BlockChildrenIntrinsicWidths() {
  // Each in-flow child counts with its fixed margins. Floats add up side by side until a child
  // clears them or a block in flow comes; a block that keeps clear of floats sits beside the
  // floats before it, its own margins reaching under them when they are wider. With
  // white-space: nowrap the widest width is also at least each child's narrowest (a table
  // excepted, whose widths are its own).
  SubpixelLength min;
  SubpixelLength max;
  SubpixelLength float_left;
  SubpixelLength float_right;
  const bool nowrap = style() != nullptr &&
                      runtime_base::WhiteSpaceOf(*style()) == runtime_base::WhiteSpace::kNoWrap;
  const bool ltr = IsLeftToRight();
  const uint32_t writing_mode = style() != nullptr ? style()->GetWritingMode() : 0;
  for (LayoutNode* n = FirstChild(); n != nullptr; n = n->NextSibling()) {
    if (!n->IsBox() || n->IsOutOfFlowPositioned()) continue;
    auto* child = static_cast<BoxLayoutNode*>(n);
    const bool floating = child->IsFloating();
    const bool avoids_floats = BlockFlowBox::AvoidsFloats(*child);
    // A cleared side starts again from nothing.
    if (floating || avoids_floats) {
      const uint32_t clear = ClearOf(*child);
      if (clear == 1 || clear == 3) {
        max = std::max(max, float_left + float_right);
        float_left = SubpixelLength();
      }
      if (clear == 2 || clear == 3) {
        max = std::max(max, float_left + float_right);
        float_right = SubpixelLength();
      }
    }
    // The narrowest width.
    const SubpixelLength margins = ChildFixedInlineMargins(*child);
    const SubpixelPair widths = ChildIntrinsicContribution(*child);
    const SubpixelLength narrowest = widths.first + margins;
    min = std::max(min, narrowest);
    if (nowrap && !child->IsOfKind(kLayoutKindTable)) max = std::max(max, narrowest);
    // The widest.
    SubpixelLength w = widths.second + margins;
    if (floating) {
      (child->style() != nullptr && FloatKind(*child->style()) == 1 ? float_left : float_right) +=
          w;
      continue;
    }
    if (avoids_floats) {
      SubpixelLength left_margin;
      SubpixelLength right_margin;
      if (child->style() != nullptr) {
        const Length(&quad)[4] = child->style()->box().margins;
        const SubpixelLength start =
            FixedOrZero(runtime_base::LengthQuadStart(quad, writing_mode, ltr));
        const SubpixelLength end =
            FixedOrZero(runtime_base::LengthQuadEnd(quad, writing_mode, ltr));
        left_margin = ltr ? start : end;
        right_margin = ltr ? end : start;
      }
      // A positive margin overlaps the floats on its side; a negative one pulls the box in.
      const SubpixelLength left = left_margin > SubpixelLength() ? std::max(float_left, left_margin)
                                                                 : float_left + left_margin;
      const SubpixelLength right = right_margin > SubpixelLength()
                                       ? std::max(float_right, right_margin)
                                       : float_right + right_margin;
      w = std::max(widths.second + left + right, float_left + float_right);
    } else {
      max = std::max(max, float_left + float_right);
    }
    float_left = float_right = SubpixelLength();
    max = std::max(max, w);
  }
  return {Max0(min), std::max(Max0(max), float_left + float_right)};
}

}  // namespace engine
