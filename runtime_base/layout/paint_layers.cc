// The layers of a laid-out tree: the walk that gathers one layer's boxes and positioned boxes,
// the clip escapers that a clipping box hands to the layer around it, and where a positioned
// box's own layer starts.

#include "runtime_base/layout/paint_layers.h"

#include <algorithm>
#include <unordered_map>

#include "runtime_base/layout/box_effects.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_lengths.h"

namespace runtime_base {
namespace {

// Style readers: position (word 2 bits 0-2: static, relative, absolute, fixed, sticky) and
// z-index (auto stacks as 0).
bool IsPositioned(const ComputedStyle* style) {
  return style != nullptr && style->Bits(2, 0, 3) != 0;
}
bool IsFixedPositioned(const ComputedStyle* style) {
  return style != nullptr && style->Bits(2, 0, 3) == 3;
}
// A box clipped to a shape, blended with what lies under it, isolated, reflected, translucent,
// transformed, filtered or filtering what lies behind it paints in a layer of its own, so that its
// clip, blending, isolation, reflection, opacity, transform or filter covers its contents and the
// positioned boxes inside it; an unpositioned one stacks as z-index 0.
bool StartsOwnLayer(const ComputedStyle* style) {
  if (IsPositioned(style)) return true;
  if (style == nullptr) return false;
  const ExtraData& extra = style->extra();
  return extra.clip_path.get() != nullptr || (extra.bits_b & 31u) != 0 || BoxIsolates(*style) ||
         extra.box_reflect.get() != nullptr || !(extra.opacity >= 1) || HasBoxTransform(*style) ||
         (extra.filter.get() != nullptr && !extra.filter->operations.empty()) ||
         (extra.backdrop_filter.get() != nullptr && !extra.backdrop_filter->operations.empty());
}
int32_t ZIndexOf(const ComputedStyle& style) {
  if (!IsPositioned(&style)) return 0;
  return (style.size().flags & 1) != 0 ? 0 : style.size().z_index;
}

// A box's border box in tree coordinates, given the offset of the box it is placed in (its
// frame location made physical there: a vertical-rl box measures its children's from its right).
SubpixelRect BorderBoxAt(const LayoutNodeBase& node, SubpixelPair container_offset) {
  const LayoutBoxGeometry& geometry = *node.box_geometry();
  SubpixelRect rect = geometry.frame_rect;
  rect.location = PhysicalFrameLocation(node) + container_offset;
  return rect;
}

// Adds to `positioned` the positioned boxes inside `clip_box` (whose border box is at
// `border_box`) that escape its clip, in tree order, each with the offset its container has
// in the clip box's scrolled contents; those that also escape `outer_clipper` (when not null)
// are left to a layer further out.
void CollectClipEscapers(const LayoutNodeBase& clip_box, const SubpixelRect& border_box,
                         const LayoutNodeBase* outer_clipper, const PaintLayerPruner* pruner,
                         std::vector<PaintLayer::Positioned>* positioned) {
  // Optimization: a subtree known to hold no positioned box has no escapers.
  if (pruner != nullptr && pruner->HoldsNoPositionedBox(clip_box)) return;
  struct Pending {
    const LayoutNodeBase* node;
    SubpixelPair container_offset;
  };
  std::vector<Pending> stack;
  const SubpixelPair origin = border_box.location - clip_box.ContentsScrollOffset();
  for (const LayoutNodeBase* child = clip_box.last_child(); child != nullptr;
       child = child->previous_sibling()) {
    stack.push_back({child, origin});
  }
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    const LayoutNodeBase& node = *pending.node;
    if (node.IsBox() && IsPositioned(node.style()) && EscapesOverflowClipOf(node, clip_box)) {
      if (outer_clipper == nullptr || !EscapesOverflowClipOf(node, *outer_clipper)) {
        // Out of a box that shows its content in columns, the box is placed in its containing
        // block's space (its static position already moved into its column): it paints
        // where it is placed.
        positioned->push_back({&node, pending.container_offset, ZIndexOf(*node.style())});
      }
      // Whatever escapes with it is painted with it.
      continue;
    }
    SubpixelPair children_offset = pending.container_offset;
    if (node.box_geometry() != nullptr) {
      if (pruner != nullptr && pruner->HoldsNoPositionedBox(node)) continue;
      children_offset = BorderBoxAt(node, pending.container_offset).location;
      if (ClipsContents(node)) children_offset = children_offset - node.ContentsScrollOffset();
    }
    for (const LayoutNodeBase* child = node.last_child(); child != nullptr;
         child = child->previous_sibling()) {
      stack.push_back({child, children_offset});
    }
  }
}

}  // namespace

