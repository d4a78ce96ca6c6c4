#include "engine/layout/column_flow_box.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"

namespace engine {
namespace {

// Column flags of the style (bit 0 width auto, bit 1 count auto, bit 2 gap normal).
constexpr uint32_t kWidthAuto = 1;
constexpr uint32_t kCountAuto = 2;
constexpr uint32_t kGapNormal = 4;

// Trial column heights at most, past the first measuring pass: each halves the range of whole
// pixel heights searched, so this covers any height a layout can reach.
constexpr int32_t kMaxBalancingPasses = 24;

// Columns shown at most: what the strip holds beyond them shows in the last one (every column
// paints the whole strip through its piece, so their number bounds the painting work).
constexpr int32_t kMaxShownColumns = 1000;

int64_t Raw(SubpixelLength length) { return length.Raw(); }

SubpixelLength FromRaw(int64_t raw) {
  raw = std::clamp<int64_t>(raw, 0, INT32_MAX);
  return SubpixelLength::FromRaw(static_cast<int32_t>(raw));
}

// Marks every box of `root`'s subtree for layout: the content is laid out again whole at another
// column height.
void MarkSubtreeForLayout(LayoutNode* root) {
  std::vector<LayoutNode*> pending{root};
  while (!pending.empty()) {
    LayoutNode* node = pending.back();
    pending.pop_back();
    if (node->IsBox()) node->SetFlagA(LayoutNode::kNeedsSelfLayout);
    for (LayoutNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
      pending.push_back(child);
    }
  }
}

}  // namespace

UsedColumns ComputeUsedColumns(const ComputedStyle& style, SubpixelLength available) {
  const runtime_base::ColumnData& columns = *style.extra().columns;
  UsedColumns used;
  const int64_t room = std::max<int64_t>(0, Raw(available));
  // A normal gap is 1em; a percentage one resolves against the content width.
  int64_t gap = 0;
  if ((columns.flags & kGapNormal) != 0) {
    gap = Raw(SubpixelLength::FromFloat(style.FontSize()));
  } else if (columns.gap_percent >= 0) {
    gap = Raw(SubpixelLength::FromFloat(static_cast<float>(room) / 64 * columns.gap_percent / 100));
  } else {
    gap = Raw(SubpixelLength::FromFloat(columns.gap));
  }
  gap = std::max<int64_t>(0, gap);
  const bool width_auto = (columns.flags & kWidthAuto) != 0;
  const bool count_auto = (columns.flags & kCountAuto) != 0;
  int64_t count = 1;
  int64_t width = room;
  if (width_auto && !count_auto) {
    count = std::max<int64_t>(1, columns.count);
    width = std::max<int64_t>(0, (room - (count - 1) * gap) / count);
  } else if (!width_auto) {
    const int64_t wanted = std::max<int64_t>(1, Raw(SubpixelLength::FromFloat(columns.width)));
    int64_t fitting = std::max<int64_t>(1, (room + gap) / (wanted + gap));
    if (!count_auto) fitting = std::min<int64_t>(fitting, std::max<int64_t>(1, columns.count));
    count = fitting;
    width = std::max<int64_t>(0, (room + gap) / count - gap);
  }
  used.count = static_cast<int32_t>(std::min<int64_t>(count, 65535));
  used.width = FromRaw(width);
  used.gap = FromRaw(gap);
  return used;
}

ComputedStyle* AnonymousStyleWithDisplay(const ComputedStyle& parent_style, uint32_t display) {
  ComputedStyle* style = CreateInheritingStyle(parent_style);
  // The one non-inherited field an anonymous box takes from its parent (second word bits 3-5).
  style->SetBits(1, 3, 3, parent_style.Bits(1, 3, 3));
  SetDisplayKind(style, display);
  return style;
}

bool ColumnRuleEquivalent(const ComputedStyle& a, const ComputedStyle& b) {
  const runtime_base::ColumnData& x = *a.extra().columns;
  const runtime_base::ColumnData& y = *b.extra().columns;
  const uint32_t x_color = x.rule.IsCurrentColor() ? a.font().color : x.rule_color;
  const uint32_t y_color = y.rule.IsCurrentColor() ? b.font().color : y.rule_color;
  return x.rule.LineStyle() == y.rule.LineStyle() && x.rule.UsedWidth() == y.rule.UsedWidth() &&
         x_color == y_color;
}

ColumnFlowBox* EnclosingColumnFlow(const LayoutNode& node) {
  LayoutNode* flow = node.EnclosingFragmentationFlow();
  if (flow == nullptr || flow->IsPagedFlow()) return nullptr;
  return static_cast<ColumnFlowBox*>(flow);
}

ColumnFlowBox* ColumnFlowBox::Create(Document* document, const ComputedStyle& container_style) {
  auto* flow = new ColumnFlowBox();
  flow->SetAnonymousDocument(document);
  ComputedStyle* style = AnonymousStyleWithDisplay(container_style, kDisplayBlock);
  flow->SetStyle(style);
  ComputedStyle::Release(style);
  return flow;
}

BlockFlowBox* ColumnFlowBox::Container() const {
  LayoutNode* parent = Parent();
  return parent != nullptr && parent->IsBlockFlow() ? static_cast<BlockFlowBox*>(parent) : nullptr;
}

// --- Columns as shown ---

SubpixelPoint ColumnFlowBox::ColumnFlowTranslatePoint(SubpixelPoint point) const {
  return point + ColumnOffsetAt(point);
}

SubpixelPoint ColumnFlowBox::ColumnOffsetAt(SubpixelPoint point) const {
  if (column_height_ <= SubpixelLength()) return {};
  const int64_t column =
      std::clamp<int32_t>(FragmentainerAtBlockOffset(point.y()), 0, shown_columns_ - 1);
  const int64_t step = Raw(used_.width) + Raw(used_.gap);
  const int64_t dx = column * step;
  const int64_t dy = -column * Raw(column_height_);
  return SubpixelPoint{
      SubpixelLength::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX))),
      SubpixelLength::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)))};
}

