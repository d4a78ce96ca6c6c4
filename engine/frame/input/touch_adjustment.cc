// Touch adjustment: the candidate filters and the nearest-box search.

#include "engine/frame/input/touch_adjustment.h"

#include <stdint.h>

#include <algorithm>
#include <unordered_set>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/media/media_element.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Looks at this element alone; ClickableTargetOf supplies the ancestors by calling it for one
// element after another. The link flag, the tag names and the listeners are tried in that order,
// and one match is enough.
bool IsClickableElement(const Element& element) {
  struct Names {
    InternedString a{"a"}, button{"button"}, input{"input"}, select{"select"},
        textarea{"textarea"}, label{"label"}, summary{"summary"}, option{"option"};
    InternedString click{"click"}, mousedown{"mousedown"}, mouseup{"mouseup"},
        pointerdown{"pointerdown"}, pointerup{"pointerup"}, dom_activate{"DOMActivate"};
  };
  // Built on the first call and never freed, so the pointers collected in the loops below stay
  // valid and no destructor runs at exit.
  static const Names* const kNames = new Names();
  if (element.HasFlag(kNodeIsLink)) return true;
  for (const InternedString* tag : {&kNames->button, &kNames->input, &kNames->select,
                                    &kNames->textarea, &kNames->label, &kNames->summary,
                                    &kNames->option}) {
    if (element.HasHtmlTagName(*tag)) return true;
  }
  for (const InternedString* type : {&kNames->click, &kNames->mousedown, &kNames->mouseup,
                                     &kNames->pointerdown, &kNames->pointerup,
                                     &kNames->dom_activate}) {
    if (element.HasEventListeners(*type)) return true;
  }
  return false;
}

// The clickable element at or around `node` in the flat tree (up to its document), or null.
Node* ClickableTargetOf(Node* node) {
  // The walk starts at the node itself, so the innermost clickable element wins: a text node
  // inside a span inside a button gives the button, unless the span has a listener of its own.
  for (Node* n = node; n != nullptr; n = FlatTreeParent(n)) {
    if (n->IsElementNode() && IsClickableElement(*static_cast<Element*>(n))) return n;
  }
  return nullptr;
}

// A node offering a menu of its own: a clickable element around it, else an image, a media
// element, an editable element or a text node that shows.
Node* ContextMenuTargetOf(Node* node) {
  // The clickable search goes first, so an image inside a link yields the link's element and not
  // the image.
  if (Node* clickable = ClickableTargetOf(node)) return clickable;
  static const InternedString* const kImg = new InternedString("img");
  // Text is accepted here whether it shows or not; FindNearTouch drops it later when
  // RootFrameBoxOf finds no box for it. It also has to return before the cast to Element below.
  if (node->IsTextNode()) return node;
  if (!node->IsElementNode()) return nullptr;
  const auto* element = static_cast<const Element*>(node);
  if (element->HasHtmlTagName(*kImg) || IsMediaElement(node) || node->IsEditableByStyle()) {
    return node;
  }
  return nullptr;
}

// The node's box in root-frame pixels, or false when it shows none.
bool RootFrameBoxOf(Node& node, IntRect* rect) {
  LayoutNode* box = node.GetLayoutNode();
  Document* document = node.document();
  if (box == nullptr || document == nullptr || document->frame() == nullptr ||
      document->frame()->view() == nullptr) {
    return false;
  }
  gfx2d::IntRect bounds;
  // `rect` is written only on success, and the box it then holds comes from bounds that were not
  // empty.
  if (!AbsoluteBoundingBoxRect(*box, &bounds) || bounds.IsEmpty()) return false;
  *rect = document->frame()->view()->ContentsRectToRootFrame(
      IntRect{bounds.x, bounds.y, bounds.width, bounds.height});
  return true;
}

