// UiMessagePump: the pump of threads with windows. It waits on the thread's window-message queue,
// dispatches window messages between the loop's work, and is woken through a message-only window
// of its own (a HiddenMessageWindow whose messages go to HandleWindowMessage).
//
//   base::TaskLoop loop(base::TaskLoop::kTypeUi);   // makes one of these
//
// ScheduleWork posts one wake-up message (kMsgHaveWork) to the pump's window while none is in
// flight; delayed work is woken by a window timer of at least 10 ms. The quit message ends the run
// that receives it and is posted again, so that enclosing runs see it too. The pump, its window
// and its runs belong to the thread that made it; ScheduleWork may be called from any thread.
// It watches up to kMaximumReadableWatches descriptors for reading (MessagePump::WatchReadable):
// it waits for them with the message queue, and looks at them every few tasks while it is busy,
// so that a stream of tasks does not keep their readers waiting.

#ifndef BASE_TASKS_UI_MESSAGE_PUMP_H_
#define BASE_TASKS_UI_MESSAGE_PUMP_H_

#include <stddef.h>

#include <vector>

#include "base/tasks/hidden_message_window.h"
#include "base/tasks/windows_message_pump.h"
#include "win/desktop/message_queue.h"
#include "win/kernel/synch.h"
#include "win/desktop/window.h"

namespace base {

class UiMessagePump final : public WindowsMessagePump {
 public:
  // The wake-up message: the first user message plus 1.
  static constexpr win::UINT kMsgHaveWork = win::kWmUser + 1;

  UiMessagePump();
  UiMessagePump(const UiMessagePump&) = delete;
  UiMessagePump& operator=(const UiMessagePump&) = delete;
  ~UiMessagePump() override;

  // One less than the most objects a wait takes: the message queue counts as one.
  static constexpr size_t kMaximumReadableWatches = win::kMaximumWaitObjects - 1;

  void ScheduleWork() override;
  void ScheduleDelayedWork(const MonotonicTime& delayed_work_time) override;
  bool WatchReadable(int descriptor, ReadableWatcher* watcher) override;
  void UnwatchReadable(int descriptor) override;

  // The pump's window procedure. Always answers false: nothing is swallowed.
  bool HandleWindowMessage(win::HWND window, win::UINT message, win::WPARAM wparam,
                           win::LPARAM lparam, win::LRESULT* result);

  win::HWND window() const { return window_.hwnd(); }

 private:
  void DoRunLoop() override;
  void WaitForWork();
  void HandleWorkMessage();
  void HandleTimerMessage();
  void RescheduleTimer();
  bool ProcessNextWindowsMessage();
  bool ProcessMessageHelper(const win::MSG& message);
  bool ProcessPumpReplacementMessage();
  // Tells the watcher of the descriptor that the wait found readable, if it is still watched.
  void TellReadable(win::HANDLE descriptor);
  // Tells the watcher of the first watched descriptor that is readable now; true when one was.
  bool TellReadableNow();
  // The timer's id: the pump itself.
  win::UINT_PTR TimerId() const { return reinterpret_cast<win::UINT_PTR>(this); }

  HiddenMessageWindow window_;
  // The watched descriptors and, at the same index, their watchers.
  std::vector<win::HANDLE> watched_;
  std::vector<ReadableWatcher*> watchers_;
  // Rounds of the loop that found more work, counted to look at the watched descriptors.
  uint32_t busy_rounds_ = 0;
  // Whether the window timer may be running: set when it is set, cleared when it is killed, so
  // that a busy loop with no delayed work does not ask to kill a timer at every round.
  bool timer_set_ = false;
};

}  // namespace base

#endif  // BASE_TASKS_UI_MESSAGE_PUMP_H_
