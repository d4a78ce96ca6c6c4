/*
 * Keeps a process-wide table from small integer ids to task runners, and starts and stops the
 * threads behind three of them. Posting and the thread checks fetch a runner from the table under
 * its lock, then use it with the lock released. HostThreads fills the table once its threads run
 * and clears it before they stop.
 */
#include "runtime_base/threads/host_threads.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"
#include "runtime_base/threads/descriptor_watch_pump.h"

namespace runtime_base {

namespace {

// `lock` guards `runners`; a null slot means that no thread is registered under that id.
struct Registry {
  base::LockWord lock;
  base::RefPtr<base::TaskRunner> runners[kHostThreadIdLimit];
};

Registry& TheRegistry() {
  // Never destroyed: threads may post while the process ends.
  static Registry* registry = new Registry;
  return *registry;
}

bool IsValidId(int32_t id) { return id >= 0 && id < kHostThreadIdLimit; }

}  // namespace

void RegisterHostThread(int32_t id, base::RefPtr<base::TaskRunner> runner) {
  if (!IsValidId(id)) return;
  base::RefPtr<base::TaskRunner> previous;
  {
    base::HeldLock held(&TheRegistry().lock);
    previous = std::move(TheRegistry().runners[id]);
    TheRegistry().runners[id] = std::move(runner);
  }
  // The old runner is released outside the lock.
}

base::RefPtr<base::TaskRunner> GetHostThreadRunner(int32_t id) {
  if (!IsValidId(id)) return nullptr;
  base::HeldLock held(&TheRegistry().lock);
  // The returned copy takes its reference while the lock is held, so the runner outlives an
  // unregistration that follows.
  return TheRegistry().runners[id];
}

bool PostDelayedTaskToThread(int32_t id, const base::CodeLocation& location,
                             base::BoundCallback task, base::Duration delay) {
  base::RefPtr<base::TaskRunner> runner = GetHostThreadRunner(id);
  if (!runner) return false;
  return runner->PostTaskAfter(location, std::move(task), delay);
}

bool PostTaskToThread(int32_t id, const base::CodeLocation& location, base::BoundCallback task) {
  return PostDelayedTaskToThread(id, location, std::move(task), base::Duration());
}

bool IsOnHostThread(int32_t id) {
  base::RefPtr<base::TaskRunner> runner = GetHostThreadRunner(id);
  return runner && runner->IsCurrentSequence();
}

void CheckOnHostThread(int32_t id, const char* message) {
  base::RefPtr<base::TaskRunner> runner = GetHostThreadRunner(id);
  KILN_CHECK(!runner || runner->IsCurrentSequence(), message);
}

HostThreads::HostThreads() = default;

HostThreads::~HostThreads() { Stop(); }

bool HostThreads::Start() {
  main_loop_ = std::make_unique<base::TaskLoop>(base::TaskLoop::kTypeUi);
  base::LoopThreadOptions io_options;
  io_options.pump_factory = base::BindRepeating(&MakeDescriptorWatchPump);
  // Launched before any id is registered, so a post by id cannot reach a thread that failed to
  // start. If the service thread fails, the I/O thread is never launched, yet Stop still shuts it
  // down.
  if (!service_thread_.Launch() || !io_thread_.LaunchWith(io_options)) {
    Stop();
    return false;
  }
  RegisterHostThread(kHostThreadMain, main_loop_->task_runner());
  RegisterHostThread(kHostThreadService, service_thread_.Runner());
  RegisterHostThread(kHostThreadIo, io_thread_.Runner());
  return true;
}

// Clearing the ids first refuses new posts by id while the threads finish. The I/O thread goes
// before the service thread, so its last tasks can still use a service runner they hold, and the
// main loop outlives both. Runs again from the destructor after a failed Start.
void HostThreads::Stop() {
  for (int32_t id : {kHostThreadMain, kHostThreadService, kHostThreadIo}) {
    RegisterHostThread(id, nullptr);
  }
  io_thread_.Shutdown();
  service_thread_.Shutdown();
  main_loop_.reset();
}

}  // namespace runtime_base
