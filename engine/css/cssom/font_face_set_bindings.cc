// The script interface of the document's font set (FontFaceSet, an EventTarget): add, delete,
// clear, has, size, status, ready, load, check, the loading events' handler attributes, and
// iteration (forEach, keys, values, entries and the iterator, over a snapshot taken when the
// iteration starts); and of its events (FontFaceSetLoadEvent with fontfaces).

#include <v8.h>

#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

namespace {

// One flag set serves the accessors of both interfaces, the read-only ones and the handler
// attributes alike; what makes an attribute read-only is the null setter in its table entry, not a
// flag here.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "FontFaceSet";

// ForApi returns the same key for the same name throughout an isolate, so the getter and the
// settlement reach the same slot without sharing a handle. Private keys do not show up in script,
// so a page cannot list or overwrite the slot.
v8::Local<v8::Private> ReadyPromiseKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MemberName(isolate, "FontFaceSet#ready"));
}
// Present only while the promise is unresolved: Resolve removes this slot but leaves the promise
// slot, so later reads of ready still return the same promise.
v8::Local<v8::Private> ReadyResolverKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MemberName(isolate, "FontFaceSet#readyResolver"));
}

// The cast is unchecked. It relies on the signature that Install passes along with the members, by
// which V8 refuses a receiver that was not made from this template.
FontFaceSet* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<FontFaceSet*>(NativeOfWrapper(info.Holder()));
}

// The ready promise of one context: the promise and its resolver live on the set's wrapper in
// that context's world; a reset drops them so that the next read makes a new pending promise.
class ScriptReadySettlement final : public FontFaceSetReadySettlement {
 public:
  explicit ScriptReadySettlement(ScriptContextState* state) : state_(state) {}
  // Matches by identity, so there is one settlement per context state. ReadyGetter depends on this
  // to find the existing settlement instead of adding a second one.
  bool Serves(const ScriptContextState* state) const override { return state_.get() == state; }
  bool IsLive() const override { return state_->IsUsable(); }
  // Settles through the resolver stored on the wrapper rather than one held here. Without a
  // context, a wrapper or a stored resolver it does nothing, so calling it twice, or before a new
  // promise was asked for, has no effect.
  void Resolve(FontFaceSet* set) override {
    v8::Local<v8::Object> holder;
    v8::Local<v8::Context> context;
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope handles(isolate);
    // The handle scope above has to be open before this test, because GetContext hands out a local
    // handle.
    if (set == nullptr || state_->GetContext().IsEmpty()) return;
    context = state_->GetContext();
    // Entered first: the wrapper is looked up in the world of the current context.
    v8::Context::Scope in_context(context);
    if (!Wrapper(set, context, &holder)) return;
    v8::Local<v8::Value> resolver;
    // An absent slot reads as undefined, which the object test turns away; that is the case after
    // an earlier Resolve or a Reset. The slot is deleted before resolving, since resolving reads
    // "then" on the wrapper and may run script that comes back here.
    if (!holder->GetPrivate(context, ReadyResolverKey(isolate)).ToLocal(&resolver) ||
        !resolver->IsObject()) {
      return;
    }
    (void)holder->DeletePrivate(context, ReadyResolverKey(isolate));
    // The promise is fulfilled with the set's own wrapper in this world, so a script receives the
    // same object it read ready from.
    v8::Maybe<bool> done = v8::Promise::Resolver::Cast(*resolver)->Resolve(context, holder);
    (void)done;
    // The set is ready once its last load finished, mostly in a fetch completion.
    RunReactionsAfterCurrentTask(state_.get(), base::GetCurrentTaskRunner());
  }
  // Both slots go, but the settlement stays registered with the set; the next ReadyGetter finds it
  // again and only fills the slots anew. Call this once the old promise has been resolved: a
  // pending one would lose its resolver and could not be settled from here any more.
  void Reset() override {
    FontFaceSet* set = set_;
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Object> holder;
    if (set == nullptr || state_->GetContext().IsEmpty()) return;
    v8::Local<v8::Context> context = state_->GetContext();
    v8::Context::Scope in_context(context);
    if (!Wrapper(set, context, &holder)) return;
    (void)holder->DeletePrivate(context, ReadyResolverKey(isolate));
    (void)holder->DeletePrivate(context, ReadyPromiseKey(isolate));
  }
  // Has to be called before the settlement is registered. Resolve is handed its set, but Reset is
  // not: it works from this pointer and does nothing while it is null.
  void set_set(FontFaceSet* set) { set_ = set; }
  // Only the set is traced; the context state is held through a reference pointer instead.
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(set_); }

 private:
  // The set's wrapper in the world of `context`, which the caller entered.
  bool Wrapper(FontFaceSet* set, v8::Local<v8::Context> context, v8::Local<v8::Object>* holder) {
    v8::Local<v8::Value> wrapper = WrapNative(set, context->Global(), state_->isolate());
    // On false the output handle is left untouched, and both callers give up without settling or
    // clearing anything.
    if (wrapper.IsEmpty() || !wrapper->IsObject()) return false;
    *holder = wrapper.As<v8::Object>();
    return true;
  }

  PlainRefPointer<ScriptContextState> state_;
  FontFaceSet* set_ = nullptr;
};

