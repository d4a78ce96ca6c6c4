#include "engine/dom/observers/intersection_rects.h"

#include <math.h>

#include <algorithm>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelPoint;
using runtime_base::SubpixelRect;

DomFrameHooks& Frames() { return *DomServices::Current().frame; }
DomLayoutHooks& Layout() { return *DomServices::Current().layout; }

FrameView* ViewOfDocument(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  return frame != nullptr ? Frames().ViewOf(frame) : nullptr;
}

// The scroll offset of a document's view in layout units (each float scaled and rounded).
SubpixelPoint ScrollOffsetOf(Document* document) {
  FrameView* view = ViewOfDocument(document);
  if (view == nullptr) return {};
  float x = 0;
  float y = 0;
  Frames().ViewScrollOffset(view, &x, &y);
  return {SubpixelLength::FromRaw(runtime_base::ClampFloatToInt(roundf(x * 64))),
          SubpixelLength::FromRaw(runtime_base::ClampFloatToInt(roundf(y * 64)))};
}

// The document's viewport in its document coordinates: at the scroll offset (whole pixels, floored)
// and of the visible content size. False without a view.
bool ViewportInDocument(Document* document, SubpixelRect* out) {
  FrameView* view = ViewOfDocument(document);
  double width = 0;
  double height = 0;
  if (view == nullptr || !Frames().ViewportSize(view, &width, &height)) return false;
  float x = 0;
  float y = 0;
  Frames().ViewScrollOffset(view, &x, &y);
  *out = SubpixelRect{{SubpixelLength::FromInt(static_cast<int32_t>(floorf(x))),
                       SubpixelLength::FromInt(static_cast<int32_t>(floorf(y)))},
                      {SubpixelLength::FromDouble(width), SubpixelLength::FromDouble(height)}};
  return true;
}

// The outermost document of this process above `document`: its frame has no local owner.
Document* TopDocumentOf(Document* document) {
  Document* current = document;
  while (current != nullptr && current->frame() != nullptr) {
    Element* owner = Frames().OwnerElementOf(current->frame());
    if (owner == nullptr || owner->document() == nullptr) break;
    current = owner->document();
  }
  return current;
}

SubpixelRect Moved(const SubpixelRect& rect, SubpixelPoint by) {
  return SubpixelRect{rect.location + by, rect.size};
}

SubpixelPoint Negated(SubpixelPoint point) { return {-point.x(), -point.y()}; }

// Clips `rect` to `clip`, edges included: rectangles that only touch meet with no area. False,
// and `rect` untouched, when they do not meet.
bool EdgeInclusiveIntersect(SubpixelRect* rect, const SubpixelRect& clip) {
  const SubpixelLength left = std::max(rect->x(), clip.x());
  const SubpixelLength top = std::max(rect->y(), clip.y());
  const SubpixelLength right = std::min(rect->MaxX(), clip.MaxX());
  const SubpixelLength bottom = std::min(rect->MaxY(), clip.MaxY());
  if (right < left || bottom < top) return false;
  *rect = SubpixelRect{{left, top}, {right - left, bottom - top}};
  return true;
}

// One side of the root margin in layout units against `reference` (the root's height or width).
SubpixelLength MarginOnSide(const Length& margin, SubpixelLength reference) {
  int32_t pixels = 0;
  if (margin.IsPercent()) {
    const double value = static_cast<double>(reference.ToFloat()) * margin.Value() / 100.0;
    pixels = static_cast<int32_t>(std::clamp(trunc(value), -2147483648.0, 2147483647.0));
  } else if (margin.IsFixed()) {
    pixels = runtime_base::ClampFloatToInt(margin.Value());
  }
  return SubpixelLength::FromInt(pixels);
}

// The rectangle a target's layout node covers in its document: its border box, or for an inline
// box the bounding box of its lines.
bool TargetRectOf(LayoutNode* layout_node, SubpixelRect* out) {
  if (Layout().BoxBorderRectInDocument(layout_node, out)) return true;
  gfx2d::IntRect box;
  if (!Layout().AbsoluteBoundingBoxOfLayoutNode(layout_node, &box)) return false;
  *out = SubpixelRect::FromIntRect(box);
  return true;
}

