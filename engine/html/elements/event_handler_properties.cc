/*
 * Installs a getter and setter pair on an interface's template for each handler table entry that
 * the interface takes, with two callbacks serving them all. A number packed into each accessor's
 * data names its holder interface and table entry; on an access FindTarget unpacks it and finds
 * the event target that holds the handler, which for some elements is their window or document.
 * The setter wraps the function in a listener and stores it as that target's attribute listener
 * for the event type, and the getter reads it back from there. The packed indexes hold only while
 * both tables keep their order and size.
 */
#include "engine/html/elements/event_handler_properties.h"

#include <span>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/html/event_handler_attributes.h"
#include "engine/html/event_handler_invocation.h"
#include "engine/html/event_handler_listener.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The listener a handler property installs: the script function, run in the context it was set
// from.
class ScriptEventHandler final : public EventHandlerListener {
 public:
  ScriptEventHandler(ScriptContextState* state, v8::Local<v8::Function> function,
                     EventHandlerForm form)
      : state_(state), function_(this), form_(form) {
    function_.Set(state->isolate(), function);
  }

  void Trace(GcTracer* tracer) const override { function_.Trace(tracer); }

  v8::Local<v8::Value> HandlerFunction(v8::Isolate* isolate) override {
    return function_.Get(isolate);
  }

  void HandleEvent(ExecutionContext*, Event* event) override {
    // A handler can outlive the context it was set from; the event then passes without running it.
    if (!state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    // The event may be dispatched from native code with no handle scope open, and the local
    // handles below need one.
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = state_->GetContext();
    v8::Local<v8::Value> value = function_.Get(isolate);
    if (context.IsEmpty() || value.IsEmpty() || !value->IsFunction()) return;
    // The handler runs in the context it was set from, whichever context dispatched the event.
    v8::Context::Scope enter(context);
    (void)RunEventHandlerFunction(context, value.As<v8::Function>(), event, form_);
  }

 private:
  PlainRefPointer<ScriptContextState> state_;
  TracedScriptHandle function_;
  EventHandlerForm form_;
};

// A property's slot: its holder interface and its handler, by index into the handler attribute
// table followed by the window's own handlers.
constexpr int32_t kHolderShift = 16;

// The holder goes in the bits from 16 up and the index in the 16 below: holder 1 with index 5
// gives 65541. An index of 65536 or more would spill into the holder.
v8::Local<v8::Value> SlotData(v8::Isolate* isolate, HandlerPropertyHolder holder, size_t index) {
  return v8::Integer::New(
      isolate, (static_cast<int32_t>(holder) << kHolderShift) | static_cast<int32_t>(index));
}

HandlerPropertyHolder HolderOf(v8::Local<v8::Value> data) {
  return static_cast<HandlerPropertyHolder>(data.As<v8::Integer>()->Value() >> kHolderShift);
}

// Masks the holder off: 65541 & 65535 gives 5 again.
size_t IndexOf(v8::Local<v8::Value> data) {
  return static_cast<size_t>(data.As<v8::Integer>()->Value() & ((1 << kHolderShift) - 1));
}

// With 100 shared entries, index 102 is the window's own entry 2. The index is not checked against
// the end, so it must come from a slot made by InstallOne.
const HandlerAttributeEntry& EntryAt(size_t index) {
  std::span<const HandlerAttributeEntry> shared = HandlerAttributes();
  return index < shared.size() ? shared[index] : WindowOnlyHandlers()[index - shared.size()];
}

// Where one access of a handler property reaches: the target holding the handler (null when
// there is none to hold it, such as the window of a body without a frame, or a receiver of
// another interface).
struct HandlerTarget {
  EventTarget* target = nullptr;
  // Can be true while target is null, so target is tested first. The setter reads it to choose the
  // form of an error handler.
  bool is_window = false;
};

WindowObject* WindowOfElement(const Element& element) {
  Document* document = element.document();
  return document != nullptr ? WindowOfDocument(*document) : nullptr;
}

// Works out the target afresh on each access, since an element's document and window can change
// after the accessor was installed. A receiver that fails its type test leaves the target null.
HandlerTarget FindTarget(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HandlerTarget found;
  v8::Isolate* isolate = info.GetIsolate();
  const size_t index = IndexOf(info.Data());
  switch (HolderOf(info.Data())) {
    case HandlerPropertyHolder::kWindow: {
      // Window accessors are installed without a signature, so the receiver is resolved and
      // checked here before the cast.
      WrappableObject* object = ToWindowObject(isolate, info.This());
      if (object != nullptr && IsWindowObject(object)) {
        found.target = static_cast<WindowObject*>(object);
        found.is_window = true;
      }
      return found;
    }
    case HandlerPropertyHolder::kHtmlElement: {
      v8::Local<v8::Object> holder = info.Holder();
      // Both tests come before NativeOfWrapper: the field count rules out objects that are no
      // wrappers, and the type record makes the static_cast below valid.
      if (holder->InternalFieldCount() < 2 || !EngineInstanceData::From(isolate)->HasInstance(
                                                  &HtmlElement::kWrapperTypeRecord, holder)) {
        return found;
      }
      auto* element = static_cast<HtmlElement*>(NativeOfWrapper(holder));
      // Returns even when there is no window, so such a handler never lands on the element itself.
      if (ForwardsWindowHandlers(*element) && IsWindowReflectingHandler(EntryAt(index).type)) {
        found.target = WindowOfElement(*element);
        found.is_window = true;
        return found;
      }
      // The body's selectionchange handler is its document's, where the attribute installs it.
      if (element->HasHtmlTagName(GetHtmlNames().body_tag->local_name()) &&
          EntryAt(index).type == InternedString("selectionchange")) {
        found.target = element->document();
        return found;
      }
      found.target = element;
      return found;
    }
    case HandlerPropertyHolder::kWindowForwardingElement: {
      v8::Local<v8::Object> holder = info.Holder();
      if (holder->InternalFieldCount() < 2 || !EngineInstanceData::From(isolate)->HasInstance(
                                                  &HtmlElement::kWrapperTypeRecord, holder)) {
        return found;
      }
      auto* element = static_cast<HtmlElement*>(NativeOfWrapper(holder));
      // The element's type alone is not enough: one that does not forward to the window has no
      // target, so reads give null and writes are ignored.
      if (!ForwardsWindowHandlers(*element)) return found;
      found.target = WindowOfElement(*element);
      found.is_window = true;
      return found;
    }
    case HandlerPropertyHolder::kDocument: {
      v8::Local<v8::Object> holder = info.Holder();
      if (holder->InternalFieldCount() < 2 ||
          !EngineInstanceData::From(isolate)->HasInstance(&Document::kWrapperTypeRecord, holder)) {
        return found;
      }
      found.target = static_cast<Document*>(NativeOfWrapper(holder));
      return found;
    }
  }
  return found;
}

void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HandlerTarget found = FindTarget(info);
  // Set first, so that every early return below reads as null.
  info.GetReturnValue().SetNull();
  if (found.target == nullptr) return;
  // The cast also gives null when no listener is set or when it is of another class.
  auto* handler = dynamic_cast<EventHandlerListener*>(
      found.target->FindAttributeListener(EntryAt(IndexOf(info.Data())).type));
  if (handler == nullptr) return;
  v8::Local<v8::Value> function = handler->HandlerFunction(info.GetIsolate());
  if (!function.IsEmpty()) info.GetReturnValue().Set(function);
}

