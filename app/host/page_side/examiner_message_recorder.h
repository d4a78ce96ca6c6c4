// InspectorMessageRecorder: the per-frame observer that takes what the main side's inspection
// members hand a page (the input events and stop signals of the inspection window) and the
// application's preference text for the page, and keeps them in the order they came.
//
//   app::InspectorMessageRecorder recorder(&page_frame);     // attached with the frame
//   recorder.OnMessageReceived(message);                      // the frame's messages
//   for (const auto& event : recorder.input_events()) ...;    // kind, modifiers, position, key
//   int stops = recorder.stop_signals();
//
// Stand-in: the document engine's own inspection agent replaces this record, acting on the
// events and pausing the page's scripts at the stop signal. A message that does not read flags
// its message and changes nothing. Page side's main thread; attached and detached with the
// frame's other observers.

#ifndef APP_HOST_PAGE_SIDE_EXAMINER_MESSAGE_RECORDER_H_
#define APP_HOST_PAGE_SIDE_EXAMINER_MESSAGE_RECORDER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime_base/page/page_frame.h"

namespace app {

class InspectorMessageRecorder final : public runtime_base::FrameObserver {
 public:
  struct InputEvent {
    int32_t kind = -1;
    int32_t modifiers = 0;
    double time_stamp = 0;
    float x = 0;
    float y = 0;
    int32_t key_code = 0;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
  };

  explicit InspectorMessageRecorder(runtime_base::PageFrame* frame);

  // True for the inspector's input and stop messages and the preference text (read or not).
  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

  const std::vector<InputEvent>& input_events() const { return input_events_; }
  int32_t stop_signals() const { return stop_signals_; }
  // The latest preference text, empty before the first.
  const std::string& preference_text() const { return preference_text_; }

 private:
  void OnInput(int32_t kind, int32_t modifiers, double time_stamp, float x, float y,
               int32_t key_code);
  void OnStop() { ++stop_signals_; }
  void OnPreferenceText(const std::string& text) { preference_text_ = text; }

  std::vector<InputEvent> input_events_;
  int32_t stop_signals_ = 0;
  std::string preference_text_;
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_EXAMINER_MESSAGE_RECORDER_H_
