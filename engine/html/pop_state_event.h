// PopStateEvent: the event of a move through the session history, carrying the state of the
// entry moved to; with its script interface ("PopStateEvent": state, and a constructor taking
// {state} beside the event members).
//
//   engine::PopStateEvent* event = engine::PopStateEvent::Create(std::move(serialized_state));
//   window->DispatchTrustedEvent(event);
//
// The state is either serialized (an entry's state, read back into each world that asks) or a
// script value given to the constructor, which its own world reads as itself and other worlds
// as a copy; with neither it reads as null. Each script object reads its state once and keeps
// it, so every later read gives the same object.
// An event given its window's history shares its state object with `history.state` while the
// event's state is the current entry's and the history has handed out no newer one. Collected;
// main thread only.

#ifndef ENGINE_HTML_POP_STATE_EVENT_H_
#define ENGINE_HTML_POP_STATE_EVENT_H_

#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/event.h"

namespace engine {

class History;
class ScriptWorld;

class PopStateEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A "popstate" event (cancelable, neither bubbling nor composed) with a serialized state (may
  // be null).
  static PopStateEvent* Create(PlainRefPointer<ClonedValueData> state);
  using Event::Event;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "PopStateEvent"; }

  void Trace(GcTracer* tracer) const override;

  ClonedValueData* serialized_state() const { return serialized_state_.get(); }
  // The history of the window the event is for (may be null).
  History* history() const { return history_; }
  void set_history(History* history);
  // The state a script gave, a value of `state`'s context, kept for that world.
  void SetGivenState(ScriptContextState* state, v8::Local<v8::Value> value);
  // That state in the context of `reader`: itself in the giver's world, a copy in any other;
  // empty when none was given or the giver's context is gone.
  v8::Local<v8::Value> GivenStateFor(ScriptContextState* reader) const;

 private:
  PlainRefPointer<ClonedValueData> serialized_state_;
  PlainRefPointer<ScriptContextState> giver_state_;
  History* history_ = nullptr;
  TracedScriptHandle given_state_{this};
};

v8::Local<v8::FunctionTemplate> PopStateEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_HTML_POP_STATE_EVENT_H_
