/*
 * Gives a runner a thread of its own by wrapping one TaskSequence in a pool worker's delegate.
 * PostTaskAfter has the tracker admit a task, then PostTaskNow pushes it onto the sequence, marks
 * the sequence as having work and wakes the worker, which collects it through GetWork. Delayed
 * tasks reach PostTaskNow through the forwarder. The COM form feeds window messages, wrapped as
 * tasks, into the same GetWork calls. Once OnMainExit has taken the sequence away, later posts
 * find none.
 */
#include "base/tasks/dedicated_worker.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/sync/held_lock.h"
#include "base/threads/os_thread.h"
#include "win/com/com.h"
#include "win/desktop/message_queue.h"

namespace base {

namespace {

// A worker that owns one sequence and runs it on its one thread.
class DedicatedWorkerDelegate : public PoolWorkerDelegate {
 public:
  explicit DedicatedWorkerDelegate(std::string thread_name)
      : thread_name_(std::move(thread_name)), sequence_(MakeRefCounted<TaskSequence>()) {}

  void OnMainEntry(PoolWorker*) override {
    thread_id_.store(OsThread::CurrentId(), std::memory_order_release);
    OsThread::SetName(thread_name_);
  }

  RefPtr<TaskSequence> GetWork(PoolWorker*) override {
    HeldLock held(&lock_);
    if (!has_work_) return nullptr;
    // Cleared as the sequence is handed out, so a second call gets null until ReEnqueueSequence
    // sets the flag again.
    has_work_ = false;
    return sequence_;
  }

  void DidRunTask() override {}

  void ReEnqueueSequence(RefPtr<TaskSequence> sequence) override {
    HeldLock held(&lock_);
    if (sequence_ != nullptr) has_work_ = true;
    sequence.Reset();
  }

  Duration GetSleepTimeout() override { return Duration::Max(); }
  bool CanDetach(PoolWorker*) override { return false; }
  void OnDetach() override {}

  void OnMainExit() override {
    // Only the move is under lock_: destroying a task may post to this runner, and Sequence()
    // would then take lock_ again on this thread.
    RefPtr<TaskSequence> sequence;
    {
      HeldLock held(&lock_);
      sequence = std::move(sequence_);
    }
    sequence.Reset();  // queued tasks are deleted here, outside the lock
  }

  // A reference to the sequence, or null once the thread has left.
  RefPtr<TaskSequence> Sequence() {
    HeldLock held(&lock_);
    return sequence_;
  }

  bool RunsOnCurrentThread() const {
    // The id is 0 until OnMainEntry stores it, so the answer is false on every thread before the
    // worker has started.
    const uint32_t id = thread_id_.load(std::memory_order_acquire);
    return id != 0 && id == OsThread::CurrentId();
  }

 private:
  const std::string thread_name_;
  LockWord lock_;
  RefPtr<TaskSequence> sequence_;  // guarded by lock_
  bool has_work_ = false;          // guarded by lock_
  std::atomic<uint32_t> thread_id_{0};
};

// The COM form: a single-threaded apartment whose thread also dispatches its window messages,
// alternating fairly with its own tasks.
class ComWorkerDelegate final : public DedicatedWorkerDelegate {
 public:
  ComWorkerDelegate(std::string thread_name, PoolTaskTracker* tracker)
      : DedicatedWorkerDelegate(std::move(thread_name)),
        message_sequence_(MakeRefCounted<TaskSequence>()),
        tracker_(tracker) {}

  void OnMainEntry(PoolWorker* worker) override {
    DedicatedWorkerDelegate::OnMainEntry(worker);
    // Each successful CoInitializeEx needs one CoUninitialize, so a repeated entry closes the
    // earlier one first. A failed call leaves the flag false, and nothing is closed for it.
    if (com_initialized_) win::CoUninitialize();
    com_initialized_ = win::Succeeded(win::CoInitializeEx(nullptr, win::kCoinitApartmentThreaded));
  }

