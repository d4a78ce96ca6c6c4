// Layout geometry in document coordinates: box rectangles summed up their box ancestors, text
// through the line boxes of the block that lays it out, and the corner walks over a subtree.

#include "engine/layout/layout_geometry.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/rendering/node_geometry.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/paint_layers.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPoint;
using runtime_base::SubpixelRect;

// How far the document has scrolled under what is fixed to the viewport, when `node` is (or sits
// in) a box laid out against the viewport: such a box shows at the same place in the viewport
// however far the view is scrolled, so in the document it lies the view's scroll offset further
// on (whole pixels, rounded down, as the view scrolls the painted tree). (0, 0) otherwise.
SubpixelPoint FixedContentOffset(const LayoutNode& node) {
  const LayoutNode* fixed = &node;
  while (fixed != nullptr && !runtime_base::FixedToTreeRoot(*fixed)) fixed = fixed->Parent();
  if (fixed == nullptr) return {};
  const auto* root = static_cast<const LayoutNode*>(const_cast<LayoutNode*>(fixed)->Root());
  if (!root->IsLayoutView()) return {};
  Document* document = static_cast<const LayoutView*>(root)->document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  DomFrameHooks* frames = DomServices::Current().frame;
  FrameView* view = frame != nullptr && frames != nullptr ? frames->ViewOf(frame) : nullptr;
  if (view == nullptr) return {};
  float x = 0;
  float y = 0;
  frames->ViewScrollOffset(view, &x, &y);
  return SubpixelPoint::FromInt(static_cast<int32_t>(floorf(x)), static_cast<int32_t>(floorf(y)));
}

// The location of a node's own space (a box's border box's top-left) in the document.
SubpixelPoint AbsoluteOrigin(const LayoutNode& node) {
  return runtime_base::GeometryMappingState::ToDocument(node).Flatten() + FixedContentOffset(node);
}

// The parts of the lines of `text`, in line order, in document coordinates.
std::vector<SubpixelRect> TextRects(const LayoutNode& text) {
  std::vector<SubpixelRect> rects;
  runtime_base::TextLayoutNodeRectsForRange(text, 0, INT32_MAX, &rects);
  const SubpixelPoint fixed = FixedContentOffset(text);
  if (fixed != SubpixelPoint()) {
    for (SubpixelRect& rect : rects) rect.location = rect.location + fixed;
  }
  return rects;
}

// Whether a node is a box that stands on its own (not an inline box passed over).
bool IsStandaloneBox(const LayoutNode& node) {
  return node.IsBox() && (!node.IsInlineLevel() || node.HasFlagA(LayoutNode::kAtomicInlineLevel));
}

FloatPoint ToFloatPoint(SubpixelLength x, SubpixelLength y) { return {x.ToFloat(), y.ToFloat()}; }

// The upper-left corner a node gives the first-corner walk (false: it gives none).
bool UpperLeftOf(const LayoutNode& node, FloatPoint* point) {
  if (node.IsTextNode()) {
    std::vector<SubpixelRect> rects = TextRects(node);
    if (rects.empty()) return false;
    *point = ToFloatPoint(rects.front().x(), rects.front().y());
    return true;
  }
  if (!IsStandaloneBox(node)) return false;
  SubpixelPoint origin = AbsoluteOrigin(node);
  *point = ToFloatPoint(origin.x(), origin.y());
  return true;
}

// The lower-right corner a node gives the last-corner walk (false: it gives none).
bool LowerRightOf(const LayoutNode& node, FloatPoint* point) {
  if (node.IsTextNode()) {
    std::vector<SubpixelRect> rects = TextRects(node);
    if (rects.empty()) return false;
    *point = ToFloatPoint(rects.back().MaxX(), rects.back().MaxY());
    return true;
  }
  if (!IsStandaloneBox(node)) return false;
  gfx2d::IntRect whole =
      EnclosingIntRect(AbsoluteBorderBox(static_cast<const BoxLayoutNode&>(node)));
  *point = FloatPoint{static_cast<float>(whole.x) + whole.width,
                      static_cast<float>(whole.y) + whole.height};
  return true;
}

// The node before `node` walking backwards (last child first), never leaving `root`'s subtree.
const LayoutNode* PreviousBackwards(const LayoutNode* node, const LayoutNode* root) {
  if (node->LastChild() != nullptr) return node->LastChild();
  for (const LayoutNode* n = node; n != root; n = n->Parent()) {
    if (n->PreviousSibling() != nullptr) return n->PreviousSibling();
  }
  return nullptr;
}

}  // namespace

SubpixelPoint DocumentOriginOf(const LayoutNode& node) { return AbsoluteOrigin(node); }

SubpixelRect AbsoluteBorderBox(const BoxLayoutNode& box) {
  return SubpixelRect{AbsoluteOrigin(box), box.FrameRect().size};
}

