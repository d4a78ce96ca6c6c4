// TouchEventDispatcher: the touch events of one frame's touch input, fired after the touch
// pointers' pointer events: each finger keeps the node it went down on as its target, and a touch
// record becomes touchstart, touchmove, touchend or touchcancel at each target of its changed
// points, with the touches, target touches and changed touches lists.
//
//   dispatcher.HandleTouchEvent(record, targets, all_released);
//
// Owned by the frame's pointer handler; the targets it keeps are traced through it. Main thread
// only.

#ifndef ENGINE_FRAME_INPUT_TOUCH_EVENT_DISPATCHER_H_
#define ENGINE_FRAME_INPUT_TOUCH_EVENT_DISPATCHER_H_

#include <stdint.h>

#include <map>
#include <vector>

#include "engine/frame/input/host_touch_event.h"
#include "engine/frame/input/mouse_input_handler.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InProcessFrame;
class Node;

// What hit testing found for one touch point of a record.
struct TouchTargetInfo {
  HostTouchPoint point;
  Node* node = nullptr;
  InProcessFrame* frame = nullptr;
  RefString region;
};

class TouchEventDispatcher {
 public:
  explicit TouchEventDispatcher(InProcessFrame* frame) : frame_(frame) {}

  void Trace(runtime_base::GcTracer* tracer) const;
  // Forgets every finger.
  void Clear() { targets_.clear(); }
  // Whether the record's touch events are to be sent: some point has (or had at its press) a
  // target.
  bool ShouldHandle(const std::vector<TouchTargetInfo>& infos) const;
  // Sends the record's touch events (`all_released`: every finger is up, so none is kept) and
  // answers the larger of their input results.
  InputEventResult HandleTouchEvent(const HostTouchEvent& event,
                                    const std::vector<TouchTargetInfo>& infos, bool all_released);

 private:
  struct FingerTarget {
    Node* node = nullptr;
    InProcessFrame* frame = nullptr;
  };
  // The frame whose handler owns the dispatcher (the holder of its collected references).
  InProcessFrame* frame_;
  // By raw touch id.
  std::map<int32_t, FingerTarget> targets_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_TOUCH_EVENT_DISPATCHER_H_
