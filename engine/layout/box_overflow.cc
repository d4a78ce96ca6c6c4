// What a box's content reaches beyond its client area (its scrollable overflow), the part of it
// that scrolling can reach, what it and its descendants paint beyond its border box (its ink
// overflow), and the layer kind a box needs. Horizontal writing modes only.

#include <math.h>

#include <algorithm>
#include <unordered_map>

#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "runtime_base/layout/box_effects.h"
#include "runtime_base/layout/native_theme.h"
#include "runtime_base/layout/nine_part_image.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

bool IsEmptyRect(const SubpixelRect& rect) {
  return rect.width() <= SubpixelLength() || rect.height() <= SubpixelLength();
}

bool Contains(const SubpixelRect& outer, const SubpixelRect& inner) {
  return inner.x() >= outer.x() && inner.y() >= outer.y() && inner.MaxX() <= outer.MaxX() &&
         inner.MaxY() <= outer.MaxY();
}

// The smallest rectangle holding both, their edges compared even when one is empty.
SubpixelRect Unite(const SubpixelRect& a, const SubpixelRect& b) {
  const SubpixelLength left = std::min(a.x(), b.x());
  const SubpixelLength top = std::min(a.y(), b.y());
  const SubpixelLength right = std::max(a.MaxX(), b.MaxX());
  const SubpixelLength bottom = std::max(a.MaxY(), b.MaxY());
  return SubpixelRect{{left, top}, {right - left, bottom - top}};
}

SubpixelRect FromEdges(SubpixelLength left, SubpixelLength top, SubpixelLength right,
                       SubpixelLength bottom) {
  return SubpixelRect{
      {left, top},
      {std::max(SubpixelLength(), right - left), std::max(SubpixelLength(), bottom - top)}};
}

// The smallest rectangle holding both, an empty one counting for nothing.
SubpixelRect SubpixelRectUnite(const SubpixelRect& a, const SubpixelRect& b) {
  if (IsEmptyRect(a)) return b;
  if (IsEmptyRect(b)) return a;
  return Unite(a, b);
}

// The native theme's area for a control of `appearance` drawn in `rect` (whole pixels).
gfx2d::IntRect ThemeInflateRect(uint32_t appearance, const gfx2d::IntRect& rect) {
  return runtime_base::NativeTheme::Get().InflateRect(appearance, rect);
}

SubpixelRect Moved(const SubpixelRect& rect, SubpixelPoint offset) {
  return SubpixelRect{rect.location + offset, rect.size};
}

// Whether the style gives the node a position other than static: it paints in a layer of its
// own, as the paint walk sees it (word 2 bits 0-2).
bool IsPositionedStyle(const LayoutNode& node) {
  return node.style() != nullptr && node.style()->Bits(2, 0, 3) != 0;
}

// A pixel length as a layout length, rounded up and saturating at the range of lengths.
SubpixelLength CeilPixels(float pixels) {
  if (!(pixels > 0)) return SubpixelLength();
  return SubpixelLength::FromFloat(std::min(ceilf(pixels * 64) / 64, 16777215.0f));
}

}  // namespace

SubpixelRect BoxLayoutNode::OverflowClientRect() const {
  // Which side a scrollbar sits on matters only when there is one.
  const int32_t scrollbar = VerticalScrollbarWidth();
  const SubpixelLength bar_on_left = scrollbar != 0 && VerticalScrollbarOnLeft()
                                         ? SubpixelLength::FromInt(scrollbar)
                                         : SubpixelLength();
  // The borders are read once for the place and the size (as ClientWidth and ClientHeight give
  // it).
  const runtime_base::BoxOutsets borders = BorderWidths();
  const SubpixelLength width =
      std::max(SubpixelLength(), FrameRect().width() - borders.left - borders.right -
                                     SubpixelLength::FromInt(scrollbar));
  const SubpixelLength height =
      std::max(SubpixelLength(), FrameRect().height() - borders.top - borders.bottom -
                                     SubpixelLength::FromInt(HorizontalScrollbarHeight()));
  return SubpixelRect{{borders.left + bar_on_left, borders.top}, {width, height}};
}

bool BoxLayoutNode::OverflowReachesLeft() const {
  return style() != nullptr && style()->IsRightToLeft() && style()->IsHorizontalWritingMode();
}

bool BoxLayoutNode::OverflowReachesTop() const {
  return style() != nullptr && style()->IsRightToLeft() && !style()->IsHorizontalWritingMode();
}

