/*
 * Keeps idle callbacks in a table by id and runs them when the thread has idle time or when their
 * timeout passes, whichever comes first. Registering posts an idle task and, if asked for, a
 * delayed timeout task; both carry the id and a weak pointer to the controller. The table entry is
 * the sole record that a callback is still due: running or cancelling removes it, and a task that
 * then arrives for that id does nothing. While paused, idle tasks are dropped and passed timeouts
 * are remembered, and unpausing runs those timeouts and posts idle tasks for what is left.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/scheduling/idle_callback_controller.h"

#include <math.h>

#include <memory>

#include "base/callback/bind.h"
#include "base/metrics/histogram.h"
#include "base/tasks/task_loop.h"
#include "base/time/time_values.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

bool NoHighPriorityWork() { return false; }

// Never null: setting a null query restores the default, so TimeRemaining calls it unchecked.
IdleDeadline::HighPriorityWorkQuery g_high_priority_query = &NoHighPriorityWork;

using WeakController = std::weak_ptr<IdleCallbackController*>;

// The weak pointer expires with the controller's alive_, so a task that outlives the controller
// does nothing.
void IdleTaskEntry(WeakController weak, uint32_t id, double deadline) {
  if (std::shared_ptr<IdleCallbackController*> alive = weak.lock()) {
    (*alive)->RunFromIdleTask(id, deadline);
  }
}

// The deadline passed on is the current time, so a callback run by its timeout sees no time
// remaining.
void TimeoutTaskEntry(WeakController weak, uint32_t id) {
  if (std::shared_ptr<IdleCallbackController*> alive = weak.lock()) {
    (*alive)->HandleTimeout(id, runtime_base::IdleClockNowSeconds(),
                            IdleDeadline::kCalledByTimeout);
  }
}

// Milliseconds from `from` to `to` (seconds), truncated, 0 when `to` is earlier.
int32_t MillisecondsSample(double from, double to) {
  double milliseconds = (to - from) * 1000;
  // Written as a negated comparison so that NaN gives 0 too.
  if (!(milliseconds > 0)) return 0;
  // Clamped before the cast, since converting a double that int32_t can't hold is undefined.
  return milliseconds >= static_cast<double>(base::kMaxSample) ? base::kMaxSample
                                                                : static_cast<int32_t>(milliseconds);
}

// Stands in where idle tasks can't run. The idle period is counted from when the task runs, not
// from when it was posted, so waiting in the queue doesn't shorten it.
void OrdinaryTaskEntry(WeakController weak, uint32_t id) {
  IdleTaskEntry(
      std::move(weak), id,
      runtime_base::IdleClockNowSeconds() + runtime_base::IdleTaskQueue::kIdlePeriodSeconds);
}

}  // namespace

double IdleDeadline::TimeRemainingAt(double deadline, double now, bool high_priority_work_waiting) {
  double remaining = deadline - now;
  if (remaining < 0 || high_priority_work_waiting) return 0;
  // Whole resolution steps, rounded down so the time left is never overstated: with a step of
  // 0.005 s, 0.0123 s left is 2 steps, giving 10 ms.
  return floor(remaining / kResolutionSeconds) * kResolutionSeconds * 1000;
}

double IdleDeadline::TimeRemaining() const {
  return TimeRemainingAt(deadline_, runtime_base::IdleClockNowSeconds(), g_high_priority_query());
}

void IdleDeadline::SetHighPriorityWorkQuery(HighPriorityWorkQuery query) {
  g_high_priority_query = query != nullptr ? query : &NoHighPriorityWork;
}

IdleCallbackController::IdleCallbackController(base::RefPtr<base::TaskRunner> runner, bool paused)
    : runner_(std::move(runner)),
      paused_(paused),
      alive_(std::make_shared<IdleCallbackController*>(this)) {}

// Null when no runner was given and the thread has no current task loop; callers then post
// nothing.
base::TaskRunner* IdleCallbackController::Runner() const {
  if (runner_ != nullptr) return runner_.get();
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  return loop != nullptr ? loop->task_runner().get() : nullptr;
}

IdleCallbackController::~IdleCallbackController() = default;

void IdleCallbackController::Trace(runtime_base::GcTracer* tracer) const {
  // Walks the raw table, so empty and deleted buckets have to be skipped.
  for (uint32_t i = 0; i < callbacks_.table_size(); ++i) {
    const auto& bucket = callbacks_.buckets()[i];
    if (decltype(callbacks_)::IsLive(bucket)) tracer->TraceMember(bucket.value);
  }
}

uint32_t IdleCallbackController::RegisterCallback(IdleRequestCallback* callback,
                                                  uint32_t timeout_ms) {
  // The next free id: 0 and 0xFFFFFFFF mark empty and deleted buckets, so they are never ids.
  do {
    ++next_id_;
    // After 0xFFFFFFFE the counter reaches 0xFFFFFFFF and goes back to 1; the loop then steps past
    // ids still registered.
    if (next_id_ == 0 || next_id_ == 0xFFFFFFFFu) next_id_ = 1;
  } while (IsRegistered(next_id_));
  uint32_t id = next_id_;
  callbacks_.Add(static_cast<int32_t>(id), callback);
  PostIdleTask(id);
  base::TaskRunner* runner = Runner();
  // A timeout of 0 means none: the callback then waits for idle time however long that takes.
  if (timeout_ms > 0 && runner != nullptr) {
    (void)runner->PostTaskAfter(KILN_FROM_HERE,
                                base::BindOnce(&TimeoutTaskEntry, WeakController(alive_), id),
                                base::Duration::FromMilliseconds(timeout_ms));
  }
  return id;
}

void IdleCallbackController::PostIdleTask(uint32_t id) {
  if (runtime_base::CanRunIdleTasks()) {
    runtime_base::PostIdleTask(KILN_FROM_HERE,
                               base::BindOnce(&IdleTaskEntry, WeakController(alive_), id));
    return;
  }
  base::TaskRunner* runner = Runner();
  if (runner == nullptr) return;
  (void)runner->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&OrdinaryTaskEntry, WeakController(alive_), id));
}

// Tasks already posted for the id stay queued and find it unregistered when they run.
void IdleCallbackController::CancelCallback(uint32_t id) {
  if (!IsRegistered(id)) return;
  callbacks_.RemoveKey(static_cast<int32_t>(id));
}

void IdleCallbackController::RunFromIdleTask(uint32_t id, double deadline) {
  // An idle period while paused does nothing: resuming posts new idle tasks.
  if (paused_ || !IsRegistered(id)) return;
  RunIdleCallback(id, deadline, IdleDeadline::kCalledWhenIdle);
}

void IdleCallbackController::HandleTimeout(uint32_t id, double deadline, int32_t callback_type) {
  if (!IsRegistered(id)) return;
  if (!paused_) {
    RunIdleCallback(id, deadline, callback_type);
    return;
  }
  // The callback stays registered meanwhile, so it can still be cancelled before Unpause gets to
  // it.
  if (callback_type == IdleDeadline::kCalledByTimeout) pending_timeouts_.push_back(id);
}

void IdleCallbackController::RunIdleCallback(uint32_t id, double deadline, int32_t callback_type) {
  auto* bucket = IsRegistered(id) ? callbacks_.Find(static_cast<int32_t>(id)) : nullptr;
  if (bucket == nullptr) return;
  IdleRequestCallback* callback = bucket->value;
  // Removed before the call, so the other task for this id can't run it again and the bucket isn't
  // touched once script may have changed the table.
  callbacks_.Remove(bucket);
  if (callback == nullptr) return;
  // Looked up per run (the registry keeps one histogram per name): idle callbacks are rare.
  base::Histogram* start_margin = base::Histogram::GetOrCreate(
      kIdleCallbackStartMarginHistogram, 0, 50, 50, base::kReportingFlag);
  base::Histogram* overrun = base::Histogram::GetOrCreate(kIdleCallbackOverrunHistogram, 0, 10000,
                                                          50, base::kReportingFlag);
  if (start_margin != nullptr) {
    // With a deadline of 2.5 s, a start at 2.25 s records a margin of 250 and an end at 2.75 s an
    // overrun of 250; a start past the deadline or an end before it records 0.
    start_margin->Add(MillisecondsSample(runtime_base::IdleClockNowSeconds(), deadline));
  }
  // FIXME: the inspection and trace reports of a run (task start and end) wait for the inspection
  // instrumentation of idle callbacks; the script callback opens its user-callback scope itself.
  callback->Invoke(MakeGarbageCollected<IdleDeadline>(deadline, callback_type));
  if (overrun != nullptr) {
    overrun->Add(MillisecondsSample(deadline, runtime_base::IdleClockNowSeconds()));
  }
}

void IdleCallbackController::Unpause() {
  paused_ = false;
  // Moved to a local list because the callbacks run below may reach this controller again while
  // the loop is going.
  std::vector<uint32_t> timeouts = std::move(pending_timeouts_);
  pending_timeouts_.clear();
  for (uint32_t id : timeouts) {
    RunIdleCallback(id, runtime_base::IdleClockNowSeconds(), IdleDeadline::kCalledByTimeout);
  }
  // Gathered after the timeouts ran, so callbacks they registered are included. Those get a second
  // idle task; whichever runs first removes the entry.
  std::vector<uint32_t> remaining;
  for (uint32_t i = 0; i < callbacks_.table_size(); ++i) {
    const auto& bucket = callbacks_.buckets()[i];
    if (decltype(callbacks_)::IsLive(bucket))
      remaining.push_back(static_cast<uint32_t>(bucket.key));
  }
  for (uint32_t id : remaining) PostIdleTask(id);
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord IdleDeadline::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "IdleDeadline", kWrapperClassIdOther << 1};

}  // namespace engine