SubpixelPoint ColumnFlowBox::ShownPointToStrip(SubpixelPoint point) const {
  if (column_height_ <= SubpixelLength()) return point;
  const int64_t step = std::max<int64_t>(1, Raw(used_.width) + Raw(used_.gap));
  // A point in a gap belongs to the column on its side of the gap's middle.
  const int64_t x = Raw(point.x()) + Raw(used_.gap) / 2;
  const int64_t column = std::clamp<int64_t>(x / step, 0, shown_columns_ - 1);
  const int64_t y = std::clamp<int64_t>(Raw(point.y()), 0, Raw(column_height_) - 1);
  return SubpixelPoint{
      SubpixelLength::FromRaw(static_cast<int32_t>(Raw(point.x()) - column * step)),
      SubpixelLength::FromRaw(
          static_cast<int32_t>(std::min<int64_t>(INT32_MAX, y + column * Raw(column_height_))))};
}

AffinityPosition ColumnFlowBox::PositionForPoint(SubpixelPoint point) const {
  return BlockFlowBox::PositionForPoint(ShownPointToStrip(point));
}

void ColumnFlowBox::CollectColumnPieces(std::vector<ColumnPiece>* pieces) const {
  if (column_height_ <= SubpixelLength()) {
    // Not cut into columns (nothing laid out in them yet): the strip shows as it stands.
    pieces->push_back({SubpixelRect{{}, FrameRect().size}, {}});
    return;
  }
  const int64_t half_gap = Raw(used_.gap) / 2;
  for (int32_t i = 0; i < shown_columns_; ++i) {
    const SubpixelLength top = FromRaw(int64_t{i} * Raw(column_height_));
    // A column shows what reaches into half of the gaps beside it; the first also what reaches
    // above the strip, the last what reaches below its end.
    const int64_t left = -half_gap;
    const int64_t right = Raw(used_.width) + (Raw(used_.gap) - half_gap);
    int64_t from = Raw(top);
    int64_t to = from + Raw(column_height_);
    if (i == 0) from -= Raw(column_height_);
    if (i == shown_columns_ - 1) to = std::max(to, Raw(strip_extent_)) + Raw(column_height_);
    SubpixelRect content{SubpixelPoint{SubpixelLength::FromRaw(static_cast<int32_t>(left)),
                                       SubpixelLength::FromRaw(static_cast<int32_t>(
                                           std::clamp<int64_t>(from, INT32_MIN, INT32_MAX)))},
                         SubpixelPoint{FromRaw(right - left), FromRaw(to - from)}};
    pieces->push_back({content, ColumnOffsetAt(SubpixelPoint{SubpixelLength(), top})});
  }
}

