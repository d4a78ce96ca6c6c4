// What a block container does when its style is replaced: it keeps the sets of out-of-flow boxes
// sound when it starts or stops being their containing block, records whether the room it gives
// its children changed, and decides whether it clips its overflow, which the box whose overflow
// the viewport takes never does.

#include "base/check/check.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/layout_invalidation.h"
#include "runtime_base/style/style_difference.h"

namespace engine {
namespace {

using runtime_base::StyleDifferenceNeedsFullLayout;

// Whether a box of `style` is the containing block of fixed-position descendants, and of
// absolutely positioned ones.
bool ContainsFixed(const ComputedStyle& style) { return ContainsFixedPositionByStyle(style); }
bool ContainsAbsolute(const ComputedStyle& style) {
  return ContainsFixed(style) || PositionKind(style) != kPositionStatic;
}

// The nearest block container at or above `node`.
BlockContainerBox* BlockAtOrAbove(LayoutNode* node) {
  for (; node != nullptr; node = node->Parent()) {
    if (node->IsBlockContainer()) return static_cast<BlockContainerBox*>(node);
  }
  return nullptr;
}

// Whether `node` is the containing block of the fixed-position boxes below it (transforms,
// filters, containment and the view).
bool ContainsFixedBoxes(const LayoutNode& node) {
  return node.HasFlagA(LayoutNode::kHasTransformRelated | LayoutNode::kCanContainFixedPosition);
}

// The block that an absolutely positioned box placed at `node`'s place would have as its
// containing block: the nearest positioned box, or one that contains fixed-position boxes,
// above it (an inline one answers through its block), else the layout view.
BlockContainerBox* AbsoluteContainingBlock(const LayoutNode& node) {
  for (LayoutNode* n = node.Parent(); n != nullptr; n = n->Parent()) {
    if (n->IsLayoutView()) return static_cast<BlockContainerBox*>(n);
    if (n->positioning() != LayoutNode::kStaticPositioning || ContainsFixedBoxes(*n)) {
      return BlockAtOrAbove(n);
    }
  }
  return nullptr;
}

// The block that a fixed-position box placed at `node`'s place would have as its containing
// block: the nearest box above it that can contain fixed-position boxes (through its block).
BlockContainerBox* FixedContainingBlockAbove(const LayoutNode& node) {
  for (LayoutNode* n = node.Parent(); n != nullptr; n = n->Parent()) {
    if (n->IsLayoutView() || ContainsFixedBoxes(*n)) return BlockAtOrAbove(n);
  }
  return nullptr;
}

// The layout box of `element` when it is a block container, else null.
BlockContainerBox* BlockBoxOf(const Element* element) {
  LayoutNode* box = element != nullptr ? element->GetLayoutBox() : nullptr;
  return box != nullptr && box->IsBlockContainer() ? static_cast<BlockContainerBox*>(box) : nullptr;
}

// One side's border width as layout uses it, and the pair of sides of an axis.
float BorderWidth(const ComputedStyle& style, int32_t side) {
  return style.box().edges.edges[side].UsedWidth();
}

}  // namespace

bool AxisBordersOrPaddingDiffer(const ComputedStyle& old_style, const ComputedStyle& new_style,
                                LogicalAxis axis) {
  const bool horizontal = new_style.IsHorizontalWritingMode();
  const bool left_and_right = (axis == kLogicalWidthAxis) == horizontal;
  const int32_t first = left_and_right ? runtime_base::kLeftSide : runtime_base::kTopSide;
  const int32_t second = left_and_right ? runtime_base::kRightSide : runtime_base::kBottomSide;
  for (int32_t side : {first, second}) {
    // Note: compared as floats with !=, so that a NaN on either side counts as a difference.
    if (!(BorderWidth(old_style, side) == BorderWidth(new_style, side))) return true;
    if (!(old_style.box().paddings[side] == new_style.box().paddings[side])) return true;
  }
  return false;
}

void BlockContainerBox::BeforeStyleChange(uint32_t difference, const ComputedStyle* new_style) {
  const ComputedStyle* old_style = style();
  if (old_style != nullptr && new_style != nullptr && Parent() != nullptr) {
    const bool old_fixed = ContainsFixed(*old_style);
    const bool new_fixed = ContainsFixed(*new_style);
    const bool old_absolute = ContainsAbsolute(*old_style);
    const bool new_absolute = ContainsAbsolute(*new_style);
    // No longer their containing block: the boxes go back to the blocks above, which take them
    // at the next layout.
    if ((old_fixed && !new_fixed) || (old_absolute && !new_absolute)) {
      RemoveOutOfFlowDescendants(nullptr, kNewContainingBlock);
    }
    // Their containing block from now on: the block that held this block's descendants gives
    // them up, and they register here as this block lays out.
    if (!old_absolute && new_absolute) {
      if (BlockContainerBox* holder = AbsoluteContainingBlock(*this)) {
        holder->RemoveOutOfFlowDescendants(this, kNewContainingBlock);
      }
    }
    if (!old_fixed && new_fixed) {
      if (BlockContainerBox* holder = FixedContainingBlockAbove(*this)) {
        holder->RemoveOutOfFlowDescendants(this, kNewContainingBlock);
      }
    }
  }
  BoxLayoutNode::BeforeStyleChange(difference, new_style);
}

void BlockContainerBox::AfterStyleChange(uint32_t difference, const ComputedStyle* old_style) {
  BoxLayoutNode::AfterStyleChange(difference, old_style);
  const ComputedStyle* new_style = style();
  // A change that moves nothing but reaches how far the block paints beyond its border box
  // works the overflow out again without a layout (a full layout rebuilds it anyway).
  if (old_style != nullptr && runtime_base::StyleDifferenceNeedsOverflowRecalc(difference) &&
      !StyleDifferenceNeedsFullLayout(difference)) {
    MarkOverflowRecalcAfterStyleChange();
  }
  if (old_style != nullptr && new_style != nullptr && Parent() != nullptr &&
      PositionKind(*old_style) != PositionKind(*new_style) &&
      PositionKind(*new_style) != kPositionStatic) {
    // Between two positioned values (relative to absolute, absolute to fixed) the checks before
    // the swap saw no change of containing block: the block that held this block's
    // descendants gives them up here. An out-of-flow block joins its own containing block's
    // set ahead of them, so that it is laid out before them.
    if (BlockContainerBox* holder = AbsoluteContainingBlock(*this)) {
      holder->RemoveOutOfFlowDescendants(this, kNewContainingBlock);
    }
    if (IsOutOfFlowPositioned()) {
      if (BlockContainerBox* container = ContainerForPositioning()) {
        container->AddOutOfFlowDescendant(this);
      }
    }
  }
  ForgetOutOfFlowContainers();
  // What the wrappers inherit (text alignment, fonts, line height, direction) follows the block.
  if (old_style != nullptr && new_style != nullptr && old_style != new_style) {
    RestyleAnonymousChildren(difference);
  }
  SetFlagA(kCanContainFixedPosition, IsLayoutView() || IsOfKind(61) || IsOfKind(44) ||
                                         (new_style != nullptr && ContainsFixed(*new_style)));
  // The root's overflow decides whether the body's belongs to the viewport.
  if (IsDocumentElementBox(*this)) {
    Document* document = GetDocument();
    BlockContainerBox* body = document != nullptr ? BlockBoxOf(document->Body()) : nullptr;
    if (body != nullptr && body != this && body->style() != nullptr &&
        body->ClipsOverflow() != (body->style()->Bits(1, 25, 3) != 0 && body->MayClipOverflow())) {
      body->UpdateClipsOverflow();
      body->MarkNeedsLayout(layout_reason::kStyleChange);
    }
  }
  if (old_style == nullptr || new_style == nullptr || !NeedsLayout()) return;
  const bool full_layout = StyleDifferenceNeedsFullLayout(difference);
  const bool width_edges = AxisBordersOrPaddingDiffer(*old_style, *new_style, kLogicalWidthAxis);
  const bool height_edges = AxisBordersOrPaddingDiffer(*old_style, *new_style, kLogicalHeightAxis);
  MarkAvailableSizesChanged(full_layout || width_edges, full_layout && height_edges);
  // New borders or padding give the boxes placed against this block a new padding box.
  if (width_edges || height_edges) MarkOutOfFlowDescendantsForLayout();
}

void BlockContainerBox::RestyleAnonymousChildren(uint32_t difference) {
  const ComputedStyle* parent_style = style();
  if (parent_style == nullptr) return;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsAnonymous() || !child->IsBlockContainer() || child->IsFragmentationFlow() ||
        child->style() == nullptr) {
      continue;
    }
    // Only the plain wrappers: anonymous table parts and generated boxes keep styles of their own.
    const uint32_t display = child->Display();
    if (display != kDisplayBlock && display != kDisplayFlex) continue;
    ComputedStyle* restyled = CreateInheritingStyle(*parent_style);
    restyled->SetBits(1, 3, 3, parent_style->Bits(1, 3, 3));
    SetDisplayKind(restyled, display);
    child->SetStyleWithDifference(restyled, difference);
    ComputedStyle::Release(restyled);
  }
}

