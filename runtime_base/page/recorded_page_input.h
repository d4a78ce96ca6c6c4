// RecordedPageInput: the input routes of a hosted page's view (mouse, wheel, key and touch
// records, as the view's window would hand them over), keeping every record it receives in order.
//
//   runtime_base::RecordedPageInput* input = contents->view();
//   input->RouteMouseEvent(mouse, runtime_base::InputLatencyRecord());
//   input->events().back().kind == runtime_base::RecordedPageInput::kMouse;
//
// A stand-in for the page widget's input routing: the routing of the engine's page view
// (overlays, popups, then the page's widget) replaces it. Each record also goes to the sink of its
// route when one is set (a hosted page's contents sends them to its page process, whose engine
// view takes them in). The most recent kMaxKeptEvents
// records are kept, so a page's owner can see what reached it without a long run growing without
// end. Main thread only.

#ifndef RUNTIME_BASE_PAGE_RECORDED_PAGE_INPUT_H_
#define RUNTIME_BASE_PAGE_RECORDED_PAGE_INPUT_H_

#include <functional>
#include <utility>
#include <vector>

#include "runtime_base/ui/input_event_records.h"

namespace runtime_base {

// What travels with an input record to measure its way to the screen: when it was made.
struct InputLatencyRecord {
  double created = CurrentInputTimeStamp();
};

class RecordedPageInput {
 public:
  enum Route { kMouse, kWheel, kKey, kTouch };
  // One received record: the route it came by and its record (the others stay default).
  struct Event {
    Route route = kMouse;
    MouseEventRecord mouse;
    WheelEventRecord wheel;
    KeyEventRecord key;
    TouchEventRecord touch;
  };

  void RouteMouseEvent(const MouseEventRecord& record, const InputLatencyRecord& latency);
  // Where mouse records go once kept; empty: nowhere.
  using MouseSink = std::function<void(const MouseEventRecord&)>;
  void set_mouse_sink(MouseSink sink) { mouse_sink_ = std::move(sink); }
  void RouteWheelEvent(const WheelEventRecord& record, const InputLatencyRecord& latency);
  // Where wheel records go once kept; empty: nowhere.
  using WheelSink = std::function<void(const WheelEventRecord&)>;
  void set_wheel_sink(WheelSink sink) { wheel_sink_ = std::move(sink); }
  void RouteKeyboardEvent(const KeyEventRecord& record);
  // Where key records go once kept; empty: nowhere.
  using KeySink = std::function<void(const KeyEventRecord&)>;
  void set_key_sink(KeySink sink) { key_sink_ = std::move(sink); }
  void RouteTouchEvent(const TouchEventRecord& record);
  // Where touch records go once kept; empty: nowhere.
  using TouchSink = std::function<void(const TouchEventRecord&)>;
  void set_touch_sink(TouchSink sink) { touch_sink_ = std::move(sink); }

  static constexpr size_t kMaxKeptEvents = 1024;

  // What was received, oldest first: the last kMaxKeptEvents records.
  const std::vector<Event>& events() const { return events_; }

 private:
  Event& Append();

  std::vector<Event> events_;
  MouseSink mouse_sink_;
  WheelSink wheel_sink_;
  KeySink key_sink_;
  TouchSink touch_sink_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_RECORDED_PAGE_INPUT_H_