void BoxLayoutNode::AddScrollableOverflow(const SubpixelRect& rect) {
  AddScrollableOverflowBeyond(rect, OverflowClientRect());
}

void BoxLayoutNode::AddScrollableOverflowBeyond(const SubpixelRect& rect,
                                                const SubpixelRect& client) {
  if (IsEmptyRect(rect) || Contains(client, rect)) return;
  SubpixelRect added = rect;
  if (ClipsOverflow() || IsLayoutView()) {
    // What lies on the side overflow does not reach can never be scrolled to.
    SubpixelLength left = added.x();
    SubpixelLength top = added.y();
    SubpixelLength right = added.MaxX();
    SubpixelLength bottom = added.MaxY();
    if (OverflowReachesTop()) {
      bottom = std::min(bottom, client.MaxY());
    } else {
      top = std::max(top, client.y());
    }
    if (OverflowReachesLeft()) {
      right = std::min(right, client.MaxX());
    } else {
      left = std::max(left, client.x());
    }
    added = FromEdges(left, top, right, bottom);
    if (IsEmptyRect(added) || Contains(client, added)) return;
  }
  BoxOverflowRecord& record = EnsureOverflowRecord();
  // Both edges count even when the record's area is empty (a box of no client area).
  record.scrollable_overflow = Unite(record.scrollable_overflow, added);
}

const BoxOverflowRecord* BoxLayoutNode::overflow_record() const {
  return rare_data() != nullptr ? rare_data()->overflow.get() : nullptr;
}

BoxOverflowRecord& BoxLayoutNode::EnsureOverflowRecord() {
  BoxExtraData& extra = EnsureRareData();
  if (extra.overflow == nullptr) {
    extra.overflow = std::make_unique<BoxOverflowRecord>();
    extra.overflow->scrollable_overflow = OverflowClientRect();
    extra.overflow->self_ink_overflow = SubpixelRect{SubpixelPoint(), FrameRect().size};
  }
  return *extra.overflow;
}

void BoxLayoutNode::ClearScrollableOverflow() {
  BoxExtraData* extra = rare_data();
  if (extra == nullptr || extra->overflow == nullptr) return;
  BoxOverflowRecord& record = *extra->overflow;
  const SubpixelRect border_box{SubpixelPoint(), FrameRect().size};
  if (Contains(border_box, record.self_ink_overflow) && IsEmptyRect(record.contents_ink_overflow)) {
    extra->overflow.reset();
    return;
  }
  record.scrollable_overflow = OverflowClientRect();
}

SubpixelRect BoxLayoutNode::ScrollableOverflowRect() const {
  const BoxOverflowRecord* record = overflow_record();
  return record != nullptr ? record->scrollable_overflow : OverflowClientRect();
}

SubpixelLength BoxLayoutNode::LogicalHeightWithOverflow() const {
  const BoxOverflowRecord* record = overflow_record();
  if (record == nullptr || ClipsOverflow()) return LogicalHeight();
  return IsHorizontal() ? record->scrollable_overflow.MaxY() : record->scrollable_overflow.MaxX();
}

namespace {

// The smallest rectangle of whole pixels holding `rect` carried by `matrix`. Lengths saturate at
// the layout range, so a far-flung corner is held at its edge.
SubpixelRect MappedOutwards(const gfx2d::Matrix& matrix, const SubpixelRect& rect) {
  const gfx2d::Rect mapped = matrix.MapRect(gfx2d::Rect::MakeXYWH(
      rect.x().ToFloat(), rect.y().ToFloat(), rect.width().ToFloat(), rect.height().ToFloat()));
  const auto length = [](float v) {
    return SubpixelLength::FromFloat(std::clamp(v, -33554432.0f, 33554432.0f));
  };
  return FromEdges(length(std::floor(mapped.left)), length(std::floor(mapped.top)),
                   length(std::ceil(mapped.right)), length(std::ceil(mapped.bottom)));
}

}  // namespace

