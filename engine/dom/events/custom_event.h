// CustomEvent: the event that carries a script value, its detail, with its script interface
// (the constructor from a type and an init dictionary, the detail reader and the legacy
// initCustomEvent) and the caching that lets another world read the detail.
//
//   new CustomEvent('ping', {detail: {n: 1}})    // in script
//   auto* event = engine::MakeGarbageCollected<engine::CustomEvent>();
//   event->SetDetailForCreatorWorld(state, value);            // natively, for `state`'s world
//
// A detail belongs to the world that gave it. Each world's wrapper of the event keeps that
// world's detail under a private key, so one world reads back the same object. A detail given in
// an isolated world is also kept on the event in serialised form, and every other world reads a
// copy made from it; a detail given natively is serialised when an isolated world first reads
// it. A detail that cannot be serialised reads as undefined elsewhere. The native detail is a
// traced handle, kept by the event's trace and dropped (never reset) with the event. Runs on the
// thread of the event's heap and engine instance.

#ifndef ENGINE_DOM_EVENTS_CUSTOM_EVENT_H_
#define ENGINE_DOM_EVENTS_CUSTOM_EVENT_H_

#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/event.h"

namespace engine {

class CustomEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  using Event::Event;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "CustomEvent"; }
  void Trace(GcTracer* tracer) const override { creator_detail_.Trace(tracer); }

  // Replaces the serialised detail (null clears it), releasing the old one.
  void SetSerializedDetail(PlainRefPointer<ClonedValueData> data) {
    serialized_detail_ = std::move(data);
  }
  ClonedValueData* serialized_detail() const { return serialized_detail_.get(); }

  // The detail given natively, a value of `state`'s context, kept for that world.
  void SetDetailForCreatorWorld(ScriptContextState* state, v8::Local<v8::Value> detail);
  // That detail as a value of its world's context (entered by the caller), or empty.
  v8::Local<v8::Value> DetailInCreatorWorld(v8::Isolate* isolate) const;
  ScriptContextState* creator_state() const { return creator_state_.get(); }

 private:
  PlainRefPointer<ClonedValueData> serialized_detail_;
  PlainRefPointer<ScriptContextState> creator_state_;
  TracedScriptHandle creator_detail_{this};
};

// Keeps `detail` under the detail key of `wrapper` (the event's wrapper in `state`'s world); in
// an isolated world also stores a serialised copy on the event. A refused store is fatal.
void CacheCustomEventDetail(ScriptContextState* state, CustomEvent* event,
                            v8::Local<v8::Object> wrapper, v8::Local<v8::Value> detail);

// After the legacy initialisation: caches argument 4 as the detail, unless fewer than 4 arguments
// were passed or the event is being dispatched.
void InitCustomEventEpilogue(const v8::FunctionCallbackInfo<v8::Value>& info, CustomEvent* event);

// The detail reader: this world's cached detail, else one computed (a copy of the serialised
// detail, the creator world's detail serialised for an isolated world, else null) and cached.
void GetCustomEventDetail(const v8::FunctionCallbackInfo<v8::Value>& info);

// The interface template of "CustomEvent" for `world`'s class.
v8::Local<v8::FunctionTemplate> CustomEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_CUSTOM_EVENT_H_
