// Replacing a layout node's style: the hooks around the swap, and the flags read from the style.
// The style difference decides what the change costs: a full layout, only a positioned move, or
// only a repaint.

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/box_style_predicates.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/background_geometry.h"
#include "runtime_base/style/style_difference.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::StyleDifferenceNeedsFullLayout;
using runtime_base::StyleDifferenceNeedsLayout;
using runtime_base::StyleDifferenceNeedsPaintInvalidation;

bool IsOutOfFlowPosition(uint32_t position) {
  return position == kPositionAbsolute || position == kPositionFixed;
}

uint32_t PositionOf(const ComputedStyle* style) {
  return style != nullptr ? PositionKind(*style) : kPositionStatic;
}

// The layout view of `node`'s tree (its root), when the root is one.
LayoutNode* ViewRootOf(LayoutNode& node) {
  LayoutNode* root = static_cast<LayoutNode*>(node.Root());
  return root->IsLayoutView() ? root : nullptr;
}

// The flags a node reads from its style: inline level, floating, positioning and transforms.
void ApplyBaseStyleFlags(LayoutNode& node, const ComputedStyle& style) {
  uint32_t display = DisplayKind(style);
  bool inline_level = display == kDisplayInline || display == kDisplayInlineBlock ||
                      display == kDisplayInlineTable || display == kDisplayInlineBox ||
                      display == kDisplayInlineFlex || display == kDisplayInlineGrid;
  uint32_t position = PositionKind(style);
  LayoutNode::PositioningKind positioning = LayoutNode::kStaticPositioning;
  if (position == kPositionRelative) positioning = LayoutNode::kRelativePositioning;
  if (IsOutOfFlowPosition(position)) positioning = LayoutNode::kOutOfFlowPositioning;
  if (position == kPositionSticky) positioning = LayoutNode::kStickyPositioning;
  // Text takes the style of the box it sits in (often the same style object) but is never
  // positioned or floated itself.
  if (node.IsTextNode()) positioning = LayoutNode::kStaticPositioning;
  if (node.positioning() != positioning) BoxLayoutNode::ForgetOutOfFlowContainers();
  node.SetPositioning(positioning);
  bool floating = style.Bits(2, 15, 2) != 0 && positioning != LayoutNode::kOutOfFlowPositioning;
  node.SetFlagA(LayoutNode::kFloating, floating && !node.IsTextNode());
  // Floated and out-of-flow boxes are block-level whatever their display.
  if (!node.IsTextNode()) {
    node.SetFlagA(LayoutNode::kInlineLevel,
                  inline_level && !floating && positioning != LayoutNode::kOutOfFlowPositioning);
    node.SetFlagA(LayoutNode::kAtomicInlineLevel,
                  node.IsInlineLevel() && display != kDisplayInline);
  }
  // A transformed box is the containing block of its out-of-flow descendants, fixed ones too;
  // so is a box with a filter, paint or layout containment or a will-change announcing one. The
  // view contains them whatever its style.
  // What holds out-of-flow boxes may change with the flags.
  BoxLayoutNode::ForgetOutOfFlowContainers();
  node.SetFlagA(LayoutNode::kHasTransformRelated, node.IsBox() && HasTransformRelatedStyle(style));
  node.SetFlagA(LayoutNode::kCanContainFixedPosition,
                node.IsLayoutView() || (node.IsBox() && ContainsFixedPositionByStyle(style)));
}

}  // namespace

bool HasTransformRelatedStyle(const ComputedStyle& style) {
  const runtime_base::TransformData& transform = *style.extra().transform;
  return !transform.operations.empty() || transform.translate.has_value() ||
         transform.rotate.has_value() || transform.scale.has_value();
}

bool HasPaintOrLayoutContainment(const ComputedStyle& style) {
  // Containment bits: 0 layout, 1 style, 2 paint, 3 size.
  return (style.extra().contain & 0b101u) != 0;
}

bool ContainsFixedPositionByStyle(const ComputedStyle& style) {
  if (HasTransformRelatedStyle(style)) return true;
  const runtime_base::ExtraData& extra = style.extra();
  if (extra.filter && !extra.filter->operations.empty()) return true;
  if (HasPaintOrLayoutContainment(style)) return true;
  if (extra.perspective > 0) return true;
  for (int32_t property : extra.change_hints.properties) {
    switch (property) {
      case kPropertyTransform:
      case kPropertyTranslate:
      case kPropertyRotate:
      case kPropertyScale:
      case kPropertyPerspective:
      case kPropertyFilter:
      case kPropertyContain:
        return true;
      default:
        break;
    }
  }
  return false;
}

