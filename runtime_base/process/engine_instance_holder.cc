#include "runtime_base/process/engine_instance_holder.h"

#include <node.h>
#include <v8.h>

#include <utility>

#include "base/check/check.h"
#include "runtime_base/process/script_engine_support.h"

namespace runtime_base {

EngineInstanceHolder::EngineInstanceHolder(base::RefPtr<base::TaskRunner> task_runner,
                                           uv_loop_s* loop)
    : task_runner_(std::move(task_runner)), loop_(loop), isolate_(nullptr) {
  KILN_CHECK(IsEngineSupportInitialized(), "engine support must be initialised first");
  KILN_CHECK(task_runner_ != nullptr && task_runner_->IsCurrentSequence(),
             "an engine instance is made on the thread of its task runner");
  KILN_CHECK(loop_ != nullptr, "an engine instance needs a runtime loop");
  isolate_ = node::NewIsolate(GetSharedArrayBufferAllocator(), loop_, GetEnginePlatform());
  KILN_CHECK(isolate_ != nullptr, "the script engine could not create an instance");
}

EngineInstanceHolder::~EngineInstanceHolder() {
  // The platform must forget the instance before it goes, so that no queued engine task can run
  // against freed memory.
  GetEnginePlatform()->UnregisterIsolate(isolate_);
  isolate_->Dispose();
}

}  // namespace runtime_base
