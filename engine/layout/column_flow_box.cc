#include "engine/layout/column_flow_box.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {
namespace {

// Column flags of the style (bit 0 width auto, bit 1 count auto, bit 2 gap normal, bit 4 the
// box spans all columns).
constexpr uint32_t kWidthAuto = 1;
constexpr uint32_t kCountAuto = 2;
constexpr uint32_t kGapNormal = 4;
constexpr uint32_t kSpanAll = 16;

// How far a spanner's piece reaches beside the container: anything it paints there shows.
constexpr int64_t kSpannerReach = int64_t{1000000} * 64;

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

runtime_base::SubpixelPair ColumnContainerIntrinsicWidths(const ComputedStyle& style,
                                                          runtime_base::SubpixelPair content) {
  const runtime_base::ColumnData& columns = *style.extra().columns;
  int64_t gap = 0;
  if ((columns.flags & kGapNormal) != 0) {
    gap = Raw(SubpixelLength::FromFloat(style.FontSize()));
  } else if (columns.gap_percent < 0) {
    gap = Raw(SubpixelLength::FromFloat(columns.gap));
  }
  gap = std::max<int64_t>(0, gap);
  const bool width_auto = (columns.flags & kWidthAuto) != 0;
  const bool count_auto = (columns.flags & kCountAuto) != 0;
  const int64_t count = count_auto ? 1 : std::clamp<int64_t>(columns.count, 1, kMaxShownColumns);
  const int64_t gaps = (count - 1) * gap;
  int64_t min = std::max<int64_t>(0, Raw(content.first));
  int64_t column = 0;
  if (width_auto) {
    min = min * count + gaps;
  } else {
    column = std::max<int64_t>(1, Raw(SubpixelLength::FromFloat(columns.width)));
    min = std::min(min, column);
  }
  const int64_t widest = std::max<int64_t>(Raw(content.second), column);
  const int64_t max = std::max(min, widest * count + gaps);
  return {FromRaw(min), FromRaw(max)};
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

bool BoxLayoutNode::IsColumnSpanAll() const {
  if (style() == nullptr || (style()->extra().columns->flags & kSpanAll) == 0) return false;
  if (IsFloating() || IsOutOfFlowPositioned()) return false;
  const LayoutNode* parent = Parent();
  return parent != nullptr && parent->IsFragmentationFlow() && !parent->IsPagedFlow() &&
         parent->StartsFragmentationContext();
}

void SkipColumnSpanner(ColumnFlowBox* flow, BoxLayoutNode* spanner, SubpixelLength offset) {
  if (flow == nullptr || spanner == nullptr) return;
  flow->SkipSpannerAt(offset);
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

// --- Segments ---

const ColumnFlowBox::Segment& ColumnFlowBox::SegmentAt(int64_t at) const {
  static const Segment kWhole;
  if (segments_.empty()) return kWhole;
  size_t index = 0;
  while (index + 1 < segments_.size() && segments_[index + 1].start <= at) ++index;
  return segments_[index];
}

const ColumnFlowBox::Segment& ColumnFlowBox::SegmentShownAt(int64_t y) const {
  static const Segment kWhole;
  if (segments_.empty()) return kWhole;
  size_t index = 0;
  while (index + 1 < segments_.size() && segments_[index + 1].shown_top <= y) ++index;
  return segments_[index];
}

void ColumnFlowBox::BeginColumnSet(int64_t start) {
  int32_t sets = 0;
  int32_t first_column = 0;
  for (const Segment& segment : segments_) {
    if (segment.spanner) continue;
    ++sets;
    first_column += segment.columns;
  }
  Segment set;
  set.start = start;
  set.first_column = first_column;
  set.height = static_cast<size_t>(sets) < set_heights_.size() ? set_heights_[sets] : 0;
  segments_.push_back(set);
}

void ColumnFlowBox::SkipSpannerAt(SubpixelLength offset) {
  if (segments_.empty() || segments_.back().spanner) return;
  Segment& set = segments_.back();
  set.end = std::max(set.start, Raw(offset));
  if (set.height > 0) {
    const int64_t columns = (set.end - set.start + set.height - 1) / set.height;
    set.columns = static_cast<int32_t>(std::clamp<int64_t>(columns, 1, kMaxShownColumns));
  }
  Segment spanner;
  spanner.start = set.end;
  spanner.spanner = true;
  segments_.push_back(spanner);
}

void ColumnFlowBox::EndColumnSpanner(SubpixelLength offset) {
  if (segments_.empty() || !segments_.back().spanner) return;
  Segment& spanner = segments_.back();
  spanner.end = std::max(spanner.start, Raw(offset));
  BeginColumnSet(spanner.end);
}

int64_t ColumnFlowBox::PlaceSegments(int64_t reached) {
  int64_t shown = 0;
  int32_t first_column = 0;
  for (size_t i = 0; i < segments_.size(); ++i) {
    Segment& segment = segments_[i];
    if (i + 1 == segments_.size()) segment.end = std::max(segment.start, reached);
    segment.shown_top = shown;
    segment.first_column = first_column;
    const int64_t extent = segment.end - segment.start;
    if (segment.spanner || segment.height <= 0) {
      segment.columns = 1;
      shown += extent;
    } else {
      const int64_t columns = (extent + segment.height - 1) / segment.height;
      segment.columns = static_cast<int32_t>(std::clamp<int64_t>(columns, 1, kMaxShownColumns));
      shown += segment.height;
    }
    if (!segment.spanner) first_column += segment.columns;
  }
  return shown;
}

int32_t ColumnFlowBox::ColumnSetCount() const {
  int32_t sets = 0;
  for (const Segment& segment : segments_) sets += segment.spanner ? 0 : 1;
  return sets;
}

int64_t ColumnFlowBox::ColumnSetExtent(int32_t index) const {
  for (const Segment& segment : segments_) {
    if (segment.spanner) continue;
    if (index-- == 0) return segment.end - segment.start;
  }
  return 0;
}

// --- Columns as shown ---

SubpixelPoint ColumnFlowBox::ColumnFlowTranslatePoint(SubpixelPoint point) const {
  return point + ColumnOffsetAt(point);
}

SubpixelPoint ColumnFlowBox::PointToAxes(SubpixelPoint point) const {
  if (IsHorizontal()) return point;
  if (WritingModeOf() != runtime_base::kVerticalRightToLeftWritingMode) {
    return {point.y(), point.x()};
  }
  // Mirrored, a point stands for the unit left of the mirror image of its place, so that a
  // box's top-left corner falls in the column the box starts in, not the one after it.
  return {point.y(), FrameRect().width() - point.x() - SubpixelLength::FromRaw(1)};
}

SubpixelPoint ColumnFlowBox::PointFromAxes(SubpixelPoint point) const {
  if (IsHorizontal()) return point;
  if (WritingModeOf() != runtime_base::kVerticalRightToLeftWritingMode) {
    return {point.y(), point.x()};
  }
  return {FrameRect().width() - point.y() - SubpixelLength::FromRaw(1), point.x()};
}

SubpixelPoint ColumnFlowBox::OffsetFromAxes(SubpixelPoint offset) const {
  if (IsHorizontal()) return offset;
  const bool from_right = WritingModeOf() == runtime_base::kVerticalRightToLeftWritingMode;
  return {from_right ? SubpixelLength() - offset.y() : offset.y(), offset.x()};
}

runtime_base::SubpixelRect ColumnFlowBox::RectFromAxes(
    const runtime_base::SubpixelRect& rect) const {
  if (IsHorizontal()) return rect;
  const runtime_base::SubpixelRect turned{{rect.y(), rect.x()}, {rect.height(), rect.width()}};
  return runtime_base::FlipForVerticalRl(*this, turned);
}

SubpixelPoint ColumnFlowBox::ColumnOffsetAt(SubpixelPoint point) const {
  return OffsetFromAxes(ColumnOffsetAlongAxes(PointToAxes(point)));
}

SubpixelPoint ColumnFlowBox::ColumnOffsetAlongAxes(SubpixelPoint point) const {
  if (column_height_ <= SubpixelLength()) return {};
  const Segment& segment = SegmentAt(Raw(point.y()));
  int64_t column = 0;
  if (!segment.spanner && segment.height > 0) {
    column = std::clamp<int64_t>((Raw(point.y()) - segment.start) / segment.height, 0,
                                 segment.columns - 1);
  }
  const int64_t step = Raw(used_.width) + Raw(used_.gap);
  const int64_t dx = column * step;
  const int64_t dy = segment.shown_top - segment.start - column * segment.height;
  return SubpixelPoint{
      SubpixelLength::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX))),
      SubpixelLength::FromRaw(static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)))};
}