// The edges are exclusive and computed in 64 bits, because the sum can pass the int32 range: x
// 2147483000 with width 1000 gives 2147484000.
int64_t Right(const IntRect& rect) { return int64_t{rect.x} + rect.width; }
int64_t Bottom(const IntRect& rect) { return int64_t{rect.y} + rect.height; }

// Boxes that only share an edge do not meet: x 0 with width 10 ends at 10, which is not beyond a
// box starting at 10. The size tests are needed because a box of zero width at x 5 would pass the
// edge comparisons against one spanning 0 to 10.
bool Meets(const IntRect& a, const IntRect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < Right(b) &&
         b.x < Right(a) && a.y < Bottom(b) && b.y < Bottom(a);
}

// Needs `low` <= `high`, which holds because FindNearTouch passes on only boxes that Meets found
// non-empty. The cast cannot lose bits: it runs only when `high` is below an int32 value and not
// below `low`.
int32_t ClampInto(int32_t value, int32_t low, int64_t high) {
  if (value < low) return low;
  if (value > high) return static_cast<int32_t>(high);
  return value;
}

// The point of `rect` (its last pixel row and column included) nearest `point`.
IntPoint NearestPointIn(const IntRect& rect, IntPoint point) {
  // The edges are exclusive, hence the minus one: a box at x 10 with width 20 turns an x of 50
  // into 29.
  return {ClampInto(point.x, rect.x, Right(rect) - 1), ClampInto(point.y, rect.y, Bottom(rect) - 1)};
}

// Only the order of distances matters, so no root is taken: offsets of 3 and 4 give 25.
int64_t SquaredDistance(IntPoint a, IntPoint b) {
  const int64_t dx = int64_t{a.x} - b.x;
  const int64_t dy = int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

// `target_of` maps a candidate to the node that would receive the gesture, or null; it is all that
// differs between the tap and the long press searches.
template <typename TargetOf>
bool FindNearTouch(IntPoint touch_centre, IntRect touch_area, const std::vector<Node*>& candidates,
                   TargetOf target_of, Node** node_out, IntPoint* point_out) {
  Node* best = nullptr;
  IntPoint best_point;
  int64_t best_distance = 0;
  std::unordered_set<Node*> seen;
  for (Node* candidate : candidates) {
    if (candidate == nullptr) continue;
    Node* target = target_of(candidate);
    // Several candidates often lead to one target, such as the text and the icon of a button. A
    // target is measured once, and one turned down for its box is not tried again.
    if (target == nullptr || !seen.insert(target).second) continue;
    IntRect box;
    if (!RootFrameBoxOf(*target, &box) || !Meets(box, touch_area)) continue;
    // A centre that already lies in the box comes back unchanged with distance 0, and no later
    // target can beat that.
    const IntPoint point = NearestPointIn(box, touch_centre);
    const int64_t distance = SquaredDistance(point, touch_centre);
    // The null test lets the first accepted target in at any distance, so the initial 0 is never
    // compared. The strict comparison keeps the earlier target on a tie: distances 25, 9, 9 pick
    // the second.
    if (best == nullptr || distance < best_distance) {
      best = target;
      best_point = point;
      best_distance = distance;
    }
  }
  if (best == nullptr) return false;
  *node_out = best;
  *point_out = best_point;
  return true;
}

}  // namespace

bool FindClickableNodeNearTouch(IntPoint touch_centre, IntRect touch_area,
                                const std::vector<Node*>& candidates, Node** node_out,
                                IntPoint* point_out) {
  return FindNearTouch(touch_centre, touch_area, candidates, ClickableTargetOf, node_out,
                       point_out);
}

bool FindContextMenuNodeNearTouch(IntPoint touch_centre, IntRect touch_area,
                                  const std::vector<Node*>& candidates, Node** node_out,
                                  IntPoint* point_out) {
  return FindNearTouch(touch_centre, touch_area, candidates, ContextMenuTargetOf, node_out,
                       point_out);
}

}  // namespace engine