SubpixelRect BoxLayoutNode::ScrollableOverflowForParent() const {
  const SubpixelRect border_box{SubpixelPoint(), FrameRect().size};
  // Optimization: without a record, the scrollable overflow is the client area, which lies inside
  // the border box whenever the borders and scrollbars fit in the box's size (for nearly every
  // box): the border box is then the union, and the client area need not be worked out.
  bool inside_border_box = ClipsOverflow();
  if (!inside_border_box && overflow_record() == nullptr) {
    const runtime_base::BoxOutsets borders = BorderWidths();
    inside_border_box =
        borders.left + borders.right + SubpixelLength::FromInt(VerticalScrollbarWidth()) <=
            border_box.width() &&
        borders.top + borders.bottom + SubpixelLength::FromInt(HorizontalScrollbarHeight()) <=
            border_box.height();
  }
  const SubpixelRect rect =
      inside_border_box ? border_box : Unite(border_box, ScrollableOverflowRect());
  if (style() == nullptr || !runtime_base::HasBoxTransform(*style())) return rect;
  // A transformed box is scrolled to where its own transform shows it (the parent's perspective
  // is left out: it follows the parent's scroll, which must not change what can be scrolled to).
  // One whose transform shows nothing reaches nothing.
  gfx2d::Matrix matrix;
  switch (runtime_base::BoxTransformOf(
      *style(), gfx2d::Rect::MakeWH(FrameRect().width().ToFloat(), FrameRect().height().ToFloat()),
      &matrix)) {
    case runtime_base::TransformUse::kNone:
      return rect;
    case runtime_base::TransformUse::kHides:
      return SubpixelRect();
    case runtime_base::TransformUse::kApplies:
      break;
  }
  return MappedOutwards(matrix, rect);
}

void BoxLayoutNode::AddSelfInkOverflow(const SubpixelRect& rect) {
  const SubpixelRect border_box{SubpixelPoint(), FrameRect().size};
  if (IsEmptyRect(rect) || Contains(border_box, rect)) return;
  BoxOverflowRecord& record = EnsureOverflowRecord();
  record.self_ink_overflow = SubpixelRectUnite(record.self_ink_overflow, rect);
}

void BoxLayoutNode::AddContentsInkOverflow(const SubpixelRect& rect) {
  if (IsEmptyRect(rect)) return;
  const SubpixelRect border_box{SubpixelPoint(), FrameRect().size};
  if (!ClipsOverflow() && Contains(border_box, rect)) return;
  BoxOverflowRecord& record = EnsureOverflowRecord();
  record.contents_ink_overflow = SubpixelRectUnite(record.contents_ink_overflow, rect);
}

void BoxLayoutNode::ClearInkOverflow() {
  BoxExtraData* extra = rare_data();
  if (extra == nullptr || extra->overflow == nullptr) return;
  BoxOverflowRecord& record = *extra->overflow;
  // With nothing scrollable beyond the client area either, the record goes.
  if (record.scrollable_overflow == OverflowClientRect()) {
    extra->overflow.reset();
    return;
  }
  record.self_ink_overflow = SubpixelRect{SubpixelPoint(), FrameRect().size};
  record.contents_ink_overflow = SubpixelRect();
}

SubpixelRect BoxLayoutNode::InkOverflowRect() const {
  const SubpixelRect border_box{SubpixelPoint(), FrameRect().size};
  const BoxOverflowRecord* record = overflow_record();
  if (record == nullptr) return border_box;
  // Note: a box as large as the border box keeps it whole even when empty, so its place counts.
  const SubpixelRect self = Unite(record->self_ink_overflow, border_box);
  if (ClipsOverflow()) return self;
  return SubpixelRectUnite(self, record->contents_ink_overflow);
}

