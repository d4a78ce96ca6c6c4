// MethodTimer: a one-shot timer that runs one operation of its frame view in a task of its own (the
// view's post-layout, widget-update and scroll-end timers). Started with no delay, it posts one
// task on the thread's runner; stopping it, starting it again or destroying it makes a task
// posted before do nothing.
//
//   MethodTimer timer{view, &FrameView::PerformPostLayoutTasks};
//   if (!timer.IsActive()) timer.Start(KILN_FROM_HERE);
//
// Without a task runner on the thread the operation runs at once. Belongs to the view, which
// outlives it; main thread only.

#ifndef ENGINE_FRAME_METHOD_TIMER_H_
#define ENGINE_FRAME_METHOD_TIMER_H_

#include "base/callback/code_location.h"
#include "engine/dom/nodes/document_timer.h"

namespace engine {

class FrameView;

class MethodTimer {
 public:
  using Method = void (FrameView::*)();

  MethodTimer(FrameView* view, Method method);
  MethodTimer(const MethodTimer&) = delete;
  MethodTimer& operator=(const MethodTimer&) = delete;

  // Posts the task with no delay (a started timer is started again: only the new task runs).
  void Start(const base::CodeLocation& location) { timer_.Start(base::Duration(), location); }
  void Stop() { timer_.Stop(); }
  // True from Start until the operation runs or the timer stops.
  bool IsActive() const { return timer_.IsActive(); }

 private:
  DocumentTimer timer_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_METHOD_TIMER_H_
