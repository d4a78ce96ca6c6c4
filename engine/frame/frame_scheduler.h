// FrameScheduler: the four task queues of a frame, so that kinds of work posted for the frame's
// document can be told apart, ordered and paused separately. Each queue is a task runner of its
// own; all four post onto the frame's target runner (its window's), in posting order per queue.
// Until the frame sets a target, and after it drops it at detach, the queues refuse tasks (a
// refused task is released at once, as every runner does).
//
//   base::RefPtr<base::TaskRunner> timers = frame->scheduler().SecondQueue();
//   timers->PostTask(KILN_FROM_HERE, std::move(task));
//
// The scheduler lives with its frame on the main thread; the queues it hands out may be used from
// any thread and may outlive it.

#ifndef ENGINE_FRAME_FRAME_SCHEDULER_H_
#define ENGINE_FRAME_FRAME_SCHEDULER_H_

#include <mutex>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"

namespace engine {

class FrameScheduler {
 public:
  FrameScheduler();
  virtual ~FrameScheduler();
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  // The queues, in their fixed order; each call adds a reference for the caller.
  virtual base::RefPtr<base::TaskRunner> FirstQueue();
  virtual base::RefPtr<base::TaskRunner> SecondQueue();
  virtual base::RefPtr<base::TaskRunner> ThirdQueue();
  virtual base::RefPtr<base::TaskRunner> FourthQueue();

  // Where the queues post (null: they refuse tasks).
  void SetTarget(base::RefPtr<base::TaskRunner> target);

 private:
  // The target, shared with the queues so that they outlive the scheduler safely.
  class Target : public base::RefCountedObject {
   public:
    base::RefPtr<base::TaskRunner> Get();
    void Set(base::RefPtr<base::TaskRunner> runner);

   private:
    std::mutex lock_;
    base::RefPtr<base::TaskRunner> runner_;
  };
  class Queue;

  base::RefPtr<Target> target_;
  base::RefPtr<base::TaskRunner> queues_[4];
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_SCHEDULER_H_
