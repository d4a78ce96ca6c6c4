// TouchInjectionAgent: serves the input injection domain, whose one command hands the inspected
// page a touch record made from the tool's points, as if the platform had delivered it: the tool
// names the kind ("start", "end" or "move"), lists the points in the root frame's pixels, each
// with its state ("pressed", "released", "moved", "stationary" or "cancelled"), and may give the
// keyboard modifiers and the time on the wall clock.
//
//   engine::TouchInjectionAgent agent(&frames);
//   connection.AddAgent(&agent);
//   ... InputInjection.injectTouchEvent {"type": "start", "points": [{"state": "pressed",
//                                         "x": 10, "y": 20}]}
//
// The record goes into the root frame's touch handling, which finds the targets, fires the
// pointer and touch events and runs the page's listeners before the command is answered. Input
// that names an unknown kind or state, mixes points with and without ids, or gives an id or a time
// that is no usable number is refused, and nothing is handed on. A record holds at most
// kMaxHostTouchPoints points: further points are checked like the others, left out, and a warning
// on the page's console says how many were. The agent keeps no state, watches nothing and sends no
// notifications; the frames must outlive it. Main thread only.

#ifndef ENGINE_INSPECTOR_TOUCH_INJECTION_AGENT_H_
#define ENGINE_INSPECTOR_TOUCH_INJECTION_AGENT_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/frame/input/host_touch_event.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/input_injection_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class InspectedFrames;

// The microseconds of the event clock that a touch record is stamped with: for no `timestamp`, the
// clock's now; else `timestamp` (seconds since the Unix epoch) moved onto the event clock by the
// difference between the two clocks, taken once per process on first use, and saturated to
// +-(2^63 - 1). A NaN timestamp reads as none.
int64_t TouchTimestampToTicks(std::optional<double> timestamp);

class TouchInjectionAgent final : public ProtocolAgent, public InputInjectionBackend {
 public:
  explicit TouchInjectionAgent(InspectedFrames* frames);
  ~TouchInjectionAgent() override;

  // InputInjectionBackend. Succeeds once the record was handed on, whatever the page did with it.
  ResponseStatus InjectTouchEvent(
      const RefString& type,
      std::unique_ptr<std::vector<std::unique_ptr<InputInjectionTouchPoint>>> points,
      std::optional<int32_t> modifiers, std::optional<double> timestamp) override;

  // The record the command would hand on, or the error it answers; `dropped` counts the points
  // left out past the record's capacity. The root frame `root` places the points (null: they
  // stay where the tool put them).
  static ResponseStatus BuildTouchRecord(
      const RefString& type, const std::vector<std::unique_ptr<InputInjectionTouchPoint>>& points,
      std::optional<int32_t> modifiers, std::optional<double> timestamp, InProcessFrame* root,
      HostTouchEvent* record, uint32_t* dropped);

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override;

 private:
  InspectedFrames* frames_;
  std::unique_ptr<InputInjectionNotifier> notifier_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TOUCH_INJECTION_AGENT_H_