// Note: a function is any callable object (callable proxies among them); every other value,
// objects that cannot be called too, sets the handler to null.
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HandlerTarget found = FindTarget(info);
  // Without a target or an argument the current handler is left as it is, unlike a value that is
  // not callable, which clears it.
  if (found.target == nullptr || info.Length() < 1) return;
  v8::Isolate* isolate = info.GetIsolate();
  const InternedString& type = EntryAt(IndexOf(info.Data())).type;
  EventListener* listener = nullptr;
  if (info[0]->IsFunction()) {
    // The state comes from the context current during this call, not from the function's own, and
    // HandleEvent later enters that one.
    ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
    if (state == nullptr) return;
    // The window's error handler has the five-argument form.
    const EventHandlerForm form = found.is_window && type == InternedString("error")
                                      ? kErrorEventHandlerForm
                                      : kEventHandlerForm;
    listener = MakeGarbageCollected<ScriptEventHandler>(state, info[0].As<v8::Function>(), form);
  }
  (void)found.target->SetAttributeListener(type, listener);
}

void InstallOne(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> t,
                HandlerPropertyHolder holder, size_t index) {
  v8::Local<v8::Value> data = SlotData(isolate, holder, index);
  const bool on_window = holder == HandlerPropertyHolder::kWindow;
  // With a signature V8 throws a TypeError for a receiver that is not an instance of `t`, and
  // Holder() is the matching object. The window has none and leaves the check to FindTarget.
  v8::Local<v8::Signature> signature =
      on_window ? v8::Local<v8::Signature>() : v8::Signature::New(isolate, t);
  v8::Local<v8::FunctionTemplate> getter =
      v8::FunctionTemplate::New(isolate, &HandlerGetter, data, signature, 0);
  v8::Local<v8::FunctionTemplate> setter =
      v8::FunctionTemplate::New(isolate, &HandlerSetter, data, signature, 1);
  v8::Local<v8::String> name =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(EntryAt(index).name.string()));
  // Window handlers become properties of the instance itself; the other interfaces share theirs
  // through the prototype.
  v8::Local<v8::ObjectTemplate> where = on_window ? t->InstanceTemplate() : t->PrototypeTemplate();
  where->SetAccessorProperty(name, getter, setter);
}

}  // namespace

// Has to run before `t` is first instantiated, as V8 templates must not be changed after that.
void InstallEventHandlerProperties(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> t,
                                   HandlerPropertyHolder holder) {
  // The shared table's handlers come first, then the window's own.
  const size_t shared = HandlerAttributes().size();
  const size_t own = WindowOnlyHandlers().size();
  size_t first = 0;
  size_t end = shared;
  if (holder == HandlerPropertyHolder::kWindow) end = shared + own;
  // With 100 shared and 10 own entries, the window takes 0 to 109, a forwarding element 100 to 109
  // and the others 0 to 99. A forwarding element's shared handlers are served by the HTML element
  // accessors, which FindTarget redirects to the window where needed.
  if (holder == HandlerPropertyHolder::kWindowForwardingElement) {
    first = shared;
    end = shared + own;
  }
  for (size_t i = first; i < end; ++i) InstallOne(isolate, t, holder, i);
}

}  // namespace engine