// The face argument: a FontFace, else a type error.
FontFace* FaceArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors) {
  // A missing argument and a wrong one give different messages: add() reports the argument count,
  // while add(undefined) passes this test and reports the type below.
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return nullptr;
  }
  // The instance test is what allows the unchecked cast that follows. Plain objects, null and
  // undefined all fall through to the type error.
  if (EngineInstanceData::From(info.GetIsolate())
          ->HasInstance(&FontFace::kWrapperTypeRecord, info[0])) {
    return static_cast<FontFace*>(NativeOfWrapper(info[0].As<v8::Object>()));
  }
  errors.ThrowTypeError(ArgumentTypeMessage(1, "FontFace").c_str());
  return nullptr;
}

void AddMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "add");
  FontFace* face = FaceArgument(info, errors);
  if (face == nullptr) return;
  Holder(info)->Add(face);
  // Returns the receiver itself, so that calls can be chained, as in fonts.add(a).add(b). It does
  // so even when Add changed nothing, for instance for a face already in the set.
  info.GetReturnValue().Set(info.Holder());
}

void DeleteMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "delete");
  FontFace* face = FaceArgument(info, errors);
  if (face == nullptr) return;
  // A face that scripts did not add gives false, not an exception; only a bad argument throws.
  info.GetReturnValue().Set(Holder(info)->Delete(face));
}

void HasMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "has");
  FontFace* face = FaceArgument(info, errors);
  if (face == nullptr) return;
  info.GetReturnValue().Set(Holder(info)->Has(face));
}

void ClearMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { Holder(info)->Clear(); }

// The font and text arguments of load and check (the text defaults to a space).
bool FontArguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                   RefString* font, RefString* text) {
  // Converts the arguments from left to right and stops at the first failure. Conversion may run
  // script, so the text is not touched once converting the font has thrown. On false an exception
  // is pending and the caller must return without setting a value.
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return false;
  }
  *font = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return false;
  // An explicit undefined counts as absent, so load(font, undefined) uses the space too. Null does
  // not: it goes through the string conversion like other values.
  if (info.Length() < 2 || info[1]->IsUndefined()) {
    MakeRefString(text, " ");
    return true;
  }
  *text = ConvertToRefString(isolate, info[1], errors);
  return !errors.HadError();
}

void LoadMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "load");
  RefString font, text;
  // Failures in the arguments are thrown to the caller directly, while a font string that converts
  // but does not resolve comes back from Load as a rejected promise.
  if (!FontArguments(info, errors, &font, &text)) return;
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  if (state == nullptr) return;
  PromiseHandle promise = Holder(info)->Load(state, font, text);
  // Load gives an empty handle for an inactive document; script then sees undefined rather than a
  // promise.
  if (!promise.IsEmpty()) info.GetReturnValue().Set(promise.V8Promise(isolate));
}

void CheckMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "check");
  RefString font, text;
  if (!FontArguments(info, errors, &font, &text)) return;
  const bool result = Holder(info)->Check(font, text, &errors);
  // Check reports a bad font string through errors, not through its result, so the boolean means
  // nothing in that case and is not returned.
  if (errors.HadError()) return;
  info.GetReturnValue().Set(result);
}

void StatusGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(MemberName(info.GetIsolate(), Holder(info)->Status()));
}

void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Counts the same list that iteration walks, style sheets' faces included, so size agrees with
  // what forEach visits. An inactive document gives 0. Each read builds the whole list.
  info.GetReturnValue().Set(static_cast<uint32_t>(Holder(info)->Faces().size()));
}