SubpixelPoint ColumnFlowBox::ShownPointToStrip(SubpixelPoint point) const {
  if (column_height_ <= SubpixelLength()) return point;
  return PointFromAxes(ShownPointToStripAlongAxes(PointToAxes(point)));
}

SubpixelPoint ColumnFlowBox::ShownPointToStripAlongAxes(SubpixelPoint point) const {
  const Segment& segment = SegmentShownAt(Raw(point.y()));
  if (segment.spanner || segment.height <= 0) {
    const int64_t y = Raw(point.y()) - segment.shown_top + segment.start;
    return SubpixelPoint{point.x(), SubpixelLength::FromRaw(static_cast<int32_t>(
                                        std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)))};
  }
  const int64_t step = std::max<int64_t>(1, Raw(used_.width) + Raw(used_.gap));
  // A point in a gap belongs to the column on its side of the gap's middle.
  const int64_t x = Raw(point.x()) + Raw(used_.gap) / 2;
  const int64_t column = std::clamp<int64_t>(x / step, 0, segment.columns - 1);
  const int64_t y = std::clamp<int64_t>(Raw(point.y()) - segment.shown_top, 0, segment.height - 1);
  return SubpixelPoint{
      SubpixelLength::FromRaw(static_cast<int32_t>(Raw(point.x()) - column * step)),
      SubpixelLength::FromRaw(static_cast<int32_t>(
          std::min<int64_t>(INT32_MAX, segment.start + y + column * segment.height)))};
}

