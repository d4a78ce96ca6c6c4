// The hit test of the layout tree: which box lies under a location. The tree is tested layer by
// layer in the reverse of the order it paints in (runtime_base/layout/paint_layers.h): within a
// layer, positioned boxes above the flow (the highest z-index first, the later first among
// equals), then the text on the lines of its blocks (the later block's first: text paints over
// every background of its layer), then its boxes from the last to the first, then the
// positioned boxes under the flow. A clipping box's contents are found only inside its padding
// box, moved back by its scroll offset, except for the positioned boxes its clip does not apply
// to; a positioned box is found where its containing block's scrolling puts it, and nothing of an
// absolutely positioned box's layer is found outside its clip rectangle. A box whose ink overflow
// (what it and its in-flow descendants paint) misses the location is passed over with what it
// holds in flow; the positioned boxes inside it are still tested, unless it knows it holds none. A
// box hidden from hit tests (visibility, pointer-events: none) lets the point through; the first
// hit records its node (an anonymous box stands for the nearest ancestor with a node) and the point
// in the box's own space.
//
//   engine::HitTestResult result(engine::HitTestPoint::FromLayoutPoint(point), flags);
//   engine::HitTestLayoutView(*layout_view, result);   // outside every box: the root element
//
// A list-based request (kHitTestListBased) lists every node hit on the way, the topmost first and
// each before the boxes under it, and stops only once the list is complete (never for a
// penetrating list); the first node hit is still the inner node. A point over a line's text hits
// the text node (a styled first letter: the text it was taken from; generated text: the box it
// is generated in); its readers that want an element take the text's parent. Positions are in
// the layout view's space (the document's content coordinates). Main thread only; the tree must be
// laid out.

#ifndef ENGINE_LAYOUT_LAYOUT_HIT_TESTING_H_
#define ENGINE_LAYOUT_LAYOUT_HIT_TESTING_H_

#include "engine/layout/hit_test_result.h"

namespace engine {

class LayoutNode;
class LayoutView;

// Tests the whole tree. A location inside the view that no box covers hits the document's root
// element; true when something was hit.
bool HitTestLayoutView(LayoutView& view, HitTestResult& result);

// Records `layout` as hit at `point` (in its document's coordinates) in `result`, as the test of
// the whole tree records the box it finds: its node (or the nearest ancestor's) as the inner
// node, the point in the box's own space, and the link around it. A result that already has an
// inner node keeps it.
void RecordHitForPoint(HitTestResult& result, const LayoutNode& layout, const SubpixelPair& point);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_HIT_TESTING_H_
