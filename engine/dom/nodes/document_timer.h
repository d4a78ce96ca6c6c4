// DocumentTimer: a one-shot timer a document runs for itself (the load-event delay timer and its
// kind): started with a delay, it posts one task on the runner its document names for the
// timer's task type, and runs its operation there unless it was stopped or started again
// meanwhile.
//
//   timer.Bind([this] { LoadEventDelayTimerFired(); }, [this] { return RunnerFor(2); });
//   if (!timer.IsActive()) timer.Start(base::Duration(), KILN_FROM_HERE);
//
// Without any runner (no task loop on the thread) the operation runs at once, as the document's
// other posted work does. Belongs to the document's (main) thread.

#ifndef ENGINE_DOM_NODES_DOCUMENT_TIMER_H_
#define ENGINE_DOM_NODES_DOCUMENT_TIMER_H_

#include <stdint.h>

#include <functional>
#include <memory>

#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace engine {

class DocumentTimer {
 public:
  using RunnerQuery = std::function<base::RefPtr<base::TaskRunner>()>;

  DocumentTimer() : state_(std::make_shared<State>()) {}
  DocumentTimer(const DocumentTimer&) = delete;
  DocumentTimer& operator=(const DocumentTimer&) = delete;
  // A timer going away stops: its posted task finds nothing to run.
  ~DocumentTimer() { Stop(); }

  // The operation and where its task goes (null: the thread's current runner).
  void Bind(std::function<void()> fired, RunnerQuery runner);
  // Posts the task (a started timer is started again: only the new task runs).
  void Start(base::Duration delay, const base::CodeLocation& location);
  void Stop();
  // True from Start until the task ran or the timer stopped.
  bool IsActive() const { return state_->active; }
  // How many times the operation ran.
  uint32_t fire_count() const { return state_->fire_count; }

 private:
  struct State {
    std::function<void()> fired;
    uint64_t generation = 0;
    bool active = false;
    uint32_t fire_count = 0;
  };
  static void Run(const std::weak_ptr<State>& weak, uint64_t generation);

  std::shared_ptr<State> state_;
  RunnerQuery runner_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_TIMER_H_
