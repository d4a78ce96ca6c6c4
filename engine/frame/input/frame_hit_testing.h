// The frame-level hit tests of input handling: a point of the frame's content against its
// visible part and layout, and a mouse record's root-frame position turned into the frame's
// content coordinates before the document's mouse hit test; and the two node walks that choose
// event targets.
//
//   engine::MouseEventHitRecord record =
//       engine::PerformMouseHitTestInFrame(*frame, engine::kHitTestActive, input);
//   record.result.inner_node();   // the node under the press
//
// Each hit test first brings the frame's lifecycle up to compositing (the layout it reads is
// then clean); a point over one of the view's scrollbars names that scrollbar in the result
// beside the node under it. Main thread only.

#ifndef ENGINE_FRAME_INPUT_FRAME_HIT_TESTING_H_
#define ENGINE_FRAME_INPUT_FRAME_HIT_TESTING_H_

#include <stdint.h>

#include "engine/layout/hit_test_result.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

class Document;
class Element;
class InProcessFrame;
class Node;

// A mouse record as the frame's input handling takes it from the embedder (the platform's own
// record: kind, modifiers, time stamp, button, click count, root-frame and screen positions).
using HostMouseEvent = runtime_base::NativeMouseInput;

// A mouse record with what the hit test at its position found.
struct MouseEventHitRecord {
  HostMouseEvent event;
  HitTestResult result;
};

// The content point (layout units) of a root-frame position: each coordinate floored and
// saturated to the 32-bit range, then scaled by 64 saturating beyond +-2^25 pixels.
SubpixelPair ContentPointOfRootFramePosition(const InProcessFrame& frame, float x, float y);

// The hit test of `frame` at `point` (its content coordinates): empty when the frame's document
// has no layout view or the point lies outside the view's visible content (left and top edges
// inside, right and bottom outside), which also skips the lifecycle update.
HitTestResult HitTestFrameAtContentPoint(InProcessFrame& frame, const SubpixelPair& point,
                                         uint32_t request_flags);
// The document's mouse hit test at `point`: the record of `event` and its result (nothing hit
// without a layout view or a view). Unless the request is read-only, the document's hover and
// active chains then follow the element hit (a text node's parent element).
MouseEventHitRecord PerformMouseEventHitTest(Document& document, uint32_t request_flags,
                                             const SubpixelPair& point,
                                             const runtime_base::NativeMouseInput& event);
// Names in `result` the scrollbar of `frame`'s view under the result's point (the view's own
// scrollbars sit in its frame, over the contents), unless the result names one already.
void AddViewScrollbarToResult(InProcessFrame& frame, HitTestResult& result);
// The mouse hit test of `frame` at `event`'s root-frame position.
MouseEventHitRecord PerformMouseHitTestInFrame(InProcessFrame& frame, uint32_t request_flags,
                                               const runtime_base::NativeMouseInput& event);

// The node itself when it is an element, else its flat-tree parent when that is an element, else
// null (also for null).
Element* ParentOrSelfElement(Node* node);
// The parent walk that chooses a click's target from its press and release targets: the
// flat-tree parent.
Node* ClickAncestryParent(const Node* node);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_FRAME_HIT_TESTING_H_
