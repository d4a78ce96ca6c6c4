// The "EventTarget" script interface: its constructor, addEventListener, removeEventListener and
// dispatchEvent. Script functions and objects become listeners through the script listener cache
// (one native listener per object), and a target's wrapper keeps the script objects of its
// listeners alive for as long as they are registered.

#include <v8.h>

#include "engine/bindings/callbacks/hidden_references.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// A target made by script's `new EventTarget()`, belonging to the document of the calling context.
class ScriptMadeEventTarget final : public EventTargetWithStore {
 public:
  // The document may be null, and GetExecutionContext then answers null too.
  explicit ScriptMadeEventTarget(Document* document) : document_(document) {}
  ExecutionContext* GetExecutionContext() const override { return document_; }
  // The document is held by a plain pointer, so the collector learns of it only here; the base
  // call reports what EventTargetWithStore holds.
  void Trace(GcTracer* tracer) const override {
    tracer->TraceMember(document_);
    EventTargetWithStore::Trace(tracer);
  }

 private:
  Document* document_;
};

// The private key under which a target's wrapper holds its listeners' script objects.
v8::Local<v8::Private> ListenerObjectsKey(v8::Isolate* isolate) {
  // ForApi looks the key up by name in the isolate's registry, so adding and removing reach the
  // same key without it being stored anywhere.
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "EventTarget#listeners"));
}

// The cast is unchecked: it relies on the signature given to DefineMethods in InstallEventTarget,
// which ties the methods to receivers made from the EventTarget template.
EventTarget* HolderTarget(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<EventTarget*>(NativeOfWrapper(info.Holder()));
}

// Reads one boolean member of an options dictionary; false with the error recorded.
bool ReadBooleanMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                       bool* given, bool* value, BindingErrorState& errors) {
  // Reading a member can run a script getter or proxy trap. The exception is caught here so that
  // it travels through `errors` like the other failures.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> member;
  if (!dictionary->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(&member)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  *given = !member->IsUndefined();
  // An undefined member leaves `*value` at the caller's default, while `given` lets later code
  // tell `{}` from `{passive: false}`. Other values follow JavaScript truthiness, so `{once: 1}`
  // reads as true.
  if (*given) *value = member->BooleanValue(isolate);
  return true;
}

// The third argument of addEventListener (`full`) or removeEventListener (capture only).
bool ReadListenerOptions(v8::Isolate* isolate, v8::Local<v8::Value> value, bool full,
                         AddEventListenerOptionsOrBoolean* options, BindingErrorState& errors) {
  // V8 answers undefined for an argument past the end, so a call with two arguments leaves the
  // options at their defaults.
  if (value.IsEmpty() || value->IsUndefined()) return true;
  // Anything that is not an object is read as the capture flag: `null` gives false and a non-empty
  // string gives true.
  if (!value->IsObject()) {
    options->kind = AddEventListenerOptionsOrBoolean::kBoolean;
    options->capture = value->BooleanValue(isolate);
    return true;
  }
  // Members in the dictionaries' order: the inherited capture, then once and passive.
  options->kind = AddEventListenerOptionsOrBoolean::kDictionary;
  AddEventListenerOptions& dictionary = options->dictionary;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (!ReadBooleanMember(isolate, object, "capture", &dictionary.capture_given, &dictionary.capture,
                         errors)) {
    return false;
  }
  // Capture is copied out of the dictionary so that `options->capture` holds for both forms;
  // RemoveEventListenerMethod reads only that field.
  options->capture = dictionary.capture;
  if (!full) return true;
  // The short circuit matters: if reading `once` throws, `passive` is never read, so no further
  // script runs after the error.
  return ReadBooleanMember(isolate, object, "once", &dictionary.once_given, &dictionary.once,
                           errors) &&
         ReadBooleanMember(isolate, object, "passive", &dictionary.passive_given,
                           &dictionary.passive, errors);
}

// The event type and the listener object of both listener methods; false to return at once (an
// error was recorded, or the listener is null).
bool ReadListenerArguments(const v8::FunctionCallbackInfo<v8::Value>& info,
                           BindingErrorState& errors, RefString* type) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return false;
  }
  *type = ConvertToRefString(isolate, info[0], errors);
  // Converting the type can run a script's toString and throw. It happens before the listener is
  // looked at, so it runs even when the listener is null.
  if (errors.HadError()) return false;
  // Null ends the call silently, with no error recorded. Undefined is not null and not an object,
  // so it falls through to the TypeError below.
  if (info[1]->IsNull()) return false;
  if (!info[1]->IsObject()) {
    errors.ThrowTypeError(ArgumentKindMessage(2, "an object").c_str());
    return false;
  }
  return true;
}

// Features counted for the listener options' use: an options object, and arguments past it.
struct ListenerOptionFeatures {
  uint16_t options_object;
  uint16_t extra_arguments;
};
constexpr ListenerOptionFeatures kAddListenerFeatures = {967, 1279};
constexpr ListenerOptionFeatures kRemoveListenerFeatures = {968, 1280};