PaintLayer GatherPaintLayer(const LayoutNodeBase& start, SubpixelPair container_offset,
                            const LayoutNodeBase* tree_root, const LayoutNodeBase* clipper,
                            const PaintLayerPruner* pruner) {
  PaintLayer layer;
  struct Pending {
    const LayoutNodeBase* node;
    SubpixelPair container_offset;
    // Inside a pruned subtree: only its positioned boxes join the layer.
    bool pruned;
  };
  std::vector<Pending> stack;
  stack.push_back({&start, container_offset, false});
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    const LayoutNodeBase& node = *pending.node;
    // The top layer's boxes hang from the tree root; they paint apart, over all the rest.
    if (&start == tree_root && node.parent() == tree_root && node.IsBox() &&
        node.StandsInTopLayer()) {
      layer.top_layer.push_back({&node, pending.container_offset, 0});
      continue;
    }
    if (&node != &start && node.IsBox() && (StartsOwnLayer(node.style()) || PaintsMasked(node))) {
      if (clipper == nullptr || !EscapesOverflowClipOf(node, *clipper)) {
        // A masked or shape-clipped box that is not positioned stacks as a positioned one of
        // z-index 0.
        layer.positioned.push_back({&node, pending.container_offset, ZIndexOf(*node.style())});
      }
      continue;
    }
    SubpixelPair children_offset = pending.container_offset;
    bool pruned = pending.pruned;
    if (const LayoutBoxGeometry* geometry = node.box_geometry()) {
      // The tree root sits where it is placed (moved back by the view's scroll), not at its own
      // frame location.
      const SubpixelRect border_box =
          &node == tree_root ? SubpixelRect{pending.container_offset, geometry->frame_rect.size}
                             : BorderBoxAt(node, pending.container_offset);
      children_offset = border_box.location;
      // A clipping box clips its contents also where it starts the layer (a positioned box
      // that clips, or a clipping child of another clipping box).
      const bool clips = &node != tree_root && ClipsContents(node);
      const bool columns = &node != tree_root && !clips && node.ShowsContentInColumns();
      if (!pruned && pruner != nullptr && &node != tree_root) {
        pruned = pruner->PrunesSubtree(node, border_box);
      }
      if (pruned) {
        // What is left of a pruned subtree are its positioned boxes, those its clipping boxes
        // let escape among them.
        if (pruner->HoldsNoPositionedBox(node)) continue;
        if (clips || columns) {
          CollectClipEscapers(node, border_box, clipper, pruner, &layer.positioned);
          continue;
        }
      } else {
        layer.boxes.push_back({&node, border_box, clips, columns});
        if (clips || columns) {
          CollectClipEscapers(node, border_box, clipper, pruner, &layer.positioned);
          continue;
        }
      }
    }
    for (const LayoutNodeBase* child = node.last_child(); child != nullptr;
         child = child->previous_sibling()) {
      stack.push_back({child, children_offset, pruned});
    }
  }
  // Positioned boxes paint in z-index order, tree order among equals.
  std::stable_sort(layer.positioned.begin(), layer.positioned.end(),
                   [](const PaintLayer::Positioned& a, const PaintLayer::Positioned& b) {
                     return a.z_index < b.z_index;
                   });
  return layer;
}

