// ContextOwner: the mixin of engine objects that belong to one execution context (a document, a
// worker's global scope) and must stop using it once it is destroyed.
//
//   class Geolocation : public WrappableObject, public engine::ContextOwner {
//     explicit Geolocation(engine::ExecutionContext* context) : ContextOwner(context) {}
//     void Trace(GcTracer* tracer) const override { TraceContextOwner(tracer); }
//   };
//   if (engine::ExecutionContext* context = GetExecutionContext()) ...   // null once destroyed
//
// An owner made for a frame is made from the frame's document (`ContextOwner(frame->document())`:
// a frame without a document gives an owner without a context). The held document is traced by
// TraceContextOwner, which the owner's own trace runs; other contexts are not collected objects.
// Runs on the context's thread.

#ifndef ENGINE_DOM_NODES_CONTEXT_OWNER_H_
#define ENGINE_DOM_NODES_CONTEXT_OWNER_H_

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_tracing.h"

namespace engine {

class ContextOwner {
 public:
  explicit ContextOwner(ExecutionContext* context) : context_(context) {}

  // The held context, or null when there is none or it has been destroyed.
  ExecutionContext* GetExecutionContext() const {
    return context_ != nullptr && !context_->IsContextDestroyed() ? context_ : nullptr;
  }
  // The frame of the held context when it is a document (even a destroyed one), else null.
  InProcessFrame* GetFrame() const {
    if (context_ == nullptr || !context_->IsDocument()) return nullptr;
    return static_cast<Document*>(context_)->frame();
  }
  // The held context whatever its state (null without one).
  ExecutionContext* HeldContext() const { return context_; }

 protected:
  ~ContextOwner() = default;

  void TraceContextOwner(GcTracer* tracer) const {
    if (context_ != nullptr && context_->IsDocument()) {
      tracer->TraceMember(static_cast<const Document*>(context_));
    }
  }

 private:
  ExecutionContext* context_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CONTEXT_OWNER_H_
