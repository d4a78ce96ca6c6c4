// Whether a box's background is hidden by what it holds: the rectangles its background layers
// paint (and paint opaque), and the walk over its children that tells whether they cover them.

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/box_style_predicates.h"
#include "runtime_base/layout/background_geometry.h"
#include "runtime_base/layout/box_effects.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::LayerRecord;

// The background colour as painted: inside a visited link, the visited colour with the
// unvisited colour's alpha.
uint32_t PaintedBackgroundColor(const ComputedStyle& style) {
  const uint32_t unvisited = style.layers().color.Resolve(style.font().color);
  if (!style.UsesVisitedColors()) return unvisited;
  const uint32_t visited =
      style.extra().visited_colors[runtime_base::kVisitedBackgroundColor].Resolve(
          style.font().visited_color);
  return (visited & 0x00FFFFFF) | (unvisited & 0xFF000000);
}

bool HasBackground(const ComputedStyle& style) {
  if ((PaintedBackgroundColor(style) >> 24) != 0) return true;
  for (const LayerRecord* layer = &style.layers().first; layer != nullptr; layer = layer->next()) {
    if (layer->image != nullptr) return true;
  }
  return false;
}

// Whether the viewport paints the box's background in its place: the root element's always,
// the body's when the root has none of its own.
bool BackgroundPaintedByViewport(const BoxLayoutNode& box) {
  if (IsDocumentElementBox(box)) return true;
  if (!IsBodyElementBox(box)) return false;
  for (const LayoutNode* n = box.Parent(); n != nullptr; n = n->Parent()) {
    if (IsDocumentElementBox(*n)) return n->style() == nullptr || !HasBackground(*n->style());
  }
  return false;
}

bool Contains(const SubpixelRect& outer, const SubpixelRect& inner) {
  return outer.x() <= inner.x() && outer.y() <= inner.y() && inner.MaxX() <= outer.MaxX() &&
         inner.MaxY() <= outer.MaxY();
}

}  // namespace

SubpixelRect BoxLayoutNode::BackgroundRect(int32_t kind) const {
  if (style() == nullptr) return SubpixelRect();
  const bool opaque_only = kind == kBackgroundKnownOpaqueRect;
  const bool colour_opaque = (PaintedBackgroundColor(*style()) >> 24) == 0xFF;
  // The largest clip among the counted layers: 0 border, 1 padding, 2 content, 3 text (none).
  uint32_t largest = 4;
  for (const LayerRecord* layer = &style()->layers().first; layer != nullptr;
       layer = layer->next()) {
    const bool last = layer->next() == nullptr;
    if (opaque_only) {
      if (runtime_base::LayerBlendModeOf(*layer) != gfx2d::BlendMode::kSrcOver) continue;
      // An image is never known to be opaque here: only the colour beneath the last layer is.
      if (!(last && colour_opaque && layer->image == nullptr)) continue;
    }
    uint32_t clip = runtime_base::LayerClipOf(*layer);
    const bool local =
        runtime_base::LayerAttachmentOf(*layer) == runtime_base::LayerAttachment::kLocal;
    // A local layer scrolls with the contents: within the padding box.
    if (local && (clip == 0 || (!opaque_only && clip == 2))) clip = 1;
    largest = std::min(largest, clip);
  }
  switch (largest) {
    case 0:
      return SubpixelRect{{}, FrameRect().size};
    case 1:
      return PaddingBoxRect();
    case 2:
      return ContentBoxRect();
    default:
      return SubpixelRect();
  }
}

bool BoxLayoutNode::PaintedBackgroundRect(SubpixelRect* rect) const {
  if (style() == nullptr) return false;
  const LayerRecord& first = style()->layers().first;
  const bool lone_image = first.next() == nullptr && first.image != nullptr;
  if ((PaintedBackgroundColor(*style()) >> 24) != 0 || !lone_image) {
    *rect = SubpixelRect{{}, FrameRect().size};
    return true;
  }
  // A lone image repeating both ways covers its clip box; one fixed to the viewport is placed
  // against it, not the box.
  if (runtime_base::LayerAttachmentOf(first) == runtime_base::LayerAttachment::kFixed) return false;
  if (runtime_base::LayerRepeatX(first) != runtime_base::LayerRepeat::kRepeat ||
      runtime_base::LayerRepeatY(first) != runtime_base::LayerRepeat::kRepeat) {
    return false;
  }
  *rect = BackgroundRect(kBackgroundClipRect);
  return true;
}