void ColumnFlowBox::CollectColumnRules(std::vector<ColumnRuleLine>* rules) const {
  const BlockFlowBox* container = Container();
  if (container == nullptr || container->style() == nullptr) return;
  const ComputedStyle& style = *container->style();
  const runtime_base::ColumnData& columns = *style.extra().columns;
  const float width = columns.rule.UsedWidth();
  if (width <= 0 || column_height_ <= SubpixelLength() || shown_columns_ < 2) return;
  const uint32_t color = columns.rule.IsCurrentColor() ? style.font().color : columns.rule_color;
  const SubpixelLength rule_width = SubpixelLength::FromFloat(width);
  const int64_t step = Raw(used_.width) + Raw(used_.gap);
  for (int32_t i = 1; i < shown_columns_; ++i) {
    // In the middle of the gap before column i.
    const int64_t middle = int64_t{i} * step - Raw(used_.gap) / 2;
    const int64_t left = middle - Raw(rule_width) / 2;
    rules->push_back({SubpixelRect{SubpixelPoint{SubpixelLength::FromRaw(static_cast<int32_t>(
                                                     std::clamp<int64_t>(left, 0, INT32_MAX))),
                                                 SubpixelLength()},
                                   SubpixelPoint{rule_width, column_height_}},
                      color, columns.rule.LineStyle()});
  }
}

// --- Fragmentainers ---

int32_t ColumnFlowBox::FragmentainerAtBlockOffset(SubpixelLength offset) const {
  if (column_height_ <= SubpixelLength()) return -1;
  const int64_t at = std::max<int64_t>(0, Raw(offset));
  return static_cast<int32_t>(std::min<int64_t>(at / Raw(column_height_), INT32_MAX));
}

SubpixelLength ColumnFlowBox::FragmentainerPageLogicalHeight(int32_t column) const {
  return column < 0 ? SubpixelLength() : column_height_;
}

SubpixelLength ColumnFlowBox::FragmentainerRemainingLogicalHeight(SubpixelLength offset,
                                                                  bool boundary_on_latter) const {
  const int32_t column = FragmentainerAtBlockOffset(offset);
  if (column < 0) return SubpixelLength();
  const int64_t height = Raw(column_height_);
  int64_t rest = height - (std::max<int64_t>(0, Raw(offset)) % height);
  if (!boundary_on_latter) rest %= height;
  return FromRaw(rest);
}

SubpixelLength ColumnFlowBox::NextFitOffsetForUnbreakable(SubpixelLength offset,
                                                          SubpixelLength height) const {
  // Every column has the one height: content that does not fit where it starts fits in the next
  // column when it fits in a column at all, and nowhere further on otherwise.
  const int32_t column = FragmentainerAtBlockOffset(offset);
  if (column < 0 || height > column_height_) return offset;
  if (FragmentainerRemainingLogicalHeight(offset, true) >= height) return offset;
  return FromRaw(int64_t{column + 1} * Raw(column_height_));
}

void ColumnFlowBox::NotifyColumnFlowContentLaidOut(SubpixelLength offset) {
  content_extent_ = std::max(content_extent_, offset);
}

void ColumnFlowBox::AfterColumnRuleStyleChange() {
  // The rules are the column flow's to paint: it paints whole again (reason: a style change).
  RequestPaintInvalidationWithoutGeometryChange(1);
}

// --- Layout ---

void ColumnFlowBox::UpdateLogicalWidth() {
  const BlockFlowBox* container = Container();
  if (container == nullptr || container->style() == nullptr) {
    BlockFlowBox::UpdateLogicalWidth();
    return;
  }
  SetLogicalWidth(used_.width);
  SetLogicalLeft(container->BorderStart() + container->PaddingStart());
}

void ColumnFlowBox::ComputeBoxOverflow(SubpixelLength client_logical_bottom,
                                       bool recompute_floats) {
  BlockFlowBox::ComputeBoxOverflow(client_logical_bottom, recompute_floats);
  if (column_height_ <= SubpixelLength()) return;
  // The strip's own overflow lies in strip space; what the columns show reaches over the
  // columns' extent (and what hangs out of the last column, shown as laid out).
  ClearScrollableOverflow();
  ClearInkOverflow();
  const int64_t step = Raw(used_.width) + Raw(used_.gap);
  const SubpixelRect shown{
      SubpixelPoint{},
      SubpixelPoint{FromRaw(int64_t{shown_columns_} * step - Raw(used_.gap)), column_height_}};
  AddScrollableOverflow(shown);
  AddContentsInkOverflow(shown);
}

