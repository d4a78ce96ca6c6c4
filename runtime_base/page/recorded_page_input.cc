/*
 * Copies each record into a bounded log, then passes it to its route's sink if one is set. Append
 * makes the slot first, so the log already holds the record when the sink runs.
 */
#include "runtime_base/page/recorded_page_input.h"

namespace runtime_base {

void RecordedPageInput::RouteMouseEvent(const MouseEventRecord& record, const InputLatencyRecord&) {
  Event& event = Append();
  event.route = kMouse;
  event.mouse = record;
  if (mouse_sink_) mouse_sink_(record);
}

void RecordedPageInput::RouteWheelEvent(const WheelEventRecord& record, const InputLatencyRecord&) {
  Event& event = Append();
  event.route = kWheel;
  event.wheel = record;
  if (wheel_sink_) wheel_sink_(record);
}

void RecordedPageInput::RouteKeyboardEvent(const KeyEventRecord& record) {
  Event& event = Append();
  event.route = kKey;
  event.key = record;
  if (key_sink_) key_sink_(record);
}

void RecordedPageInput::RouteTouchEvent(const TouchEventRecord& record) {
  Event& event = Append();
  event.route = kTouch;
  event.touch = record;
  if (touch_sink_) touch_sink_(record);
}

RecordedPageInput::Event& RecordedPageInput::Append() {
  // At 1024 events the oldest is erased before the new one is added, so the size never passes the
  // limit.
  if (events_.size() == kMaxKeptEvents) events_.erase(events_.begin());
  return events_.emplace_back();
}

}  // namespace runtime_base