AffinityPosition ColumnFlowBox::PositionForPoint(SubpixelPoint point) const {
  return BlockFlowBox::PositionForPoint(ShownPointToStrip(point));
}

void ColumnFlowBox::CollectColumnPieces(std::vector<ColumnPiece>* pieces) const {
  if (column_height_ <= SubpixelLength() || segments_.empty()) {
    // Not cut into columns (nothing laid out in them yet): the strip shows as it stands.
    pieces->push_back({SubpixelRect{{}, FrameRect().size}, {}});
    return;
  }
  const int64_t half_gap = Raw(used_.gap) / 2;
  const int64_t step = Raw(used_.width) + Raw(used_.gap);
  auto clamp32 = [](int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  };
  for (size_t index = 0; index < segments_.size(); ++index) {
    const Segment& segment = segments_[index];
    const bool first = index == 0;
    const bool last = index + 1 == segments_.size();
    // What reaches above the first segment or below the last shows with it.
    const int64_t reach = std::max<int64_t>(segment.height, Raw(column_height_));
    if (segment.spanner || segment.height <= 0) {
      // Shown as laid out, across the container and beside it.
      int64_t from = segment.start - (first ? reach : 0);
      int64_t to = segment.end + (last ? reach : 0);
      SubpixelRect content{SubpixelPoint{SubpixelLength::FromRaw(clamp32(-kSpannerReach)),
                                         SubpixelLength::FromRaw(clamp32(from))},
                           SubpixelPoint{FromRaw(2 * kSpannerReach), FromRaw(to - from)}};
      pieces->push_back({RectFromAxes(content),
                         OffsetFromAxes(SubpixelPoint{
                             SubpixelLength(), SubpixelLength::FromRaw(
                                                   clamp32(segment.shown_top - segment.start))})});
      continue;
    }
    for (int32_t i = 0; i < segment.columns; ++i) {
      const int64_t top = segment.start + int64_t{i} * segment.height;
      // A column shows what reaches into half of the gaps beside it; the first also what
      // reaches above the strip, the last of a set what its set holds beyond its columns.
      const int64_t left = -half_gap;
      const int64_t right = Raw(used_.width) + (Raw(used_.gap) - half_gap);
      int64_t from = top;
      int64_t to = from + segment.height;
      if (first && i == 0) from -= segment.height;
      if (i == segment.columns - 1) {
        to = std::max(to, segment.end);
        if (last) to += segment.height;
      }
      SubpixelRect content{SubpixelPoint{SubpixelLength::FromRaw(clamp32(left)),
                                         SubpixelLength::FromRaw(clamp32(from))},
                           SubpixelPoint{FromRaw(right - left), FromRaw(to - from)}};
      pieces->push_back(
          {RectFromAxes(content), OffsetFromAxes(SubpixelPoint{
                                      SubpixelLength::FromRaw(clamp32(int64_t{i} * step)),
                                      SubpixelLength::FromRaw(clamp32(segment.shown_top - top))})});
    }
  }
}

