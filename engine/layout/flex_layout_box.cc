#include "engine/layout/flex_layout_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/layout/flex_grid_alignment.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;
using runtime_base::SubpixelPair;

SubpixelLength Max0(SubpixelLength value) { return std::max(value, SubpixelLength()); }

uint32_t KeywordValue(int32_t property, const ComputedStyle& style) {
  const KeywordField* field = KeywordFieldFor(property);
  return field != nullptr ? ReadKeywordField(*field, style) : 0;
}

bool IsContentSizing(const Length& length) {
  return length.type() == LengthType::kMinContent || length.type() == LengthType::kMaxContent ||
         length.type() == LengthType::kFitContent;
}

bool IsItem(const LayoutNode& node) { return node.IsBox() && !node.IsOutOfFlowPositioned(); }

}  // namespace

SubpixelLength FlexLayoutBox::FlexMainSizeForPercentage(const BoxLayoutNode& child) const {
  // The flexed size is the override height the layout gave the item; it counts as definite when
  // the container's main size is.
  if (!main_size_definite_ || child.rare_data() == nullptr) return SubpixelLength::Indefinite();
  return child.rare_data()->override_content_logical_height;
}

SubpixelLength FlexLayoutBox::FlexCrossSizeForPercentage(const BoxLayoutNode& child) const {
  // Only a stretched item has an override height across a row: its stretched size is definite
  // once its line's cross size is known.
  if (child.rare_data() == nullptr) return SubpixelLength::Indefinite();
  return child.rare_data()->override_content_logical_height;
}

SubpixelLength FlexLayoutBox::ItemHeightForPercentage(const BoxLayoutNode& child) const {
  if (child.IsInlineLevel() || child.IsFloating() || child.IsOutOfFlowPositioned() ||
      child.Parent() != this) {
    return SubpixelLength::Indefinite();
  }
  // The main axis is physically horizontal for a row of a horizontal container.
  const bool main_horizontal = IsHorizontal() != IsColumn();
  return main_horizontal != child.IsHorizontal() ? FlexMainSizeForPercentage(child)
                                                 : FlexCrossSizeForPercentage(child);
}

LegacyBoxValues LegacyBoxValuesOf(const ComputedStyle& style) {
  LegacyBoxValues values;
  values.vertical = KeywordValue(kPropertyWebkitBoxOrient, style) == 1;
  values.reverse = KeywordValue(kPropertyWebkitBoxDirection, style) == 1;
  values.pack = KeywordValue(kPropertyWebkitBoxPack, style);
  values.align = KeywordValue(kPropertyWebkitBoxAlign, style);
  return values;
}

// One item of the container as the layout works on it. Sizes along the main axis are border-box
// sizes; `margin_*` are the item's margins in the container's terms (auto margins count 0 until
// free space is shared out).
struct FlexLayoutBox::Item {
  BoxLayoutNode* box = nullptr;
  int32_t order = 0;
  double grow = 0;
  double shrink = 0;
  SubpixelLength base;          // the flex base size
  SubpixelLength hypothetical;  // the base clamped by the min and max sizes
  SubpixelLength min_main;
  SubpixelLength max_main;
  SubpixelLength target;  // the used main size
  bool frozen = false;
  SubpixelLength margin_main_start;
  SubpixelLength margin_main_end;
  bool auto_main_start = false;
  bool auto_main_end = false;
  SubpixelLength margin_cross_start;
  SubpixelLength margin_cross_end;
  bool auto_cross_start = false;
  bool auto_cross_end = false;
  FlexSelfAlignment align = FlexSelfAlignment::kStretch;
  SubpixelLength cross;   // the border-box cross size after layout
  SubpixelLength ascent;  // the baseline below the margin box's cross-start edge
  SubpixelLength main_position;
  SubpixelLength cross_position;

  SubpixelLength OuterMain(SubpixelLength size) const {
    return size + margin_main_start + margin_main_end;
  }
  SubpixelLength OuterCross() const { return cross + margin_cross_start + margin_cross_end; }
};

struct FlexLayoutBox::Line {
  size_t begin = 0;
  size_t end = 0;
  SubpixelLength cross;
  SubpixelLength max_ascent;
  // The items aligned by their last baselines: the most room any of them takes below it.
  SubpixelLength last_max_descent;
  SubpixelLength position;
};

FlexLayoutBox::FlexLayoutBox(Node* node, bool legacy) : BlockFlowBox(node), legacy_(legacy) {}

FlexLayoutBox* FlexLayoutBox::CreateAnonymous(Document* document, bool legacy) {
  auto* box = new FlexLayoutBox(nullptr, legacy);
  box->SetAnonymousDocument(document);
  return box;
}