LayerPieces SplitLayerIntoPieces(const PaintLayer& layer) {
  const size_t count = layer.boxes.size();
  LayerPieces pieces;
  pieces.boxes.resize(count + 1);
  pieces.floats.resize(count + 1);
  if (count == 0) return pieces;
  const LayoutNodeBase* start = layer.boxes.front().node;
  std::unordered_map<const LayoutNodeBase*, int32_t> index_of;
  for (size_t i = 0; i < count; ++i) index_of.emplace(layer.boxes[i].node, static_cast<int32_t>(i));
  // The piece each box's own boxes go to (its own piece for a float).
  std::vector<int32_t> piece_inside(count, 0);
  pieces.boxes[0].push_back(0);
  for (size_t i = 1; i < count; ++i) {
    const LayoutNodeBase* node = layer.boxes[i].node;
    int32_t piece = 0;
    for (const LayoutNodeBase* up = node->parent(); up != nullptr; up = up->parent()) {
      auto found = index_of.find(up);
      if (found == index_of.end()) continue;
      // Boxes come in tree order: the nearest box above this one was placed before it.
      piece = piece_inside[found->second];
      break;
    }
    const bool is_float = node->IsFloating() && node != start;
    const int32_t index = static_cast<int32_t>(i);
    if (is_float) {
      pieces.floats[piece].push_back(index);
      piece_inside[i] = index + 1;
      pieces.boxes[index + 1].push_back(index);
    } else {
      piece_inside[i] = piece;
      pieces.boxes[piece].push_back(index);
    }
  }
  return pieces;
}

SubpixelPair PositionedBoxContainerOffset(const PaintLayer::Positioned& positioned) {
  return positioned.container_offset + UnfollowedScrollOffset(*positioned.node);
}

bool FixedToTreeRoot(const LayoutNodeBase& node) {
  if (!IsFixedPositioned(node.style())) return false;
  const LayoutNodeBase* container = OutOfFlowContainerOf(node);
  return container != nullptr && container->parent() == nullptr;
}

bool PaintsMasked(const LayoutNodeBase& node) {
  const ComputedStyle* style = node.style();
  if (!node.IsBox() || style == nullptr) return false;
  const EdgeImageData* box_image = style->extra().mask_image.get();
  if (box_image != nullptr && box_image->image() != nullptr) return true;
  for (const LayerRecord* layer = &style->extra().mask_layers; layer != nullptr;
       layer = layer->next()) {
    if (layer->image != nullptr) return true;
  }
  return false;
}

bool ClipsContents(const LayoutNodeBase& node) {
  return node.IsBox() && node.HasFlagA(LayoutNodeBase::kClipsOverflow);
}

bool EscapesOverflowClipOf(const LayoutNodeBase& node, const LayoutNodeBase& clipper) {
  const LayoutNodeBase* container = OutOfFlowContainerOf(node);
  if (container == nullptr || container == &clipper || node.parent() == nullptr) return false;
  // The clipper lies between the node and the box it is laid out against.
  return node.parent()->IsDescendantOf(&clipper) && clipper.IsDescendantOf(container);
}

bool StyleHasClipRect(const ComputedStyle& style) { return (style.rect().flags & 1u) == 0; }

SubpixelRect ClipRectOfStyle(const ComputedStyle& style, const SubpixelRect& border_box) {
  const LengthEdges& sides = style.rect().clip;
  const Length& top = sides[kTopSide];
  const Length& right = sides[kRightSide];
  const Length& bottom = sides[kBottomSide];
  const Length& left = sides[kLeftSide];
  SubpixelRect clip = border_box;
  const SubpixelLength width = border_box.width();
  const SubpixelLength height = border_box.height();
  if (!left.IsAuto()) {
    const SubpixelLength v = ResolveLength(left, width);
    clip.location.first = clip.x() + v;
    clip.size.first = clip.width() - v;
  }
  if (!right.IsAuto()) clip.size.first = clip.width() - (width - ResolveLength(right, width));
  if (!top.IsAuto()) {
    const SubpixelLength v = ResolveLength(top, height);
    clip.location.second = clip.y() + v;
    clip.size.second = clip.height() - v;
  }
  if (!bottom.IsAuto()) {
    clip.size.second = clip.height() - (height - ResolveLength(bottom, height));
  }
  return clip;
}

bool CssClipRectOf(const LayoutNodeBase& node, const SubpixelRect& border_box, SubpixelRect* clip) {
  if (!node.IsBox() || !node.IsOutOfFlowPositioned() || node.style() == nullptr ||
      !StyleHasClipRect(*node.style())) {
    return false;
  }
  *clip = ClipRectOfStyle(*node.style(), border_box);
  return true;
}

bool EscapesCssClipOf(const LayoutNodeBase& node, const LayoutNodeBase& clip_owner) {
  if (!IsFixedPositioned(node.style())) return false;
  for (const LayoutNodeBase* n = OutOfFlowContainerOf(node); n != nullptr; n = n->parent()) {
    if (n == &clip_owner) return false;
  }
  return true;
}

}  // namespace runtime_base
