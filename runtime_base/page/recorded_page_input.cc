#include "runtime_base/page/recorded_page_input.h"

namespace runtime_base {

void RecordedPageInput::RouteMouseEvent(const MouseEventRecord& record, const InputLatencyRecord&) {
  Event& event = events_.emplace_back();
  event.route = kMouse;
  event.mouse = record;
}

void RecordedPageInput::RouteWheelEvent(const WheelEventRecord& record, const InputLatencyRecord&) {
  Event& event = events_.emplace_back();
  event.route = kWheel;
  event.wheel = record;
}

void RecordedPageInput::RouteKeyboardEvent(const KeyEventRecord& record) {
  Event& event = events_.emplace_back();
  event.route = kKey;
  event.key = record;
}

}  // namespace runtime_base