// The two counts are independent: removeEventListener("x", f, {}, 0) counts 968 and 1280, while a
// third argument of `true` with nothing after it counts neither. Callers count before reading the
// options, so a throwing getter does not lose the count.
void CountListenerOptionsUse(const v8::FunctionCallbackInfo<v8::Value>& info,
                             const ListenerOptionFeatures& features) {
  if (info.Length() > 2 && info[2]->IsObject()) {
    CountEventTargetFeature(HolderTarget(info), features.options_object);
  }
  if (info.Length() > 3) CountEventTargetFeature(HolderTarget(info), features.extra_arguments);
}

void AddEventListenerMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "EventTarget", "addEventListener");
  RefString type;
  if (!ReadListenerArguments(info, errors, &type)) return;
  CountListenerOptionsUse(info, kAddListenerFeatures);
  AddEventListenerOptionsOrBoolean options;
  // Options are read before the listener is looked up, so a throwing getter ends the call with
  // nothing created or registered.
  if (!ReadListenerOptions(isolate, info[2], /*full=*/true, &options, errors)) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  EventListener* listener =
      GetScriptEventListener(context, info[1], /*is_attribute=*/false, kFindOrCreateListener);
  // The wrapper takes its reference only when the target reports the listener as added, which
  // keeps references in step with registrations. Until then the call's own arguments keep the
  // object alive.
  if (HolderTarget(info)->AddListenerWithUnion(InternedString(type), listener, options))
    (void)AddHiddenReference(isolate, info.Holder(), info[1], ListenerObjectsKey(isolate));
}

void RemoveEventListenerMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "EventTarget", "removeEventListener");
  RefString type;
  if (!ReadListenerArguments(info, errors, &type)) return;
  CountListenerOptionsUse(info, kRemoveListenerFeatures);
  AddEventListenerOptionsOrBoolean options;
  if (!ReadListenerOptions(isolate, info[2], /*full=*/false, &options, errors)) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Lookup only: an object with no cached listener was never registered, so creating one just to
  // remove it would be pointless.
  EventListener* listener =
      GetScriptEventListener(context, info[1], /*is_attribute=*/false, kFindListenerOnly);
  if (listener == nullptr) return;
  // Of the options, only capture is passed on for removal. When the target reports nothing
  // removed, the wrapper keeps its reference, since a registration may still need the object.
  if (HolderTarget(info)->RemoveEventListener(InternedString(type), listener, options.capture))
    RemoveHiddenReference(isolate, info.Holder(), info[1], ListenerObjectsKey(isolate));
}

void DispatchEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "EventTarget", "dispatchEvent");
  // Fewer than one argument can only mean none, hence the literal 0 in the message.
  if (info.Length() < 1) return errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
  const ScriptWorld& world = ScriptContextState::FromContext(isolate->GetCurrentContext())->world();
  // Templates are kept per world, so the argument is tested against the calling world's Event
  // template. HasInstance is false for non-objects and true for interfaces inheriting from Event;
  // the casts below depend on it having passed.
  if (!EventTemplate(isolate, world)->HasInstance(info[0])) {
    return errors.ThrowTypeError(ArgumentTypeMessage(1, "Event").c_str());
  }
  auto* event = static_cast<Event*>(NativeOfWrapper(info[0].As<v8::Object>()));
  bool result = HolderTarget(info)->DispatchEventForScript(event, &errors);
  // With an error recorded, the result is meaningless and the return value stays unset.
  if (!errors.HadError()) info.GetReturnValue().Set(result);
}

// new EventTarget(): a target of the calling document.
void EventTargetConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "EventTarget", nullptr);
  // On false the constructor returns before allocating, so no native target exists without a
  // wrapper.
  if (!BeginScriptConstructor(info, errors)) return;
  ExecutionContext* owner = CurrentScriptContextOwner(isolate);
  // An owner that is not a document, or no owner at all, gives a target with a null document.
  Document* document =
      owner != nullptr && owner->IsDocument() ? static_cast<Document*>(owner) : nullptr;
  auto* target = MakeGarbageCollected<ScriptMadeEventTarget>(document);
  // The object `new` created becomes the wrapper, so an instance of a script class extending
  // EventTarget keeps that class's prototype.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, target, &EventTarget::kWrapperTypeRecord, info.This()));
}

// The numbers match the argument counts the methods insist on: two, two and one.
const MethodEntry kMethods[] = {
    {"addEventListener", &AddEventListenerMethod, 2, kMethod},
    {"removeEventListener", &RemoveEventListenerMethod, 2, kMethod},
    {"dispatchEvent", &DispatchEventMethod, 1, kMethod},
};

void InstallEventTarget(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "EventTarget", {}, 2);
  t->SetCallHandler(&EventTargetConstructor);
  // The signature makes V8 reject a call on a foreign receiver before the native method runs, and
  // makes info.Holder() the matching object.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

// InstallEventTarget is handed over as a callback to fill in a template that does not exist yet
// for this world.
v8::Local<v8::FunctionTemplate> EventTargetTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &EventTarget::kWrapperTypeRecord,
                                       &InstallEventTarget);
}

// The record and EventTargetTemplate refer to each other: the record leads to the template
// function, which passes the record's address to the lookup. The constructor gives the same
// address when it ties a wrapper to its target.
const WrapperTypeRecord EventTarget::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &EventTargetTemplate,     nullptr, nullptr, nullptr,
    "EventTarget",          kWrapperClassIdOther << 1};

}  // namespace engine
