// Floats in block flow (CSS 2.1 9.5): a floating child is laid out at its shrink-to-fit width
// and placed on its side as high as it fits at or below the current height; the lines and
// blocks after it flow around it, and a child with clear goes below it. Floats reach into
// following blocks that are not formatting-context roots, and a root grows to hold its floats.
// A float among inline content is placed when line layout meets it, no higher than its line.
// Float records keep their places along the lines (x) and across them (y) of the block that
// lists them; a block of vertical lines has its block axis along x, so every place carried
// from one block to another is taken along the blocks' own axes.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/layout/float_area_shape.h"
#include "engine/layout/float_shape_record.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_hit_testing.h"
#include "runtime_base/layout/layout_lengths.h"

namespace engine {

using runtime_base::SubpixelPoint;
using runtime_base::SubpixelSize;

namespace {

uint32_t ClearOf(const BoxLayoutNode& box) {
  return box.style() != nullptr ? box.style()->Bits(2, 13, 2) : kClearNone;
}

bool FloatsLeft(const BoxLayoutNode& box) {
  return box.style() == nullptr || FloatKind(*box.style()) != 2;
}

SubpixelRect MarginBoxOf(const BoxLayoutNode& box) {
  const runtime_base::BoxOutsets& m = box.geometry().margins;
  const SubpixelRect& frame = box.FrameRect();
  return SubpixelRect{{frame.x() - m.left, frame.y() - m.top},
                      {frame.width() + m.left + m.right, frame.height() + m.top + m.bottom}};
}

// The size of `box`'s margin box along the lines and across them of the block that floats it:
// a block of vertical lines has its inline axis down the page.
SubpixelSize LogicalMarginBoxSizeOf(const BoxLayoutNode& box, const BoxLayoutNode& block) {
  const SubpixelSize size = MarginBoxOf(box).size;
  if (block.IsHorizontal()) return size;
  return SubpixelSize{size.height(), size.width()};
}

}  // namespace

SubpixelPoint BlockFlowBox::ComputeFloatLocation(SubpixelSize size, bool left,
                                                 SubpixelLength top) const {
  const SubpixelLength left_edge = BorderAndPaddingLogicalLeft();
  const SubpixelLength right_edge = ContentRightEdge();
  // A float wider than the content box is capped to it for the fit test only.
  const SubpixelLength width = std::min(size.width(), right_edge - left_edge);
  // Each edge at `top` comes with how far down it holds; the float moves down by the smaller of
  // the two until it fits. When no float bottom lies below `top`, the edges hold all the way
  // down and moving cannot help: the float stays.
  SubpixelLength left_remaining;
  SubpixelLength right_remaining;
  const auto left_at = [&](SubpixelLength at) {
    return floats_.left_count() > 0
               ? LeftOffsetForPositioningFloat(floats_, left_edge, at, &left_remaining)
               : left_edge;
  };
  const auto right_at = [&](SubpixelLength at) {
    return floats_.right_count() > 0
               ? RightOffsetForPositioningFloat(floats_, right_edge, at, &right_remaining)
               : right_edge;
  };
  const auto step_down = [&] {
    const SubpixelLength step = std::min(left_remaining, right_remaining);
    if (step == SubpixelLength::Max() || step <= SubpixelLength()) return false;
    top += step;
    return true;
  };
  if (left) {
    while (true) {
      left_remaining = right_remaining = SubpixelLength::Max();
      const SubpixelLength float_left = left_at(top);
      if (right_at(top) - float_left >= width || !step_down()) {
        return {std::max(left_edge - BorderAndPaddingLogicalLeft(), float_left), top};
      }
    }
  }
  while (true) {
    left_remaining = right_remaining = SubpixelLength::Max();
    const SubpixelLength float_right = right_at(top);
    if (float_right - left_at(top) >= width || !step_down()) {
      // The uncapped width: a float too wide for the box sticks out on its far side.
      return {float_right - size.width(), top};
    }
  }
}

SubpixelLength BlockFlowBox::ClearanceFor(const BoxLayoutNode& child, SubpixelLength top) const {
  if (floats_.empty()) return SubpixelLength();
  // Clearance: below the floats on the sides the clear value names.
  const uint32_t clear = ClearOf(child);
  if (clear != kClearNone) {
    const SubpixelLength bottom = floats_.LowestFloatBottom(clear);
    if (!bottom.IsIndefinite() && bottom > top) return bottom - top;
  }
  if (!AvoidsFloats(child)) return SubpixelLength();
  // A box that avoids floats goes down from float bottom to float bottom until it fits beside
  // them. A step that does not move down ends the search where it is.
  const SubpixelLength content_left = BorderAndPaddingLogicalLeft();
  const SubpixelLength content_right = ContentRightEdge();
  const SubpixelLength full = std::max(SubpixelLength(), content_right - content_left);
  SubpixelLength new_top = top;
  while (true) {
    const SubpixelLength height = child.LogicalHeight();
    const SubpixelLength available =
        std::max(SubpixelLength(),
                 RightOffsetAvoidingFloats(floats_, content_right, new_top, height) -
                     floats_.LogicalLeftOffsetForFloats(content_left, new_top, height, false));
    if (available == full || WidthBesideFloats(child) <= available) break;
    const SubpixelLength next = floats_.NextFloatBottomBelow(new_top);
    if (next <= new_top) break;
    new_top = next;
  }
  return new_top - top;
}

bool BlockFlowBox::AvoidsFloats(const BoxLayoutNode& child) {
  return !child.IsFloating() && !child.IsOutOfFlowPositioned() && !child.IsInlineLevel() &&
         child.KeepsClearOfFloats();
}

SubpixelLength BlockFlowBox::WidthBesideFloats(const BoxLayoutNode& child) {
  // An auto-width box narrows to the room; it needs only some of it.
  if (child.style() == nullptr || child.NarrowsBesideFloats()) return SubpixelLength::FromRaw(1);
  // Only the border box keeps clear of the floats; the margins may lie over them.
  LogicalExtentValues values;
  child.ResolveLogicalWidth(&values);
  return values.extent;
}

void BlockFlowBox::PrepareToAvoidFloats(BoxLayoutNode* child, SubpixelLength top,
                                        FloatSet::Room* room) {
  const SubpixelLength content_left = PassContentLeft();
  const SubpixelLength content_right = PassContentRightEdge();
  *room = {content_left, content_right};
  // Without floats the room is the content box, whatever the child.
  if (!floats_.empty() && AvoidsFloats(*child)) {
    *room = floats_.RoomAt(top, child->LogicalHeight(), content_left, content_right);
  }
  // An auto-width box beside floats is as wide as the room they leave: the room stands in for
  // its containing block's width.
  const bool narrowed =
      (room->left != content_left || room->right != content_right) && child->NarrowsBesideFloats();
  BoxExtraData* extra = child->rare_data();
  const bool was_narrowed = extra != nullptr && (extra->override_flags & 1) != 0;
  if (!narrowed && !was_narrowed) return;
  // The child's margins may lie over the floats: a positive margin on a side gives back the
  // part of the room it would have taken beside the floats, up to the floats' own width.
  SubpixelLength width = std::max(SubpixelLength(), room->right - room->left);
  if (narrowed && child->style() != nullptr && style() != nullptr) {
    const Length(&margins)[4] = child->style()->box().margins;
    const bool ltr = IsLeftToRight();
    const uint32_t writing_mode = style()->GetWritingMode();
    const Length& start = runtime_base::LengthQuadStart(margins, writing_mode, ltr);
    const Length& end = runtime_base::LengthQuadEnd(margins, writing_mode, ltr);
    const SubpixelLength base = PassContentLogicalWidth();
    const SubpixelLength left_margin = runtime_base::LengthMinimumValue(ltr ? start : end, base);
    const SubpixelLength right_margin = runtime_base::LengthMinimumValue(ltr ? end : start, base);
    if (left_margin > SubpixelLength()) {
      width += std::min(left_margin, room->left - content_left);
    }
    if (right_margin > SubpixelLength()) {
      width += std::min(right_margin, content_right - room->right);
    }
  }
  if (narrowed && was_narrowed && extra->override_containing_block_content_logical_width == width) {
    return;
  }
  BoxExtraData& data = child->EnsureRareData();
  if (narrowed) {
    data.override_flags |= 1;
    data.override_containing_block_content_logical_width = width;
  } else {
    data.override_flags &= static_cast<uint8_t>(~1);
  }
  child->SetFlagA(kNeedsSelfLayout);
}

void BlockFlowBox::ShiftBesideFloats(BoxLayoutNode* child, const FloatSet::Room& room) {
  // Measured from the start side: where the content starts, where the room beside the floats
  // starts, and where the child's border box starts now.
  const bool ltr = IsLeftToRight();
  const SubpixelLength total = PassBorderBoxLogicalWidth();
  const SubpixelLength content_start = PassContentStart();
  const SubpixelLength room_start = ltr ? room.left : total - room.right;
  if (room_start <= content_start) return;
  const SubpixelLength margin_start = child->MarginStartInStyle(style());
  const SubpixelLength position =
      ltr ? child->LogicalLeft() : total - child->LogicalLeft() - child->LogicalWidth();
  // The child's margin may lie over the floats: only its border box must keep clear of them.
  // An auto start margin (a centred child) and legacy centring keep the whole margin beside
  // the floats instead.
  bool keep_margin = style() != nullptr && style()->Bits(1, 17, 4) == 6;
  if (child->style() != nullptr && style() != nullptr) {
    keep_margin = keep_margin || runtime_base::LengthQuadStart(child->style()->box().margins,
                                                               style()->GetWritingMode(), ltr)
                                     .IsAuto();
  }
  const SubpixelLength moved =
      std::max(position, keep_margin ? room_start + margin_start : room_start);
  if (moved == position) return;
  SetChildLogicalLeft(child, ltr ? moved : total - moved - child->LogicalWidth());
}

SubpixelLength OutsetsLogicalLeft(const runtime_base::BoxOutsets& outsets, bool horizontal) {
  return horizontal ? outsets.left : outsets.top;
}

namespace {

// The sibling block before `box` whose floats may reach into it: the nearest block of the same
// formatting context, skipping the others (`*skipped_float` tells whether a float among them
// may lie in the way). Null when there is none.
BlockFlowBox* PreviousFloatSourceOf(const LayoutNode& box, bool* skipped_float) {
  LayoutNode* node = box.PreviousSibling();
  while (node != nullptr && (!node->IsBox() || !node->IsBlockContainer() || !node->IsBlockFlow() ||
                             BlockFlowBox::AvoidsFloats(*static_cast<BoxLayoutNode*>(node)) ||
                             static_cast<BlockFlowBox*>(node)->EstablishesFormattingContext())) {
    if (node->IsFloating()) *skipped_float = true;
    node = node->PreviousSibling();
  }
  return static_cast<BlockFlowBox*>(node);
}

}  // namespace

void BlockFlowBox::RebuildFloatList() {
  LayoutNode* parent = Parent();
  const bool takes_no_floats = EstablishesFormattingContext() || IsFloating() ||
                               IsOutOfFlowPositioned() || IsInlineLevel() || IsLayoutView() ||
                               IsOfKind(kLayoutKindTableCell) || parent == nullptr ||
                               !parent->IsBlockFlow();
  auto* block = takes_no_floats ? nullptr : static_cast<BlockFlowBox*>(parent);
  bool sibling_float_may_intrude = false;
  BlockFlowBox* previous =
      block != nullptr ? PreviousFloatSourceOf(*this, &sibling_float_may_intrude) : nullptr;
  // Optimization: a block without floats whose parent has none, nor the block before it, has
  // nothing to drop and nothing that may reach in; most blocks of a page are such.
  if (floats_.empty() &&
      (block == nullptr ||
       (block->floats_.empty() && (previous == nullptr || previous->floats_.empty())))) {
    FloatSetClear(floats_);
    return;
  }
  // The floats that reached in from outside at the last pass: when fewer reach in now, the
  // blocks inside that listed them lay out again.
  std::vector<const BoxLayoutNode*> old_intruding;
  if (!ChildrenInline()) {
    for (const FloatEntry& entry : floats_.records()) {
      if (!entry.descendant) old_intruding.push_back(entry.box);
    }
  }
  FloatSetClear(floats_);
  const auto mark_if_intruding_left = [&] {
    std::erase_if(old_intruding, [&](const BoxLayoutNode* box) { return floats_.Contains(box); });
    if (!old_intruding.empty()) MarkFloatDescendantsForLayout(nullptr, /*in_layout=*/true);
  };
  if (block == nullptr) {
    mark_if_intruding_left();
    return;
  }
  // The block's place in its parent is known before its content: its top from the parent's
  // estimate, its left from its width and margins.
  if (!block->floats_.empty() || (previous != nullptr && !previous->floats_.empty())) {
    block->PlaceChildInline(this);
  }
  const SubpixelPoint origin{block->ChildLogicalLeft(*this), block->ChildLogicalTop(*this)};
  const SubpixelLength margin_left = OutsetsLogicalLeft(geometry().margins, IsHorizontal());
  // The parent's floats (its own, and those hanging out of the blocks before this one).
  const bool parent_floats_may_intrude =
      !block->floats_.empty() &&
      (sibling_float_may_intrude || previous == nullptr || previous->IsSelfCollapsing() ||
       previous->LogicalTop() > LogicalTop() ||
       block->LowestFloatBottom(kClearBoth) > LogicalTop());
  if (parent_floats_may_intrude) {
    CopyIntrudingFloats(*block, origin.x() - margin_left, origin.y());
  }
  // The floats of the block before it that reach below its top.
  if (previous != nullptr && !previous->floats_.empty() &&
      LogicalTop() < previous->LogicalTop() + previous->LowestFloatBottom(kClearBoth)) {
    CopyIntrudingFloats(*previous, origin.x() - margin_left - block->ChildLogicalLeft(*previous),
                        origin.y() - block->ChildLogicalTop(*previous));
  }
  mark_if_intruding_left();
}

void BlockFlowBox::CopyIntrudingFloats(const BlockFlowBox& source, SubpixelLength left_offset,
                                       SubpixelLength top_offset) {
  if (EstablishesFormattingContext() || source.floats_.empty()) return;
  // Measured to this block's border box: its own left margin lies between.
  left_offset += OutsetsLogicalLeft(geometry().margins, IsHorizontal());
  const SubpixelPoint origin{left_offset, top_offset};
  for (const FloatEntry& entry : source.floats_.records()) {
    if (CountedFloatBottom(entry.rect) <= top_offset || ContainsFloat(entry.box)) continue;
    FloatSetAdd(CreateFloatSet(), CopyFloatEntry(entry, SubpixelPoint() - origin,
                                                 /*should_paint=*/false, /*is_descendant=*/false));
  }
}

SubpixelLength BlockFlowBox::LowestFloatBottom(uint32_t clear) const {
  const SubpixelLength bottom = floats_.LowestFloatBottom(clear);
  return bottom.IsIndefinite() ? SubpixelLength() : bottom;
}

bool BlockFlowBox::FloatsOverhang() const {
  return Parent() != nullptr && !floats_.empty() && LowestFloatBottom(kClearBoth) > LogicalHeight();
}

bool BlockFlowBox::FloatOverhangs(const BoxLayoutNode* float_box) const {
  if (Parent() == nullptr) return false;
  for (const FloatEntry& entry : floats_.records()) {
    if (entry.box == float_box) return CountedFloatBottom(entry.rect) > LogicalHeight();
  }
  return false;
}

void BlockFlowBox::LayOutFloatingChild(BoxLayoutNode* child) {
  ComputeChildBlockMargins(child);
  if (child->NeedsLayout()) child->Layout();
}

FloatSet& BlockFlowBox::CreateFloatSet() { return floats_; }

FloatEntry CreateFloatEntry(const BoxLayoutNode& box) {
  FloatEntry entry;
  entry.box = const_cast<BoxLayoutNode*>(&box);
  const BoxLayoutNode* block = box.Parent() != nullptr && box.Parent()->IsBox()
                                   ? static_cast<const BoxLayoutNode*>(box.Parent())
                                   : nullptr;
  entry.rect = SubpixelRect{
      {}, block != nullptr ? LogicalMarginBoxSizeOf(box, *block) : MarginBoxOf(box).size};
  entry.left = FloatsLeft(box);
  entry.descendant = true;
  entry.should_paint = true;
  entry.placed = false;
  return entry;
}

FloatEntry* BlockFlowBox::AddFloat(BoxLayoutNode* float_box) {
  FloatSet& set = CreateFloatSet();
  if (FloatEntry* held = set.Find(float_box)) return held;
  return FloatSetAdd(set, CreateFloatEntry(*float_box));
}

bool BlockFlowBox::PlacePendingFloats(SubpixelLength top, FloatLineWidth* line_width) {
  if (floats_.pending().empty()) return false;
  // No float goes higher than one placed before it.
  if (!floats_.records().empty()) top = std::max(top, floats_.LowestTop());
  // Each placed float may push the next one down; the list of pending ones is copied, since
  // placing one moves it into the placed ones.
  std::vector<BoxLayoutNode*> pending;
  for (const FloatEntry& entry : floats_.pending()) pending.push_back(entry.box);
  for (BoxLayoutNode* box : pending) {
    SubpixelRect rect;
    top = PositionFloat(box, top, &rect);
    FloatSetAddPlaced(floats_, box, rect);
    if (line_width != nullptr) {
      if (const FloatEntry* entry = floats_.Find(box))
        ShrinkLineWidthForNewFloat(line_width, *entry);
    }
  }
  return true;
}

void BlockFlowBox::RemoveFloatsBelow(const BoxLayoutNode* last_float, SubpixelLength offset) {
  while (const FloatEntry* last = LastFloat(floats_)) {
    if (last->box == last_float || (last->placed && last->rect.y() < offset)) return;
    RemoveFloat(last->box);
  }
}

void BlockFlowBox::ClearFloats(uint32_t clear) {
  PlacePendingFloats(LogicalHeight(), nullptr);
  const SubpixelLength bottom = clear != kClearNone ? LowestFloatBottom(clear) : SubpixelLength();
  if (LogicalHeight() < bottom) SetLogicalHeight(bottom);
}

void BlockFlowBox::PositionFloat(BoxLayoutNode* child, SubpixelLength top) {
  AddFloat(child);
  PlacePendingFloats(top, nullptr);
}

SubpixelLength BlockFlowBox::PositionFloat(BoxLayoutNode* child, SubpixelLength top,
                                           SubpixelRect* margin_rect) {
  const bool left = FloatsLeft(*child);
  child->MarkForPaintInvalidation();
  // A float clears the floats its clear value names.
  const uint32_t clear = ClearOf(*child);
  if (clear != kClearNone) top = std::max(top, LowestFloatBottom(clear));
  SubpixelRect margin_box{{}, LogicalMarginBoxSizeOf(*child, *this)};
  SubpixelPoint location = ComputeFloatLocation(margin_box.size, left, top);
  const runtime_base::BoxOutsets& m = child->geometry().margins;
  // A relatively positioned float is moved from its place; the lines and blocks beside it flow
  // around the place. `location` is along the lines (x) and across them (y): a block of vertical
  // lines places the float's block position along x (from its right edge in vertical-rl, so its
  // before margin is the right one) and its inline position down y.
  const auto place = [&] {
    SubpixelPoint placed{location.x() + m.left, location.y() + m.top};
    if (!IsHorizontal()) {
      const SubpixelLength before =
          WritingModeOf() == runtime_base::kVerticalRightToLeftWritingMode ? m.right : m.left;
      placed = SubpixelPoint{location.y() + before, location.x() + m.top};
    }
    child->geometry().frame_rect.location = placed + OffsetInOwnSpace(child->RelativeOffset());
  };
  const SubpixelLength laid_out_top = child->FrameRect().y();
  place();
  if (PageHeightIsKnown()) {
    // Its lines and children meet the page boundaries where it sits: laid out elsewhere, it is
    // laid out again here. Then it goes to the next page when it may not be broken and would
    // cross a boundary, or when its first lines ask for it.
    if (child->FrameRect().y() != laid_out_top) RelayOutFloatInPlace(child);
    const SubpixelLength paginated_top = PaginateFloatTop(*child, location.y());
    if (paginated_top != location.y()) {
      location = ComputeFloatLocation(margin_box.size, left, paginated_top);
      place();
      RelayOutFloatInPlace(child);
    }
    margin_box.size = LogicalMarginBoxSizeOf(*child, *this);
  }
  std::shared_ptr<const FloatAreaShape> shape = FloatAreaShape::ForFloat(*child);
  FloatShapeRecord::Update(*child, shape);
  if (FloatEntry* entry = floats_.Find(child)) entry->shape = std::move(shape);
  KILN_CHECK(!child->NeedsLayout(), "a float still needs layout once it is placed");
  *margin_rect = SubpixelRect{location, margin_box.size};
  return location.y();
}

void BlockFlowBox::RelayOutFloatInPlace(BoxLayoutNode* child) {
  if (!child->IsBlockContainer()) return;
  child->SetFlagA(kNormalChildNeedsLayout);
  child->Layout();
}

SubpixelLength BlockFlowBox::PaginateFloatTop(BoxLayoutNode& float_box, SubpixelLength top) {
  SubpixelLength strut = float_box.IsBlockFlow()
                             ? static_cast<BlockFlowBox&>(float_box).ChildPaginationStrut()
                             : SubpixelLength();
  // The float's before margin goes over with it; a margin that reaches the boundary puts the
  // float at the top of the next page.
  const SubpixelLength margin = float_box.MarginBefore();
  if (margin > SubpixelLength()) {
    if (strut != SubpixelLength()) {
      strut += margin;
    } else if (PageHeightAt(top) != SubpixelLength()) {
      const SubpixelLength remaining = RemainingPageHeightAt(top, kBoundaryOnLatterPage);
      if (remaining <= margin) strut = StrutToFitContent(top, remaining, margin);
    }
  }
  if (strut == SubpixelLength()) {
    strut = (float_box.BreakabilityInFlow() != BoxLayoutNode::kBreaksAllowed
                 ? PushUnsplittableChild(float_box, top)
                 : top) -
            top;
  }
  float_box.SetPaginationStrut(strut);
  return top + strut;
}

namespace {

// Whether `box` paints in a layer of its own (a positioned or transformed box): the floats inside
// it are painted there, not by the blocks around it.
bool HasSelfPaintingLayer(const LayoutNode& box) {
  return box.IsBox() && static_cast<const BoxLayoutNode&>(box).NeededLayerKind() == 1;
}

// The nearest box at or above `node` that paints in a layer of its own (the view at the top).
const LayoutNode* EnclosingSelfPaintingLayerBox(const LayoutNode* node) {
  const LayoutNode* last = node;
  for (; node != nullptr; node = node->Parent()) {
    if (HasSelfPaintingLayer(*node) || node->IsLayoutView()) return node;
    last = node;
  }
  return last;
}

}  // namespace

void BlockFlowBox::CopyOverhangingFloats(BoxLayoutNode* child) {
  CopyOverhangingFloats(child, /*make_child_paint_other_floats=*/false);
}

void BlockFlowBox::CopyOverhangingFloats(BoxLayoutNode* child, bool make_child_paint_other_floats) {
  if (!child->IsBlockFlow()) return;
  auto* block = static_cast<BlockFlowBox*>(child);
  if (block->floats_.empty() || block->EstablishesFormattingContext()) return;
  const SubpixelPoint origin{ChildLogicalLeft(*child), ChildLogicalTop(*child)};
  const LayoutNode* own_layer = EnclosingSelfPaintingLayerBox(this);
  for (size_t i = 0; i < block->floats_.records().size(); ++i) {
    FloatEntry& entry = block->floats_.record_at(i);
    // What reaches below the block's height so far hangs out into what follows.
    if (origin.y() + CountedFloatBottom(entry.rect) > LogicalHeight()) {
      if (ContainsFloat(entry.box)) continue;
      // The outermost block a float hangs out into paints it, when the float paints in the same
      // layer.
      bool should_paint = false;
      if (EnclosingSelfPaintingLayerBox(entry.box) == own_layer && !entry.lowest_non_overhanging) {
        entry.should_paint = false;
        should_paint = true;
      }
      FloatSetAdd(CreateFloatSet(),
                  CopyFloatEntry(entry, origin, should_paint, /*is_descendant=*/true));
      continue;
    }
    // A float inside the child that nobody paints yet is the child's to paint.
    if (make_child_paint_other_floats && !entry.should_paint && !HasSelfPaintingLayer(*entry.box) &&
        !entry.lowest_non_overhanging && entry.box->IsDescendantOf(child) &&
        EnclosingSelfPaintingLayerBox(entry.box) == EnclosingSelfPaintingLayerBox(child)) {
      entry.should_paint = true;
    }
  }
}

void BlockFlowBox::RecordLowestChildFloat(BoxLayoutNode* child) {
  if (child == nullptr || !child->IsBlockFlow()) return;
  auto* block = static_cast<BlockFlowBox*>(child);
  if (block->floats_.empty() || block->EstablishesFormattingContext()) return;
  const FloatEntry* last = LastFloat(block->floats_);
  if (last == nullptr || !last->placed || ContainsFloat(last->box)) return;
  FloatEntry copy = CopyFloatEntry(*last, {ChildLogicalLeft(*child), ChildLogicalTop(*child)},
                                   /*should_paint=*/false, /*is_descendant=*/true);
  copy.lowest_non_overhanging = true;
  FloatSetAdd(CreateFloatSet(), copy);
}

void BlockFlowBox::TakeOverhangingFloatsFromChildren(SubpixelLength unconstrained_height) {
  BoxLayoutNode* lowest = nullptr;
  bool taken = false;
  for (LayoutNode* node = LastChild(); node != nullptr; node = node->PreviousSibling()) {
    if (!node->IsBlockFlow() || node->IsFloating() || node->IsOutOfFlowPositioned()) continue;
    auto* child = static_cast<BlockFlowBox*>(node);
    if (child->floats_.empty()) continue;
    lowest = child;
    if (unconstrained_height <= LogicalHeight() ||
        child->LogicalTop() + child->LowestFloatBottom(kClearBoth) <= LogicalHeight()) {
      break;
    }
    CopyOverhangingFloats(child, /*make_child_paint_other_floats=*/false);
    taken = true;
  }
  if (!taken) RecordLowestChildFloat(lowest);
}

bool BlockFlowBox::IsOverhangingFloat(const FloatEntry& entry) const {
  return CountedFloatBottom(entry.rect) > LogicalHeight();
}

SubpixelLength BlockFlowBox::LogicalHeightWithFloats() const {
  return std::max(LogicalHeightWithOverflow(), LowestFloatBottom(kClearBoth));
}

// Where the float's border box lies in this block's box space: a block of vertical lines keeps
// the float's block position along x, past its before margin (the right one in vertical-rl,
// whose children's places run from its right edge), and its place along the lines down y.
SubpixelLength BlockFlowBox::FloatXIncludingMargin(const FloatEntry& entry) const {
  const runtime_base::BoxOutsets& m = entry.box->geometry().margins;
  if (IsHorizontal()) return entry.rect.x() + m.left;
  return entry.rect.y() +
         (WritingModeOf() == runtime_base::kVerticalRightToLeftWritingMode ? m.right : m.left);
}

SubpixelLength BlockFlowBox::FloatYIncludingMargin(const FloatEntry& entry) const {
  const runtime_base::BoxOutsets& m = entry.box->geometry().margins;
  return (IsHorizontal() ? entry.rect.y() : entry.rect.x()) + m.top;
}

SubpixelPoint BlockFlowBox::FlipFloatForWritingMode(const FloatEntry& entry,
                                                    SubpixelPoint point) const {
  // Only blocks flipped along x (vertical-rl) mirror their floats.
  if (WritingModeOf() != 1) return point;
  return SubpixelPoint{point.x() + FrameRect().width() - entry.box->FrameRect().width() -
                           FloatXIncludingMargin(entry) - FloatXIncludingMargin(entry),
                       point.y()};
}

void BlockFlowBox::UpdateAncestorFloatPaintFlags(const BoxLayoutNode& float_box) {
  const bool self_painting = HasSelfPaintingLayer(float_box);
  FloatEntry* paints_it = nullptr;
  for (LayoutNode* node = float_box.Parent(); node != nullptr && node->IsBlockFlow();
       node = node->Parent()) {
    auto* block = static_cast<BlockFlowBox*>(node);
    FloatEntry* entry = block->floats_.Find(&float_box);
    if (entry == nullptr) break;
    if (self_painting) {
      entry->should_paint = false;
      continue;
    }
    if (HasSelfPaintingLayer(*block) || !block->FloatOverhangs(&float_box)) {
      paints_it = entry;
      break;
    }
  }
  if (paints_it != nullptr) paints_it->should_paint = true;
}

bool BlockFlowBox::HitTestFloats(HitTestResult& result, const HitTestPoint& location,
                                 SubpixelPoint accumulated_offset) const {
  if (floats_.empty()) return false;
  const std::vector<FloatEntry>& entries = floats_.records();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const FloatEntry& entry = *it;
    if (!entry.should_paint || HasSelfPaintingLayer(*entry.box)) continue;
    // Where the float's container space starts, in the space `accumulated_offset` is in.
    const SubpixelPoint point = FlipFloatForWritingMode(
        entry, accumulated_offset +
                   SubpixelPoint{FloatXIncludingMargin(entry) - entry.box->FrameRect().x(),
                                 FloatYIncludingMargin(entry) - entry.box->FrameRect().y()});
    const SubpixelRect border_box{point + entry.box->FrameRect().location,
                                  entry.box->FrameRect().size};
    const SubpixelPoint at = location.point;
    if (!entry.box->VisibleToHitTest(result.request_flags()) || at.x() < border_box.x() ||
        at.y() < border_box.y() || at.x() >= border_box.MaxX() || at.y() >= border_box.MaxY()) {
      continue;
    }
    RecordHitForPoint(result, *entry.box, location.point);
    return true;
  }
  return false;
}

