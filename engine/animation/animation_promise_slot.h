// AnimationPromiseSlot: an animation's ready or finished promise (one slot each, made on first
// request). It resolves with the animation and rejects with a DOM exception; each world's promise
// lives on the animation's wrapper in that world.
//
//   AnimationPromiseSlot::Resolve(slot, animation);       // pending slots of live contexts only
//   slot->Reject(CreateErrorFromCode(kAbortErrorCode, RefString(), RefString()));
//   slot->ResetValues();                                  // the next request gets a new promise
//
// Collected objects of the main thread; the animation holds its slots.

#ifndef ENGINE_ANIMATION_ANIMATION_PROMISE_SLOT_H_
#define ENGINE_ANIMATION_ANIMATION_PROMISE_SLOT_H_

#include "engine/animation/script_promise_slot.h"

namespace engine {

class Animation;
class DomException;

inline constexpr int32_t kAbortErrorCode = 17;

class AnimationPromiseSlot final : public ScriptPromiseSlot {
 public:
  AnimationPromiseSlot(ExecutionContext* context, uint32_t kind, Animation* holder);

  // Whether the slot may still settle: pending, and its context alive and not being destroyed.
  bool CanSettle() const;
  // Resolves a slot that can settle with `animation`.
  static void Resolve(AnimationPromiseSlot* slot, Animation* animation);
  // Rejects a slot that can settle with `exception`.
  void Reject(DomException* exception);
  // Back to pending with no values: the next request hands out a new pending promise.
  void ResetValues();

  Animation* holder() const { return holder_; }
  void Trace(runtime_base::GcTracer* tracer) const override;

 protected:
  v8::Local<v8::Object> CreateHolderWrapper(v8::Isolate* isolate,
                                            v8::Local<v8::Context> creation_context) override;
  v8::Local<v8::Value> ResolvedValue(v8::Local<v8::Context> context) override;
  v8::Local<v8::Value> RejectedValue(v8::Local<v8::Context> context) override;

 private:
  Animation* holder_;
  Animation* resolved_ = nullptr;
  DomException* rejected_ = nullptr;
  bool resolved_with_undefined_ = false;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_ANIMATION_PROMISE_SLOT_H_
