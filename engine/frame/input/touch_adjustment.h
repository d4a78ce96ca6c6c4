// Touch adjustment: a finger covers an area, not a point. Given the nodes an area hit test around
// the finger touched, these searches pick the node the finger most likely meant (a clickable one
// for taps, one that offers a context menu for long presses) and a point on it to send the
// gesture to instead of the finger's centre.
//
//   Node* node = nullptr;
//   IntPoint adjusted;
//   if (FindClickableNodeNearTouch(centre, area, result.listed_nodes()->nodes(), &node,
//                                  &adjusted)) { ... }
//
// Points and rectangles are in root-frame pixels. Main thread only.

#ifndef ENGINE_FRAME_INPUT_TOUCH_ADJUSTMENT_H_
#define ENGINE_FRAME_INPUT_TOUCH_ADJUSTMENT_H_

#include <vector>

#include "engine/frame/frame_view.h"

namespace engine {

class Node;

// The node a tap meant: among the candidates (and their flat-tree ancestors), the clickable
// element (a link, a form control, a label or summary, an element with a click, press or release
// listener) whose box lies nearest the touch centre, the first listed winning ties; `node_out`
// and `point_out` receive it and the point of its box nearest the centre. False (and nothing
// written) when no candidate is clickable or none has a box meeting `touch_area`.
bool FindClickableNodeNearTouch(IntPoint touch_centre, IntRect touch_area,
                                const std::vector<Node*>& candidates, Node** node_out,
                                IntPoint* point_out);
// The same for a long press: the clickable elements, images, media elements, editable elements
// and text count.
bool FindContextMenuNodeNearTouch(IntPoint touch_centre, IntRect touch_area,
                                  const std::vector<Node*>& candidates, Node** node_out,
                                  IntPoint* point_out);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_TOUCH_ADJUSTMENT_H_
