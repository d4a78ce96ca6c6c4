// ScriptTimerRegistry and ScriptTimer: the timers behind setTimeout and setInterval of one
// execution context (the HTML Standard's timer initialisation steps). The registry hands out the
// handles scripts see (positive, counting up from 1, wrapping from 2^31 - 1 back to 1 and
// skipping handles still in use), keeps the timers under them and their due queue, keeps the timer
// nesting level and holds the task runner its wake-up is posted to.
//
//   engine::ScriptTimerRegistry timers(runner, context);   // the context may be null
//   int32_t id = timers.InstallTimeout(std::make_unique<MyAction>(), 10, /*single_shot=*/true);
//   engine::ScriptTimer::RemoveById(context, id);          // clearTimeout: 0 and negatives do
//   nothing
//
// Nesting: a timer made while another's action runs gets that timer's level + 1 (top-level
// timers get 1). An interval below the clamp (4 ms) becomes the clamp from level 5 on; a
// repeating timer below the clamp goes one level deeper each firing, so its fifth and later
// firings come a clamp apart. A one-shot timer leaves the registry before its action runs.
// Intervals are at least 1 ms. A cleared timer's action is disposed at once and never runs.
//
// User gestures: a timer of at most 1000 ms set at level 1 while a user gesture is handled keeps
// the gesture's token and runs its first firing inside that gesture (a click listener's short
// timeout may still open a full-screen element); deeper or longer timers, and a repeating timer's
// later firings, run outside any gesture.
//
// Each timer is a PausableTimer of the registry's context: while the context is paused (or
// the registry is, PauseAll) a timer keeps the rest of its delay and fires nothing, and resumes
// with that rest; a timer made while paused starts paused; a destroyed context stops its timers
// and disposes their actions.
//
// Due queue: the registry keeps its running timers in a DueTimeQueue by due time, then by the
// order they were queued (so timers due at the same time fire in the order they were set), and
// posts one delayed task, its wake-up, to its runner for the earliest. The wake-up moves earlier
// when an earlier timer comes; when the earliest leaves, an armed wake-up less than
// kMinimumTimerMicroseconds before the new earliest stays (it comes a little early, finds nothing
// due and arms for what is), a farther one is cancelled and posted anew, and an empty queue
// cancels it. A wake-up fires, in one task, every timer due when it came and queued before it
// came (those queued by its own firings wait for the next), then arms for the earliest left.
// Note: so the firings keep their place among the runner's other delayed tasks (a task due after
// a timer runs after it), but other tasks, and the collector, which runs between tasks, wait for
// the end of a run of timers that were due together. The registry's time never runs behind a
// wake-up that came: a runner with a clock of its own (a test's) says that the armed time has
// come.
//
// The registry belongs to one thread; a registry destroyed with its wake-up posted leaves that
// task harmless.

#ifndef ENGINE_HTML_TIMERS_SCRIPT_TIMER_H_
#define ENGINE_HTML_TIMERS_SCRIPT_TIMER_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "base/callback/state_blocks.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/heap/open_hash_table.h"
#include "engine/html/timers/due_time_queue.h"
#include "engine/html/timers/pausable_context_timer.h"
#include "engine/html/timers/timer_arrays.h"

namespace engine {

// The nested-timer clamp.
inline constexpr int64_t kTimerClampMicroseconds = 4000;
inline constexpr int64_t kMinimumTimerMicroseconds = 1000;
inline constexpr int32_t kTimerClampNestingLevel = 5;
// The task type of timer firings.
inline constexpr int32_t kTimerTaskType = 8;

// What a timer runs: a script function with its arguments, or code text.
class TimerAction {
 public:
  virtual ~TimerAction() = default;
  virtual void Execute() = 0;