  // get_work_first_ decides which source is asked first and flips when that source delivers. With
  // both busy, the calls return task, message, task, message. With no messages, the last line
  // still fetches tasks while the flag stays false, so the next message goes ahead of them.
  RefPtr<TaskSequence> GetWork(PoolWorker* worker) override {
    if (get_work_first_) {
      if (RefPtr<TaskSequence> sequence = DedicatedWorkerDelegate::GetWork(worker)) {
        get_work_first_ = false;
        return sequence;
      }
    }
    if (RefPtr<TaskSequence> messages = GetWorkFromWindowsMessageQueue()) {
      get_work_first_ = true;
      return messages;
    }
    if (get_work_first_) return nullptr;
    return DedicatedWorkerDelegate::GetWork(worker);
  }

  // The base sets has_work_ whichever sequence it is given, so passing the message sequence on
  // would announce work on the runner's sequence that may not exist.
  void ReEnqueueSequence(RefPtr<TaskSequence> sequence) override {
    // The message sequence is refilled by GetWork, one message at a time.
    if (sequence == message_sequence_) return;
    DedicatedWorkerDelegate::ReEnqueueSequence(std::move(sequence));
  }

  void WaitForWork(SignalEvent* wake_up) override {
    const Duration timeout = GetSleepTimeout();
    // A finite timeout is capped one below kInfinite, so that a very long one is neither cut by
    // the cast nor read as no limit.
    const win::DWORD milliseconds = timeout.IsMax()
                                        ? win::kInfinite
                                        : static_cast<win::DWORD>(std::min<int64_t>(
                                              timeout.ToMilliseconds(), win::kInfinite - 1));
    const win::HANDLE handle = wake_up->handle();
    const win::DWORD result =
        win::MsgWaitForMultipleObjectsEx(1, &handle, milliseconds, kWakeMask, 0);
    // With one handle, kWaitObject0 means the event and the next value means a message; a message
    // leaves the event untouched.
    if (result == win::kWaitObject0) wake_up->Clear();
  }

  void OnMainExit() override {
    // The base goes first so that queued tasks, which may hold COM interfaces, are deleted while
    // the apartment still exists.
    DedicatedWorkerDelegate::OnMainExit();
    if (com_initialized_) win::CoUninitialize();
    com_initialized_ = false;
  }

 private:
  // Input, posted, sent, timer, paint and hot-key messages.
  static constexpr win::DWORD kWakeMask = 0x1CFF;

  RefPtr<TaskSequence> GetWorkFromWindowsMessageQueue() {
    win::MSG message;
    // Takes a message for any window of this thread, or for the thread itself. Sent messages are
    // delivered inside PeekMessageW and do not become tasks.
    if (!win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) return nullptr;
    const TaskTraits traits(true, false, CurrentTaskPriorityOr(kUserVisiblePriority),
                            ShutdownBehavior::kSkipOnShutdown);
    std::unique_ptr<PoolTask> task = PoolTask::Create(
        CodeLocation("ComWorkerDelegate::GetWork", "base/tasks/dedicated_worker.cc", 0, nullptr),
        BindOnce(
            [](win::MSG copied) {
              win::TranslateMessage(&copied);
              win::DispatchMessageW(&copied);
            },
            message),
        traits, Duration());
    if (!tracker_->WillPostTask(task.get())) return nullptr;  // the message is lost with it
    message_sequence_->PushTask(std::move(task));
    return message_sequence_;
  }

