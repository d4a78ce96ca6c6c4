// The hit test of the layout tree: which box lies under a location. A box is tested against its
// border box; its children are tested from the last to the first (the later painted above the
// earlier, positioned ones above those in flow, moved by their box's scroll offset), then the
// box itself unless it is hidden from hit tests (visibility, pointer-events: none); the first hit
// records its node (an anonymous box stands for the nearest ancestor with a node) and the point
// in the box's own space.
//
//   engine::HitTestResult result(engine::HitTestPoint::FromLayoutPoint(point), flags);
//   engine::HitTestLayoutView(*layout_view, result);   // outside every box: the root element
//
// A list-based request (kHitTestListBased) lists every node hit on the way, the topmost first and
// each before the boxes under it, and stops only once the list is complete (never for a
// penetrating list); the first node hit is still the inner node. Boxes only: a point over a
// line's text hits the element the text sits in. Positions are in
// the layout view's space (the document's content coordinates). Main thread only; the tree must
// be laid out.

#ifndef ENGINE_LAYOUT_LAYOUT_HIT_TESTING_H_
#define ENGINE_LAYOUT_LAYOUT_HIT_TESTING_H_

#include "engine/layout/hit_test_result.h"

namespace engine {

class BoxLayoutNode;
class LayoutView;

// Tests `box` (its frame location added to `accumulated_offset`) and its descendants; true when
// one was hit and recorded into `result`.
bool HitTestAtPoint(BoxLayoutNode& box, HitTestResult& result, const HitTestPoint& location,
                    const SubpixelPair& accumulated_offset);
// Tests the whole tree. A location inside the view that no box covers hits the document's root
// element; true when something was hit.
bool HitTestLayoutView(LayoutView& view, HitTestResult& result);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_HIT_TESTING_H_