  // Actions come from the thread's small-block slabs, as the timers do (see ScriptTimer): every
  // timer a page sets brings one. A subclass too large for a block, or aligned beyond one, gets the
  // general heap. The size a deletion passes is the deleted object's own (the destructor is
  // virtual), so it makes the same choice as the allocation did.
  static void* operator new(size_t size) {
    if (base::internal::UsesStateBlocks(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__)) {
      return base::internal::AllocateStateBlock(size);
    }
    return ::operator new(size);
  }
  static void operator delete(void* memory, size_t size) {
    if (base::internal::UsesStateBlocks(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__)) {
      base::internal::FreeStateBlock(memory);
    } else {
      ::operator delete(memory);
    }
  }
  static void* operator new(size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
  }
  static void operator delete(void* memory, size_t, std::align_val_t alignment) {
    ::operator delete(memory, alignment);
  }
};

class ExecutionContext;
class ScriptTimerRegistry;

// The longest timeout that still carries a user gesture into its first firing.
inline constexpr int32_t kGestureCarryingTimeoutMs = 1000;

class ScriptTimer final : public PausableTimer {
 public:
  ScriptTimer(ScriptTimerRegistry* registry, std::unique_ptr<TimerAction> action,
              int32_t timeout_ms, bool single_shot, int32_t id);
  ~ScriptTimer() override;

  // clearTimeout and clearInterval: removes `id` from `context`'s registry, which stops its
  // timer; false for a context without timers and for an unknown, zero or negative id.
  static bool RemoveById(ExecutionContext* context, int32_t id);

  int32_t id() const { return id_; }
  int32_t nesting_level() const { return nesting_level_; }
  // The first delay, and the repeat interval (zero for a one-shot timer).
  base::Duration interval() const { return interval_; }
  base::Duration repeat_interval() const { return PausableTimer::repeat_interval(); }
  bool is_active() const { return IsActive(); }
  bool is_paused() const { return IsSuspended(); }
  bool carries_user_gesture() const { return gesture_token_ != nullptr; }
  // The runner the firings are posted to: the registry's.
  base::RefPtr<base::TaskRunner> TimerTaskRunner() const;

  // Drops the gesture, disposes the action and stops the timer.
  void Stop();

  // Timers come from the thread's small-block slabs (those of posted tasks' states): a page sets
  // and clears them by the thousand, and a slab block costs a pointer bump to take and one
  // decrement to give back, where the general heap would sort and merge the freed blocks.
  // Note: the price is the slabs' own, one live block keeps its 4 KB slab; so a long timer set
  // amid many short ones keeps more than its size until it ends.
  static void* operator new(size_t size);
  static void operator delete(void* memory);

 private:
  friend class ScriptTimerRegistry;
  // PausableTimer.
  void Fire() override;
  // Runs `action`; false when the registry (and so perhaps this timer) was destroyed meanwhile,
  // after which the caller touches neither.
  static bool ExecuteWatchingRegistry(ScriptTimerRegistry* registry, TimerAction* action);
  base::TaskRunner* FiringRunner() override;
  base::MonotonicTime Now() const override;
  void ContextDestroyed() override { Stop(); }
  // The registry's due queue holds the firings.
  void QueueFiring(base::Duration delay) override;
  void ForgetFiring() override;

  static constexpr uint32_t kNotQueued = DueTimeQueue<ScriptTimer>::kNoTicket;

  // Note: the flag comes first, where it fits beside the base's last field. Together with the base
  // the timer stays within the slabs' largest block class.
  // A repeating timer's action is running.
  bool running_ = false;
  int32_t id_;
  int32_t nesting_level_;
  // The timer's ticket in the registry's due queue, or kNotQueued.
  uint32_t queue_ticket_ = kNotQueued;
  ScriptTimerRegistry* registry_;
  std::unique_ptr<TimerAction> action_;
  base::RefPtr<UserGestureToken> gesture_token_;
  base::Duration interval_;
};

class ScriptTimerRegistry {
 public:
  // `context` (may be null) is the execution context the timers follow.
  explicit ScriptTimerRegistry(base::RefPtr<base::TaskRunner> runner,
                               ExecutionContext* context = nullptr);
  ~ScriptTimerRegistry();
  ScriptTimerRegistry(const ScriptTimerRegistry&) = delete;
  ScriptTimerRegistry& operator=(const ScriptTimerRegistry&) = delete;

  // Makes and starts a timer; its handle.
  int32_t InstallTimeout(std::unique_ptr<TimerAction> action, int32_t timeout_ms, bool single_shot);
  // Removes and stops the timer of `id`; false (nothing changes) for an unknown, zero or negative
  // handle.
  bool RemoveTimeoutById(int32_t id);
  // The timer of `id`, or null.
  ScriptTimer* Find(int32_t id) const;
  // Stops every timer (the context is going away).
  void StopAll();
  // The registry's own pause (the window's), on top of the context's.
  void PauseAll();
  void ResumeAll();
  bool paused() const { return paused_; }
  // The clock delays are measured on (the monotonic clock unless a test gives its own); set before
  // the first timer.
  void SetClock(std::function<base::MonotonicTime()> clock) { clock_ = std::move(clock); }
  // The registry's time: its clock's, or the time of the last wake-up when that is later.
  base::MonotonicTime Now() const;

