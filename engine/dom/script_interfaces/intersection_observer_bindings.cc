// The script interfaces of IntersectionObserver (its constructor with a callback and an options
// dictionary of root, rootMargin and threshold; observe, unobserve, disconnect, takeRecords; the
// root, rootMargin and thresholds it was made with) and IntersectionObserverEntry, and the script
// callback that calls the author's function with the entries and the observer. Main thread.

#include <v8.h>

#include <iterator>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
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
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/intersection_observer.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Two script interfaces, the observer and its entries, are joined here to their native classes,
// along with the bridge that carries notifications back to the page. Construction checks the
// arguments, reads the options, wraps the page's function in a ScriptIntersectionCallback and
// gives it to the native observer. When entries are ready, Deliver on that holder converts them
// and calls the function in the context it was made in. The remaining callbacks forward to the
// native object behind the holder, and tables with one installer per interface put them on the
// templates.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterface[] = "IntersectionObserver";

// Calls the script callback with (entries, observer), the observer as `this`, in the context the
// observer was made in; nothing once that context is gone. What the callback throws is reported
// as the page's uncaught errors are.
class ScriptIntersectionCallback final : public IntersectionObserverCallbackHolder {
  KILN_GC_MIXIN(ScriptIntersectionCallback)

 public:
  // The context current at construction is remembered, and it decides later where the callback
  // runs and whose errors are reported. Create this only while the author's context is entered.
  ScriptIntersectionCallback(v8::Isolate* isolate, v8::Local<v8::Function> callback)
      : state_(ScriptContextState::FromContext(isolate->GetCurrentContext())), callback_(this) {
    callback_.Set(isolate, callback);
  }
  // The function is held through a traced handle, so the garbage collector learns of it only here.
  // Without this call it could be collected while the observer still needs it.
  void Trace(GcTracer* tracer) const { callback_.Trace(tracer); }

  // Returns null as soon as one link is gone: the context state, the V8 context, its owner, or an
  // owner already destroyed. Callers must expect null after the page goes away.
  ExecutionContext* GetExecutionContext() const override {
    if (state_.get() == nullptr || !state_->IsUsable()) return nullptr;
    // The call may come from native code with no handle scope open, and the local context handle
    // below needs one.
    v8::HandleScope scope(state_->isolate());
    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty()) return nullptr;
    ExecutionContext* owner = ResolveScriptContextOwner(context);
    return owner != nullptr && !owner->IsContextDestroyed() ? owner : nullptr;
  }

  // Works in a fixed order: check that the context is alive, enter it, build the arguments, call,
  // then report. A failure before the call drops the delivery without telling the page.
  void Deliver(const GcHeapVector<IntersectionObserverEntry*>& entries,
               IntersectionObserver& observer) override {
    if (state_.get() == nullptr || !state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Value> value = callback_.Get(isolate);
    if (value.IsEmpty() || !value->IsFunction()) return;
    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty()) return;
    // Wrappers and the array must be created inside the author's context, so it is entered before
    // the conversions below.
    v8::Context::Scope in_context(context);
    ExecutionContext* owner = ResolveScriptContextOwner(context);
    if (owner == nullptr || owner->IsContextDestroyed()) return;
    std::vector<IntersectionObserverEntry*> list_entries(entries.begin(), entries.end());
    // The observer's wrapper serves twice, as the receiver and as the second argument.
    v8::Local<v8::Value> self = WrapNative(&observer, context->Global(), isolate);
    v8::Local<v8::Value> list =
        NativeSequenceToScriptArray(isolate, list_entries, context->Global());
    if (self.IsEmpty() || list.IsEmpty()) return;
    v8::Local<v8::Value> arguments[] = {list, self};
    // Opened only around the call, so what is reported below comes from the page's function and
    // not from the conversions above.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> ignored;
    // There is nothing to report when the call returned a value, when no exception was caught, or
    // when execution was terminated, which is not an error of the page. If the function throws an
    // Error, all three tests fail and the exception goes to the report below.
    if (value.As<v8::Function>()->Call(context, self, 2, arguments).ToLocal(&ignored) ||
        !try_catch.HasCaught() || try_catch.HasTerminated()) {
      return;
    }
    ReportDocumentCallbackException(owner, isolate, try_catch);
  }

 private:
  // Counted reference to the context's state. The state can outlive a usable context, which is why
  // both methods test IsUsable() first.
  PlainRefPointer<ScriptContextState> state_;
  TracedScriptHandle callback_;
};

// T must be the native class of the interface the callback is installed on, since the cast cannot
// check it. The observer's callbacks use IntersectionObserver, the entry getters
// IntersectionObserverEntry.
template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

