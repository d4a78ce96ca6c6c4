/*
 * Creates a named loop thread and launches it, returning null if the launch fails.
 */
#include "runtime_base/threads/engine_threads.h"

namespace runtime_base {

std::unique_ptr<base::LoopThread> CreateEngineThread(const char* name) {
  auto thread = std::make_unique<base::LoopThread>(name);
  if (!thread->Launch()) return nullptr;
  return thread;
}

}  // namespace runtime_base
