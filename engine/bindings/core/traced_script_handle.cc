/*
 * Stores script values in a traced reference and reports it to the thread's marking visitor,
 * either during the owner's trace or at once through the write barrier.
 */
#include "engine/bindings/core/traced_script_handle.h"

#include "engine/bindings/core/wrapper_marking_visitor.h"

namespace engine {

void TracedScriptHandle::Set(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!handle_.IsEmpty()) handle_.Reset();
  if (value.IsEmpty()) return;
  handle_.Reset(isolate, value);
  // Runs after the new value is stored, because the barrier reports the handle's current contents.
  if (owner_ != nullptr) WrapperMarkingVisitor::HolderWriteBarrier(owner_, handle_);
}

void TracedScriptHandle::Trace(runtime_base::GcTracer*) const {
  if (handle_.IsEmpty()) return;
  if (WrapperMarkingVisitor* visitor = WrapperMarkingVisitor::ForCurrentThread()) {
    visitor->RecordTracedHandle(&handle_);
  }
}

}  // namespace engine