void BlockFlowBox::GrowAroundFloats(SubpixelLength after_edge) {
  // A root takes no floats from outside, so every float listed is its own content's.
  if (floats_.empty() || !EstablishesFormattingContext()) return;
  SubpixelLength bottom;
  for (const FloatEntry& record : floats_.records()) {
    bottom = std::max(bottom, record.rect.MaxY());
  }
  SetLogicalHeight(std::max(LogicalHeight(), bottom + after_edge));
}

void BlockFlowBox::RegisterAlignedOutOfFlowChild(BoxLayoutNode* child,
                                                 const runtime_base::SubpixelRect& area,
                                                 uint8_t align_x, uint8_t align_y) {
  BoxExtraData& extra = child->EnsureRareData();
  const bool changed = !extra.has_static_area || extra.static_area != area.size ||
                       extra.static_align_x != align_x || extra.static_align_y != align_y;
  extra.has_static_area = true;
  extra.static_area = area.size;
  extra.static_align_x = align_x;
  extra.static_align_y = align_y;
  RegisterOutOfFlowChild(child, area.location, /*aligned=*/true);
  // A new rectangle or alignment places the box again even where its corner stays.
  if (changed) child->SetFlagA(kNeedsSelfLayout);
}

void BlockFlowBox::RegisterOutOfFlowChild(BoxLayoutNode* child, SubpixelPoint static_position) {
  // The flow gives the place along its lines and across them; a block of vertical lines keeps
  // it with the block axis along x, as it places its children.
  if (!IsHorizontal()) static_position = {static_position.second, static_position.first};
  RegisterOutOfFlowChild(child, static_position, /*aligned=*/false);
}