void FlexLayoutBox::AddChild(LayoutNode* child, LayoutNode* before) {
  const bool inline_level =
      child->IsInlineLevel() && !child->IsFloating() && !child->IsOutOfFlowPositioned();
  if (inline_level && ChildrenInline() && (before == nullptr || before->Parent() == this)) {
    // The first inline content: it goes into an anonymous block of its own, a block-level child
    // that turns this container's children block-level; later inline content joins the
    // anonymous block beside it.
    BlockContainerBox* wrapper = MakeAnonymousWrapper(*this, kDisplayBlock);
    BlockFlowBox::AddChild(wrapper, before);
    wrapper->AddChild(child);
    return;
  }
  BlockFlowBox::AddChild(child, before);
}

LayoutNode* FlexLayoutBox::RemoveChild(LayoutNode* child) {
  LayoutNode* removed = BlockFlowBox::RemoveChild(child);
  WrapInlineContent(this);
  return removed;
}

void FlexLayoutBox::WrapInlineContent(BlockFlowBox* container) {
  Document* document = container->GetDocument();
  if (document == nullptr || document->lifecycle_state() >= kLifecycleTeardownRunning) return;
  if (!HoldsInlineContent(*container)) return;
  BlockContainerBox* wrapper = MakeAnonymousWrapper(*container, kDisplayBlock);
  container->MoveChildrenTo(wrapper, container->FirstChild(), nullptr, nullptr);
  container->AddChild(wrapper);
}

bool FlexLayoutBox::IsColumn() const {
  if (style() == nullptr) return false;
  if (legacy_) return LegacyBoxValuesOf(*style()).vertical;
  return (style()->extra().flex->bits & 2u) != 0;
}

bool FlexLayoutBox::IsMainReversed() const {
  if (style() == nullptr) return false;
  if (legacy_) return LegacyBoxValuesOf(*style()).reverse;
  return (style()->extra().flex->bits & 1u) != 0;
}

bool FlexLayoutBox::Wraps() const {
  if (style() == nullptr || legacy_) return false;
  return ((style()->extra().flex->bits >> 2) & 3u) != 0;
}

SubpixelPair FlexLayoutBox::ContentIntrinsicWidths() {
  if (HoldsInlineContent(*this)) return BlockFlowBox::ContentIntrinsicWidths();
  const bool row = !IsColumn();
  const bool wraps = Wraps();
  // The intrinsic widths are worked out with no width to take a percentage gap of.
  const SubpixelLength gap = FlexGapOf(*this, /*along_rows=*/true, SubpixelLength::Indefinite());
  SubpixelLength min;
  SubpixelLength max;
  int32_t count = 0;
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (!IsItem(*node)) continue;
    auto* box = static_cast<BoxLayoutNode*>(node);
    if (box->style() == nullptr) continue;
    const SubpixelLength margins = InlineMarginsOf(*box, *this, SubpixelLength());
    const SubpixelPair widths = PreferredWidthsOf(*box);
    const SubpixelLength item_min = widths.first + margins;
    const SubpixelLength item_max = widths.second + margins;
    if (row) {
      min = wraps ? std::max(min, item_min) : min + item_min;
      max = max + item_max;
      if (count > 0) {
        if (!wraps) min = min + gap;
        max = max + gap;
      }
    } else {
      min = std::max(min, item_min);
      max = std::max(max, item_max);
    }
    ++count;
  }
  return {min, std::max(min, max)};
}

int32_t FlexLayoutBox::FirstLineBaselineOffset() const {
  if (HoldsInlineContent(*this)) return BlockFlowBox::FirstLineBaselineOffset();
  return first_baseline_;
}

int32_t FlexLayoutBox::InlineLevelBaseline(LineDirection direction) const {
  if (HoldsInlineContent(*this)) return BlockFlowBox::InlineLevelBaseline(direction);
  if (style() != nullptr && (style()->extra().contain & 1u) != 0) {
    return BlockFlowBox::InlineLevelBaseline(direction);
  }
  return first_baseline_;
}

