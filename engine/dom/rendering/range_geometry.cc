// The client rectangles of a range: the border boxes of the elements it holds whole and the parts
// of the lines of the text it covers, read from the layout after bringing it up to date.

#include <stdint.h>

#include <algorithm>
#include <unordered_set>

#include "engine/dom/collections/range.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"

namespace engine {
namespace {

DomLayoutHooks& Layout() { return *DomServices::Current().layout; }

// Whether `node` is `container` or one of its ancestors.
bool IsInclusiveAncestorOf(const Node* node, const Node* container) {
  return node == container || container->IsDescendantOf(node);
}

std::vector<FloatRect> BoundsOf(const std::vector<FloatQuad>& quads) {
  std::vector<FloatRect> rects;
  for (const FloatQuad& q : quads) {
    const float left = std::min({q.p1.x, q.p2.x, q.p3.x, q.p4.x});
    const float top = std::min({q.p1.y, q.p2.y, q.p3.y, q.p4.y});
    const float right = std::max({q.p1.x, q.p2.x, q.p3.x, q.p4.x});
    const float bottom = std::max({q.p1.y, q.p2.y, q.p3.y, q.p4.y});
    rects.push_back(FloatRect{left, top, right - left, bottom - top});
  }
  return rects;
}

// Walks the nodes the range holds, handing each element that contributes its boxes and each text
// node with the span of its characters the range covers to `visit`.
template <typename Visit>
void WalkCoveredNodes(Range& range, bool text_only, Visit visit) {
  Node* start_container = range.start().container();
  Node* end_container = range.end().container();
  const int32_t start_offset = range.start().Offset();
  const int32_t end_offset = range.end().Offset();
  Node* first = range.FirstNode();
  Node* past_last = range.PastLastNode();
  // The elements met on the walk: an element whose parent is among them is covered by it.
  std::unordered_set<const Node*> elements;
  for (Node* n = first; n != nullptr && n != past_last; n = TreeTraversal::Next(n)) {
    if (n->IsElementNode()) elements.insert(n);
  }
  for (Node* n = first; n != nullptr && n != past_last; n = TreeTraversal::Next(n)) {
    if (n->IsElementNode()) {
      if (text_only || elements.count(n->parentNode()) != 0) continue;
      if (start_container != end_container &&
          (IsInclusiveAncestorOf(n, start_container) || IsInclusiveAncestorOf(n, end_container))) {
        continue;
      }
      visit(n, 0, 0, false);
    } else if (n->IsTextNode()) {
      visit(n, n == start_container ? start_offset : 0, n == end_container ? end_offset : INT32_MAX,
            true);
    }
  }
}

void CollectRangeQuads(Range& range, bool text_only, std::vector<FloatQuad>* quads) {
  Document* document = range.owner_document();
  if (document == nullptr) return;
  document->UpdateStyleAndLayoutForNode(range.start().container());
  WalkCoveredNodes(range, text_only, [&](Node* node, int32_t start, int32_t end, bool text) {
    LayoutNode* layout_node = node->GetLayoutNode();
    if (layout_node == nullptr) return;
    std::vector<FloatQuad> batch = text ? Layout().TextQuadsForRange(layout_node, start, end)
                                        : Layout().AbsoluteQuadsOf(layout_node);
    quads->insert(quads->end(), batch.begin(), batch.end());
  });
}

}  // namespace

void Range::CollectQuads(std::vector<FloatQuad>* quads) { CollectRangeQuads(*this, false, quads); }

void Range::CollectTextQuads(std::vector<FloatQuad>* quads) {
  CollectRangeQuads(*this, true, quads);
}

void Range::CollectTextRects(std::vector<FloatRect>* rects) {
  std::vector<FloatQuad> quads;
  CollectTextQuads(&quads);
  std::vector<FloatRect> bounds = BoundsOf(quads);
  rects->insert(rects->end(), bounds.begin(), bounds.end());
}

std::vector<FloatRect> Range::GetClientRects() {
  std::vector<FloatQuad> quads;
  CollectQuads(&quads);
  if (quads.empty() || owner_ == nullptr) return {};
  // Document coordinates to the view's client coordinates (scroll and zoom).
  owner_->AdjustQuadsForScrollAndZoom(&quads, start_.container()->GetLayoutNode());
  return BoundsOf(quads);
}

FloatRect Range::GetBoundingClientRect() {
  std::vector<FloatRect> rects = GetClientRects();
  if (rects.empty()) return FloatRect();
  float left = rects.front().x;
  float top = rects.front().y;
  float right = left + rects.front().width;
  float bottom = top + rects.front().height;
  for (const FloatRect& r : rects) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  if (right - left > 0 && bottom - top > 0) return FloatRect{left, top, right - left, bottom - top};
  return rects.front();
}

}  // namespace engine