  ExecutionContext* context() const { return context_; }
  int32_t nesting_level() const { return nesting_level_; }
  size_t size() const { return timers_.size(); }
  base::TaskRunner* task_runner() const { return runner_.get(); }
  // The wake-up goes to `runner` from now on (a pending one moves there).
  void SetTimerTaskRunner(base::RefPtr<base::TaskRunner> runner);
  // Tests start the handles elsewhere.
  void set_last_handle_for_testing(int32_t handle) { last_handle_ = handle; }

 private:
  friend class ScriptTimer;
  struct WakeUp;

  int32_t NextHandle();
  // Takes `timer` out of the map; a timer whose action is running stays alive until its firing
  // ends.
  void Release(std::unique_ptr<ScriptTimer> timer);

  // The due queue. Queue enters `timer` (or moves it) for its next fire time, read at `now`;
  // Dequeue takes it out; both keep the wake-up for the earliest.
  void Queue(ScriptTimer* timer, base::MonotonicTime now);
  void Dequeue(ScriptTimer* timer);
  // Arms, moves or cancels the wake-up for the earliest due time; `now` (may be null) is the
  // registry's time when the caller has read it. Nothing while a wake-up's firings run: the
  // round arms when it ends.
  void UpdateWakeUp(const base::MonotonicTime* now);
  void ArmWakeUp(base::MonotonicTime time, base::MonotonicTime now);
  void CancelWakeUp();
  // The wake-up came: fires the due timers.
  void RunDueTimers();

  // Handle to timer, open addressing (handle 0 marks an empty bucket, -1 a deleted one: neither is
  // ever a handle), so entering a timer allocates nothing beside the timer itself.
  // Optimization: handles hash to themselves. The registry hands them out counting up, so the
  // live ones sit in neighbouring buckets (setting, clearing and firing a run of timers walks the
  // array in order) and never collide before the count wraps; scripts cannot choose them.
  struct HandleKeyTraits : IntegerKeyTraits<int32_t> {
    static uint32_t Hash(int32_t handle) { return static_cast<uint32_t>(handle); }
  };
  // The table's bucket arrays are timer arrays: the thread keeps the large ones it frees for the
  // next table or due queue that needs their size.
  struct BucketStorage {
    static constexpr bool kCollected = false;
    template <typename Traits, typename Bucket>
    static Bucket* Allocate(uint32_t count) {
      return static_cast<Bucket*>(AllocateZeroed(uint64_t{count} * sizeof(Bucket)));
    }
    template <typename Bucket>
    static void Free(Bucket* buckets) {
      Release(buckets);
    }
    static void* AllocateZeroed(uint64_t bytes);
    static void Release(void* buckets);
  };
  using TimerTable = OpenHashTable<HandleKeyTraits, std::unique_ptr<ScriptTimer>, BucketStorage>;
  TimerTable timers_;
  int32_t last_handle_ = 0;
  int32_t nesting_level_ = 0;
  bool paused_ = false;
  ExecutionContext* context_;
  // Empty: the monotonic clock.
  std::function<base::MonotonicTime()> clock_;
  // Repeating timers cleared while their action ran, kept until that firing ends.
  std::vector<std::unique_ptr<ScriptTimer>> retired_;
  base::RefPtr<base::TaskRunner> runner_;
  // The running timers by due time (microseconds of the registry's time); each timer keeps its
  // ticket.
  DueTimeQueue<ScriptTimer> due_;
  // The posted wake-up that is still wanted (null: none), and the due time it was armed for.
  WakeUp* wake_up_ = nullptr;
  base::MonotonicTime wake_up_time_;
  // The time of the last wake-up that came: the registry's time is never earlier.
  base::MonotonicTime floor_;
  // A wake-up's firings are running.
  bool in_round_ = false;
  // Set while a round runs; the destructor sets what it points at.
  bool* destroyed_flag_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_TIMERS_SCRIPT_TIMER_H_
