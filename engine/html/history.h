// History: the window's session history as script sees it; for now only `state`, the state
// object of the current entry. The entry's serialized state is set by whoever moves the window to
// the entry; script reads it back once per change, so `history.state === history.state` until a
// new state is set, and a pop-state event carrying the current entry's state shares that object.
//
//   History* history = window->GetHistory();
//   history->SetCurrentEntryState(std::move(serialized));   // the entry moved to
//
// The entry list itself (back, forward, go, pushState, replaceState, length) is not here yet:
// the history holds only the current entry's state. Collected; main thread only.

#ifndef ENGINE_HTML_HISTORY_H_
#define ENGINE_HTML_HISTORY_H_

#include <v8.h>

#include <utility>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"

namespace engine {

class ScriptWorld;

class History final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer*) const override {}

  // The serialized state of the current entry (null: none).
  ClonedValueData* current_entry_state() const { return current_entry_state_.get(); }
  void SetCurrentEntryState(PlainRefPointer<ClonedValueData> state) {
    current_entry_state_ = std::move(state);
  }
  // True when the current entry's state is not the one script was last given.
  bool StateChanged() const { return current_entry_state_.get() != last_handed_out_; }
  void MarkStateHandedOut() { last_handed_out_ = current_entry_state_.get(); }

 private:
  PlainRefPointer<ClonedValueData> current_entry_state_;
  // Compared only, never followed: the current state keeps its own data alive.
  const ClonedValueData* last_handed_out_ = nullptr;
};

// The private key under which the history's script object keeps the state it handed out.
v8::Local<v8::Private> HistoryStateKey(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_HTML_HISTORY_H_