runtime_base::BoxOutsets BoxLayoutNode::EffectInkOutsets() const {
  runtime_base::BoxOutsets outsets;
  if (style() == nullptr) return outsets;
  auto grow = [](SubpixelLength* side, float pixels) {
    *side = std::max(*side, CeilPixels(pixels));
  };
  // Each outer shadow reaches its blur and spread beyond the border box moved by its offset.
  if (const runtime_base::ShadowRecordList* shadows = style()->extra().box_shadows.get()) {
    for (const runtime_base::ShadowRecord& shadow : shadows->shadows) {
      if (shadow.inset) continue;
      const float reach = std::max(0.0f, shadow.blur) + shadow.spread;
      grow(&outsets.top, reach - shadow.y);
      grow(&outsets.right, reach + shadow.x);
      grow(&outsets.bottom, reach + shadow.y);
      grow(&outsets.left, reach - shadow.x);
    }
  }
  // The outline is drawn its width (whole pixels, at least one) plus its offset (rounded) outside
  // the border box.
  const runtime_base::OutlineRecord& outline = style()->extra().outline;
  const float used = outline.edge.UsedWidth();
  const float width = used > 0 ? std::max(1.0f, roundf(used)) : 0;
  if (width > 0) {
    const float reach = width + roundf(outline.offset);
    for (SubpixelLength* side : {&outsets.top, &outsets.right, &outsets.bottom, &outsets.left}) {
      grow(side, reach);
    }
  }
  // A border image reaches out by its outsets (numbers are multiples of the side's border
  // width).
  const runtime_base::EdgeImageData* image = style()->box().edges.image.get();
  if (image != nullptr && image->image() != nullptr) {
    float widths[4];
    widths[runtime_base::kTopSide] = BorderTop().ToFloat();
    widths[runtime_base::kRightSide] = BorderRight().ToFloat();
    widths[runtime_base::kBottomSide] = BorderBottom().ToFloat();
    widths[runtime_base::kLeftSide] = BorderLeft().ToFloat();
    const gfx2d::Rect box =
        gfx2d::Rect::MakeWH(FrameRect().width().ToFloat(), FrameRect().height().ToFloat());
    const gfx2d::Rect area = runtime_base::BorderImageArea(*image, box, widths);
    grow(&outsets.top, box.top - area.top);
    grow(&outsets.right, area.right - box.right);
    grow(&outsets.bottom, area.bottom - box.bottom);
    grow(&outsets.left, box.left - area.left);
  }
  return outsets;
}

void BoxLayoutNode::AddEffectInkOverflow() {
  const runtime_base::BoxOutsets outsets = EffectInkOutsets();
  if (outsets != runtime_base::BoxOutsets()) {
    AddSelfInkOverflow(FromEdges(SubpixelLength() - outsets.left, SubpixelLength() - outsets.top,
                                 FrameRect().width() + outsets.right,
                                 FrameRect().height() + outsets.bottom));
  }
  AddThemeInkOverflow();
}

void BoxLayoutNode::AddThemeInkOverflow() {
  if (style() == nullptr) return;
  const uint32_t appearance = runtime_base::ThemeAppearanceOf(*style());
  if (appearance == runtime_base::kAppearanceNone) return;
  // The border box snapped to whole pixels, in the box's own space.
  const SubpixelRect frame = FrameRect();
  const gfx2d::IntRect snapped{0, 0, SnapSizeToPixel(frame.width(), frame.x()),
                               SnapSizeToPixel(frame.height(), frame.y())};
  const gfx2d::IntRect inflated = ThemeInflateRect(appearance, snapped);
  if (inflated == snapped) return;
  const auto length = [](int64_t pixels) {
    constexpr int64_t kLimit = int64_t{1} << 25;
    return SubpixelLength::FromInt(static_cast<int32_t>(std::clamp(pixels, -kLimit, kLimit)));
  };
  AddSelfInkOverflow(FromEdges(length(inflated.x), length(inflated.y),
                               length(int64_t{inflated.x} + inflated.width),
                               length(int64_t{inflated.y} + inflated.height)));
}

void BoxLayoutNode::AddChildInkOverflow(const BoxLayoutNode& child, SubpixelPoint offset) {
  if (IsPositionedStyle(child)) return;
  SubpixelRect ink = Moved(child.InkOverflowForParent(), offset);
  // A transformed child paints where its matrix carries its ink; one whose matrix shows nothing
  // paints nothing.
  if (child.style() != nullptr && runtime_base::HasBoxTransform(*child.style())) {
    const gfx2d::Rect border_box = gfx2d::Rect::MakeXYWH(offset.x().ToFloat(), offset.y().ToFloat(),
                                                         child.FrameRect().width().ToFloat(),
                                                         child.FrameRect().height().ToFloat());
    gfx2d::Matrix matrix;
    switch (runtime_base::BoxTransformOf(child, border_box, &matrix)) {
      case runtime_base::TransformUse::kNone:
        break;
      case runtime_base::TransformUse::kHides:
        return;
      case runtime_base::TransformUse::kApplies:
        ink = MappedOutwards(matrix, ink);
        break;
    }
  }
  AddContentsInkOverflow(ink);
}

int32_t BoxLayoutNode::NeededLayerKind() const {
  if (positioning() != kStaticPositioning || HasFlagA(kHasTransformRelated) ||
      HasFlagA(kHasReflection)) {
    return 1;
  }
  // Columns: a column count or width given (bit 0 width auto, bit 1 count auto).
  if (style() != nullptr && (style()->extra().columns->flags & 3u) != 3u) return 1;
  return ClipsOverflow() ? 2 : 0;
}

