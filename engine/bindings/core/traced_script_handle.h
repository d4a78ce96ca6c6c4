// TracedScriptHandle: a member of an engine heap object that holds a script value, kept alive by
// the script engine's collector for as long as its owner lives.
//
//   class Listener : public engine::WrappableObject {
//    public:
//     Listener() : callback_(this) {}
//     void SetCallback(v8::Isolate* isolate, v8::Local<v8::Value> f) { callback_.Set(isolate, f); }
//     void Trace(engine::GcTracer* tracer) const override { callback_.Trace(tracer); }
//    private:
//     engine::TracedScriptHandle callback_;
//   };
//
// The handle is a traced reference of the script engine: the owner's trace operation must trace
// it, so that a full collection of the script engine reports it (through the thread's
// WrapperMarkingVisitor) while the owner is alive; an unreported handle is reclaimed by the
// script engine without notice. Set replaces the value with a write barrier: while the owner's
// wrapper-mark bit is set (it was reached in the current tracing), the new handle is reported at
// once. Destruction forgets the handle without resetting it (a dead owner's handle may already be
// reclaimed), so finalizers may drop handles but never call Set. The handle belongs to its
// owner's thread.

#ifndef ENGINE_BINDINGS_CORE_TRACED_SCRIPT_HANDLE_H_
#define ENGINE_BINDINGS_CORE_TRACED_SCRIPT_HANDLE_H_

#include <v8.h>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class TracedScriptHandle {
 public:
  TracedScriptHandle() = default;
  // `owner` is the heap object that contains the handle (null: no write barrier).
  explicit TracedScriptHandle(const void* owner) : owner_(owner) {}
  TracedScriptHandle(const TracedScriptHandle&) = delete;
  TracedScriptHandle& operator=(const TracedScriptHandle&) = delete;

  // Drops the held value (when any), then holds `value` (nothing when it is empty).
  void Set(v8::Isolate* isolate, v8::Local<v8::Value> value);
  // The value, or empty.
  v8::Local<v8::Value> Get(v8::Isolate* isolate) const {
    return handle_.IsEmpty() ? v8::Local<v8::Value>() : handle_.Get(isolate);
  }
  bool IsEmpty() const { return handle_.IsEmpty(); }
  const v8::TracedReference<v8::Value>& handle() const { return handle_; }
  const void* owner() const { return owner_; }

  // Records the handle for reporting when the thread's script engine collection marks the heap.
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  v8::TracedReference<v8::Value> handle_;
  const void* owner_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_TRACED_SCRIPT_HANDLE_H_
