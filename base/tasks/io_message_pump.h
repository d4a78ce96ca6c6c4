// IoMessagePump: the pump of threads that wait for I/O. It waits on an I/O completion port of its
// own (concurrency 1) and delivers completed I/O to the handlers named by the completion keys.
//
//   base::TaskLoop loop(base::TaskLoop::kTypeIo);       // makes one of these
//   loop.AttachIoHandler(pipe, &reader);                 // reader.OnIoCompleted(...) on this
//   thread
//
// ScheduleWork posts one wake-up packet (key and overlapped pointer both the pump) while none is
// in flight. Completions that arrive while the thread waits for a particular handler are held and
// delivered by a later wait. Everything but ScheduleWork belongs to the pump's thread.

#ifndef BASE_TASKS_IO_MESSAGE_PUMP_H_
#define BASE_TASKS_IO_MESSAGE_PUMP_H_

#include <deque>

#include "base/os/owned_os_handle.h"
#include "base/tasks/windows_message_pump.h"
#include "win/kernel/io_completion_port.h"

namespace base {

// The receiver of completed I/O: the completion key of the files it is attached to.
class IoCompletionHandler {
 public:
  virtual ~IoCompletionHandler() = default;
  // `context` is the operation's overlapped record; `error` 0 for success.
  virtual void OnIoCompleted(win::OVERLAPPED* context, win::DWORD bytes_transferred,
                             win::DWORD error) = 0;
};

class IoMessagePump final : public WindowsMessagePump {
 public:
  IoMessagePump();
  IoMessagePump(const IoMessagePump&) = delete;
  IoMessagePump& operator=(const IoMessagePump&) = delete;
  ~IoMessagePump() override;

  void ScheduleWork() override;
  // Only stores the time: the pump's own thread is the only caller, so it is not asleep.
  void ScheduleDelayedWork(const MonotonicTime& delayed_work_time) override;

  // Associates `file` with the port, `handler` as its key; false when the system refuses.
  bool RegisterIoHandler(win::HANDLE file, IoCompletionHandler* handler);

  // Waits up to `timeout_ms` (win::kInfinite: no limit) for one completion of `filter` (of
  // any handler when null) and delivers it, taking a held one first. True when something was
  // handled (a wake-up counts), false when nothing came in time.
  bool WaitForIoCompletion(win::DWORD timeout_ms, IoCompletionHandler* filter);

 private:
  struct IoItem {
    IoCompletionHandler* handler;
    win::OVERLAPPED* context;
    win::DWORD bytes_transferred;
    win::DWORD error;
  };

  void DoRunLoop() override;
  void WaitForWork();
  bool MatchCompletedIoItem(IoCompletionHandler* filter, IoItem* item);
  bool GetIoItem(win::DWORD timeout_ms, IoItem* item);
  bool IsWakeUp(const IoItem& item) const;

  OwnedOsHandle port_;
  std::deque<IoItem> completed_io_;
};

}  // namespace base

#endif  // BASE_TASKS_IO_MESSAGE_PUMP_H_
