/*
 * Stores the outcome of an animation's promise and supplies it to the base class as script values.
 * Resolve and Reject record the value first and settle second, and both do nothing unless
 * CanSettle agrees. ResetValues undoes either outcome so that the slot can be used again.
 */
#include "engine/animation/animation_promise_slot.h"

#include "engine/animation/animation.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

AnimationPromiseSlot::AnimationPromiseSlot(ExecutionContext* context, uint32_t kind,
                                           Animation* holder)
    : ScriptPromiseSlot(context, kind), holder_(holder) {}

bool AnimationPromiseSlot::CanSettle() const {
  return state() == kPending && context() != nullptr && !context()->IsContextDestroyed();
}

// Static so that a null slot, one whose promise was never requested, can be passed without a check
// by the caller.
void AnimationPromiseSlot::Resolve(AnimationPromiseSlot* slot, Animation* animation) {
  if (slot == nullptr || !slot->CanSettle()) return;
  slot->resolved_ = animation;
  slot->resolved_with_undefined_ = animation == nullptr;
  // The barrier follows the pointer store so that the collector learns of the new reference. Both
  // precede Settle, by which time ResolvedValue must have its value.
  HeapWriteBarrier(slot, animation);
  slot->Settle(kResolved);
}

void AnimationPromiseSlot::Reject(DomException* exception) {
  if (!CanSettle()) return;
  rejected_ = exception;
  HeapWriteBarrier(this, exception);
  Settle(kRejected);
}

void AnimationPromiseSlot::ResetValues() {
  Reset();
  // Without clearing these, the slot would keep the old animation or exception alive through
  // Trace.
  resolved_ = nullptr;
  rejected_ = nullptr;
  resolved_with_undefined_ = false;
}

v8::Local<v8::Object> AnimationPromiseSlot::CreateHolderWrapper(
    v8::Isolate* isolate, v8::Local<v8::Context> creation_context) {
  // An empty handle reports that there is no wrapper, either for want of a holder or because
  // wrapping failed.
  if (holder_ == nullptr) return {};
  v8::Local<v8::Value> wrapper = WrapNative(holder_, creation_context->Global(), isolate);
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return {};
  return wrapper.As<v8::Object>();
}

v8::Local<v8::Value> AnimationPromiseSlot::ResolvedValue(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  if (resolved_with_undefined_ || resolved_ == nullptr) return v8::Undefined(isolate);
  v8::Local<v8::Value> wrapper = WrapNative(resolved_, context->Global(), isolate);
  // A failed wrap falls back to undefined. The cast gives both branches the same handle type.
  return wrapper.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : wrapper;
}

v8::Local<v8::Value> AnimationPromiseSlot::RejectedValue(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  if (rejected_ == nullptr) return v8::Undefined(isolate);
  v8::Local<v8::Value> wrapper = WrapNative(rejected_, context->Global(), isolate);
  return wrapper.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : wrapper;
}

// The resolved animation is visited separately because it need not be the holder.
void AnimationPromiseSlot::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(holder_);
  tracer->TraceMember(resolved_);
  tracer->TraceMember(rejected_);
}

}  // namespace engine