// The threshold member: one number or a sequence of numbers (undefined: [0]).
bool ReadThresholds(v8::Isolate* isolate, v8::Local<v8::Value> value, std::vector<double>* out,
                    BindingErrorState& errors) {
  // A threshold that is missing from the dictionary arrives here as undefined too, and gives [0].
  if (value->IsUndefined()) {
    out->push_back(0);
    return true;
  }
  // Primitives are taken as a single number, so 0.5 gives [0.5]. The string "0.5" also comes this
  // way and is not read as a list of characters.
  if (!value->IsObject()) {
    double number = ToNumberFast(isolate, value, errors);
    if (errors.HadError()) return false;
    out->push_back(number);
    return true;
  }
  uint32_t length = 0;
  // A false result without an error means the object has no usable length, so the TypeError is
  // raised here. If reading the length already failed, that first error is kept.
  if (!GetArrayLikeLength(isolate, value, &length, errors) || errors.HadError()) {
    if (!errors.HadError()) errors.ThrowTypeError("The threshold is not a number or a sequence.");
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> list = value.As<v8::Object>();
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> item;
    // An element getter may throw. The exception is then pending in V8 and not recorded in errors,
    // so callers have to test the returned bool and not only HadError().
    if (!list->Get(context, i).ToLocal(&item)) return false;
    double number = ToNumberFast(isolate, item, errors);
    if (errors.HadError()) return false;
    // Values are collected unchecked and in the order given; ParseThresholds sees them afterwards
    // and may still reject them.
    out->push_back(number);
  }
  return true;
}

// Checks run from the cheapest to those that can run page code: argument count, callback type,
// owning document, type of the options, then the members. The first failure ends construction, and
// the native observer is created only after everything has passed.
void ConstructObserver(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  if (!info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  // Worker and other non-document contexts are refused here, before the options are touched.
  ExecutionContext* owner = ResolveScriptContextOwner(isolate->GetCurrentContext());
  if (owner == nullptr || !owner->IsDocument()) {
    errors.ThrowTypeError("Intersection observers need a document.");
    return;
  }
  Element* root = nullptr;
  RefString margin_text;
  std::vector<double> threshold_values;
  v8::Local<v8::Value> options =
      info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>();
  // Undefined and null both mean no options, while a primitive such as 5 is a TypeError naming
  // argument 2.
  if (!options->IsUndefined() && !options->IsNull() && !options->IsObject()) {
    errors.ThrowTypeError(ArgumentKindMessage(2, "an object").c_str());
    return;
  }
  if (options->IsObject()) {
    v8::Local<v8::Object> dictionary = options.As<v8::Object>();
    v8::Local<v8::Value> value;
    // Members are read in the dictionary's order: root, rootMargin, threshold.
    if (!ReadOptionsMember(isolate, dictionary, "root", &value, errors)) return;
    // A null root is treated like an absent one and leaves root as nullptr. Any other value must
    // be an element.
    if (!value->IsUndefined() && !value->IsNull()) {
      root = ElementOfValue(isolate, value);
      if (root == nullptr) {
        errors.ThrowTypeError(ValueTypeMessage("Element").c_str());
        return;
      }
    }
    if (!ReadOptionsMember(isolate, dictionary, "rootMargin", &value, errors)) return;
    // When the member is absent, margin_text stays empty and is still handed to ParseRootMargin
    // below.
    if (!value->IsUndefined()) {
      margin_text = ConvertToRefString(isolate, value, errors);
      if (errors.HadError()) return;
    }
    if (!ReadOptionsMember(isolate, dictionary, "threshold", &value, errors)) return;
    if (!ReadThresholds(isolate, value, &threshold_values, errors)) return;
    // An empty sequence watches the first pixel, as the default does.
    if (threshold_values.empty()) threshold_values.push_back(0);
  } else {
    // Without options the result is the same [0] that an undefined threshold or an empty sequence
    // gives, so the thresholds are never empty when parsed.
    threshold_values.push_back(0);
  }
  // Should parsing fail below, nothing refers to this holder any more and the garbage collector
  // reclaims it.
  auto* callback =
      MakeGarbageCollected<ScriptIntersectionCallback>(isolate, info[0].As<v8::Function>());
  std::vector<Length> margin;
  IntersectionObserver::ParseRootMargin(margin_text, &margin, errors);
  if (errors.HadError()) return;
  std::vector<float> thresholds;
  IntersectionObserver::ParseThresholds(threshold_values, &thresholds, errors);
  if (errors.HadError()) return;
  // The observer takes the parsed margin and float thresholds, not the page's original values, and
  // the root, rootMargin and thresholds getters read from it.
  IntersectionObserver* observer =
      IntersectionObserver::Construct(callback, root, margin, thresholds);
  // info.This() is the object V8 created for the new expression. Attaching the native to it keeps
  // the prototype of a script subclass.
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, observer, &IntersectionObserver::kWrapperTypeRecord, info.This()));
}

// ElementArgument is given the interface and method names along with the call. When it yields no
// element, the observer is not touched.
void ObserveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Element* target = ElementArgument(info, kInterface, "observe")) {
    Holder<IntersectionObserver>(info)->Observe(target);
  }
}

void UnobserveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Element* target = ElementArgument(info, kInterface, "unobserve")) {
    Holder<IntersectionObserver>(info)->Unobserve(target);
  }
}

void DisconnectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Holder<IntersectionObserver>(info)->Disconnect();
}

void RootGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<IntersectionObserver>(info)->root());
}

void RootMarginGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString text = Holder<IntersectionObserver>(info)->RootMarginText();
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// Thresholds are stored as float and widened to double for script, so a stored 0.1 reads back as
// 0.10000000149011612. Page code should not compare them for exact equality with the literals it
// passed.
void ThresholdsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const std::vector<float>& thresholds = Holder<IntersectionObserver>(info)->thresholds();
  v8::Local<v8::Value> list = NativeSequenceToScriptArray(
      info.GetIsolate(), std::vector<double>(thresholds.begin(), thresholds.end()), info.Holder());
  if (!list.IsEmpty()) info.GetReturnValue().Set(list);
}

// The entry getters only read from the native entry. Numbers and the flag are set directly, while
// the target and the rectangles go through their wrappers.
void TimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<IntersectionObserverEntry>(info)->time());
}
void RatioGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<IntersectionObserverEntry>(info)->intersection_ratio());
}
void IsIntersectingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<IntersectionObserverEntry>(info)->is_intersecting());
}
void TargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<IntersectionObserverEntry>(info)->target());
}
void BoundingClientRectGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<IntersectionObserverEntry>(info)->bounding_client_rect());
}
void RootBoundsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<IntersectionObserverEntry>(info)->root_bounds());
}
void IntersectionRectGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<IntersectionObserverEntry>(info)->intersection_rect());
}

const MethodEntry kObserverMethods[] = {
    {"observe", &ObserveMethod, 1, kMethod},
    {"unobserve", &UnobserveMethod, 1, kMethod},
    {"disconnect", &DisconnectMethod, 0, kMethod},
};

const MemberEntry kObserverAccessors[] = {
    {"root", &RootGetter, nullptr, nullptr, nullptr, kReader},
    {"rootMargin", &RootMarginGetter, nullptr, nullptr, nullptr, kReader},
    {"thresholds", &ThresholdsGetter, nullptr, nullptr, nullptr, kReader},
};

// The entry interface has attributes only, so its installer defines no methods.
const MemberEntry kEntryAccessors[] = {
    {"time", &TimeGetter, nullptr, nullptr, nullptr, kReader},
    {"rootBounds", &RootBoundsGetter, nullptr, nullptr, nullptr, kReader},
    {"boundingClientRect", &BoundingClientRectGetter, nullptr, nullptr, nullptr, kReader},
    {"intersectionRect", &IntersectionRectGetter, nullptr, nullptr, nullptr, kReader},
    {"isIntersecting", &IsIntersectingGetter, nullptr, nullptr, nullptr, kReader},
    {"intersectionRatio", &RatioGetter, nullptr, nullptr, nullptr, kReader},
    {"target", &TargetGetter, nullptr, nullptr, nullptr, kReader},
};

// All members must be defined here, because V8 does not allow a template to change once it has
// been instantiated.
void InstallIntersectionObserver(v8::Isolate* isolate, const ScriptWorld& world,
                                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  t->SetCallHandler(&ConstructObserver);
  // Only the callback is required, so the constructor's length in script is 1 although it also
  // reads a second argument.
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kObserverMethods, std::size(kObserverMethods));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kObserverAccessors, std::size(kObserverAccessors));
}

// Sets no call handler, unlike the observer's installer: entries are made by the engine and reach
// script through Deliver.
void InstallIntersectionObserverEntry(v8::Isolate* isolate, const ScriptWorld& world,
                                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "IntersectionObserverEntry", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kEntryAccessors, std::size(kEntryAccessors));
}

// The record and the world identify the template to find, and the installer is passed along for
// the case where it has to be created.
v8::Local<v8::FunctionTemplate> IntersectionObserverTemplate(v8::Isolate* isolate,
                                                             const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &IntersectionObserver::kWrapperTypeRecord,
                                       &InstallIntersectionObserver);
}

v8::Local<v8::FunctionTemplate> IntersectionObserverEntryTemplate(v8::Isolate* isolate,
                                                                  const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world,
                                       &IntersectionObserverEntry::kWrapperTypeRecord,
                                       &InstallIntersectionObserverEntry);
}

}  // namespace

// The extern declarations here and below give these constants external linkage, which a
// namespace-scope const would otherwise lack. Each binding pairs a record with its own template
// function, so the pairs must not be crossed.
extern const WrapperTypeRecordBinding kIntersectionObserverRecordBinding;
const WrapperTypeRecordBinding kIntersectionObserverRecordBinding(IntersectionObserver::kWrapperTypeRecord, &IntersectionObserverTemplate);

extern const WrapperTypeRecordBinding kIntersectionObserverEntryRecordBinding;
const WrapperTypeRecordBinding kIntersectionObserverEntryRecordBinding(IntersectionObserverEntry::kWrapperTypeRecord, &IntersectionObserverEntryTemplate);

}  // namespace engine