void LayoutNode::SetStyle(ComputedStyle* style) {
  SetStyleWithDifference(style, runtime_base::kStyleDifferenceEverything);
}

namespace {

// Whether `style` has ::first-line rules (pseudo rule bit 1).
bool HasFirstLinePseudoRules(const ComputedStyle* style) {
  return style != nullptr && (style->extra().pseudo_rule_kinds & (1u << 1)) != 0;
}

}  // namespace

void LayoutNode::SetStyleWithDifference(ComputedStyle* style, uint32_t difference) {
  // The difference compares the node's own styles; a ::first-line style made from either may
  // differ whatever they share, so a block with first-line rules lays out and paints again.
  const bool first_line_may_change =
      style != this->style() &&
      (HasFirstLinePseudoRules(style) || HasFirstLinePseudoRules(this->style()));
  if (first_line_may_change) {
    difference |=
        runtime_base::kStyleDifferenceFullLayout | runtime_base::kStyleDifferenceRepaintSubtree;
    // The blocks that begin this block's first line lay it out themselves.
    for (LayoutNode* child = FirstChild();
         child != nullptr && child->IsBlockContainer() && BeginsParentsFirstLine(*child);
         child = child->FirstChild()) {
      child->MarkNeedsLayout(layout_reason::kStyleChange);
    }
  }
  BeforeStyleChange(difference, style);
  // The old style stays alive through the hook after the swap.
  ComputedStyle* old_style = this->style();
  if (old_style != nullptr) old_style->Retain();
  SetStyleReference(style);
  ApplyStyleFlags();
  // A box that gains, loses or changes its app region changes the document's regions.
  const AppRegion old_region = old_style != nullptr ? AppRegionOf(*old_style) : AppRegion::kNone;
  const AppRegion new_region = style != nullptr ? AppRegionOf(*style) : AppRegion::kNone;
  if (old_region != new_region) {
    Document* document = GetDocument();
    LayoutNode* view = document != nullptr ? document->layout_view() : nullptr;
    if (view != nullptr && view->IsOfKind(kLayoutKindView)) {
      static_cast<LayoutView*>(view)->SetAnnotatedRegionsDirty(true);
    }
  }
  AfterStyleChange(difference, old_style);
  ComputedStyle::Release(old_style);
}

void LayoutNode::ApplyStyleFlags() {
  if (style() != nullptr) ApplyBaseStyleFlags(*this, *style());
}

void LayoutNode::AfterStyleChange(uint32_t difference, const ComputedStyle* old_style) {
  runtime_base::BoxModelAfterStyleChange(*this, difference, old_style);
}

void BoxLayoutNode::BeforeStyleChange(uint32_t difference, const ComputedStyle* new_style) {
  const ComputedStyle* old_style = style();
  LayoutNode* view = ViewRootOf(*this);
  if (old_style != nullptr) {
    // A flow that keeps state for the boxes inside it hears of the change first.
    LayoutNode* flow = EnclosingFragmentationFlow();
    if (flow != nullptr && flow != this) {
      flow->BeforeFragmentationDescendantStyleChange(this, difference, new_style);
    }
    // The root's and the body's backgrounds paint the whole canvas.
    if ((StyleDifferenceNeedsPaintInvalidation(difference) ||
         StyleDifferenceNeedsLayout(difference)) &&
        view != nullptr && (IsDocumentElementBox(*this) || IsBodyElementBox(*this))) {
      view->RequestPaintInvalidationWithoutGeometryChange(
          runtime_base::kPaintInvalidationForStyleChange);
    }
    if (StyleDifferenceNeedsFullLayout(difference) && Parent() != nullptr) {
      const bool was_out_of_flow = IsOutOfFlowPosition(PositionOf(old_style));
      const bool becomes_out_of_flow = IsOutOfFlowPosition(PositionOf(new_style));
      if (was_out_of_flow || !becomes_out_of_flow) {
        MarkAncestorsForLayout();
      } else {
        // The box is about to leave the flow: what it leaves behind lays out again.
        MarkNeedsLayout(layout_reason::kLeftTheFlow);
      }
      if (PositionOf(old_style) == kPositionStatic) {
        RequestPaintInvalidationWithoutGeometryChange(
            runtime_base::kPaintInvalidationForFlowChange);
      } else if (becomes_out_of_flow && !Parent()->HasFlagA(kNormalChildNeedsLayout)) {
        Parent()->SetFlagA(kNormalChildNeedsLayout);
        Parent()->MarkAncestorsForLayout();
      }
      // A float that stops floating, out of the flow or in it, leaves the lists of the blocks
      // it reached into, so that their lines flow back where it was.
      if (IsFloating() && new_style != nullptr &&
          (becomes_out_of_flow || FloatKind(*new_style) == 0)) {
        RemoveFromFloatLists();
      }
    }
  } else if (view != nullptr && IsBodyElementBox(*this)) {
    view->RequestPaintInvalidationWithoutGeometryChange(
        runtime_base::kPaintInvalidationForStyleChange);
  }
  runtime_base::BoxModelBeforeStyleChange(*this, difference, new_style);
}

