// The size-change repaint tests of backgrounds, masks and border images, and the small box
// queries beside them: unlayered scrollbars, the box whose layer paints a node, the quirk margins
// of a child seen from its block, and the side records inspection tools keep for layout nodes.

#include "engine/layout/size_change_repaint.h"

#include "engine/css/values/computed_image.h"
#include "engine/css/values/gradient_image.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_image.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/layout_node_side_table.h"

namespace engine {
namespace {

using runtime_base::LayerRecord;

// Repeat values (bits 6-8 and 9-11): 0 repeat, 1 no-repeat, 2 round, 3 space.
constexpr uint32_t kNoRepeat = 1;
// Size kinds (bits 16-17): 0 contain, 1 cover, 2 the two lengths, 3 none.
constexpr uint32_t kSizeContain = 0;
constexpr uint32_t kSizeCover = 1;
constexpr uint32_t kSizeLengths = 2;
// Edges of a position's origin (bits 24-25 and 26-27, read while flags bit 4 or 5 says the
// position names one): 0 top, 1 right, 2 bottom, 3 left.
constexpr uint32_t kEdgeTop = 0;
constexpr uint32_t kEdgeLeft = 3;

uint32_t LayerField(const LayerRecord& layer, int shift, int width) {
  return (layer.bits >> shift) & ((1u << width) - 1);
}

// A percentage or a calculation that depends on the box; a zero percentage does not.
bool DependsOnBoxSize(const Length& length) {
  return (length.IsPercent() && length.Value() != 0) || length.IsCalculated();
}

// One axis of a layer, as the two tests read it.
struct LayerAxis {
  int repeat_shift;
  const Length& position;
  uint32_t origin_edge;
  const Length& size;
};

LayerAxis HorizontalAxis(const LayerRecord& layer) {
  const uint32_t edge = (layer.flags & 0x10) != 0 ? LayerField(layer, 24, 2) : kEdgeLeft;
  return {6, layer.x_position, edge, layer.width};
}
LayerAxis VerticalAxis(const LayerRecord& layer) {
  const uint32_t edge = (layer.flags & 0x20) != 0 ? LayerField(layer, 26, 2) : kEdgeTop;
  return {9, layer.y_position, edge, layer.height};
}

bool LayersNeedRepaint(const LayerRecord& first, const LayerAxis& axis, uint32_t start_edge) {
  // More than one layer: their stacking is not worth working out.
  if (first.next() != nullptr) return true;
  const StyleImageTraits image = TraitsOfStyleImage(first.image);
  if (first.image == nullptr || !image.can_render) return false;
  // Round and space fit the tiles to the box.
  if (LayerField(first, axis.repeat_shift, 3) > kNoRepeat) return true;
  if (DependsOnBoxSize(axis.position)) return true;
  // Placed from the far edge, the image moves with it.
  if (axis.origin_edge != start_edge) return true;
  switch (LayerField(first, 16, 2)) {
    case kSizeContain:
    case kSizeCover:
      return true;
    case kSizeLengths:
      return DependsOnBoxSize(axis.size) || (image.generated && axis.size.IsAuto());
    default:  // none: the image's own size, unless it takes the box's.
      return image.uses_container_size;
  }
}

// A mask: a mask layer list with more than one layer or an image that renders, or a mask
// box image.
bool HasMask(const ComputedStyle& style) {
  const LayerRecord& masks = style.extra().mask_layers;
  const runtime_base::EdgeImageData* box_image = style.extra().mask_image.get();
  return masks.next() != nullptr || TraitsOfStyleImage(masks.image).can_render ||
         (box_image != nullptr && box_image->image() != nullptr);
}

// Whether the box paints a background, a border or a border image.
// FIXME: the style-change hooks do not keep the box-decoration-background bit yet; until they
// do, the style answers as well.
bool HasBoxDecorationBackground(const BoxLayoutNode& box) {
  if (box.HasFlagB(LayoutNode::kHasBoxDecorationBackground)) return true;
  const ComputedStyle* style = box.style();
  if (style == nullptr) return false;
  const runtime_base::LayerData& layers = style->layers();
  const runtime_base::EdgeImageData* border_image = style->box().edges.image.get();
  return layers.color.IsCurrentColor() || (layers.color.color >> 24) != 0 ||
         layers.first.next() != nullptr || layers.first.image != nullptr || box.HasBorder() ||
         (border_image != nullptr && border_image->image() != nullptr);
}

bool DecorationsRepaint(const BoxLayoutNode& box,
                        bool (*layers_need_repaint)(const runtime_base::LayerRecord&)) {
  const ComputedStyle* style = box.style();
  if (style == nullptr) return false;
  if (HasMask(*style) && layers_need_repaint(style->extra().mask_layers)) return true;
  if (!HasBoxDecorationBackground(box)) return false;
  if (layers_need_repaint(style->layers().first)) return true;
  return box.HasDrawableBorderImage();
}

// Whether a child's before (after) margin, in its own writing mode, carries the quirk flag.
bool QuirkyMargin(const BoxLayoutNode& child, bool before) {
  if (child.IsBlockFlow()) {
    const auto& block = static_cast<const BlockFlowBox&>(child);
    return before ? block.HasMarginBeforeQuirk() : block.HasMarginAfterQuirk();
  }
  if (child.style() == nullptr) return false;
  const Length(&margins)[4] = child.style()->box().margins;
  const Length& margin = before ? runtime_base::LengthQuadBefore(margins, child.WritingModeOf())
                                : runtime_base::LengthQuadAfter(margins, child.WritingModeOf());
  return (margin.flags() & 1) != 0;
}

}  // namespace

StyleImageTraits TraitsOfStyleImage(const runtime_base::StyleImage* image) {
  StyleImageTraits traits;
  if (image == nullptr) return traits;
  const ComputedImage& computed = *ComputedImageOfSlot(image);
  if (const StyleImage* fetched = computed.AsStyleImage()) {
    // A fetched image renders once its fetch gave loaded content.
    const StyleImageContent* content = fetched->Content();
    if (content == nullptr) return traits;
    traits.loaded = content->LoadingState() == StyleImageContent::kLoaded;
    traits.can_render = traits.loaded;
    traits.uses_container_size = content->HasContainerDependentSize();
    return traits;
  }
  // A placeholder left in a style has nothing to draw yet.
  if (computed.kind() != ComputedImage::kGenerated) return traits;
  const StyleValue* value = static_cast<const GeneratedComputedImage&>(computed).value();
  if (value == nullptr) return traits;
  if (IsGradientValue(*value)) return {true, true, true, true};
  if (value->IsA(StyleValueClass::kCrossFade)) {
    const bool ready = !static_cast<const CrossFadeImageValue&>(*value).IsPending();
    return {ready, true, true, ready};
  }
  return traits;
}

bool FillLayersNeedRepaintOnWidthChange(const LayerRecord& first) {
  return LayersNeedRepaint(first, HorizontalAxis(first), kEdgeLeft);
}

bool FillLayersNeedRepaintOnHeightChange(const LayerRecord& first) {
  return LayersNeedRepaint(first, VerticalAxis(first), kEdgeTop);
}

bool BoxLayoutNode::WidthChangeRepaintsDecorations() const {
  return DecorationsRepaint(*this, &FillLayersNeedRepaintOnWidthChange);
}

bool BoxLayoutNode::HeightChangeRepaintsDecorations() const {
  return DecorationsRepaint(*this, &FillLayersNeedRepaintOnHeightChange);
}

bool BoxLayoutNode::HasDrawableBorderImage() const {
  if (style() == nullptr) return false;
  const runtime_base::EdgeImageData* border_image = style()->box().edges.image.get();
  const bool has_image = border_image != nullptr && border_image->image() != nullptr;
  if (!HasBorder() && !(has_image && (border_image->flags & 1) != 0)) return false;
  if (!has_image) return false;
  const StyleImageTraits traits = TraitsOfStyleImage(border_image->image());
  return traits.can_render && traits.loaded;
}

bool BoxLayoutNode::HasUnlayeredScrollbars() const {
  // Note: no scrollbar has a composited layer of its own, so every one shown counts.
  return HasScrollableArea() && (HorizontalScrollbarHeight() > 0 || VerticalScrollbarWidth() > 0);
}

void BoxLayoutNode::ScrollingAreaFollowUp() {
  if (HasScrollableArea()) UpdateScrollableAreaAfterLayout();
}

const BoxLayoutNode* LayoutNode::EnclosingLayer() const {
  for (const LayoutNode* n = this; n != nullptr; n = n->Parent()) {
    if (!n->IsBox()) continue;
    const auto* box = static_cast<const BoxLayoutNode*>(n);
    // Positioned and transformed boxes paint their layers themselves; a layer made only to
    // clip overflow paints with the layer around it.
    if (box->IsLayoutView() || box->NeededLayerKind() == 1) return box;
  }
  return nullptr;
}

bool BlockContainerBox::ChildHasQuirkyBeforeMargin(const BoxLayoutNode& child) const {
  return ChildHasQuirkyMargin(child, /*before=*/true);
}

bool BlockContainerBox::ChildHasQuirkyAfterMargin(const BoxLayoutNode& child) const {
  return ChildHasQuirkyMargin(child, /*before=*/false);
}

bool BlockContainerBox::ChildHasQuirkyMargin(const BoxLayoutNode& child, bool before) const {
  const LayoutNode* parent = child.Parent();
  if (parent == nullptr) return false;
  const uint32_t parent_mode = parent->style() != nullptr ? parent->style()->GetWritingMode() : 0;
  if (child.WritingModeOf() == parent_mode) return QuirkyMargin(child, before);
  // Flipped along the same orientation: this block's before side is the child's after side.
  if (child.IsHorizontal() == IsHorizontal()) return QuirkyMargin(child, !before);
  return false;
}

void* LayoutNode::TrackedSideRecord() const {
  if (!runtime_base::IsTrackedLayoutNode(*this)) return nullptr;
  const runtime_base::LayoutNodeSideRecord* record = runtime_base::FindLayoutNodeSideRecord(*this);
  return record != nullptr ? record->owner : nullptr;
}

}  // namespace engine
