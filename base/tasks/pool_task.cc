/*
 * Takes a pool task from its creation through admission to its run, and counts what shutdown and
 * Flush must wait for. WillPostTask admits and counts the task; RunTask asks again whether it may
 * run, sets up the thread's slots and runner handles around it, and settles the counts. One atomic
 * word holds both the shutdown bit and the number of blocking tasks, so the start of shutdown and
 * the counting of a task cannot miss each other. Flush relies on a separate count of undelayed
 * tasks.
 */
#include "base/tasks/pool_task.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/sync/held_lock.h"
#include "base/tasks/internal/lazy_thread_slot.h"
#include "base/tasks/pool_trace_hooks.h"
#include "base/tasks/run_annotated_task.h"
#include "base/tasks/task_runner_handle.h"
#include "base/threads/thread_context_tracker.h"

namespace base {

namespace {

constinit internal::LazyThreadSlot g_sequence_token_slot;
constinit internal::LazyThreadSlot g_task_token_slot;
std::atomic<int32_t> g_task_token_counter{0};
std::atomic<int32_t> g_pool_task_number{0};

// The count of block-shutdown posts during shutdown that is recorded at the latest.
constexpr int32_t kPostsDuringShutdownLimit = 1000;

constexpr char kRunQueueName[] = "ThreadPool";
constexpr char kLatencyPrefix[] = "ThreadPool.TaskLatency.";
// Two entries for each priority, the plain one before the blocking one; LatencyHistogram computes
// its index from this order.
constexpr const char* kLatencySuffixes[6] = {
    "Background",          "BackgroundMayBlock", "UserVisible",
    "UserVisibleMayBlock", "UserBlocking",       "UserBlockingMayBlock",
};

void RecordBlockShutdownPostsDuringShutdown(int32_t count) {
  static Histogram* const histogram =
      Histogram::GetOrCreate("ThreadPool.BlockShutdownTasksPostedDuringShutdown", 1, 1000, 50, 1);
  if (histogram != nullptr) histogram->Add(count);
}

// Gives BindOnce a plain function that can own both the task and the callback until the delay is
// over.
void RunForwarded(std::unique_ptr<PoolTask> task, DelayedTaskForwarder::PostNow post_now) {
  post_now.RunOnce(std::move(task));
}

// The JSON text of a running task's traits, for its trace event.
std::string TraitsJson(const PoolTask& task, int32_t sequence_token) {
  static constexpr const char* kPriorityNames[4] = {"BACKGROUND", "USER_VISIBLE", "USER_BLOCKING",
                                                    "UNKNOWN"};
  const int32_t priority = task.traits.priority;
  const char* mode = task.dedicated_runner != nullptr   ? "dedicated"
                     : task.sequenced_runner != nullptr ? "sequenced"
                                                        : "parallel";
  std::string json;
  json.reserve(1024);
  json += "{\"task_priority\":\"";
  // A priority outside 0 to 2 takes the fourth name, so 7 prints UNKNOWN and does not read past
  // the array.
  json += kPriorityNames[priority >= 0 && priority <= 2 ? priority : 3];
  json += "\",\"execution_mode\":\"";
  json += mode;
  json += '"';
  // Only "parallel" starts with p, and such a task gets no sequence token in the text.
  if (mode[0] != 'p') {
    json += ",\"sequence_token\":";
    json += std::to_string(sequence_token);
  }
  json += '}';
  return json;
}

}  // namespace

ThreadSlot* GetCurrentSequenceTokenSlot() { return g_sequence_token_slot.Get(); }
ThreadSlot* GetCurrentTaskTokenSlot() { return g_task_token_slot.Get(); }

int32_t CurrentSequenceToken() {
  const auto* token = static_cast<const int32_t*>(GetCurrentSequenceTokenSlot()->Get());
  // The slot holds the address of a local in RunTask, and null when no task runs, which gives -1.
  return token != nullptr ? *token : -1;
}

PoolTask::PoolTask(const CodeLocation& location, BoundCallback callback,
                   MonotonicTime delayed_run_time)
    : pending(location, std::move(callback), delayed_run_time, /*nestable=*/false) {
  // Relaxed order is enough, because the atomic addition alone gives tasks created at the same
  // time different numbers.
  pending.sequence_number = g_pool_task_number.fetch_add(1, std::memory_order_relaxed);
}

std::unique_ptr<PoolTask> PoolTask::Create(const CodeLocation& location, BoundCallback callback,
                                           const TaskTraits& traits, Duration delay) {
  const MonotonicTime run_time = delay.IsZero() ? MonotonicTime() : MonotonicTime::Now() + delay;
  auto task = std::make_unique<PoolTask>(location, std::move(callback), run_time);
  task->traits = traits;
  task->delay = delay;
  // A delayed task never blocks shutdown before it is due.
  if (!delay.IsZero() && traits.shutdown_behavior == ShutdownBehavior::kBlockShutdown) {
    // Changed before WillPostTask reads the traits, so the task is not counted in state_ while it
    // waits for its time.
    task->traits.shutdown_behavior = ShutdownBehavior::kSkipOnShutdown;
  }
  return task;
}

PoolTaskTracker::PoolTaskTracker() {
  for (int i = 0; i < 6; ++i) {
    latency_histograms_[i] = Histogram::GetOrCreateForDurations(
        std::string(kLatencyPrefix) + kLatencySuffixes[i], Duration::FromMilliseconds(1),
        Duration::FromSeconds(10), 50, 1);
  }
}

PoolTaskTracker::~PoolTaskTracker() = default;

// A block-shutdown task is counted in the same atomic step that reads the shutdown bit, so either
// Shutdown sees the task in the count or this call sees the bit. Without shutdown the state goes
// from 0 to 2; during it, from 1 to 3, and the task is still admitted but also added to the
// statistics. Other tasks get only a look at the bit, as BeforeRunTask checks them again.
bool PoolTaskTracker::BeforePostTask(ShutdownBehavior behavior) {
  if (behavior != ShutdownBehavior::kBlockShutdown) {
    return (state_.load(std::memory_order_acquire) & 1) == 0;
  }
  const int32_t old = state_.fetch_add(2, std::memory_order_acq_rel);
  if ((old & 1) == 0) return true;
  HeldLock held(&shutdown_lock_);
  if (++posted_during_shutdown_ == kPostsDuringShutdownLimit) {
    RecordBlockShutdownPostsDuringShutdown(kPostsDuringShutdownLimit);
  }
  return true;
}

bool PoolTaskTracker::BeforeRunTask(ShutdownBehavior behavior) {
  switch (behavior) {
    case ShutdownBehavior::kContinueOnShutdown:
      return (state_.load(std::memory_order_acquire) & 1) == 0;
    case ShutdownBehavior::kSkipOnShutdown: {
      const int32_t old = state_.fetch_add(2, std::memory_order_acq_rel);
      if ((old & 1) == 0) return true;
      // Takes back the count added above. The last real blocker may have ended while that count
      // hid it: from 5 its AfterRunTask leaves 3 and does not signal, so this step from 3 to 1 has
      // to.
      const int32_t before = state_.fetch_sub(2, std::memory_order_acq_rel);
      if ((before & 1) != 0 && before - 2 < 2) SignalShutdownEvent();
      return false;
    }
    case ShutdownBehavior::kBlockShutdown:
      // Counted since BeforePostTask; adding 2 here would count it twice, and AfterRunTask takes
      // off only one.
      return true;
  }
  return false;
}

void PoolTaskTracker::AfterRunTask(ShutdownBehavior behavior) {
  if (behavior == ShutdownBehavior::kContinueOnShutdown) return;
  const int32_t old = state_.fetch_sub(2, std::memory_order_acq_rel);
  // An old value of 3 leaves 1, the shutdown bit alone, so the waiter is woken; 5 leaves 3, which
  // means that another task still blocks.
  if ((old & 1) != 0 && old - 2 < 2) SignalShutdownEvent();
}

void PoolTaskTracker::SignalShutdownEvent() {
  HeldLock held(&shutdown_lock_);
  if (shutdown_event_ == nullptr) return;  // made before bit 0 is set, under this lock
  shutdown_complete_.store(true, std::memory_order_release);
  shutdown_event_->Raise();
}

bool PoolTaskTracker::WillPostTask(PoolTask* task) {
  // Admission comes first, so a refused task never enters the pending count. An admitted undelayed
  // one must reach RunTask, which lowers the count even if the task may not run; otherwise Flush
  // would go on waiting for it.
  if (!BeforePostTask(task->traits.shutdown_behavior)) return false;
  if (!task->is_delayed()) pending_undelayed_.fetch_add(1, std::memory_order_acq_rel);
  if (const PoolTraceHooks* hooks = GetPoolTraceHooks()) {
    hooks->on_pool_task_posted(TaskFlowId(task->pending.sequence_number, this));
  }
  return true;
}

Histogram* PoolTaskTracker::LatencyHistogram(const TaskTraits& traits) const {
  const int32_t priority = traits.priority < 0 ? 0 : traits.priority > 2 ? 2 : traits.priority;
  const bool blocking = traits.may_block || traits.with_sync_primitives;
  // Priority 1 with may_block gives 2 * 1 + 1 = 3, "UserVisibleMayBlock". The clamp above keeps
  // the index within 0 to 5.
  return latency_histograms_[2 * priority + (blocking ? 1 : 0)];
}

bool PoolTaskTracker::RunTask(std::unique_ptr<PoolTask> task, int32_t sequence_token) {
  // The behaviour and the delayed flag are copied now, because the task has been moved away by the
  // time the counts are settled.
  const ShutdownBehavior behavior = task->traits.shutdown_behavior;
  const bool can_run = BeforeRunTask(behavior);
  const bool delayed = task->is_delayed();
  if (can_run) {
    // Latency in whole milliseconds; the largest duration stays the largest.
    const Duration latency = MonotonicTime::Now() - task->sequenced_time;
    if (Histogram* histogram = LatencyHistogram(task->traits)) {
      histogram->Add(latency.IsMax() ? INT32_MAX
                                     : static_cast<int32_t>(
                                           std::min<int64_t>(latency.ToMilliseconds(), INT32_MAX)));
    }
    // The slots receive the addresses of these locals, so the locals must live until the slots are
    // cleared below.
    int32_t token_copy = sequence_token;
    int32_t task_token = g_task_token_counter.fetch_add(1, std::memory_order_relaxed) + 1;
    int32_t priority = task->traits.priority;
    GetCurrentSequenceTokenSlot()->Set(&token_copy);
    GetCurrentTaskTokenSlot()->Set(&task_token);
    GetCurrentTaskPrioritySlot()->Set(&priority);
    {
      OrderedRunnerHandle ordered;
      TaskRunnerHandle single_thread;
      const bool has_sequenced = task->sequenced_runner != nullptr;
      const bool has_dedicated = !has_sequenced && task->dedicated_runner != nullptr;
      if (has_sequenced) ordered.Install(task->sequenced_runner);
      if (has_dedicated) single_thread.Install(task->dedicated_runner);

      PoolTraceScope run_event;
      if (run_event.hooks() != nullptr) {
        run_event.Begin(run_event.hooks()->begin_pool_task_run, kTraceThreadPool,
                        task->pending.posted_from);
      }
      // The pointer is kept for the whole run, so the pop matches the push even if the tracking
      // mode changes in between.
      ThreadContextTracker* tracker = GetContextTrackingMode() != ContextTrackingMode::kOff
                                          ? GetThreadContextTracker()
                                          : nullptr;
      if (tracker != nullptr) tracker->PushTaskName(task->pending.posted_from.file_name());
      PoolTraceScope info_event;
      if (info_event.hooks() != nullptr) {
        info_event.Begin(info_event.hooks()->begin_pool_task_info,
                         TraitsJson(*task, sequence_token).c_str());
      }

      // The task is null after this call, so whatever the trace events and handles need from it is
      // read beforehand.
      PerformRunTask(std::move(task));

      info_event.End();
      if (tracker != nullptr) tracker->PopTaskName();
      run_event.End();
      if (has_dedicated) single_thread.Remove();
      if (has_sequenced) ordered.Remove();
    }
    // Cleared before the locals go out of scope, or the thread would keep pointers into a dead
    // stack frame.
    GetCurrentSequenceTokenSlot()->Set(nullptr);
    GetCurrentTaskTokenSlot()->Set(nullptr);
    GetCurrentTaskPrioritySlot()->Set(nullptr);
    AfterRunTask(behavior);
  }
  if (!delayed && pending_undelayed_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Taking the lock keeps the broadcast from falling between a waiter's check of the count and
    // its wait, where it would be lost.
    HeldLock held(&flush_lock_);
    flush_condition_.Broadcast();
  }
  task.reset();  // a task that did not run is deleted here
  return can_run;
}

void PoolTaskTracker::PerformRunTask(std::unique_ptr<PoolTask> task) {
  RunAnnotatedTask(this, kRunQueueName, &task->pending);
  // Deletes the callback with what it holds while the thread's slots are still set and before
  // AfterRunTask lets shutdown go on.
  task.reset();
}

// To be called once per tracker: a second addition of 1 would carry out of bit 0 into the task
// count.
void PoolTaskTracker::Shutdown() {
  AcquireLockWord(&shutdown_lock_);
  shutdown_event_ =
      std::make_unique<SignalEvent>(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  const int32_t now = state_.fetch_add(1, std::memory_order_acq_rel) + 1;
  // The sum is 1 when nothing blocks. With two blocking tasks it is 4 + 1 = 5, and the wait ends
  // when they have brought it down to 1.
  if (now > 1) {
    SignalEvent* event = shutdown_event_.get();
    // SignalShutdownEvent needs this lock to raise the event, so waiting with the lock held would
    // never end.
    shutdown_lock_.Release();
    event->WaitForever();
    AcquireLockWord(&shutdown_lock_);
    // At the limit BeforePostTask has already recorded the count; this test avoids a second
    // record.
    if (posted_during_shutdown_ < kPostsDuringShutdownLimit) {
      RecordBlockShutdownPostsDuringShutdown(posted_during_shutdown_);
    }
  } else {
    shutdown_complete_.store(true, std::memory_order_release);
    shutdown_event_->Raise();
  }
  shutdown_lock_.Release();
}

void PoolTaskTracker::SignalFlushCondition() {
  HeldLock held(&flush_lock_);
  flush_condition_.Broadcast();
}

void PoolTaskTracker::Flush() {
  HeldLock held(&flush_lock_);
  // The loop checks again after each wakeup. Tasks left unrun by shutdown can keep the count above
  // zero, so completion ends the wait too; Shutdown does not broadcast this condition, which is
  // why SignalFlushCondition must follow it.
  while (pending_undelayed_.load(std::memory_order_acquire) != 0 && !IsShutdownComplete()) {
    flush_condition_.Wait();
  }
}

void DelayedTaskForwarder::PostDelayedTask(std::unique_ptr<PoolTask> task, PostNow post_now) {
  KILN_CHECK(!task->pending.task.is_empty(), "forwarding a delayed pool task without a callback");
  // Read into a local first, because the order in which call arguments are evaluated is not fixed
  // and the task is moved in one of them.
  const Duration delay = task->delay;
  service_runner_->PostTaskAfter(
      CodeLocation("DelayedTaskForwarder::PostDelayedTask", "base/tasks/pool_task.cc", 0, nullptr),
      BindOnce(&RunForwarded, std::move(task), std::move(post_now)), delay);
}

}  // namespace base