void BlockContainerBox::ApplyStyleFlags() {
  BoxLayoutNode::ApplyStyleFlags();
  UpdateClipsOverflow();
}

void BlockContainerBox::UpdateClipsOverflow() {
  const bool should_clip = ClipsOverflowUnder(style());
  if (should_clip == ClipsOverflow()) return;
  if (!should_clip && rare_data() != nullptr) {
    // No scrollable area any more: nothing stays scrolled.
    rare_data()->scroll_offset = {};
  }
  MarkForPaintCheck();
  SetPaintPropertiesNeedUpdate();
  SetFlagA(kClipsOverflow, should_clip);
}

bool BlockContainerBox::ClipsOverflowUnder(const ComputedStyle* style) const {
  // overflow-x (word 1 bits 25-27): the adjuster makes it other than visible whenever
  // overflow-y is.
  return style != nullptr && style->Bits(1, 25, 3) != 0 && MayClipOverflow();
}

bool BlockContainerBox::MayClipOverflow() const {
  Node* node = GetNode();
  // The view's node is the document: it clips what it scrolls.
  if (node != nullptr && !node->IsElementNode()) return true;
  Document* document = GetDocument();
  // Note: a tree built apart from any document has no viewport to hand the overflow to.
  if (document == nullptr) return true;
  Element* root = document->documentElement();
  // The root's style as its box has it now: the root's own box may be taking a new one.
  const ComputedStyle* root_style = root != nullptr && node == root ? style() : nullptr;
  if (root != nullptr && root_style == nullptr) {
    LayoutNode* root_box = root->GetLayoutBox();
    if (root_box != nullptr) root_style = root_box->style();
  }
  // With no element whose overflow the viewport takes (no root, or a root without a style),
  // only a box of an element may clip: an anonymous box has nothing to clip for.
  return document->ViewportDefiningElement(root_style) != node;
}