void BoxLayoutNode::AfterStyleChange(uint32_t difference, const ComputedStyle* old_style) {
  LayoutNode::AfterStyleChange(difference, old_style);
  // A box back in the flow leaves the set of the block it was placed against at once, so that
  // the block's next layout does not reach it; one turned from absolute to fixed (or back) may
  // have another containing block and registers again as the block above it lays it out.
  if (old_style != nullptr && IsOutOfFlowPosition(PositionOf(old_style)) &&
      (!IsOutOfFlowPositioned() || PositionOf(old_style) != PositionOf(style()))) {
    BlockContainerBox* holder = BlockContainerBox::OutOfFlowContainerOf(this);
    if (holder != nullptr && (!IsOutOfFlowPositioned() || holder != ContainerForPositioning())) {
      BlockContainerBox::RemoveOutOfFlowDescendant(this);
    }
  }
  // A float or an out-of-flow box met among inline content was kept in the wrapper made for
  // that content; back in the flow as a block-level box it may not stay among lines.
  const bool was_outside_flow =
      old_style != nullptr &&
      (FloatKind(*old_style) != 0 || IsOutOfFlowPosition(PositionOf(old_style)));
  if (was_outside_flow && !IsInlineLevel() && !IsFloating() && !IsOutOfFlowPositioned() &&
      Parent() != nullptr && Parent()->IsBlockFlow()) {
    static_cast<BlockFlowBox*>(Parent())->ChildTurnedBlockLevel(this);
  }
  // A block child that begins to float or leaves the flow goes among the inline content beside
  // it, where that content is wrapped in anonymous blocks.
  // (A child among block children that was neither floating nor out of the flow was a block.)
  const bool was_block_in_flow = old_style != nullptr && !was_outside_flow && Parent() != nullptr &&
                                 !Parent()->ChildrenInline();
  if (was_block_in_flow && (IsFloating() || IsOutOfFlowPositioned()) && Parent()->IsBlockFlow()) {
    static_cast<BlockFlowBox*>(Parent())->ChildLeftNormalFlow(this);
  }
  // What lies behind a repainted box may show through it now: the ancestors work out again
  // whether their backgrounds are hidden.
  if (StyleDifferenceNeedsPaintInvalidation(difference)) {
    int32_t steps = 0;
    for (LayoutNode* n = Parent(); n != nullptr && steps < 4; n = n->Parent(), ++steps) {
      n->SetBackgroundObscuredState(0);
    }
  }
  // A box that scrolls keeps showing the same content when its zoom changes: its offset scales
  // with it.
  if (ClipsOverflow() && old_style != nullptr && style() != nullptr &&
      old_style->EffectiveZoom() != style()->EffectiveZoom() && old_style->EffectiveZoom() > 0) {
    const runtime_base::SubpixelPoint offset = ScrollOffset();
    if (offset.x() != SubpixelLength() || offset.y() != SubpixelLength()) {
      const float scale = style()->EffectiveZoom() / old_style->EffectiveZoom();
      // Note: the content has not been laid out at the new zoom yet, so the offset may not be
      // held to the range the old layout left (zooming in would cut it short).
      SetScrollOffsetUnconditionally({SubpixelLength::FromFloat(offset.x().ToFloat() * scale),
                                      SubpixelLength::FromFloat(offset.y().ToFloat() * scale)});
    }
  }
  UpdateShapeOutsideAfterStyleChange(style(), old_style);
  UpdateGridPlacementAfterStyleChange(old_style);
  UpdateFixedBackgroundStatus();
  if (old_style != nullptr) {
    LayoutNode* flow = EnclosingFragmentationFlow();
    if (flow != nullptr && flow != this) {
      flow->AfterFragmentationDescendantStyleChange(this, difference, old_style);
    }
  }
  // A box given snap coordinates is a snap area of the scroll container it snaps in; one that
  // loses them is an area of none.
  UpdateScrollSnapAfterStyleChange(style(), old_style);
  // The clip a clipping box gives its contents follows its inner border edge: new drawn border
  // widths or corner radii move it.
  if (old_style != nullptr && style() != nullptr && ShouldClipOverflow() &&
      (!DrawnWidthsEqual(*old_style, *style()) ||
       !(old_style->box().edges.corners[0] == style()->box().edges.corners[0] &&
         old_style->box().edges.corners[1] == style()->box().edges.corners[1] &&
         old_style->box().edges.corners[2] == style()->box().edges.corners[2] &&
         old_style->box().edges.corners[3] == style()->box().edges.corners[3]))) {
    SetPaintPropertiesNeedUpdate();
  }
  // An out-of-flow child of a flexible or grid container is not sized by it.
  if (IsOutOfFlowPositioned() && Parent() != nullptr && rare_data() != nullptr) {
    const uint32_t parent_display = Parent()->Display();
    if (parent_display >= kDisplayFlex && parent_display <= kDisplayInlineGrid) {
      rare_data()->override_content_logical_width = SubpixelLength::Indefinite();
      rare_data()->override_content_logical_height = SubpixelLength::Indefinite();
    }
  }
}