void ColumnFlowBox::LayOutStripAgain() {
  MarkSubtreeForLayout(this);
  content_extent_ = SubpixelLength();
  Layout();
}

void ColumnFlowBox::LayOutColumnFlowColumns(bool relayout_children) {
  BlockFlowBox* container = Container();
  if (container == nullptr || container->style() == nullptr) return;
  const ComputedStyle& style = *container->style();
  const UsedColumns used = ComputeUsedColumns(style, container->ContentLogicalWidth());
  const SubpixelLength old_height = column_height_;
  const bool width_changed = used.width != used_.width || used.count != used_.count;
  used_ = used;
  if (relayout_children || width_changed) SetFlagA(kNeedsSelfLayout);
  // The container's definite height is the column height; an auto one is balanced, below the
  // container's max height when it has one.
  const SubpixelLength indefinite = SubpixelLength::Indefinite();
  const SubpixelLength definite =
      container->ContentHeightForLength(kMainSize, container->StyleLogicalHeight(), indefinite);
  SubpixelLength limit = definite;
  if (limit.IsIndefinite()) {
    const Length& max = container->StyleLogicalMaxHeight();
    if (!max.IsNone()) limit = container->ContentHeightForLength(kMaxSize, max, indefinite);
  }
  const bool fill_auto = (style.extra().columns->flags & 8) != 0;
  SubpixelLength height;
  if (!definite.IsIndefinite() && (fill_auto || definite == SubpixelLength())) {
    height = definite;
    column_height_ = height;
    LayOutStripAgain();
  } else {
    // Measured in one column first: the content's whole height shared among the columns is the
    // least height that could hold it, the whole height one that surely does. The least whole
    // pixel height between them at which the content fits in the used count is searched by
    // halving (breaks, kept lines and unbreakable boxes make the content grow as the columns
    // shrink, never the other way).
    column_height_ = SubpixelLength();
    LayOutStripAgain();
    const int64_t whole = std::max(Raw(LogicalHeight()), Raw(content_extent_));
    int64_t low = (whole + int64_t{used_.count} * 64 - 1) / (int64_t{used_.count} * 64);
    int64_t high = (whole + 63) / 64;
    if (!limit.IsIndefinite()) {
      high = std::min<int64_t>(high, Raw(limit) / 64);
      low = std::min(low, high);
    }
    int64_t trial = high * 64;
    for (int32_t pass = 0; low < high && pass < kMaxBalancingPasses; ++pass) {
      const int64_t middle = low + (high - low) / 2;
      column_height_ = FromRaw(middle * 64);
      LayOutStripAgain();
      const int64_t reached = std::max(Raw(LogicalHeight()), Raw(content_extent_));
      if (reached <= middle * 64 * used_.count) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    trial = high * 64;
    // A limit that is not a whole pixel is the height itself when the content reaches it.
    if (!limit.IsIndefinite() && high * 64 >= Raw(limit)) trial = Raw(limit);
    height = trial > 0 ? FromRaw(trial) : SubpixelLength();
    if (column_height_ != height) {
      column_height_ = height;
      LayOutStripAgain();
    }
  }
  const int64_t reached = std::max(Raw(LogicalHeight()), Raw(content_extent_));
  shown_columns_ = 1;
  if (column_height_ > SubpixelLength()) {
    const int64_t columns = (reached + Raw(column_height_) - 1) / Raw(column_height_);
    shown_columns_ = static_cast<int32_t>(std::clamp<int64_t>(columns, 1, kMaxShownColumns));
  }
  strip_extent_ = FromRaw(reached);
  column_heights_changed_ = old_height != column_height_;
  // The strip stands in its container as high as one column; its overflow is what the columns
  // show.
  if (column_height_ > SubpixelLength()) {
    SetLogicalHeight(column_height_);
    ComputeBoxOverflow(column_height_, false);
  }
}

}  // namespace engine