void ColumnFlowBox::CollectColumnRules(std::vector<ColumnRuleLine>* rules) const {
  const BlockFlowBox* container = Container();
  if (container == nullptr || container->style() == nullptr) return;
  const ComputedStyle& style = *container->style();
  const runtime_base::ColumnData& columns = *style.extra().columns;
  const float width = columns.rule.UsedWidth();
  if (width <= 0 || column_height_ <= SubpixelLength()) return;
  const uint32_t color = columns.rule.IsCurrentColor() ? style.font().color : columns.rule_color;
  const SubpixelLength rule_width = SubpixelLength::FromFloat(width);
  const int64_t step = Raw(used_.width) + Raw(used_.gap);
  for (const Segment& segment : segments_) {
    if (segment.spanner || segment.height <= 0) continue;
    for (int32_t i = 1; i < segment.columns; ++i) {
      // In the middle of the gap before column i.
      const int64_t middle = int64_t{i} * step - Raw(used_.gap) / 2;
      const int64_t left = middle - Raw(rule_width) / 2;
      rules->push_back(
          {RectFromAxes(SubpixelRect{SubpixelPoint{SubpixelLength::FromRaw(static_cast<int32_t>(
                                                       std::clamp<int64_t>(left, 0, INT32_MAX))),
                                                   FromRaw(segment.shown_top)},
                                     SubpixelPoint{rule_width, FromRaw(segment.height)}}),
           color, columns.rule.LineStyle()});
    }
  }
}

// --- Fragmentainers ---

int32_t ColumnFlowBox::FragmentainerAtBlockOffset(SubpixelLength offset) const {
  if (column_height_ <= SubpixelLength()) return -1;
  const Segment& segment = SegmentAt(Raw(offset));
  if (segment.spanner || segment.height <= 0) return -1;
  const int64_t at = std::max<int64_t>(0, Raw(offset) - segment.start);
  return static_cast<int32_t>(
      std::min<int64_t>(segment.first_column + at / segment.height, INT32_MAX));
}

SubpixelLength ColumnFlowBox::FragmentainerPageLogicalHeight(int32_t column) const {
  if (column < 0) return SubpixelLength();
  const Segment* found = nullptr;
  for (const Segment& segment : segments_) {
    if (!segment.spanner && segment.height > 0 && segment.first_column <= column) found = &segment;
  }
  return found != nullptr ? FromRaw(found->height) : column_height_;
}

SubpixelLength ColumnFlowBox::FragmentainerRemainingLogicalHeight(SubpixelLength offset,
                                                                  bool boundary_on_latter) const {
  if (FragmentainerAtBlockOffset(offset) < 0) return SubpixelLength();
  const Segment& segment = SegmentAt(Raw(offset));
  const int64_t height = segment.height;
  int64_t rest = height - (std::max<int64_t>(0, Raw(offset) - segment.start) % height);
  if (!boundary_on_latter) rest %= height;
  return FromRaw(rest);
}

SubpixelLength ColumnFlowBox::NextFitOffsetForUnbreakable(SubpixelLength offset,
                                                          SubpixelLength height) const {
  // Every column of a set has the one height: content that does not fit where it starts fits
  // in the next column when it fits in a column at all, and nowhere further on otherwise.
  if (FragmentainerAtBlockOffset(offset) < 0) return offset;
  const Segment& segment = SegmentAt(Raw(offset));
  if (Raw(height) > segment.height) return offset;
  if (FragmentainerRemainingLogicalHeight(offset, true) >= height) return offset;
  const int64_t local = std::max<int64_t>(0, Raw(offset) - segment.start) / segment.height;
  return FromRaw(segment.start + (local + 1) * segment.height);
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
  int64_t width = 0;
  for (const Segment& segment : segments_) {
    if (segment.spanner) {
      const BlockFlowBox* container = Container();
      if (container != nullptr) width = std::max(width, Raw(container->ContentLogicalWidth()));
    } else {
      width = std::max(width, int64_t{segment.columns} * step - Raw(used_.gap));
    }
  }
  const SubpixelRect shown =
      RectFromAxes(SubpixelRect{SubpixelPoint{}, SubpixelPoint{FromRaw(width), LogicalHeight()}});
  AddScrollableOverflow(shown);
  AddContentsInkOverflow(shown);
}

void ColumnFlowBox::LayOutStripAgain() {
  MarkSubtreeForLayout(this);
  content_extent_ = SubpixelLength();
  int64_t tallest = 0;
  for (int64_t height : set_heights_) tallest = std::max(tallest, height);
  column_height_ = FromRaw(tallest);
  segments_.clear();
  BeginColumnSet(0);
  Layout();
  PlaceSegments(std::max(Raw(LogicalHeight()), Raw(content_extent_)));
}