  bool get_work_first_ = true;
  const RefPtr<TaskSequence> message_sequence_;
  PoolTaskTracker* const tracker_;
  bool com_initialized_ = false;
};

// The cast relies on CreateRunner giving its workers this delegate class or the one derived from
// it.
DedicatedWorkerDelegate* DelegateOf(PoolWorker* worker) {
  return static_cast<DedicatedWorkerDelegate*>(worker->delegate());
}

}  // namespace

DedicatedWorkerManager::DedicatedWorkerManager(std::vector<WorkerGroupParams> params,
                                               GroupIndexCallback group_index,
                                               PoolTaskTracker* tracker,
                                               DelayedTaskForwarder* forwarder)
    : params_(std::move(params)),
      group_index_(std::move(group_index)),
      tracker_(tracker),
      forwarder_(forwarder) {}

DedicatedWorkerManager::~DedicatedWorkerManager() = default;

RefPtr<TaskRunner> DedicatedWorkerManager::CreateDedicatedRunner(const TaskTraits& traits,
                                                                 int32_t) {
  return CreateRunner(traits, /*com=*/false);
}

RefPtr<TaskRunner> DedicatedWorkerManager::CreateComDedicatedRunner(const TaskTraits& traits,
                                                                    int32_t) {
  return CreateRunner(traits, /*com=*/true);
}

RefPtr<TaskRunner> DedicatedWorkerManager::CreateRunner(const TaskTraits& traits, bool com) {
  const WorkerGroupParams& params = params_[group_index_.Run(traits)];
  RefPtr<PoolWorker> worker;
  {
    HeldLock held(&lock_);
    const std::string number = std::to_string(next_worker_number_++);
    std::unique_ptr<PoolWorkerDelegate> delegate;
    if (com) {
      delegate = std::make_unique<ComWorkerDelegate>(
          "ThreadPoolSingleThreadCOMSTA" + params.name + number, tracker_);
    } else {
      delegate = std::make_unique<DedicatedWorkerDelegate>("ThreadPoolSingleThread" + params.name +
                                                           number);
    }
    worker = PoolWorker::Create(params.priority_hint, std::move(delegate), tracker_,
                                /*create_detached=*/true, 0);
    workers_.push_back(worker);
  }
  return MakeRefCounted<DedicatedTaskRunner>(this, traits, std::move(worker));
}

void DedicatedWorkerManager::UnregisterWorker(PoolWorker* worker) {
  RefPtr<PoolWorker> removed;
  {
    HeldLock held(&lock_);
    auto it = std::find_if(workers_.begin(), workers_.end(),
                           [worker](const RefPtr<PoolWorker>& w) { return w.get() == worker; });
    if (it == workers_.end()) return;
    // The list's reference is moved out so that RequestExit, and the release of what may be the
    // last reference, happen after the unlock.
    removed = std::move(*it);
    workers_.erase(it);
  }
  removed->RequestExit();
}

void DedicatedWorkerManager::JoinAll() {
  std::vector<RefPtr<PoolWorker>> workers;
  {
    HeldLock held(&lock_);
    // The list is taken out so that Join blocks without the lock: tasks still running may create
    // or release runners, and both take lock_.
    workers = std::move(workers_);
  }
  for (const RefPtr<PoolWorker>& worker : workers) worker->Join();
  HeldLock held(&lock_);
  // Workers made while joining stay after the joined ones.
  workers.insert(workers.end(), std::make_move_iterator(workers_.begin()),
                 std::make_move_iterator(workers_.end()));
  // Put back so that runners released later still find their workers: with A and B joined and C
  // made meanwhile, the list is A, B, C.
  workers_ = std::move(workers);
}

bool DedicatedTaskRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task,
                                        Duration delay) {
  std::unique_ptr<PoolTask> pool_task = PoolTask::Create(location, std::move(task), traits_, delay);
  // The task holds its runner, so the runner's destructor, which tells the thread to leave, cannot
  // run while a task is still waiting.
  pool_task->dedicated_runner = RefPtr<TaskRunner>(this);
  // Admission is asked once for both routes, as the forwarder's callback enters PostTaskNow
  // directly. A refused task is deleted on return.
  if (!manager_->tracker()->WillPostTask(pool_task.get())) return false;
  if (pool_task->is_delayed()) {
    manager_->forwarder()->PostDelayedTask(
        std::move(pool_task),
        BindOnce([](RefPtr<DedicatedTaskRunner> runner,
                    std::unique_ptr<PoolTask> task) { runner->PostTaskNow(std::move(task)); },
                 RefPtr<DedicatedTaskRunner>(this)));
    return true;
  }
  PostTaskNow(std::move(pool_task));
  return true;
}

void DedicatedTaskRunner::PostTaskNow(std::unique_ptr<PoolTask> task) {
  DedicatedWorkerDelegate* delegate = DelegateOf(worker_.get());
  RefPtr<TaskSequence> sequence = delegate->Sequence();
  if (sequence == nullptr) return;  // the thread has left: the task is deleted
  if (sequence->PushTask(std::move(task))) {
    // The mark goes before the wake-up, or the woken worker could find has_work_ false and sleep
    // again.
    delegate->ReEnqueueSequence(std::move(sequence));
    worker_->WakeUp();
  }
}

bool DedicatedTaskRunner::IsCurrentSequence() const {
  return DelegateOf(worker_.get())->RunsOnCurrentThread();
}

DedicatedTaskRunner::~DedicatedTaskRunner() { manager_->UnregisterWorker(worker_.get()); }

}  // namespace base