void BlockFlowBox::RegisterOutOfFlowChild(BoxLayoutNode* child, SubpixelPoint static_position,
                                          bool aligned) {
  BoxExtraData& extra = child->EnsureRareData();
  bool static_position_moved = extra.static_position != static_position;
  if (!aligned && extra.has_static_area) {
    // A box that left a flex or grid container sits at a plain static position again.
    extra.has_static_area = false;
    static_position_moved = true;
  }
  extra.static_position = static_position;
  BlockContainerBox* container = child->ContainerForPositioning();
  if (container == nullptr) {
    // Outside a view: laid out where the flow has it, as before.
    if (child->NeedsLayout()) child->Layout();
    child->geometry().frame_rect.location = static_position;
    return;
  }
  container->AddOutOfFlowDescendant(child);
  // Its containing block lays it out once the block's own size is known: again when it is new
  // there or its static position moved, else only when it needs it (the block still puts it
  // back in place).
  if (static_position_moved || !extra.has_out_of_flow_location) child->SetFlagA(kNeedsSelfLayout);
}

}  // namespace engine

namespace engine {

bool BlockFlowBox::ContainsFloat(const BoxLayoutNode* float_box) const {
  return floats_.Contains(float_box);
}

void DirtyLinesInRange(BlockFlowBox& block, SubpixelLength logical_top,
                       SubpixelLength logical_bottom, const void*) {
  if (!block.ChildrenInline() || logical_bottom <= logical_top) return;
  block.SetFlagA(LayoutNode::kNormalChildNeedsLayout);
}

void BlockFlowBox::RemoveFloat(const BoxLayoutNode* float_box) {
  const FloatEntry* entry = floats_.Find(float_box);
  if (entry == nullptr) return;
  if (ChildrenInline()) {
    // The lines beside it lay out again, down to its bottom; a float of no height (or one not
    // placed) counts as a pixel high at least, and one whose bottom cannot be told reaches down
    // to the end.
    const SubpixelLength top = entry->rect.y();
    SubpixelLength bottom = entry->rect.MaxY();
    if (!entry->placed || bottom < SubpixelLength() || bottom < top ||
        top == SubpixelLength::Max()) {
      bottom = SubpixelLength::Max();
    } else {
      bottom = std::max(bottom, top + SubpixelLength::FromInt(1));
    }
    DirtyLinesInRange(*this, SubpixelLength(), bottom, nullptr);
  }
  FloatSetRemove(floats_, float_box);
}

void BlockFlowBox::RemoveFloats() {
  MarkFloatSiblingsForLayout(nullptr);
  FloatSetClear(floats_);
}

void BlockFlowBox::RemoveFloatsFromDescendants() {
  if (floats_.empty()) return;
  RemoveFloats();
  SetFlagA(kNormalChildNeedsLayout);
  if (ChildrenInline()) return;
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (node->IsBlockFlow()) static_cast<BlockFlowBox*>(node)->RemoveFloatsFromDescendants();
  }
}