// The first read in a context creates a promise and its resolver, stores both on the wrapper and
// registers a settlement with the set. Later reads return the stored promise, so fonts.ready ===
// fonts.ready holds until a Reset clears the slots.
void ReadyGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  v8::Local<v8::Value> promise;
  if (holder->GetPrivate(context, ReadyPromiseKey(isolate)).ToLocal(&promise) &&
      promise->IsPromise()) {
    info.GetReturnValue().Set(promise);
    return;
  }
  FontFaceSet* set = Holder(info);
  ScriptContextState* state = ScriptContextState::FromContext(context);
  v8::Local<v8::Promise::Resolver> resolver;
  if (state == nullptr || !v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
  // Both slots must be filled before the settlement is reached below: Resolve looks the resolver
  // up on the wrapper and would silently do nothing if it were not there yet.
  if (holder->SetPrivate(context, ReadyPromiseKey(isolate), resolver->GetPromise()).IsNothing() ||
      holder->SetPrivate(context, ReadyResolverKey(isolate), resolver).IsNothing()) {
    return;
  }
  // A settlement already exists when this context read ready earlier and a Reset dropped the
  // promise. It is reused, and resolved here if the set is ready by now. A new settlement needs no
  // such test, because AddReadySettlement resolves it at once itself.
  if (FontFaceSetReadySettlement* settlement = set->ReadySettlementFor(state)) {
    if (set->ready_resolved()) settlement->Resolve(set);
  } else {
    auto* added = MakeGarbageCollected<ScriptReadySettlement>(state);
    added->set_set(set);
    set->AddReadySettlement(added);
  }
  info.GetReturnValue().Set(resolver->GetPromise());
}

// The faces as a new array, in iteration order.
v8::Local<v8::Array> FaceArray(v8::Isolate* isolate, v8::Local<v8::Object> creation,
                               const std::vector<FontFace*>& faces) {
  std::vector<v8::Local<v8::Value>> wrappers;
  wrappers.reserve(faces.size());
  for (FontFace* face : faces) {
    v8::Local<v8::Value> wrapper = WrapNative(face, creation, isolate);
    // One wrapper that cannot be made abandons the whole array. Callers take the empty handle as
    // failure and return, so script never gets a partial list.
    if (wrapper.IsEmpty()) return {};
    wrappers.push_back(wrapper);
  }
  return v8::Array::New(isolate, wrappers.data(), wrappers.size());
}

// keys, values and entries: the array iterator of a snapshot of the faces (keys and values are
// both the face).
template <const char* kArrayMethod>
void IteratorMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The iteration runs over this copy, so adding or deleting faces while a script walks the
  // iterator neither skips nor repeats an entry.
  v8::Local<v8::Array> faces = FaceArray(isolate, info.Holder(), Holder(info)->Faces());
  if (faces.IsEmpty()) return;
  v8::Local<v8::Value> snapshot = faces;
  // The template argument only chooses the shape of the snapshot. For faces A and B, "values"
  // (also used for keys) leaves [A, B], while "entries" builds [[A, A], [B, B]]. In both cases the
  // iterator comes from the array's values method below.
  if (kArrayMethod[0] == 'e') {
    // Entries are [face, face] pairs.
    std::vector<v8::Local<v8::Value>> pairs;
    for (uint32_t i = 0; i < faces->Length(); ++i) {
      v8::Local<v8::Value> face;
      if (!faces->Get(context, i).ToLocal(&face)) return;
      v8::Local<v8::Value> pair[] = {face, face};
      pairs.push_back(v8::Array::New(isolate, pair, 2));
    }
    snapshot = v8::Array::New(isolate, pairs.data(), pairs.size());
  }
  v8::Local<v8::Value> values;
  // The method is fetched by an ordinary property read, which may throw or yield something that is
  // not a function; nothing is returned then.
  if (!snapshot.As<v8::Object>()->Get(context, MemberName(isolate, "values")).ToLocal(&values) ||
      !values->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> iterator;
  if (!values.As<v8::Function>()->Call(context, snapshot, 0, nullptr).ToLocal(&iterator)) return;
  info.GetReturnValue().Set(iterator);
}

// Named arrays rather than literals, because a template argument of pointer type cannot be a
// string literal.
constexpr char kValuesName[] = "values";
constexpr char kEntriesName[] = "entries";

void ForEachMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterfaceName, "forEach");
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> callback = info[0].As<v8::Function>();
  // Without a second argument the callback is called with an undefined receiver.
  v8::Local<v8::Value> receiver =
      info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>();
  // Taken before the first call, so a callback that adds, deletes or clears faces does not change
  // which faces this walk visits.
  v8::Local<v8::Array> faces = FaceArray(isolate, info.Holder(), Holder(info)->Faces());
  if (faces.IsEmpty()) return;
  for (uint32_t i = 0; i < faces->Length(); ++i) {
    v8::Local<v8::Value> face;
    if (!faces->Get(context, i).ToLocal(&face)) return;
    // The order is value, key, set, as in Set.prototype.forEach; a set has no separate keys, so
    // the face is passed twice.
    v8::Local<v8::Value> argv[] = {face, face, info.Holder()};
    // A throwing callback ends the walk; its exception goes on to the caller.
    if (callback->Call(context, receiver, 3, argv).IsEmpty()) return;
  }
}

