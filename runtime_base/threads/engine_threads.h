// Engine threads: the named background threads the engine platform makes for the document
// engine's own work (script streaming, for one), each running its own task loop.
//
//   std::unique_ptr<base::LoopThread> thread = runtime_base::CreateEngineThread("ScriptStreamer");
//   thread->Runner()->PostTask(KILN_FROM_HERE, std::move(task));
//   thread.reset();                       // runs what was posted, then joins the thread
//
// A thread is launched before it is returned (null when it cannot be started). Its owner creates
// and destroys it on one thread; its runner may be used from any thread.

#ifndef RUNTIME_BASE_THREADS_ENGINE_THREADS_H_
#define RUNTIME_BASE_THREADS_ENGINE_THREADS_H_

#include <memory>

#include "base/tasks/loop_thread.h"

namespace runtime_base {

std::unique_ptr<base::LoopThread> CreateEngineThread(const char* name);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_THREADS_ENGINE_THREADS_H_