// What `document`'s coordinates add up to in `ancestor`'s, through the frame owners between
// them; false when `ancestor` is not reached.
bool OffsetInAncestorDocument(Document* document, Document* ancestor, SubpixelPoint* offset) {
  SubpixelPoint total;
  Document* current = document;
  while (current != ancestor) {
    InProcessFrame* frame = current != nullptr ? current->frame() : nullptr;
    Element* owner = frame != nullptr ? Frames().OwnerElementOf(frame) : nullptr;
    Document* parent = owner != nullptr ? owner->document() : nullptr;
    FrameView* view = ViewOfDocument(current);
    float x = 0;
    float y = 0;
    if (parent == nullptr || view == nullptr || !Frames().ViewOriginInParentView(view, &x, &y)) {
      return false;
    }
    total = total + SubpixelPoint{SubpixelLength::FromFloat(x), SubpixelLength::FromFloat(y)};
    total = total + ScrollOffsetOf(parent);
    total = total + Negated(ScrollOffsetOf(current));
    current = parent;
  }
  *offset = total;
  return true;
}

}  // namespace

void RectUpToDocument(SubpixelRect* rect, Element* descendant, Document* document) {
  SubpixelPoint offset;
  if (descendant == nullptr ||
      !OffsetInAncestorDocument(descendant->document(), document, &offset)) {
    return;
  }
  *rect = Moved(*rect, offset);
}

void RectDownToDocument(SubpixelRect* rect, Document* document) {
  SubpixelPoint offset;
  if (!OffsetInAncestorDocument(document, TopDocumentOf(document), &offset)) return;
  *rect = Moved(*rect, Negated(offset));
}

bool IsInContainingChainOf(Element* descendant, Element* ancestor) {
  Document* descendant_document = descendant->document();
  Document* ancestor_document = ancestor->document();
  if (descendant_document == nullptr || ancestor_document == nullptr ||
      descendant_document->frame() != ancestor_document->frame()) {
    return false;
  }
  LayoutNode* from = descendant->GetLayoutNode();
  LayoutNode* to = ancestor->GetLayoutNode();
  return from != nullptr && to != nullptr && Layout().IsInContainingBlockChainOf(from, to);
}

bool IntersectionRects::CheckComputable(Element* root, Element* target) {
  if (target == nullptr) return false;
  if (root != nullptr && !root->IsConnected()) return false;
  if (root != nullptr) {
    LayoutNode* root_node = root->GetLayoutNode();
    SubpixelRect unused;
    if (root_node == nullptr || !Layout().BoxBorderRectInDocument(root_node, &unused)) {
      return false;
    }
  } else if (target->document() == nullptr ||
             ViewOfDocument(TopDocumentOf(target->document())) == nullptr) {
    return false;
  }
  if (!target->IsConnected()) return false;
  LayoutNode* target_node = target->GetLayoutNode();
  if (target_node == nullptr || !Layout().IsBoxModelLayoutNode(target_node)) return false;
  return root == nullptr || IsInContainingChainOf(target, root);
}

IntersectionRects::IntersectionRects(Element* root, Element* target,
                                     const std::vector<Length>& root_margin,
                                     bool report_root_bounds)
    : root_element_(root), target_element_(target), root_margin_(root_margin) {
  if (report_root_bounds) flags_ |= kReportRootBounds;
  if (root == nullptr) flags_ |= kRootIsImplicit;
  if (target == nullptr || !CheckComputable(root, target)) return;
  root_document_ = root != nullptr ? root->document() : TopDocumentOf(target->document());
  if (!TargetRectOf(target->GetLayoutNode(), &target_rect_)) return;
  flags_ |= kCanCompute;
  intersection_rect_ = target_rect_;
  SetUpRootRect();
}

SubpixelRect IntersectionRects::ApplyRootMargin(const SubpixelRect& root_rect,
                                                const std::vector<Length>& margin) {
  if (margin.empty()) return root_rect;
  // A shorter list repeats as the margin shorthand does.
  const Length& top = margin[0];
  const Length& right = margin.size() > 1 ? margin[1] : top;
  const Length& bottom = margin.size() > 2 ? margin[2] : top;
  const Length& left = margin.size() > 3 ? margin[3] : right;
  const SubpixelLength top_amount = MarginOnSide(top, root_rect.height());
  const SubpixelLength right_amount = MarginOnSide(right, root_rect.width());
  const SubpixelLength bottom_amount = MarginOnSide(bottom, root_rect.height());
  const SubpixelLength left_amount = MarginOnSide(left, root_rect.width());
  SubpixelRect result = root_rect;
  result.location.first = result.x() - left_amount;
  result.size.first = result.width() + left_amount + right_amount;
  result.location.second = result.y() - top_amount;
  result.size.second = result.height() + top_amount + bottom_amount;
  return result;
}