void BlockContainerBox::RebuildInkOverflow() {
  ClearInkOverflow();
  bool holds_positioned = false;
  // The lines: their text and the pieces of their inline boxes, where line layout put them.
  if (const runtime_base::LineBoxSequence* lines =
          const_cast<BlockContainerBox*>(this)->line_boxes()) {
    // What lies inside the border box of a box that does not clip adds nothing (most lines and
    // text do): the border box and the clipping are read once for all of them.
    const SubpixelRect border_box{SubpixelPoint(), FrameRect().size};
    const bool clips = ClipsOverflow();
    const auto add = [&](const SubpixelRect& rect) {
      if (IsEmptyRect(rect) || (!clips && Contains(border_box, rect))) return;
      AddContentsInkOverflow(rect);
    };
    for (const runtime_base::RootLineBox& line : lines->lines()) {
      add(line.rect);
      for (const runtime_base::TextBox& text : line.text_boxes) add(text.rect);
      for (const runtime_base::InlineBoxFragment& fragment : line.inline_boxes) add(fragment.rect);
    }
  }
  // The boxes inside, through the inline boxes that hold some: each placed in this box's space.
  for (const LayoutNode* node = FirstChild(); node != nullptr;) {
    if (node->IsBox()) {
      const auto* box = static_cast<const BoxLayoutNode*>(node);
      if (IsPositionedStyle(*box)) {
        holds_positioned = true;
      } else {
        // A transformed box paints as a layer of its own, as a positioned one does.
        holds_positioned = holds_positioned || !box->KnownToHoldNoPositionedBox() ||
                           box->HasFlagA(kHasTransformRelated);
        AddChildInkOverflow(*box, box->FrameRect().location);
      }
      node = static_cast<const LayoutNode*>(node->NextInPreOrderAfterChildren(this));
      continue;
    }
    node = node->NextInPreOrder(this);
  }
  AddEffectInkOverflow();
  holds_no_positioned_box_ = !holds_positioned;
}

void BlockContainerBox::AddContentOverflow(const SubpixelRect& rect, SubpixelLength margin_after,
                                           const SubpixelRect& client) {
  AddContentOverflowWithin(rect, margin_after, {PaddingRight(), PaddingBottom()}, client);
}

void BlockContainerBox::AddContentOverflowWithin(const SubpixelRect& rect,
                                                 SubpixelLength margin_after,
                                                 runtime_base::SubpixelPair padding_end,
                                                 const SubpixelRect& client) {
  // The content reaches as far as its boxes and lines, and the padding lies beyond that.
  AddScrollableOverflowBeyond(
      FromEdges(rect.x(), rect.y(), rect.MaxX() + padding_end.first,
                rect.MaxY() + std::max(SubpixelLength(), margin_after) + padding_end.second),
      client);
}

void BlockContainerBox::AddChildOverflow(const BoxLayoutNode& child, SubpixelPoint offset,
                                         const SubpixelRect& client) {
  AddChildOverflowWithin(child, offset, {PaddingRight(), PaddingBottom()}, client);
}

void BlockContainerBox::AddChildOverflowWithin(const BoxLayoutNode& child, SubpixelPoint offset,
                                               runtime_base::SubpixelPair padding_end,
                                               const SubpixelRect& client) {
  SubpixelRect rect = child.ScrollableOverflowForParent();
  rect.location = rect.location + offset;
  // A box in the flow keeps the margin after it inside the scrolled area; an out-of-flow box
  // reaches as far as its border box.
  const SubpixelLength margin_after =
      child.IsOutOfFlowPositioned() ? SubpixelLength() : child.geometry().margins.bottom;
  AddContentOverflowWithin(rect, margin_after, padding_end, client);
}

void BlockContainerBox::AddBlockChildrenOverflow(const SubpixelRect& client) {
  // The padding is read once for all the children (a percentage resolves against the
  // containing block each time it is read).
  AddBlockChildrenOverflowWithin(client, {PaddingRight(), PaddingBottom()});
}

void BlockContainerBox::AddBlockChildrenOverflowWithin(const SubpixelRect& client,
                                                       runtime_base::SubpixelPair padding_end) {
  for (const LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsBox() || child->IsOutOfFlowPositioned()) continue;
    const auto* box = static_cast<const BoxLayoutNode*>(child);
    AddChildOverflowWithin(*box, box->FrameRect().location, padding_end, client);
  }
}