bool BoxLayoutNode::BackgroundOpaqueInRect(const SubpixelRect& rect) const {
  if (style() == nullptr || BackgroundPaintedByViewport(*this)) return false;
  if (AppearanceKind(*style()) != 0 || HasBorderRadius(*style())) return false;
  if (style()->extra().clip_path.get() != nullptr) return false;
  if (runtime_base::BoxBlendModeOf(*style()) != gfx2d::BlendMode::kSrcOver) return false;
  return Contains(BackgroundRect(kBackgroundKnownOpaqueRect), rect);
}

bool BoxLayoutNode::IsTransparentForOpacityTest() const {
  return style() != nullptr &&
         (!(style()->extra().opacity >= 1) || HasMask() ||
          runtime_base::BoxBlendModeOf(*style()) != gfx2d::BlendMode::kSrcOver);
}

bool BoxLayoutNode::IsOpacityTestCandidate(const BoxLayoutNode& child) const {
  const ComputedStyle* child_style = child.style();
  if (child_style == nullptr) return false;
  if (child.IsOutOfFlowPositioned() && child.ContainerForPositioning() != this) return false;
  // visibility: word 2 bits 25-26, visible 0.
  if (child_style->Bits(2, 25, 2) != 0 || child_style->extra().shape_outside.get() != nullptr) {
    return false;
  }
  if (child.FrameRect().width() == SubpixelLength() &&
      child.FrameRect().height() == SubpixelLength()) {
    return false;
  }
  // Note: a translucent, filtered, reflected or transformed child may paint without a layer of
  // its own here, so those effects rule it out whatever its layer.
  if (child.NeededLayerKind() != 0 && (child_style->extra().bits_a & (1u << 28)) != 0) {
    return false;  // a stacking context of its own
  }
  if (child.HasFlagA(kHasTransformRelated) || child.IsTransparentForOpacityTest()) return false;
  if (!runtime_base::BoxFilterOperations(*child_style).empty() || child.HasFlagA(kHasReflection)) {
    return false;
  }
  return !(child.ClipsOverflow() && HasBorderRadius(*child_style));
}

bool BoxLayoutNode::ForegroundOpaqueInRect(const SubpixelRect& rect, int32_t depth) const {
  if (depth <= 0 || FirstChild() == nullptr) return false;
  for (const LayoutNode* n = FirstChild(); n != nullptr; n = n->NextSibling()) {
    if (!n->IsBox()) continue;
    const auto* child = static_cast<const BoxLayoutNode*>(n);
    if (!IsOpacityTestCandidate(*child)) continue;
    SubpixelRect in_child = rect;
    in_child.location = in_child.location - child->FrameRect().location;
    if (in_child.x() < SubpixelLength() || in_child.y() < SubpixelLength()) {
      // The rectangle starts before this child: a child in flow ends the search, since those
      // after it lie further on; a positioned one may lie anywhere.
      if (child->positioning() == kStaticPositioning) return false;
      continue;
    }
    if (in_child.MaxX() > child->FrameRect().width() ||
        in_child.MaxY() > child->FrameRect().height()) {
      continue;
    }
    if (child->BackgroundOpaqueInRect(in_child) ||
        child->ForegroundOpaqueInRect(in_child, depth - 1)) {
      return true;
    }
  }
  return false;
}

bool BoxLayoutNode::PaintsNothingRegardlessOfSize() const {
  if (VerticalScrollbarWidth() != 0 || HorizontalScrollbarHeight() != 0) return false;
  if (selection_state() != 0 || HasFlagB(kHasBoxDecorationBackground)) return false;
  if (style() == nullptr) return true;
  if (HasBoxDecorations(*style()) || HasVisualOverflowEffect(*style()) || HasMask()) return false;
  if (style()->extra().clip_path.get() != nullptr) return false;
  return !(ShouldClipOverflow() || (IsOutOfFlowPositioned() && HasClipRect()));
}

bool BoxLayoutNode::ComputeBackgroundObscured() const {
  if (style() == nullptr || IsLayoutView()) return false;
  if (ClipsOverflow() && (ScrollsHorizontally() || ScrollsVertically())) return false;
  if (!HasBackground(*style())) return false;
  const runtime_base::ShadowRecordList* shadows = style()->extra().box_shadows.get();
  if (shadows != nullptr && !shadows->shadows.empty()) return false;
  SubpixelRect painted;
  if (!PaintedBackgroundRect(&painted)) return false;
  return ForegroundOpaqueInRect(painted, 4);
}

}  // namespace engine
