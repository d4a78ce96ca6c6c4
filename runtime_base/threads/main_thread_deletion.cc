#include "runtime_base/threads/main_thread_deletion.h"

#include <utility>

#include "base/tasks/task_runner.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {

void DeleteOnMainThread(base::BoundCallback deletion) {
  base::RefPtr<base::TaskRunner> main = GetHostThreadRunner(kHostThreadMain);
  if (main && !main->IsCurrentSequence()) {
    // The posted handle shares the deletion's state: when the post is refused (the main thread
    // is stopping) that handle is only released, and the deletion still runs here.
    if (main->PostTask(KILN_FROM_HERE, deletion)) return;
  }
  deletion.RunOnce();
}

}  // namespace runtime_base
