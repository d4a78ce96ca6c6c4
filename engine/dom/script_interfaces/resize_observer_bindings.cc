// The script interfaces of ResizeObserver (its constructor with a callback, observe, unobserve,
// disconnect), ResizeObserverEntry (target, contentRect) and DOMRectReadOnly (x, y, width,
// height and the four edges), and the script callback that calls the author's function with the
// entries and the observer. Main thread.

#include <v8.h>

#include <iterator>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/resize_observer.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
// Serves as the interface's name and as the name in error messages, so the two cannot drift apart.
constexpr char kInterface[] = "ResizeObserver";

// Calls the script callback with (entries, observer), the observer as `this`, in the context the
// observer was made in; nothing once that context is gone. What the callback throws is reported
// as the page's uncaught errors are, and the other observers are still delivered.
class ScriptResizeObserverCallback final : public ResizeObserverCallback {
  KILN_GC_MIXIN(ScriptResizeObserverCallback)

 public:
  // Takes the context that is current while the ResizeObserver constructor runs; Invoke enters
  // that same context later, whatever is current then. The handle is given this object as its
  // owner first and the function in the body.
  ScriptResizeObserverCallback(v8::Isolate* isolate, v8::Local<v8::Function> callback)
      : state_(ScriptContextState::FromContext(isolate->GetCurrentContext())), callback_(this) {
    callback_.Set(isolate, callback);
  }
  // Must visit callback_, since the function is held through a traced handle. state_ is held by a
  // plain reference pointer and is not visited.
  void Trace(GcTracer* tracer) const { callback_.Trace(tracer); }

  void Invoke(const GcHeapVector<ResizeObserverEntry*>& entries,
              ResizeObserver& observer) override {
    if (state_.get() == nullptr || !state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    // Opened before the first local handle is made, so that the handles of this delivery are
    // released when it ends.
    v8::HandleScope scope(isolate);
    v8::Local<v8::Value> value = callback_.Get(isolate);
    if (value.IsEmpty() || !value->IsFunction()) return;
    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty()) return;
    v8::Context::Scope in_context(context);
    // The context being there is not enough: its owner may be destroyed already, and then no
    // script may run for it.
    ExecutionContext* owner = ResolveScriptContextOwner(context);
    if (owner == nullptr || owner->IsContextDestroyed()) return;
    // The array conversion below is given a std::vector, so the pointers are copied over in their
    // order. `entries` is const, and the cast is there to call At on it.
    std::vector<ResizeObserverEntry*> list_entries;
    for (uint32_t i = 0; i < entries.size(); ++i) {
      list_entries.push_back(const_cast<GcHeapVector<ResizeObserverEntry*>&>(entries).At(i));
    }
    v8::Local<v8::Value> self = WrapNative(&observer, context->Global(), isolate);
    v8::Local<v8::Value> list =
        NativeSequenceToScriptArray(isolate, list_entries, context->Global());
    // Both arguments are made before the TryCatch is opened, so a failure in making them ends the
    // delivery and is not reported as an exception of the callback.
    if (self.IsEmpty() || list.IsEmpty()) return;
    v8::Local<v8::Value> arguments[] = {list, self};
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> ignored;
    // Returns when the callback ended normally, when nothing was caught, and when script was
    // terminated, since a termination is not an error of the page. What remains is an exception
    // the callback threw, and it is reported.
    if (value.As<v8::Function>()->Call(context, self, 2, arguments).ToLocal(&ignored) ||
        !try_catch.HasCaught() || try_catch.HasTerminated()) {
      return;
    }
    ReportDocumentCallbackException(owner, isolate, try_catch);
  }

 private:
  // May be null, which is why Invoke tests it before use.
  PlainRefPointer<ScriptContextState> state_;
  TracedScriptHandle callback_;
};

// The native object behind the receiver, cast without a test. T must be the class whose template
// the calling member is installed on; the signature passed along at installation keeps other
// receivers out.
template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

void ConstructObserver(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    // Fewer than one argument means none, so the given count is written as 0.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // Tested now so that null or a plain object fails in the constructor, where the page can see the
  // error, and not silently when Invoke finds no function.
  if (!info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  ExecutionContext* owner = ResolveScriptContextOwner(isolate->GetCurrentContext());
  // IsDocument must hold before the cast to Document below, because a script context may have
  // another kind of owner.
  if (owner == nullptr || !owner->IsDocument()) {
    errors.ThrowTypeError("Resize observers need a document.");
    return;
  }
  // The callback is made first because the observer takes it on creation. Its constructor reads
  // the current context, so this must run while the page's call is still in progress.
  auto* callback =
      MakeGarbageCollected<ScriptResizeObserverCallback>(isolate, info[0].As<v8::Function>());
  ResizeObserver* observer = ResizeObserver::Create(callback, static_cast<Document*>(owner));
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, observer, &ResizeObserver::kWrapperTypeRecord, info.This()));
}

// ElementArgument has already thrown when it gives null, so the observer is touched only with a
// real element; unobserve works the same way.
void ObserveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Element* target = ElementArgument(info, kInterface, "observe")) {
    Holder<ResizeObserver>(info)->Observe(target);
  }
}

void UnobserveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Element* target = ElementArgument(info, kInterface, "unobserve")) {
    Holder<ResizeObserver>(info)->Unobserve(target);
  }
}

void DisconnectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Holder<ResizeObserver>(info)->Disconnect();
}

void TargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<ResizeObserverEntry>(info)->target());
}
void ContentRectGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<ResizeObserverEntry>(info)->content_rect());
}

// The reader is a template argument, so each attribute gets its own plain function that the table
// can point to, and none has to look up at run time which attribute was asked for.
template <double (DomRectReadOnly::*kRead)() const>
void RectGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((Holder<DomRectReadOnly>(info)->*kRead)());
}

const MethodEntry kObserverMethods[] = {
    {"observe", &ObserveMethod, 1, kMethod},
    {"unobserve", &UnobserveMethod, 1, kMethod},
    {"disconnect", &DisconnectMethod, 0, kMethod},
};

const MemberEntry kEntryAccessors[] = {
    {"target", &TargetGetter, nullptr, nullptr, nullptr, kReader},
    {"contentRect", &ContentRectGetter, nullptr, nullptr, nullptr, kReader},
};

const MemberEntry kRectAccessors[] = {
    {"x", &RectGetter<&DomRectReadOnly::x>, nullptr, nullptr, nullptr, kReader},
    {"y", &RectGetter<&DomRectReadOnly::y>, nullptr, nullptr, nullptr, kReader},
    {"width", &RectGetter<&DomRectReadOnly::width>, nullptr, nullptr, nullptr, kReader},
    {"height", &RectGetter<&DomRectReadOnly::height>, nullptr, nullptr, nullptr, kReader},
    {"top", &RectGetter<&DomRectReadOnly::top>, nullptr, nullptr, nullptr, kReader},
    {"right", &RectGetter<&DomRectReadOnly::right>, nullptr, nullptr, nullptr, kReader},
    {"bottom", &RectGetter<&DomRectReadOnly::bottom>, nullptr, nullptr, nullptr, kReader},
    {"left", &RectGetter<&DomRectReadOnly::left>, nullptr, nullptr, nullptr, kReader},
};

// Length 1 states the one required argument, the callback, which ConstructObserver enforces.
void InstallResizeObserver(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  t->SetCallHandler(&ConstructObserver);
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kObserverMethods, std::size(kObserverMethods));
}

// Entries have attributes and no methods. Script receives them in the array that Invoke passes to
// the callback.
void InstallResizeObserverEntry(v8::Isolate* isolate, const ScriptWorld& world,
                                v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "ResizeObserverEntry", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kEntryAccessors, std::size(kEntryAccessors));
}

// JSON.stringify calls toJSON by itself, so a rectangle can be serialised although its attributes
// sit on the prototype. If no object could be built, the return value stays unset.
void RectToJson(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* rect = static_cast<DomRectReadOnly*>(NativeOfWrapper(info.Holder()));
  v8::Local<v8::Object> json = rect->ToJson(info.GetIsolate());
  if (!json.IsEmpty()) info.GetReturnValue().Set(json);
}

const MethodEntry kRectMethods[] = {{"toJSON", &RectToJson, 0, kMethod}};

void InstallDomRectReadOnly(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "DOMRectReadOnly", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRectAccessors, std::size(kRectAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kRectMethods, std::size(kRectMethods));
}

// This getter and the two after it differ only in the record they look up and the installer they
// pass. The record and installer must belong to the same class, since Holder casts on the strength
// of that pairing.
v8::Local<v8::FunctionTemplate> ResizeObserverTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ResizeObserver::kWrapperTypeRecord,
                                       &InstallResizeObserver);
}

v8::Local<v8::FunctionTemplate> ResizeObserverEntryTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ResizeObserverEntry::kWrapperTypeRecord,
                                       &InstallResizeObserverEntry);
}

v8::Local<v8::FunctionTemplate> DomRectReadOnlyTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DomRectReadOnly::kWrapperTypeRecord,
                                       &InstallDomRectReadOnly);
}

}  // namespace

// A const at namespace scope has internal linkage by default; declaring it extern first gives it
// external linkage. The object then pairs the class's record with its template getter, as do the
// two pairs below.
extern const WrapperTypeRecordBinding kResizeObserverRecordBinding;
const WrapperTypeRecordBinding kResizeObserverRecordBinding(ResizeObserver::kWrapperTypeRecord, &ResizeObserverTemplate);

extern const WrapperTypeRecordBinding kResizeObserverEntryRecordBinding;
const WrapperTypeRecordBinding kResizeObserverEntryRecordBinding(ResizeObserverEntry::kWrapperTypeRecord, &ResizeObserverEntryTemplate);

// The geometry class has its template here as well, and the rectangle returned by Range's
// getBoundingClientRect relies on it.
extern const WrapperTypeRecordBinding kDomRectReadOnlyRecordBinding;
const WrapperTypeRecordBinding kDomRectReadOnlyRecordBinding(DomRectReadOnly::kWrapperTypeRecord, &DomRectReadOnlyTemplate);

}  // namespace engine