namespace {

// Sets `box`'s child-needs-layout bit; when it was clear and the document is not in layout, the
// containers above it are marked too.
void MarkChildNeedsLayout(LayoutNode* box, bool in_layout) {
  const bool was_marked = box->HasFlagA(LayoutNode::kNormalChildNeedsLayout);
  box->SetFlagA(LayoutNode::kNormalChildNeedsLayout);
  if (!was_marked && !in_layout) box->MarkAncestorsForLayout();
}

}  // namespace

void BlockFlowBox::MarkFloatDescendantsForLayout(const BoxLayoutNode* float_to_remove,
                                                 bool in_layout) {
  if (!HasFlagA(kEverHadLayout) && floats_.empty()) return;
  MarkChildNeedsLayout(this, in_layout);
  if (float_to_remove != nullptr) RemoveFloat(float_to_remove);
  if (ChildrenInline()) return;
  // The blocks inside that list the float (or any float) lay out again, and so do the boxes
  // that keep clear of floats, whose width the floats beside them decide.
  for (LayoutNode* node = FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (float_to_remove == nullptr && (node->IsFloating() || node->IsOutOfFlowPositioned())) {
      continue;
    }
    if (!node->IsBlockContainer()) continue;
    auto* child = static_cast<BoxLayoutNode*>(node);
    if (child->IsBlockFlow()) {
      auto* block = static_cast<BlockFlowBox*>(child);
      const bool holds = float_to_remove != nullptr ? block->ContainsFloat(float_to_remove)
                                                    : !block->floats_.empty();
      if (holds || block->NarrowsBesideFloats()) {
        block->MarkFloatDescendantsForLayout(float_to_remove, in_layout);
      }
      continue;
    }
    if (!child->IsInlineLevel() && !child->IsFloating() && AvoidsFloats(*child) &&
        child->style() != nullptr && child->StyleLogicalWidth().IsAuto() &&
        child->HasFlagA(kEverHadLayout)) {
      MarkChildNeedsLayout(child, in_layout);
    }
  }
}