int64_t ColumnFlowBox::BalanceColumnSet(int32_t index, int64_t limit) {
  // Measured in one column first (the sets from this one on not cut): the set's whole height
  // shared among the columns is the least height that could hold it, the whole height one that
  // surely does. The least whole pixel height between them at which the set fits in the used
  // count is searched by halving (breaks, kept lines and unbreakable boxes make the content grow
  // as the columns shrink, never the other way).
  set_heights_.resize(static_cast<size_t>(index) + 1);
  set_heights_[index] = 0;
  LayOutStripAgain();
  const int64_t whole = ColumnSetExtent(index);
  int64_t low = (whole + int64_t{used_.count} * 64 - 1) / (int64_t{used_.count} * 64);
  int64_t high = (whole + 63) / 64;
  if (limit >= 0) {
    high = std::min<int64_t>(high, limit / 64);
    low = std::min(low, high);
  }
  for (int32_t pass = 0; low < high && pass < kMaxBalancingPasses; ++pass) {
    const int64_t middle = low + (high - low) / 2;
    set_heights_[index] = middle * 64;
    LayOutStripAgain();
    if (ColumnSetExtent(index) <= middle * 64 * used_.count) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  int64_t height = high * 64;
  // A limit that is not a whole pixel is the height itself when the content reaches it.
  if (limit >= 0 && height >= limit) height = limit;
  return std::max<int64_t>(0, height);
}

void ColumnFlowBox::LayOutColumnFlowColumns(bool relayout_children) {
  BlockFlowBox* container = Container();
  if (container == nullptr || container->style() == nullptr) return;
  const ComputedStyle& style = *container->style();
  const UsedColumns used = ComputeUsedColumns(style, container->ContentLogicalWidth());
  const std::vector<int64_t> old_heights = set_heights_;
  const bool width_changed = used.width != used_.width || used.count != used_.count;
  used_ = used;
  if (relayout_children || width_changed) SetFlagA(kNeedsSelfLayout);
  // The container's definite height is the column height of the last set; an auto one is
  // balanced, below the container's max height when it has one. Sets above a spanner are always
  // balanced.
  const SubpixelLength indefinite = SubpixelLength::Indefinite();
  const SubpixelLength definite =
      container->ContentHeightForLength(kMainSize, container->StyleLogicalHeight(), indefinite);
  SubpixelLength limit = definite;
  if (limit.IsIndefinite()) {
    const Length& max = container->StyleLogicalMaxHeight();
    if (!max.IsNone()) limit = container->ContentHeightForLength(kMaxSize, max, indefinite);
  }
  const bool fill_auto = (style.extra().columns->flags & 8) != 0;
  const bool fills_definite =
      !definite.IsIndefinite() && (fill_auto || definite == SubpixelLength());
  // Measured uncut first: how many sets the spanners make.
  set_heights_.clear();
  LayOutStripAgain();
  const int32_t sets = ColumnSetCount();
  for (int32_t index = 0; index < sets; ++index) {
    const bool last = index + 1 == sets;
    if (last && fills_definite) {
      set_heights_.resize(static_cast<size_t>(index) + 1);
      set_heights_[index] = Raw(definite);
      continue;
    }
    const int64_t height = BalanceColumnSet(index, !last || limit.IsIndefinite() ? -1 : Raw(limit));
    set_heights_.resize(static_cast<size_t>(index) + 1);
    set_heights_[index] = height;
  }
  LayOutStripAgain();
  const int64_t reached = std::max(Raw(LogicalHeight()), Raw(content_extent_));
  const int64_t shown = PlaceSegments(reached);
  shown_columns_ = 0;
  for (const Segment& segment : segments_) shown_columns_ += segment.spanner ? 0 : segment.columns;
  shown_columns_ = std::clamp(shown_columns_, 1, kMaxShownColumns);
  strip_extent_ = FromRaw(reached);
  column_heights_changed_ = old_heights != set_heights_;
  // The strip stands in its container as high as its sets and spanners show; its overflow is
  // what the columns show.
  if (column_height_ > SubpixelLength()) {
    SetLogicalHeight(FromRaw(shown));
    ComputeBoxOverflow(FromRaw(shown), false);
  }
}

}  // namespace engine