void BlockContainerBox::RemoveOutOfFlowDescendants(const LayoutNode* limit,
                                                   ContainingBlockState state) {
  const TrackedBoxSet* registered = OutOfFlowDescendants();
  if (registered == nullptr) return;
  std::vector<BoxLayoutNode*> leaving;
  for (BoxLayoutNode* box : *registered) {
    if (limit != nullptr && (box == limit || !box->IsDescendantOf(limit))) continue;
    if (state == kNewContainingBlock) {
      // Placed against another block from now on: the box lays out again there (its preferred
      // widths with it, as it needs layout), and what it painted where it was goes.
      box->SetFlagA(kNormalChildNeedsLayout);
      box->RequestPaintInvalidationWithoutGeometryChange(
          runtime_base::kPaintInvalidationForStyleChange);
    }
    // The block the box sits in registers it again with its containing block as it lays out.
    if (BlockContainerBox* parent_block = BlockAtOrAbove(box->Parent())) {
      if (!parent_block->HasFlagA(kNormalChildNeedsLayout)) {
        parent_block->SetFlagA(kNormalChildNeedsLayout);
        parent_block->MarkAncestorsForLayout();
      }
    }
    leaving.push_back(box);
  }
  for (BoxLayoutNode* box : leaving) RemoveOutOfFlowDescendant(box);
}

}  // namespace engine
