#include "base/tasks/test/thread_with_loop.h"

#include <future>
#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/threads/os_thread.h"

namespace base {

ThreadWithLoop::ThreadWithLoop(int32_t loop_type) {
  // Shared, so that the thread may still be leaving set_value when the promise's maker returns.
  auto started = std::make_shared<std::promise<std::pair<RefPtr<TaskRunner>, uint32_t>>>();
  auto ready = started->get_future();
  thread_ = std::thread([loop_type, started] {
    TaskLoop loop(loop_type);
    LoopRun run;
    started->set_value({loop.task_runner(), OsThread::CurrentId()});
    run.Run();
  });
  auto [runner, id] = ready.get();
  runner_ = std::move(runner);
  thread_id_ = id;
}

ThreadWithLoop::~ThreadWithLoop() { Stop(); }

void ThreadWithLoop::Stop() {
  if (!thread_.joinable()) return;
  runner_->PostTask(KILN_FROM_HERE, BindOnce([] { GetCurrentTaskLoop()->Quit(); }));
  thread_.join();
  runner_.Reset();
}

void RunLoopUntilIdle() {
  LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

}  // namespace base