void BlockFlowBox::MarkFloatSiblingsForLayout(const BoxLayoutNode* float_to_remove) {
  for (LayoutNode* node = NextSibling(); node != nullptr; node = node->NextSibling()) {
    if (!node->IsBlockFlow()) continue;
    auto* sibling = static_cast<BlockFlowBox*>(node);
    if (float_to_remove == nullptr &&
        (sibling->IsFloating() || sibling->IsOutOfFlowPositioned() || AvoidsFloats(*sibling))) {
      continue;
    }
    // The floats this block lists that reach into the sibling too.
    std::vector<const BoxLayoutNode*> shared;
    for (const FloatEntry& record : floats_.records()) {
      if (float_to_remove != nullptr && record.box != float_to_remove) continue;
      if (sibling->ContainsFloat(record.box)) shared.push_back(record.box);
    }
    for (const BoxLayoutNode* float_box : shared) {
      sibling->MarkFloatDescendantsForLayout(float_box, true);
    }
  }
}

void BlockFlowBox::RemoveFloatFromBlockLists(BoxLayoutNode& float_box) {
  // The outermost block that lists the float: every block it reaches into below that one holds
  // a copy. Without one, the nearest block above it.
  BlockFlowBox* outermost = nullptr;
  for (LayoutNode* node = float_box.Parent(); node != nullptr; node = node->Parent()) {
    if (!node->IsBlockFlow()) continue;
    auto* block = static_cast<BlockFlowBox*>(node);
    if (outermost == nullptr || block->ContainsFloat(&float_box)) outermost = block;
  }
  if (outermost == nullptr) return;
  outermost->MarkFloatSiblingsForLayout(&float_box);
  outermost->MarkFloatDescendantsForLayout(&float_box, false);
}

}  // namespace engine