void FlexLayoutBox::ResolveFlexibleLengths(Item* items, size_t count, SubpixelLength main_size,
                                           SubpixelLength gaps) {
  // Whether the line grows or shrinks: by the sum of the outer hypothetical sizes.
  double hypothetical_sum = gaps.ToFloat();
  for (size_t i = 0; i < count; ++i) {
    hypothetical_sum += items[i].OuterMain(items[i].hypothetical).ToFloat();
  }
  const double available = main_size.ToFloat();
  const bool growing = hypothetical_sum < available;
  // Items that cannot flex that way are frozen at their hypothetical sizes; so are items whose
  // base is already beyond it in the direction of flexing.
  size_t unfrozen = 0;
  for (size_t i = 0; i < count; ++i) {
    Item& item = items[i];
    item.target = item.hypothetical;
    const double factor = growing ? item.grow : item.shrink;
    item.frozen = factor == 0 || (growing && item.base > item.hypothetical) ||
                  (!growing && item.base < item.hypothetical);
    if (!item.frozen) ++unfrozen;
  }
  auto free_space = [&]() {
    double used = gaps.ToFloat();
    for (size_t i = 0; i < count; ++i) {
      const Item& item = items[i];
      used += (item.frozen ? item.OuterMain(item.target) : item.OuterMain(item.base)).ToFloat();
    }
    return available - used;
  };
  const double initial_free = free_space();
  // Each round freezes at least one item, so the loop ends after `count` rounds at most.
  while (unfrozen > 0) {
    double remaining = free_space();
    double factor_sum = 0;
    double scaled_shrink_sum = 0;
    for (size_t i = 0; i < count; ++i) {
      const Item& item = items[i];
      if (item.frozen) continue;
      factor_sum += growing ? item.grow : item.shrink;
      scaled_shrink_sum += item.shrink * item.base.ToFloat();
    }
    if (factor_sum < 1) {
      const double limited = initial_free * factor_sum;
      if (std::fabs(limited) < std::fabs(remaining)) remaining = limited;
    }
    // Shares out the remaining space, then clamps to the limits.
    double violation_sum = 0;
    std::vector<double> unclamped(count, 0);
    for (size_t i = 0; i < count; ++i) {
      Item& item = items[i];
      if (item.frozen) continue;
      double size = item.base.ToFloat();
      if (remaining != 0 && std::isfinite(remaining)) {
        if (growing) {
          if (factor_sum > 0) size += remaining * (item.grow / factor_sum);
        } else if (scaled_shrink_sum > 0) {
          size += remaining * (item.shrink * item.base.ToFloat() / scaled_shrink_sum);
        }
      }
      unclamped[i] = size;
      SubpixelLength target = SubpixelLength::FromDouble(size);
      target = std::max(item.min_main, std::min(target, item.max_main));
      item.target = target;
      violation_sum += target.ToFloat() - size;
    }
    // Freezes the items that a limit held: all of them when the violations cancel out, else
    // those held on the side the total falls.
    const size_t unfrozen_before = unfrozen;
    const bool settled = std::fabs(violation_sum) < 1.0 / 128;
    for (size_t i = 0; i < count; ++i) {
      Item& item = items[i];
      if (item.frozen) continue;
      const double delta = item.target.ToFloat() - unclamped[i];
      if (settled || (violation_sum > 0 && delta > 0) || (violation_sum < 0 && delta < 0)) {
        item.frozen = true;
        --unfrozen;
      }
    }
    // Note: rounding may leave a total with no item on its side; the sizes stand then.
    if (unfrozen == unfrozen_before) break;
  }
}

void FlexLayoutBox::LayOutContent(bool relayout_children) {
  if (HoldsInlineContent(*this)) {
    // Only floats or out-of-flow boxes and no content: they lay out as in a block.
    BlockFlowBox::LayOutContent(relayout_children);
    return;
  }
  LayOutItems(relayout_children);
}