void IntersectionRects::SetUpRootRect() {
  if (root_is_implicit()) {
    if (!ViewportInDocument(root_document_, &root_rect_)) root_rect_ = {};
  } else if (!Layout().IntersectionRootRectOfBox(root_element_->GetLayoutNode(), &root_rect_)) {
    root_rect_ = {};
  }
  root_rect_ = ApplyRootMargin(root_rect_, root_margin_);
}

bool IntersectionRects::ClipThroughFrames() {
  // Up from the target's document to the root's: each subframe's viewport clips what shows of
  // it, the subframe's view sits in its parent's client area, and what clips the owner element
  // in the parent document clips the rectangle there too.
  Document* current = target_element_->document();
  while (current != root_document_) {
    InProcessFrame* frame = current->frame();
    Element* owner = frame != nullptr ? Frames().OwnerElementOf(frame) : nullptr;
    FrameView* current_view = ViewOfDocument(current);
    Document* parent = owner != nullptr ? owner->document() : nullptr;
    SubpixelRect viewport;
    float x = 0;
    float y = 0;
    // A frame that is not shown in its parent's view is seen nowhere.
    if (owner == nullptr || parent == nullptr || current_view == nullptr ||
        ViewOfDocument(parent) == nullptr || !ViewportInDocument(current, &viewport) ||
        !Frames().ViewOriginInParentView(current_view, &x, &y) ||
        owner->GetLayoutNode() == nullptr) {
      return false;
    }
    if (!EdgeInclusiveIntersect(&intersection_rect_, viewport)) return false;
    const SubpixelPoint origin{SubpixelLength::FromFloat(x), SubpixelLength::FromFloat(y)};
    // Client coordinates of the subframe, then of the parent, then the parent's document's.
    intersection_rect_ = Moved(intersection_rect_, Negated(ScrollOffsetOf(current)));
    intersection_rect_ = Moved(intersection_rect_, origin);
    intersection_rect_ = Moved(intersection_rect_, ScrollOffsetOf(parent));
    if (!Layout().ClipRectByBoxAncestors(owner->GetLayoutNode(), nullptr, &intersection_rect_)) {
      return false;
    }
    current = parent;
  }
  return true;
}

void IntersectionRects::ClipByRoot() {
  if (!can_compute()) return;
  flags_ &= ~kDoesIntersect;
  // The scrolls of the boxes in between are in the document coordinates already: a root that
  // scrolls moves the target, not its own rectangle.
  LayoutNode* stop = root_is_implicit() ? nullptr : root_element_->GetLayoutNode();
  bool intersects =
      Layout().ClipRectByBoxAncestors(target_element_->GetLayoutNode(), stop, &intersection_rect_);
  if (intersects && root_is_implicit()) intersects = ClipThroughFrames();
  if (intersects) intersects = EdgeInclusiveIntersect(&intersection_rect_, root_rect_);
  if (intersects) flags_ |= kDoesIntersect;
}

void IntersectionRects::TargetRectToFrameSpace() {
  Document* document = target_element_->document();
  const SubpixelPoint offset = ScrollOffsetOf(document);
  RectUpToDocument(&target_rect_, target_element_, document);
  target_rect_ = Moved(target_rect_, Negated(offset));
}

void IntersectionRects::IntersectionRectToFrameSpace() {
  if (root_is_implicit()) {
    // From the top document's coordinates down through the frames to the target document's
    // client coordinates.
    Document* document = target_element_->document();
    const SubpixelPoint offset = ScrollOffsetOf(document);
    if (document != root_document_) RectDownToDocument(&intersection_rect_, document);
    intersection_rect_ = Moved(intersection_rect_, Negated(offset));
    return;
  }
  const SubpixelPoint offset = ScrollOffsetOf(root_document_);
  RectUpToDocument(&intersection_rect_, root_element_, root_document_);
  intersection_rect_ = Moved(intersection_rect_, Negated(offset));
}

void IntersectionRects::RootRectToFrameSpace() {
  root_rect_ = Moved(root_rect_, Negated(ScrollOffsetOf(root_document_)));
}

void IntersectionRects::Run() {
  if (!can_compute()) return;
  ClipByRoot();
  TargetRectToFrameSpace();
  if (does_intersect()) {
    IntersectionRectToFrameSpace();
  } else {
    ZeroIntersectionRect();
  }
  RootRectToFrameSpace();
}

}  // namespace engine