void BlockContainerBox::AddLineBoxesOverflow(const SubpixelRect& client) {
  if (const runtime_base::LineBoxSequence* lines =
          const_cast<BlockContainerBox*>(this)->line_boxes()) {
    if (lines->empty()) return;
    AddLineBoxesOverflowWithin(client, {PaddingRight(), PaddingBottom()});
  }
}

void BlockContainerBox::AddLineBoxesOverflowWithin(const SubpixelRect& client,
                                                   runtime_base::SubpixelPair padding_end) {
  if (const runtime_base::LineBoxSequence* lines =
          const_cast<BlockContainerBox*>(this)->line_boxes()) {
    // Lines are laid out along their inline axis; a block of vertical lines keeps its own space
    // with the block axis along x, so each line is taken across it there.
    const bool vertical = !IsHorizontal();
    for (const runtime_base::RootLineBox& line : lines->lines()) {
      const SubpixelRect& rect = line.rect;
      AddContentOverflowWithin(
          vertical ? SubpixelRect{{rect.y(), rect.x()}, {rect.height(), rect.width()}} : rect, {},
          padding_end, client);
    }
  }
}

void BlockContainerBox::AddChildrenOverflow(const SubpixelRect& client) {
  // The boxes among inline content (floats, inline blocks) are children too: they count where
  // line layout put them, and the lines after them.
  // The paddings are read once for both.
  const runtime_base::SubpixelPair padding_end{PaddingRight(), PaddingBottom()};
  AddBlockChildrenOverflowWithin(client, padding_end);
  AddLineBoxesOverflowWithin(client, padding_end);
}

void BlockContainerBox::AddPositionedDescendantsOverflow(const SubpixelRect& client) {
  const TrackedBoxSet* boxes = OutOfFlowDescendants();
  if (boxes == nullptr) return;
  // Where each box's own space starts in this block's. Optimization: the walk up from a box
  // stops at a box of the set met before it (nothing moves meanwhile), so boxes nested in each
  // other take linear time.
  std::unordered_map<const LayoutNode*, SubpixelPoint> offsets;
  const runtime_base::SubpixelPair padding_end{PaddingRight(), PaddingBottom()};
  for (const BoxLayoutNode* box : *boxes) {
    SubpixelPoint offset;
    const LayoutNode* n = box;
    for (; n != nullptr && n != this; n = n->Parent()) {
      auto found = offsets.find(n);
      if (found != offsets.end()) {
        offset = offset + found->second;
        break;
      }
      if (n->IsBox()) offset = offset + static_cast<const BoxLayoutNode*>(n)->FrameRect().location;
    }
    // A box not inside the block (the walk passed its root) gives it no overflow.
    if (n == nullptr) continue;
    offsets.emplace(box, offset);
    AddChildOverflowWithin(*box, offset, padding_end, client);
  }
}

void BlockContainerBox::RebuildOverflow() {
  RebuildInkOverflow();
  ClearScrollableOverflow();
  // The block's size and borders stay put while its overflow is rebuilt.
  const SubpixelRect client = OverflowClientRect();
  AddChildrenOverflow(client);
  AddPositionedDescendantsOverflow(client);
}

void BlockContainerBox::ComputeBoxOverflow(SubpixelLength, bool) { RebuildOverflow(); }

void BlockFlowBox::ComputeBoxOverflow(SubpixelLength client_logical_bottom, bool recompute_floats) {
  BlockContainerBox::ComputeBoxOverflow(client_logical_bottom, recompute_floats);
  // The floats placed inside the block reach as far as their boxes, also those inside inline
  // boxes or hanging out of a child block (the children's own boxes were counted already).
  // Note: every such float is counted, whatever the block's layer: a block's scrollable area
  // reaches its floats however it paints.
  // Optimization: a block that lists no floats (most do not) need not work out its client area
  // again.
  if (floating_boxes().records().empty()) return;
  const SubpixelRect client = OverflowClientRect();
  for (const FloatEntry& entry : floating_boxes().records()) {
    if (!entry.descendant || entry.box->Parent() == this || !entry.box->IsDescendantOf(this)) {
      continue;
    }
    // The float's border box lies at (FloatXIncludingMargin, FloatYIncludingMargin); its own
    // space starts there less its place in its parent.
    const SubpixelPoint offset{FloatXIncludingMargin(entry) - entry.box->FrameRect().x(),
                               FloatYIncludingMargin(entry) - entry.box->FrameRect().y()};
    AddChildOverflow(*entry.box, offset + entry.box->FrameRect().location, client);
  }
}

}  // namespace engine