namespace {

// Whether a layer of the style's background is an image fixed to the viewport.
bool HasFixedLayerImage(const ComputedStyle* style) {
  if (style == nullptr) return false;
  for (const runtime_base::LayerRecord* layer = &style->layers().first; layer != nullptr;
       layer = layer->next()) {
    if (layer->image != nullptr &&
        runtime_base::LayerAttachmentOf(*layer) == runtime_base::LayerAttachment::kFixed) {
      return true;
    }
  }
  return false;
}

bool HasOwnBackground(const ComputedStyle* style) {
  if (style == nullptr) return false;
  if (style->layers().color.Resolve(style->font().color) >> 24 != 0) return true;
  for (const runtime_base::LayerRecord* layer = &style->layers().first; layer != nullptr;
       layer = layer->next()) {
    if (layer->image != nullptr) return true;
  }
  return false;
}

// The box whose background the canvas of `view_root`'s tree takes (the document element's when
// it has one, else the body's), or null. Read from the box tree: the elements may not know their
// boxes yet while the tree is built.
BoxLayoutNode* CanvasBackgroundBox(LayoutNode* view_root) {
  if (view_root == nullptr) return nullptr;
  LayoutNode* root = view_root->FirstChild();
  while (root != nullptr && !(root->IsBox() && IsDocumentElementBox(*root))) {
    root = root->NextSibling();
  }
  if (root == nullptr) return nullptr;
  if (HasOwnBackground(root->style())) return static_cast<BoxLayoutNode*>(root);
  for (LayoutNode* child = root->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->IsBox() && IsBodyElementBox(*child)) return static_cast<BoxLayoutNode*>(child);
  }
  return static_cast<BoxLayoutNode*>(root);
}

}  // namespace

void BoxLayoutNode::UpdateFixedBackgroundStatus() {
  InProcessFrame* frame = GetFrame();
  FrameView* view = frame != nullptr ? DomServices::Current().frame->ViewOf(frame) : nullptr;
  if (view == nullptr) return;
  bool fixed = false;
  if (IsLayoutView()) {
    // The view root paints the canvas with the background it takes.
    BoxLayoutNode* source = CanvasBackgroundBox(this);
    fixed = source != nullptr && HasFixedLayerImage(source->style());
  } else if (IsDocumentElementBox(*this) || IsBodyElementBox(*this)) {
    // The canvas takes the document element's background, or the body's when the document
    // element has none; the view root stands for the one it takes. A body whose background the
    // canvas does not take counts for itself.
    BoxLayoutNode* source = CanvasBackgroundBox(ViewRootOf(*this));
    if (!IsDocumentElementBox(*this)) fixed = source != this && HasFixedLayerImage(style());
    if (LayoutNode* root = ViewRootOf(*this); root != nullptr && root->IsBox()) {
      static_cast<BoxLayoutNode*>(root)->UpdateFixedBackgroundStatus();
    }
    if (IsDocumentElementBox(*this)) {
      for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->IsBox() && IsBodyElementBox(*child)) {
          static_cast<BoxLayoutNode*>(child)->UpdateFixedBackgroundStatus();
        }
      }
    }
  } else {
    fixed = HasFixedLayerImage(style());
  }
  if (fixed == fixed_background_registered_) return;
  fixed_background_registered_ = fixed;
  DomServices::Current().frame->SetFixedBackgroundObject(view, this, fixed);
}

}  // namespace engine
