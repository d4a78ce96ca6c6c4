// Carrying points and rectangles up the layout tree: a node's offset from its ancestors, and
// where a rectangle it paints shows in an ancestor after the transforms, scroll offsets, clips
// and filters of the boxes between.

#include <math.h>

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "runtime_base/layout/box_effects.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/style_groups.h"

namespace engine {

using runtime_base::GeometryMappingState;
using runtime_base::SubpixelPoint;

namespace {

// The box whose space a node that is not a box lies in: the nearest box above it.
const BoxLayoutNode* NearestBoxAbove(const LayoutNode& node) {
  for (const LayoutNode* n = node.Parent(); n != nullptr; n = n->Parent()) {
    if (n->IsBox()) return static_cast<const BoxLayoutNode*>(n);
  }
  return nullptr;
}

// The box `box` is placed in: the block an out-of-flow box is placed against, else the nearest
// box above it.
const BoxLayoutNode* ContainerBoxOf(const BoxLayoutNode& box) {
  if (box.IsOutOfFlowPositioned()) {
    if (const BlockContainerBox* container = box.ContainerForPositioning()) return container;
  }
  return NearestBoxAbove(box);
}

SubpixelRect FromFloatEdges(float left, float top, float right, float bottom) {
  // Rounded outwards to the subpixel grid, so that nothing painted falls outside.
  const auto floor64 = [](float v) {
    return SubpixelLength::FromRaw(
        static_cast<int32_t>(std::clamp(floorf(v * 64), -2147483648.0f, 2147483520.0f)));
  };
  const auto ceil64 = [](float v) {
    return SubpixelLength::FromRaw(
        static_cast<int32_t>(std::clamp(ceilf(v * 64), -2147483648.0f, 2147483520.0f)));
  };
  const SubpixelLength x = floor64(left);
  const SubpixelLength y = floor64(top);
  return SubpixelRect{{x, y}, {ceil64(right) - x, ceil64(bottom) - y}};
}

// `rect` cut by `clip`; with `inclusive`, rectangles that only touch (or are empty at the edge)
// still count. Answers whether anything is left.
bool ClipTo(SubpixelRect* rect, const SubpixelRect& clip, bool inclusive) {
  const SubpixelLength left = std::max(rect->x(), clip.x());
  const SubpixelLength top = std::max(rect->y(), clip.y());
  const SubpixelLength right = std::min(rect->MaxX(), clip.MaxX());
  const SubpixelLength bottom = std::min(rect->MaxY(), clip.MaxY());
  const bool visible =
      inclusive ? (left <= right && top <= bottom) : (left < right && top < bottom);
  if (!visible) {
    *rect = SubpixelRect{{left, top}, {}};
    return false;
  }
  *rect = SubpixelRect{{left, top}, {right - left, bottom - top}};
  return true;
}

}  // namespace

// --- Offsets ---

SubpixelPoint LayoutNode::OffsetFromAncestor(const LayoutNode* ancestor) const {
  if (ancestor == this) return {};
  SubpixelPoint offset = DocumentOriginOf(*this);
  if (ancestor != nullptr) {
    offset = offset - DocumentOriginOf(*ancestor);
    // The ancestor's own scroll moved what this node shows in the document; its space is taken
    // before it scrolls. A node placed against a block above the ancestor does not follow it.
    const bool follows_scroll = [&] {
      for (const LayoutNode* n = this; n != nullptr && n != ancestor; n = n->Parent()) {
        if (!n->IsBox() || !n->IsOutOfFlowPositioned()) continue;
        const BlockContainerBox* container =
            static_cast<const BoxLayoutNode*>(n)->ContainerForPositioning();
        if (container != nullptr && container != ancestor && ancestor->IsDescendantOf(container)) {
          return false;
        }
      }
      return true;
    }();
    if (follows_scroll) offset = offset + ancestor->ContentsScrollOffset();
  }
  return offset;
}

void LayoutNode::MapToAncestor(const LayoutNode* ancestor, GeometryMappingState* state,
                               uint32_t mode) const {
  if (ancestor == this) return;
  if (IsBox()) {
    // A box fixed to the viewport maps as such; a box that contains fixed descendants (and is
    // not fixed itself) ends their being fixed.
    const bool fixed =
        style() != nullptr && IsOutOfFlowPositioned() && PositionKind(*style()) == kPositionFixed;
    if (CanContainFixedPosition() && !fixed) mode &= ~kMapFixed;
    if (fixed) mode |= kMapFixed;
  }
  (void)mode;  // the offsets below follow the tree, which already says what is fixed
  state->AddOffset(OffsetFromAncestor(ancestor));
}

void LayoutNode::MapFromAncestor(const LayoutNode* ancestor, GeometryMappingState* state,
                                 uint32_t mode) const {
  if (ancestor == this) return;
  GeometryMappingState up;
  MapToAncestor(ancestor, &up, mode);
  state->AddOffset(SubpixelPoint{} - up.offset());
}

SubpixelPoint BoxLayoutNode::OffsetFromContainer(const LayoutNode& container) const {
  return OffsetFromAncestor(&container);
}

const BoxLayoutNode* LayoutNode::LocationBox() const { return NearestBoxAbove(*this); }

SubpixelPoint BoxLayoutNode::FlipPointForWritingMode(SubpixelPoint point) const {
  if (WritingModeOf() != runtime_base::kVerticalRightToLeftWritingMode) return point;
  if (IsHorizontal()) return {point.x(), FrameRect().height() - point.y()};
  return {FrameRect().width() - point.x(), point.y()};
}

SubpixelPoint BoxLayoutNode::FlipChildPointForWritingMode(const BoxLayoutNode& child) const {
  const SubpixelPoint location = child.FrameRect().location;
  if (WritingModeOf() != runtime_base::kVerticalRightToLeftWritingMode) return location;
  return {FrameRect().width() - child.FrameRect().width() - location.x(), location.y()};
}

runtime_base::LayoutQuad BoxLayoutNode::ContentQuadInDocument() const {
  SubpixelRect content = ContentBoxRect();
  content.location = content.location + DocumentOriginOf(*this);
  runtime_base::LayoutQuad quad = runtime_base::LayoutQuad::FromRect(content);
  runtime_base::MapQuadThroughTransforms(*this, &quad);
  return quad;
}

// --- Visual rectangles ---

bool LayoutNode::MapRectToAncestorVisual(const LayoutNode* ancestor, SubpixelRect* rect,
                                         uint32_t flags) const {
  if (IsBox())
    return static_cast<const BoxLayoutNode*>(this)->VisualRectInAncestor(ancestor, rect, flags);
  const BoxLayoutNode* box = NearestBoxAbove(*this);
  if (box == nullptr || box == ancestor) return true;
  // Text and inline boxes lie in the scrolled contents of their box.
  if (!box->MapScrollingContentsToBoxSpace(rect, flags)) return false;
  return box->VisualRectInAncestor(ancestor, rect, flags);
}

bool BoxLayoutNode::ApplyBoxClips(SubpixelRect* rect, uint32_t flags) const {
  return ClipTo(rect, ClippingRect(), (flags & kEdgeInclusiveVisualRect) != 0);
}

bool BoxLayoutNode::MapScrollingContentsToBoxSpace(SubpixelRect* rect, uint32_t flags) const {
  if (!ShouldClipOverflow() && !(IsOutOfFlowPositioned() && HasClipRect())) return true;
  if (ClipsOverflow()) rect->location = rect->location - ContentsScrollOffset();
  return ApplyBoxClips(rect, flags);
}

bool BoxLayoutNode::MapVisualRectToContainer(const BoxLayoutNode& container, SubpixelPoint offset,
                                             const LayoutNode* ancestor, SubpixelRect* rect,
                                             uint32_t flags) const {
  if (HasFlagA(kHasTransformRelated) && style() != nullptr) {
    gfx2d::Matrix matrix;
    const gfx2d::Rect border_box{0, 0, FrameRect().width().ToFloat(),
                                 FrameRect().height().ToFloat()};
    switch (runtime_base::BoxTransformOf(*this, border_box, &matrix)) {
      case runtime_base::TransformUse::kHides:
        *rect = SubpixelRect();
        return false;
      case runtime_base::TransformUse::kApplies: {
        const gfx2d::Rect mapped =
            matrix.MapRect(gfx2d::Rect{rect->x().ToFloat(), rect->y().ToFloat(),
                                       rect->MaxX().ToFloat(), rect->MaxY().ToFloat()});
        *rect = FromFloatEdges(mapped.left, mapped.top, mapped.right, mapped.bottom);
        break;
      }
      case runtime_base::TransformUse::kNone:
        break;
    }
  }
  rect->location = rect->location + offset;
  if (&container == ancestor) return true;
  return container.MapScrollingContentsToBoxSpace(rect, flags);
}

void BoxLayoutNode::InflateForFilter(SubpixelRect* rect) const {
  if (style() == nullptr) return;
  const std::vector<gfx2d::FilterOperation> operations =
      runtime_base::BoxFilterOperations(*style());
  if (!operations.empty()) {
    const float reach = ceilf(runtime_base::FilterReach(operations));
    if (reach > 0) {
      const SubpixelLength r = SubpixelLength::FromFloat(reach);
      *rect = rect->ExpandedBy(runtime_base::BoxOutsets{r, r, r, r});
    }
  }
  AddReflection(rect);
}

void BoxLayoutNode::AddReflection(SubpixelRect* rect) const {
  // A reflection shows the box again beside itself, mirrored.
  if (style() == nullptr) return;
  const runtime_base::ReflectionSpec* reflection = style()->extra().box_reflect.get();
  if (reflection == nullptr) return;
  const SubpixelLength width = FrameRect().width();
  const SubpixelLength height = FrameRect().height();
  const bool vertical = reflection->direction == runtime_base::ReflectionSpec::kBelow ||
                        reflection->direction == runtime_base::ReflectionSpec::kAbove;
  const SubpixelLength gap =
      runtime_base::ResolveLength(reflection->offset, vertical ? height : width);
  SubpixelRect mirrored = *rect;
  switch (reflection->direction) {
    case runtime_base::ReflectionSpec::kBelow:
      mirrored.location.second = height + height + gap - rect->MaxY();
      break;
    case runtime_base::ReflectionSpec::kAbove:
      mirrored.location.second = SubpixelLength() - gap - rect->MaxY();
      break;
    case runtime_base::ReflectionSpec::kLeft:
      mirrored.location.first = SubpixelLength() - gap - rect->MaxX();
      break;
    default:
      mirrored.location.first = width + width + gap - rect->MaxX();
      break;
  }
  rect->Unite(mirrored);
}

void BoxLayoutNode::InflateForFiltersUpTo(SubpixelRect* rect, const BoxLayoutNode& container,
                                          const LayoutNode* stop) const {
  for (const LayoutNode* n = Parent(); n != nullptr && n != &container; n = n->Parent()) {
    if (n->IsBox()) {
      const auto* box = static_cast<const BoxLayoutNode*>(n);
      if (box->style() != nullptr && !runtime_base::BoxFilterOperations(*box->style()).empty()) {
        // Into the box's space, grown there, and back.
        const SubpixelPoint at = OffsetFromAncestor(box);
        rect->location = rect->location + at;
        box->InflateForFilter(rect);
        rect->location = rect->location - at;
      }
    }
    if (n == stop) break;
  }
}

bool BoxLayoutNode::VisualRectInAncestor(const LayoutNode* ancestor, SubpixelRect* rect,
                                         uint32_t flags) const {
  const BoxLayoutNode* box = this;
  while (box != ancestor) {
    const BoxLayoutNode* container = ContainerBoxOf(*box);
    if (container == nullptr) return true;
    // The ancestor lies between the box and the block it is placed against: the rectangle
    // stops there, carried by the offset between the two.
    const bool skips_ancestor = ancestor != nullptr && ancestor != container &&
                                box->IsDescendantOf(ancestor) &&
                                ancestor->IsDescendantOf(container);
    if (box->Parent() != container) box->InflateForFiltersUpTo(rect, *container, ancestor);
    if (skips_ancestor) {
      const SubpixelPoint offset = box->OffsetFromAncestor(ancestor);
      const BoxLayoutNode* ancestor_box =
          ancestor->IsBox() ? static_cast<const BoxLayoutNode*>(ancestor) : nullptr;
      if (ancestor_box == nullptr) {
        rect->location = rect->location + offset;
        return true;
      }
      return box->MapVisualRectToContainer(*ancestor_box, offset, ancestor, rect, flags);
    }
    if (!box->MapVisualRectToContainer(*container, box->OffsetFromContainer(*container), ancestor,
                                       rect, flags)) {
      return false;
    }
    box = container;
  }
  return true;
}

}  // namespace engine