std::vector<SubpixelRect> AbsoluteRects(const LayoutNode& node) {
  if (node.IsTextNode()) return TextRects(node);
  if (node.IsBox()) return {AbsoluteBorderBox(static_cast<const BoxLayoutNode&>(node))};
  std::vector<SubpixelRect> rects;
  if (!node.IsInlineBox()) return rects;
  // An inline box is its border box's pieces on the lines of the block that lays it out.
  if (const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(node)) {
    runtime_base::GeometryMappingState mapping =
        runtime_base::GeometryMappingState::ToDocument(*block);
    mapping.AddOffset(SubpixelPoint{} - block->ContentsScrollOffset() +
                      FixedContentOffset(static_cast<const LayoutNode&>(*block)));
    if (runtime_base::HasVerticalLines(*block)) {
      // Vertical lines are laid out horizontally and shown turned: each piece turns with its line.
      for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
        for (const runtime_base::InlineBoxFragment& fragment : line.inline_boxes) {
          if (fragment.node != &node) continue;
          rects.push_back(mapping.MapRect(runtime_base::LineRectToPhysical(
              *block, line.line_top(), line.logical_height(), fragment.rect)));
        }
      }
    } else {
      block->line_boxes()->ForEachInlineBoxPartOf(
          &node, [&](const runtime_base::InlineBoxFragment& fragment) {
            rects.push_back(mapping.MapRect(fragment.rect));
          });
    }
    if (!rects.empty()) return rects;
  }
  // One no line holds (its content lies in boxes of its own) shows what lies inside it: its
  // text and its atomic boxes.
  for (const LayoutNode* n = node.FirstChild(); n != nullptr; n = n->NextInPreOrder(&node)) {
    if (n->IsTextNode()) {
      for (const SubpixelRect& rect : TextRects(*n)) rects.push_back(rect);
    } else if (n->IsBox()) {
      rects.push_back(AbsoluteBorderBox(static_cast<const BoxLayoutNode&>(*n)));
    }
  }
  return rects;
}

void LayoutNode::RectsInDocument(std::vector<SubpixelRect>* rects) const {
  std::vector<SubpixelRect> own = AbsoluteRects(*this);
  rects->insert(rects->end(), own.begin(), own.end());
}

void LayoutNode::QuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const {
  std::vector<SubpixelRect> rects;
  RectsInDocument(&rects);
  for (const SubpixelRect& rect : rects) {
    runtime_base::LayoutQuad quad = runtime_base::LayoutQuad::FromRect(rect);
    runtime_base::MapQuadThroughTransforms(*this, &quad);
    quads->push_back(quad);
  }
}

void BoxLayoutNode::RectsInDocument(std::vector<SubpixelRect>* rects) const {
  rects->push_back(AbsoluteBorderBox(*this));
}

void BoxLayoutNode::QuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const {
  runtime_base::LayoutQuad quad = runtime_base::LayoutQuad::FromRect(AbsoluteBorderBox(*this));
  runtime_base::MapQuadThroughTransforms(*this, &quad);
  quads->push_back(quad);
}

void BlockFlowBox::OwnQuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const {
  BoxLayoutNode::QuadsInDocument(quads);
}

void BlockFlowBox::QuadsInDocument(std::vector<runtime_base::LayoutQuad>* quads) const {
  OwnQuadsInDocument(quads);
}

void BlockFlowBox::RectsInDocument(std::vector<SubpixelRect>* rects) const {
  BoxLayoutNode::RectsInDocument(rects);
}

bool AbsoluteBoundingBoxRect(const LayoutNode& node, gfx2d::IntRect* rect) {
  std::vector<SubpixelRect> rects = AbsoluteRects(node);
  if (rects.empty()) return false;
  SubpixelRect united = rects.front();
  for (const SubpixelRect& r : rects) united.Unite(r);
  *rect = EnclosingIntRect(united);
  return true;
}

bool FirstCornerInSubtree(const LayoutNode& root, FloatPoint* point) {
  for (const LayoutNode* n = &root; n != nullptr; n = n->NextInPreOrder(&root)) {
    if (UpperLeftOf(*n, point)) return true;
  }
  return false;
}

bool LastCornerInSubtree(const LayoutNode& root, FloatPoint* point) {
  for (const LayoutNode* n = &root; n != nullptr; n = PreviousBackwards(n, &root)) {
    if (LowerRightOf(*n, point)) return true;
  }
  return false;
}

runtime_base::SubpixelSize DocumentContentSize(const LayoutView& view) {
  // Across, as far as the boxes the view holds reach, positioned ones too.
  SubpixelLength width = std::max(view.FrameRect().width(), view.ScrollableOverflowRect().MaxX());
  SubpixelLength height = view.FrameRect().height();
  for (const LayoutNode* n = view.FirstChild(); n != nullptr; n = n->NextSibling()) {
    if (!n->IsBox()) continue;
    const auto* box = static_cast<const BoxLayoutNode*>(n);
    // Across, the root box with what its content reaches beyond it (a box wider than the root):
    // as in a scrolling box, the inline direction counts border boxes alone, no margin after them.
    width = std::max(width, box->FrameRect().x() + box->ScrollableOverflowForParent().MaxX());
    height = std::max(height, box->FrameRect().MaxY() +
                                  std::max(SubpixelLength(), box->geometry().margins.bottom));
  }
  return {width, height};
}

}  // namespace engine