// The handler attributes onloading, onloadingdone and onloadingerror.
template <const char* kType>
void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The event type is fixed at compile time, so one getter and one setter body serve the three
  // attributes.
  GetEventHandlerProperty(info, Holder(info), kType);
}

template <const char* kType>
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, Holder(info), kType);
}

constexpr char kLoading[] = "loading";
constexpr char kLoadingDone[] = "loadingdone";
constexpr char kLoadingError[] = "loadingerror";

// Each handler attribute must name the same event type in its getter and its setter; otherwise it
// would read back a different handler from the one just assigned.
const MemberEntry kAccessors[] = {
    {"status", &StatusGetter, nullptr, nullptr, nullptr, kReader},
    {"size", &SizeGetter, nullptr, nullptr, nullptr, kReader},
    {"ready", &ReadyGetter, nullptr, nullptr, nullptr, kReader},
    {"onloading", &HandlerGetter<kLoading>, &HandlerSetter<kLoading>, nullptr, nullptr, kReader},
    {"onloadingdone", &HandlerGetter<kLoadingDone>, &HandlerSetter<kLoadingDone>, nullptr, nullptr,
     kReader},
    {"onloadingerror", &HandlerGetter<kLoadingError>, &HandlerSetter<kLoadingError>, nullptr,
     nullptr, kReader},
};

// The number after each callback counts the required arguments: load and check have 1 because the
// text is optional. keys shares the callback of values, since a face is its own key.
const MethodEntry kMethods[] = {
    {"add", &AddMethod, 1, kMethod},
    {"delete", &DeleteMethod, 1, kMethod},
    {"has", &HasMethod, 1, kMethod},
    {"clear", &ClearMethod, 0, kMethod},
    {"load", &LoadMethod, 1, kMethod},
    {"check", &CheckMethod, 1, kMethod},
    {"forEach", &ForEachMethod, 1, kMethod},
    {"keys", &IteratorMethod<kValuesName>, 0, kMethod},
    {"values", &IteratorMethod<kValuesName>, 0, kMethod},
    {"entries", &IteratorMethod<kEntriesName>, 0, kMethod},
};

// Sets up the inheritance from EventTarget first, then adds the members. The signature is made
// from this very template, so the members accept only receivers created from it or from a template
// inheriting from it.
void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // Makes for...of over the set work, with the same callback as values. It is set directly because
  // its key is a symbol, while the method table takes string names.
  t->PrototypeTemplate()->Set(
      v8::Symbol::GetIterator(isolate),
      v8::FunctionTemplate::New(isolate, &IteratorMethod<kValuesName>, {}, signature, 0),
      v8::DontEnum);
}

v8::Local<v8::FunctionTemplate> SetTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FontFaceSet::kWrapperTypeRecord, &Install);
}

// Every read builds a new array from the event's faces, so two reads are not identical objects and
// a script that changes one array does not change the event.
void FontFacesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* event = static_cast<FontFaceSetLoadEvent*>(NativeOfWrapper(info.Holder()));
  v8::Local<v8::Array> faces = FaceArray(info.GetIsolate(), info.Holder(), event->fontfaces());
  if (!faces.IsEmpty()) info.GetReturnValue().Set(faces);
}

const MemberEntry kEventAccessors[] = {
    {"fontfaces", &FontFacesGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallEvent(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "FontFaceSetLoadEvent", EventTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kEventAccessors, std::size(kEventAccessors));
}

v8::Local<v8::FunctionTemplate> EventTemplateOf(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FontFaceSetLoadEvent::kWrapperTypeRecord,
                                       &InstallEvent);
}

}  // namespace

// The address of this record identifies the interface: the template lookup in SetTemplate uses it,
// so there has to be exactly one definition.
const WrapperTypeRecord FontFaceSet::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &SetTemplate, nullptr, nullptr, nullptr, kInterfaceName,
    kWrapperClassIdOther << 1};

const WrapperTypeRecord FontFaceSetLoadEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &EventTemplateOf,         nullptr, nullptr, nullptr,
    "FontFaceSetLoadEvent", kWrapperClassIdOther << 1};

}  // namespace engine