void FlexLayoutBox::LayOutItems(bool relayout_children) {
  const ComputedStyle& own = *style();
  const bool column = IsColumn();
  const bool reversed = IsMainReversed();
  const bool wraps = Wraps();
  const bool wrap_reverse = !legacy_ && ((own.extra().flex->bits >> 2) & 3u) == 2;
  const SubpixelLength before = BorderAndPaddingBefore();
  const SubpixelLength after = BorderAndPaddingAfter() + BlockDirectionScrollbar();
  const SubpixelLength content_left = BorderAndPaddingLogicalLeft();
  const SubpixelLength content_width = Max0(ContentLogicalWidth());
  SetLogicalHeight(before);
  ResetPaginationState();
  first_baseline_ = -1;

  // The definite content height, when the style gives one: the main size of a column, the cross
  // size of a single-line row.
  SubpixelLength definite_height = SubpixelLength::Indefinite();
  if (rare_data() != nullptr && !rare_data()->override_content_logical_height.IsIndefinite()) {
    definite_height = rare_data()->override_content_logical_height;
  } else {
    const SubpixelLength height =
        ContentHeightForLength(kMainSize, StyleLogicalHeight(), SubpixelLength::Indefinite());
    if (!height.IsIndefinite()) {
      definite_height = ClampContentHeightByMinMax(height, SubpixelLength::Indefinite());
    }
  }
  const SubpixelLength main_gap =
      FlexGapOf(*this, /*along_rows=*/!column, column ? definite_height : content_width);
  const SubpixelLength cross_gap =
      FlexGapOf(*this, /*along_rows=*/column, column ? content_width : definite_height);
  const LegacyBoxValues legacy = legacy_ ? LegacyBoxValuesOf(own) : LegacyBoxValues();

  // Out-of-flow children are placed once the container's size is known.
  std::vector<Item> items;
  std::vector<BoxLayoutNode*> out_of_flow;
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (!node->IsBox()) continue;
    auto* box = static_cast<BoxLayoutNode*>(node);
    if (box->IsOutOfFlowPositioned()) {
      out_of_flow.push_back(box);
      continue;
    }
    if (box->style() == nullptr) continue;
    Item item;
    item.box = box;
    const ComputedStyle& item_style = *box->style();
    if (legacy_) {
      item.order = static_cast<int32_t>(std::clamp(
          item_style.extra().deprecated_flex->ordinal_group, -2147483520.0f, 2147483520.0f));
      item.grow = item.shrink = std::max(0.0f, item_style.extra().deprecated_flex->flex);
    } else {
      item.order = item_style.extra().order;
      item.grow = std::max(0.0f, item_style.extra().flex->grow);
      item.shrink = std::max(0.0f, item_style.extra().flex->shrink);
    }
    if (!std::isfinite(item.grow)) item.grow = 0;
    if (!std::isfinite(item.shrink)) item.shrink = 0;
    item.align =
        legacy_ ? LegacySelfAlignment(legacy.align) : ResolvedFlexSelfAlignment(*box, *this);
    items.push_back(item);
  }
  // Items in order-modified document order: a stable sort keeps the document order among equal
  // values.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.order < b.order; });

  const SubpixelLength available_main = column ? definite_height : content_width;
  main_size_definite_ = !available_main.IsIndefinite();

  // --- The margins, flex base sizes and hypothetical main sizes ---
  const uint32_t mode = WritingModeOf();
  const bool ltr = IsLeftToRight();
  for (Item& item : items) {
    BoxLayoutNode* box = item.box;
    const ComputedStyle& item_style = *box->style();
    const Length(&margins)[4] = item_style.box().margins;
    const Length& start = runtime_base::LengthQuadStart(margins, mode, ltr);
    const Length& end = runtime_base::LengthQuadEnd(margins, mode, ltr);
    const Length& top = runtime_base::LengthQuadBefore(margins, mode);
    const Length& bottom = runtime_base::LengthQuadAfter(margins, mode);
    // Percentage margins resolve against the container's inline size on both axes.
    const Length& main_start = column ? top : start;
    const Length& main_end = column ? bottom : end;
    const Length& cross_start = column ? start : top;
    const Length& cross_end = column ? end : bottom;
    item.auto_main_start = main_start.IsAuto();
    item.auto_main_end = main_end.IsAuto();
    item.auto_cross_start = cross_start.IsAuto();
    item.auto_cross_end = cross_end.IsAuto();
    item.margin_main_start = runtime_base::LengthMinimumValue(main_start, content_width);
    item.margin_main_end = runtime_base::LengthMinimumValue(main_end, content_width);
    item.margin_cross_start = runtime_base::LengthMinimumValue(cross_start, content_width);
    item.margin_cross_end = runtime_base::LengthMinimumValue(cross_end, content_width);
    // A stretched item with auto cross margins is not stretched.
    if (item.align == FlexSelfAlignment::kStretch &&
        (item.auto_cross_start || item.auto_cross_end)) {
      item.align = FlexSelfAlignment::kStart;
    }

    BoxExtraData& extra = box->EnsureRareData();
    const SubpixelPair widths = PreferredWidthsOf(*box);
    if (column) {
      // A column item's width is settled first: stretched to the container's content width, or
      // fitting its content in it.
      const SubpixelLength room =
          Max0(content_width - item.margin_cross_start - item.margin_cross_end);
      const Length& width = box->StyleLogicalWidth();
      SubpixelLength used;
      if (!width.IsAuto()) {
        used = box->ResolveLogicalWidthFor(kMainSize, width, content_width, this);
      } else if (item.align == FlexSelfAlignment::kStretch && !wraps) {
        used = room;
      } else {
        used = ShrinkToFit(widths, room);
      }
      used = box->ClampLogicalWidthByMinMax(used, content_width, this);
      const SubpixelLength content = Max0(used - box->BorderAndPaddingLogicalWidth());
      if (extra.override_content_logical_width != content) {
        extra.override_content_logical_width = content;
        box->SetFlagA(LayoutNode::kNeedsSelfLayout);
      }
    }

    // The size the item takes for its content along the main axis (border box).
    auto content_main_size = [&]() -> SubpixelLength {
      if (!column) return widths.second;
      return natural_heights_.NaturalHeight(box, relayout_children);
    };
    auto definite_main_size = [&](const Length& length) -> SubpixelLength {
      if (length.IsAuto() || length.IsNone() || IsContentSizing(length)) {
        return SubpixelLength::Indefinite();
      }
      if (!column) {
        if ((length.IsPercent() || length.IsCalculated()) && content_width.IsIndefinite()) {
          return SubpixelLength::Indefinite();
        }
        return box->ResolveLogicalWidthFor(kMainSize, length, content_width, this);
      }
      if (length.IsFixed()) {
        return box->ContentLogicalHeightForBoxSizing(length.Value()) +
               box->BorderAndPaddingLogicalHeight();
      }
      if (definite_height.IsIndefinite()) return SubpixelLength::Indefinite();
      return box->ContentLogicalHeightForBoxSizing(
                 runtime_base::ResolveLength(length, definite_height).ToFloat()) +
             box->BorderAndPaddingLogicalHeight();
    };
    const SubpixelLength border_padding =
        column ? box->BorderAndPaddingLogicalHeight() : box->BorderAndPaddingLogicalWidth();
    const Length& main_size_length = column ? box->StyleLogicalHeight() : box->StyleLogicalWidth();
    const Length basis = legacy_ ? Length::Auto() : item_style.extra().flex->basis;
    SubpixelLength base = SubpixelLength::Indefinite();
    if (basis.IsAuto()) {
      base = definite_main_size(main_size_length);
    } else if (basis.IsPercent() || basis.IsCalculated()) {
      if (!available_main.IsIndefinite()) {
        base =
            std::max(border_padding,
                     (column ? box->ContentLogicalHeightForBoxSizing(
                                   runtime_base::ResolveLength(basis, available_main).ToFloat()) +
                                   border_padding
                             : box->BorderBoxLogicalWidthForBoxSizing(
                                   runtime_base::ResolveLength(basis, available_main).ToFloat())));
      }
    } else if (!IsContentSizing(basis)) {
      base = definite_main_size(basis);
    }
    if (base.IsIndefinite()) base = content_main_size();
    item.base = std::max(base, border_padding);

    // The min and max main sizes; an auto minimum of an item that does not clip is its
    // content's minimum (no larger than a definite size it asks for).
    const Length& max_length = column ? box->StyleLogicalMaxHeight() : box->StyleLogicalMaxWidth();
    const Length& min_length = column ? box->StyleLogicalMinHeight() : box->StyleLogicalMinWidth();
    item.max_main = SubpixelLength::Max();
    if (!max_length.IsNone()) {
      const SubpixelLength max = definite_main_size(max_length);
      if (!max.IsIndefinite()) item.max_main = std::max(max, border_padding);
    }
    if (min_length.IsAuto()) {
      if (legacy_ || box->ClipsOverflow()) {
        item.min_main = border_padding;
      } else {
        SubpixelLength suggestion = column ? content_main_size() : widths.first;
        const SubpixelLength specified = definite_main_size(main_size_length);
        if (!specified.IsIndefinite()) suggestion = std::min(suggestion, specified);
        item.min_main = std::min(std::max(suggestion, border_padding), item.max_main);
      }
    } else {
      const SubpixelLength min = definite_main_size(min_length);
      item.min_main = min.IsIndefinite() ? border_padding : std::max(min, border_padding);
    }
    item.hypothetical = std::max(item.min_main, std::min(item.base, item.max_main));
  }

  // --- Flex lines ---
  // An indefinite main size (an auto-height column) is the items' sizes side by side, within
  // the container's limits.
  SubpixelLength main_size = available_main;
  if (main_size.IsIndefinite()) {
    SubpixelLength sum;
    for (size_t i = 0; i < items.size(); ++i) {
      sum = sum + items[i].OuterMain(items[i].hypothetical) + (i > 0 ? main_gap : SubpixelLength());
    }
    main_size = ClampContentHeightByMinMax(sum, SubpixelLength::Indefinite());
  }
  std::vector<Line> lines;
  {
    Line line;
    SubpixelLength used;
    for (size_t i = 0; i < items.size(); ++i) {
      const SubpixelLength outer = items[i].OuterMain(items[i].hypothetical);
      if (wraps && i > line.begin && used + main_gap + outer > main_size) {
        line.end = i;
        lines.push_back(line);
        line = Line();
        line.begin = i;
        used = SubpixelLength();
      }
      used = i > line.begin ? used + main_gap + outer : outer;
    }
    line.end = items.size();
    if (line.end > line.begin || lines.empty()) lines.push_back(line);
  }

  // --- Resolving the flexible lengths of each line ---
  for (Line& line : lines) {
    const int64_t count = static_cast<int64_t>(line.end - line.begin);
    ResolveFlexibleLengths(items.data() + line.begin, line.end - line.begin, main_size,
                           TimesCount(main_gap, std::max<int64_t>(0, count - 1)));
  }

  // --- Each item laid out at its main size; its cross size follows ---
  for (Item& item : items) {
    BoxLayoutNode* box = item.box;
    BoxExtraData& extra = box->EnsureRareData();
    if (column) {
      const SubpixelLength content = Max0(item.target - box->BorderAndPaddingLogicalHeight());
      if (extra.override_content_logical_height != content) {
        extra.override_content_logical_height = content;
        box->SetFlagA(LayoutNode::kNeedsSelfLayout);
      }
    } else {
      const SubpixelLength content = Max0(item.target - box->BorderAndPaddingLogicalWidth());
      if (extra.override_content_logical_width != content) {
        extra.override_content_logical_width = content;
        box->SetFlagA(LayoutNode::kNeedsSelfLayout);
      }
    }
    if (column) {
      if (relayout_children) box->SetFlagA(LayoutNode::kNeedsSelfLayout);
      if (box->NeedsLayout()) {
        ComputeChildBlockMargins(box);
        box->Layout();
      }
      item.cross = box->LogicalWidth();
    } else {
      // Across a row the item's own height counts until stretching asks for another; an item
      // that is not stretched loses a stretched height it had.
      const bool stretches =
          item.align == FlexSelfAlignment::kStretch && box->StyleLogicalHeight().IsAuto();
      if (!stretches && !extra.override_content_logical_height.IsIndefinite()) {
        extra.override_content_logical_height = SubpixelLength::Indefinite();
        box->SetFlagA(LayoutNode::kNeedsSelfLayout);
      }
      item.cross = natural_heights_.NaturalHeight(box, relayout_children);
    }
    if (!column && item.align == FlexSelfAlignment::kBaseline) {
      int32_t baseline = box->IsBlockContainer()
                             ? static_cast<BlockContainerBox*>(box)->FirstLineBaselineOffset()
                             : -1;
      item.ascent = item.margin_cross_start +
                    (baseline >= 0 ? SubpixelLength::FromInt(baseline) : box->LogicalHeight());
    }
    if (!column && item.align == FlexSelfAlignment::kLastBaseline) {
      item.ascent = item.margin_cross_start + ItemBaselineOffset(*box, /*last=*/true);
    }
  }

  // --- The cross sizes of the lines ---
  const SubpixelLength definite_cross = column ? content_width : definite_height;
  for (Line& line : lines) {
    SubpixelLength largest;
    SubpixelLength descent;
    // The last-baseline group: the most room above and below its shared baseline.
    SubpixelLength last_ascent;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Item& item = items[i];
      if (!column && item.align == FlexSelfAlignment::kBaseline) {
        line.max_ascent = std::max(line.max_ascent, item.ascent);
        descent = std::max(descent, item.OuterCross() - item.ascent);
      } else if (!column && item.align == FlexSelfAlignment::kLastBaseline) {
        last_ascent = std::max(last_ascent, item.ascent);
        line.last_max_descent = std::max(line.last_max_descent, item.OuterCross() - item.ascent);
      } else {
        largest = std::max(largest, item.OuterCross());
      }
    }
    line.cross =
        std::max({largest, line.max_ascent + descent, last_ascent + line.last_max_descent});
  }
  if (lines.size() == 1 && !definite_cross.IsIndefinite() && !wraps) {
    lines[0].cross = definite_cross;
  }
  SubpixelLength lines_cross;
  for (size_t i = 0; i < lines.size(); ++i) {
    lines_cross = lines_cross + lines[i].cross + (i > 0 ? cross_gap : SubpixelLength());
  }
  // The container's cross size: definite, or the lines' (within its limits for a row).
  SubpixelLength cross_size = definite_cross;
  if (cross_size.IsIndefinite()) {
    cross_size = ClampContentHeightByMinMax(lines_cross, SubpixelLength::Indefinite());
  }

  // --- align-content: where the lines go across the container ---
  {
    const ContentDistribution distribution = legacy_ ? ContentDistribution{} : AlignContentOf(own);
    SubpixelLength free = cross_size - lines_cross;
    const int32_t count = static_cast<int32_t>(lines.size());
    SubpixelLength offset;
    SubpixelLength between;
    if (!wraps) {
      // A single-line container's line fills it.
      if (!definite_cross.IsIndefinite() || cross_size != lines_cross) lines[0].cross = cross_size;
      free = SubpixelLength();
    }
    if (wraps) {
      DistributeContent(distribution, free, count, /*stretch_is_default=*/true, wrap_reverse,
                        &offset, &between);
      if (distribution.IsStretch() && free > SubpixelLength() && count > 0) {
        const SubpixelLength share = SubpixelLength::FromRaw(free.Raw() / count);
        for (Line& line : lines) line.cross = line.cross + share;
      }
    }
    SubpixelLength position = offset;
    for (Line& line : lines) {
      line.position = position;
      position = position + line.cross + cross_gap + between;
    }
  }

  // --- Stretching, then alignment across each line ---
  for (Line& line : lines) {
    for (size_t i = line.begin; i < line.end; ++i) {
      Item& item = items[i];
      BoxLayoutNode* box = item.box;
      const Length& cross_length = column ? box->StyleLogicalWidth() : box->StyleLogicalHeight();
      if (item.align == FlexSelfAlignment::kStretch && cross_length.IsAuto()) {
        SubpixelLength stretched =
            Max0(line.cross - item.margin_cross_start - item.margin_cross_end);
        BoxExtraData& extra = box->EnsureRareData();
        if (column) {
          stretched = box->ClampLogicalWidthByMinMax(stretched, content_width, this);
          const SubpixelLength content = Max0(stretched - box->BorderAndPaddingLogicalWidth());
          if (extra.override_content_logical_width != content) {
            extra.override_content_logical_width = content;
            box->SetFlagA(LayoutNode::kNeedsSelfLayout);
          }
        } else {
          const SubpixelLength border_padding = box->BorderAndPaddingLogicalHeight();
          const SubpixelLength content = box->ClampContentHeightByMinMax(
              Max0(stretched - border_padding), SubpixelLength::Indefinite());
          if (extra.override_content_logical_height != content) {
            // Optimization: a box already as tall as it is stretched to lays out the same with
            // the height given, unless percentages inside it resolve against that height now;
            // only a box of another height is laid out again.
            const bool same = !box->NeedsLayout() &&
                              box->LogicalHeight() == content + border_padding &&
                              !HoldsPercentHeightBoxes(*box);
            extra.override_content_logical_height = content;
            if (!same) box->SetFlagA(LayoutNode::kNeedsSelfLayout);
          }
        }
        if (box->NeedsLayout()) {
          ComputeChildBlockMargins(box);
          box->Layout();
        }
        item.cross = column ? box->LogicalWidth() : box->LogicalHeight();
      }
      // Auto margins take the free space first.
      const SubpixelLength free = line.cross - item.OuterCross();
      SubpixelLength position;
      if (item.auto_cross_start || item.auto_cross_end) {
        if (free > SubpixelLength()) {
          if (item.auto_cross_start && item.auto_cross_end) {
            item.margin_cross_start =
                item.margin_cross_start + SubpixelLength::FromRaw(free.Raw() / 2);
            item.margin_cross_end =
                item.margin_cross_end + free - SubpixelLength::FromRaw(free.Raw() / 2);
          } else if (item.auto_cross_start) {
            item.margin_cross_start = item.margin_cross_start + free;
          } else {
            item.margin_cross_end = item.margin_cross_end + free;
          }
        }
      } else {
        switch (item.align) {
          case FlexSelfAlignment::kStretch:
          case FlexSelfAlignment::kFlexStart:
            break;
          case FlexSelfAlignment::kFlexEnd:
            position = free;
            break;
          case FlexSelfAlignment::kStart:
            position = wrap_reverse ? free : SubpixelLength();
            break;
          case FlexSelfAlignment::kEnd:
            position = wrap_reverse ? SubpixelLength() : free;
            break;
          case FlexSelfAlignment::kCenter:
            position = SubpixelLength::FromRaw(free.Raw() / 2);
            break;
          case FlexSelfAlignment::kBaseline:
            position = column ? SubpixelLength() : line.max_ascent - item.ascent;
            break;
          case FlexSelfAlignment::kLastBaseline:
            // The group's shared last baseline sits as far above the line's end as the group
            // reaches below it; across a column the end side.
            position = column ? free : line.cross - line.last_max_descent - item.ascent;
            break;
        }
      }
      item.cross_position = line.position + position + item.margin_cross_start;
    }
  }

  // --- justify-content: where the items go along each line ---
  const ContentDistribution justify =
      legacy_ ? LegacyPackDistribution(legacy.pack) : JustifyContentOf(own);
  for (Line& line : lines) {
    const int32_t count = static_cast<int32_t>(line.end - line.begin);
    SubpixelLength used;
    int32_t auto_margins = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      used = used + items[i].OuterMain(items[i].target);
      auto_margins += items[i].auto_main_start + items[i].auto_main_end;
    }
    used = used + TimesCount(main_gap, std::max(0, count - 1));
    const SubpixelLength free = main_size - used;
    SubpixelLength offset;
    SubpixelLength between;
    if (auto_margins > 0) {
      const SubpixelLength share = free > SubpixelLength()
                                       ? SubpixelLength::FromRaw(free.Raw() / auto_margins)
                                       : SubpixelLength();
      for (size_t i = line.begin; i < line.end; ++i) {
        if (items[i].auto_main_start)
          items[i].margin_main_start = items[i].margin_main_start + share;
        if (items[i].auto_main_end) items[i].margin_main_end = items[i].margin_main_end + share;
      }
    } else {
      // Physical start and end: the main-start side is the end side of a reversed row; left and
      // right are the start and end of a left-to-right row.
      DistributeContent(justify, free, count, /*stretch_is_default=*/false,
                        JustifyPhysicalFlip(justify, reversed, column, ltr), &offset, &between);
    }
    SubpixelLength position = offset;
    for (size_t i = line.begin; i < line.end; ++i) {
      Item& item = items[i];
      item.main_position = position + item.margin_main_start;
      position = position + item.OuterMain(item.target) + main_gap + between;
    }
  }

  // --- Placing the items ---
  const SubpixelLength container_main = main_size;
  const bool main_from_left = ltr != reversed;
  const bool cross_from_left = ltr != wrap_reverse;
  for (Item& item : items) {
    BoxLayoutNode* box = item.box;
    const SubpixelLength main_extent = column ? box->LogicalHeight() : box->LogicalWidth();
    const SubpixelLength cross_extent = column ? box->LogicalWidth() : box->LogicalHeight();
    if (column) {
      const SubpixelLength top =
          reversed ? container_main - item.main_position - main_extent : item.main_position;
      const SubpixelLength left =
          cross_from_left ? item.cross_position : cross_size - item.cross_position - cross_extent;
      box->SetLogicalTop(before + top);
      box->SetLogicalLeft(content_left + left);
    } else {
      const SubpixelLength left =
          main_from_left ? item.main_position : container_main - item.main_position - main_extent;
      const SubpixelLength top =
          wrap_reverse ? cross_size - item.cross_position - cross_extent : item.cross_position;
      box->SetLogicalLeft(content_left + left);
      box->SetLogicalTop(before + top);
    }
    // The margins the layout gave, in the container's terms.
    runtime_base::BoxOutsets& margins = box->geometry().margins;
    const SubpixelLength main_start = item.margin_main_start;
    const SubpixelLength main_end = item.margin_main_end;
    const SubpixelLength cross_start = item.margin_cross_start;
    const SubpixelLength cross_end = item.margin_cross_end;
    if (column) {
      runtime_base::SetOutsetsLogicalBefore(margins, mode, reversed ? main_end : main_start);
      runtime_base::SetOutsetsLogicalAfter(margins, mode, reversed ? main_start : main_end);
      runtime_base::SetOutsetsLogicalStart(margins, mode, ltr,
                                           wrap_reverse ? cross_end : cross_start);
      runtime_base::SetOutsetsLogicalEnd(margins, mode, ltr,
                                         wrap_reverse ? cross_start : cross_end);
    } else {
      runtime_base::SetOutsetsLogicalStart(margins, mode, ltr, reversed ? main_end : main_start);
      runtime_base::SetOutsetsLogicalEnd(margins, mode, ltr, reversed ? main_start : main_end);
      runtime_base::SetOutsetsLogicalBefore(margins, mode, wrap_reverse ? cross_end : cross_start);
      runtime_base::SetOutsetsLogicalAfter(margins, mode, wrap_reverse ? cross_start : cross_end);
    }
  }

  // The first baseline: the first item of the first line that has one (an item aligned by its
  // baseline wins), else none.
  if (!lines.empty() && lines.front().end > lines.front().begin) {
    const Line& first = wrap_reverse ? lines.back() : lines.front();
    const Item* chosen = nullptr;
    for (size_t i = first.begin; i < first.end && chosen == nullptr; ++i) {
      if (items[i].align == FlexSelfAlignment::kBaseline) chosen = &items[i];
    }
    if (chosen == nullptr) chosen = &items[first.begin];
    BoxLayoutNode* box = chosen->box;
    int32_t baseline = box->IsBlockContainer()
                           ? static_cast<BlockContainerBox*>(box)->FirstLineBaselineOffset()
                           : -1;
    if (baseline < 0 || column) {
      // Synthesized from the item's border box.
      baseline = column ? -1 : box->LogicalHeight().Raw() / 64;
    }
    if (baseline >= 0)
      first_baseline_ = (box->LogicalTop() + SubpixelLength::FromInt(baseline)).Raw() / 64;
  }

  // Items that went drop their cached heights.
  std::vector<BoxLayoutNode*> live;
  live.reserve(items.size());
  for (const Item& item : items) live.push_back(item.box);
  natural_heights_.Trim(live);

  const SubpixelLength content_height = column ? container_main : cross_size;
  // Out-of-flow children sit where they would as the container's sole item: along the main
  // axis by justify-content, across it by their align-self, in the content box.
  for (BoxLayoutNode* box : out_of_flow) {
    // The main-axis side from the main-start side, as the content distribution gives it for one
    // item two pixels short of the line.
    SubpixelLength offset;
    SubpixelLength between;
    DistributeContent(justify, SubpixelLength::FromInt(2), 1, /*stretch_is_default=*/false,
                      JustifyPhysicalFlip(justify, reversed, column, ltr), &offset, &between);
    const uint8_t main_side = static_cast<uint8_t>(std::clamp(offset.Round(), 0, 2));
    uint8_t cross_side = 0;
    if (box->style() != nullptr) {
      switch (legacy_ ? LegacySelfAlignment(legacy.align)
                      : ResolvedFlexSelfAlignment(*box, *this)) {
        case FlexSelfAlignment::kFlexEnd:
        case FlexSelfAlignment::kLastBaseline:
          cross_side = 2;
          break;
        case FlexSelfAlignment::kStart:
          cross_side = wrap_reverse ? 2 : 0;
          break;
        case FlexSelfAlignment::kEnd:
          cross_side = wrap_reverse ? 0 : 2;
          break;
        case FlexSelfAlignment::kCenter:
          cross_side = 1;
          break;
        case FlexSelfAlignment::kStretch:
        case FlexSelfAlignment::kFlexStart:
        case FlexSelfAlignment::kBaseline:
          break;
      }
    }
    auto flipped = [](bool flip, uint8_t side) {
      return flip ? static_cast<uint8_t>(2 - side) : side;
    };
    const uint8_t x =
        column ? flipped(!cross_from_left, cross_side) : flipped(!main_from_left, main_side);
    const uint8_t y = column ? flipped(reversed, main_side) : flipped(wrap_reverse, cross_side);
    RegisterAlignedOutOfFlowChild(box, {{content_left, before}, {content_width, content_height}}, x,
                                  y);
  }
  SetLogicalHeight(before + content_height + after);
}

}  // namespace engine
