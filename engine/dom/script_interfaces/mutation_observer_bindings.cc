// The script interfaces of MutationObserver (its constructor with a callback, observe, disconnect,
// takeRecords) and MutationRecord, and the script delegate that calls the callback with the
// records and the observer. Main thread.

#include <v8.h>

#include <iterator>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/observers/mutation_observer.h"
#include "engine/dom/observers/mutation_record.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

// Read-only attributes sit on the prototype and are installed in the main world and the other
// script worlds alike, so an isolated world sees the same record attributes as the page.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// The same placement for methods: on the prototype, in every kind of world.
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Calls the script callback with (records, observer), the observer as `this`, in the context
// the observer was made in. That context's execution context is the observer's: while it is
// paused the observer waits, and once it is destroyed the observer gets nothing more. What the
// callback throws is reported as the page's uncaught errors are.
class ScriptMutationCallback final : public MutationObserverDelegate {
  KILN_GC_MIXIN(ScriptMutationCallback)

 public:
  // The context that is current at construction is kept, and Deliver later enters that one,
  // whatever context is current by then. The handle is created with this object as its owner and
  // filled in the body, because Set needs the isolate.
  ScriptMutationCallback(v8::Isolate* isolate, v8::Local<v8::Function> callback)
      : state_(ScriptContextState::FromContext(isolate->GetCurrentContext())), callback_(this) {
    callback_.Set(isolate, callback);
  }
  // The callback handle must be reported here, since the garbage collector learns of script
  // references held by this object only through Trace. A further traced member would have to be
  // added to this method too.
  void Trace(GcTracer* tracer) const { callback_.Trace(tracer); }

  // Runs one delivery: checks that the context can still be used, enters it, wraps the observer
  // and the records, calls the function and reports what it throws. Each early return drops this
  // batch of records without any error.
  void Deliver(const std::vector<MutationRecord*>& records, MutationObserver& observer) override {
    // The state can be missing or unusable by the time records arrive, since delivery happens
    // later than construction. This test comes first because the isolate itself is read from the
    // state.
    if (state_.get() == nullptr || !state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    // The locals below need a scope of their own, as delivery need not start from a script call
    // that already opened one.
    v8::HandleScope scope(isolate);
    v8::Local<v8::Value> value = callback_.Get(isolate);
    // The handle is checked again although the constructor was given a function: it may be empty
    // by now, and the cast on the next line requires a function.
    if (value.IsEmpty() || !value->IsFunction()) return;
    v8::Local<v8::Function> function = value.As<v8::Function>();
    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty()) return;
    // The context is entered before anything is wrapped, so that the wrappers, the array and the
    // call all belong to the observer's own context.
    v8::Context::Scope in_context(context);
    v8::Local<v8::Value> self = WrapNative(&observer, context->Global(), isolate);
    v8::Local<v8::Value> list = NativeSequenceToScriptArray(isolate, records, context->Global());
    // An empty value means that wrapping failed. The callback is then not called at all, rather
    // than called with a missing argument.
    if (self.IsEmpty() || list.IsEmpty()) return;
    // Records come first and the observer second; the same observer value is also passed as the
    // receiver in the call below.
    v8::Local<v8::Value> arguments[] = {list, self};
    // Resolved before the callback runs, so the owner that gets the report does not depend on what
    // the callback does to its context.
    ExecutionContext* owner = ResolveScriptContextOwner(context);
    // An exception ends only this callback: the other observers are still delivered.
    v8::TryCatch try_catch(isolate);
    // The callback's result has no meaning here, but ToLocal needs somewhere to put it; its
    // success is what tells a normal return from a throw.
    v8::Local<v8::Value> ignored;
    // Three cases end here without a report: the call returned normally, it failed with nothing
    // caught, or script execution is being terminated. Termination is not an error thrown by the
    // page, so it must not reach the page's error handling.
    if (function->Call(context, self, 2, arguments).ToLocal(&ignored) || !try_catch.HasCaught() ||
        try_catch.HasTerminated()) {
      return;
    }
    ReportDocumentCallbackException(owner, isolate, try_catch);
  }
  // Gives the owner of the context kept at construction, or null once the state is unusable or its
  // context is gone. It opens its own handle scope because callers may hold none.
  ExecutionContext* GetExecutionContext() const override {
    if (state_.get() == nullptr || !state_->IsUsable()) return nullptr;
    v8::HandleScope scope(state_->isolate());
    v8::Local<v8::Context> context = state_->GetContext();
    return context.IsEmpty() ? nullptr : ResolveScriptContextOwner(context);
  }

 private:
  // Fixed at construction; both the delivery and the execution context lookup start from it.
  PlainRefPointer<ScriptContextState> state_;
  // The page's function, kept reachable through Trace.
  TracedScriptHandle callback_;
};

// The cast is unchecked. It relies on the signature given to DefineMethods, which makes V8 refuse
// a call whose receiver was not made from this interface's template, as in `observe.call({})`.
MutationObserver* HolderObserver(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MutationObserver*>(NativeOfWrapper(info.Holder()));
}

// Unchecked like HolderObserver, and resting on the signature that InstallMutationRecord passes
// for the accessors.
MutationRecord* HolderRecord(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MutationRecord*>(NativeOfWrapper(info.Holder()));
}

// Validates the call, then builds the native pair from the inside out: first the delegate around
// the function, then the observer around the delegate, and last the link to the script object.
void ConstructObserver(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "MutationObserver", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  // This check is kept apart from the type check so that `new MutationObserver()` gets a message
  // about the argument count (1 needed, 0 given) and `new MutationObserver(5)` one about the
  // argument's kind.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  if (!info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  auto* callback =
      MakeGarbageCollected<ScriptMutationCallback>(isolate, info[0].As<v8::Function>());
  MutationObserver* observer = MutationObserver::Create(callback);
  // The object V8 already allocated for `new` becomes the wrapper, so no second object is made and
  // an instance of a script subclass keeps its prototype.
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, observer, &MutationObserver::kWrapperTypeRecord, info.This()));
}

// Reads one boolean member. An undefined member leaves `out` untouched and still returns true, so
// callers can tell "not given" from an explicit false. Any other value is taken by its truthiness,
// so 0 gives false and "no" gives true. False is returned only when reading the member failed.
bool ReadBoolean(v8::Isolate* isolate, v8::Local<v8::Object> options, const char* name,
                 std::optional<bool>* out, BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadOptionsMember(isolate, options, name, &value, errors)) return false;
  if (!value->IsUndefined()) *out = value->BooleanValue(isolate);
  return true;
}

// Fills `init` from the options argument. On false the error is already recorded and `init` may be
// partly filled, so the caller must not use it.
bool ReadObserverInit(v8::Isolate* isolate, v8::Local<v8::Value> value, MutationObserverInit* init,
                      BindingErrorState& errors) {
  // No options is not an error at this point: `init` keeps its defaults, and it is left to Observe
  // to judge them.
  if (value->IsNullOrUndefined()) return true;
  if (!value->IsObject()) {
    errors.ThrowTypeError(ValueTypeMessage("MutationObserverInit").c_str());
    return false;
  }
  v8::Local<v8::Object> options = value.As<v8::Object>();
  // The members in their dictionary order.
  v8::Local<v8::Value> filter;
  // Reading a member can run a page getter, so the order of these reads is visible to script and
  // must be kept when a member is added.
  if (!ReadOptionsMember(isolate, options, "attributeFilter", &filter, errors)) return false;
  // A missing filter leaves the optional unset, while an empty array sets it to an empty list; the
  // two stay distinct for Observe.
  if (!filter->IsUndefined()) {
    BufferVector<RefString> names =
        ConvertScriptValueToSequence<StringElement>(filter, 0, isolate, errors);
    // Conversion failure shows only in the error state, so it has to be checked before the names
    // are used.
    if (errors.HadError()) return false;
    init->attribute_filter.emplace();
    for (uint32_t i = 0; i < names.size(); ++i) init->attribute_filter->push_back(names[i]);
  }
  // childList and subtree are plain booleans in `init`, so they pass through this optional and
  // fall back to false. The four members read straight into `init` stay optional there.
  std::optional<bool> flag;
  // The chain stops at the first failing read, so no later getter of the page runs after one has
  // thrown.
  if (!ReadBoolean(isolate, options, "attributeOldValue", &init->attribute_old_value, errors) ||
      !ReadBoolean(isolate, options, "attributes", &init->attributes, errors) ||
      !ReadBoolean(isolate, options, "characterData", &init->character_data, errors) ||
      !ReadBoolean(isolate, options, "characterDataOldValue", &init->character_data_old_value,
                   errors) ||
      !ReadBoolean(isolate, options, "childList", &flag, errors)) {
    return false;
  }
  init->child_list = flag.value_or(false);
  // ReadBoolean does not write on undefined, so without this reset `{childList: true}` would carry
  // its true over and turn subtree on as well.
  flag.reset();
  if (!ReadBoolean(isolate, options, "subtree", &flag, errors)) return false;
  init->subtree = flag.value_or(false);
  return true;
}

// The target is checked before the options are read, so a bad target throws without running any
// getter on the options object.
void ObserveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "MutationObserver", "observe");
  Node* target = info.Length() > 0 ? NodeOfValue(isolate, info[0]) : nullptr;
  if (target == nullptr) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "Node").c_str());
    return;
  }
  MutationObserverInit init;
  // V8 gives undefined for an argument beyond those passed, so `observe(node)` takes the path
  // without options.
  if (!ReadObserverInit(isolate, info[1], &init, errors)) return;
  // Observe receives the error state so that it can record its own refusal of a combination of
  // options.
  HolderObserver(info)->Observe(target, init, &errors);
}

void DisconnectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderObserver(info)->Disconnect();
}

// The records are taken before the script array is built. If building it fails, the return value
// stays unset and the records are not handed back to the observer.
void TakeRecordsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::vector<MutationRecord*> records = HolderObserver(info)->TakeRecords();
  v8::Local<v8::Value> list =
      NativeSequenceToScriptArray(info.GetIsolate(), records, info.Holder());
  if (!list.IsEmpty()) info.GetReturnValue().Set(list);
}

// An empty wrapper leaves the return value alone instead of storing an empty handle in it.
void ReturnNodeList(const v8::FunctionCallbackInfo<v8::Value>& info, StaticNodeList* list) {
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// A null string becomes script null and an empty one stays "", so an old value that was empty can
// be told from one that was not recorded.
void ReturnString(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), HolderRecord(info)->type()));
}
void TargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderRecord(info)->target());
}
void AddedNodesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNodeList(info, HolderRecord(info)->AddedNodeList());
}
void RemovedNodesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNodeList(info, HolderRecord(info)->RemovedNodeList());
}
void PreviousSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderRecord(info)->previous_sibling());
}
void NextSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderRecord(info)->next_sibling());
}
void AttributeNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderRecord(info)->attribute_name());
}
void AttributeNamespaceGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderRecord(info)->attribute_namespace());
}
void OldValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderRecord(info)->old_value());
}

// The number in each row is the method's script-visible `length`. For observe it is 1, as its
// options argument may be left out.
const MethodEntry kObserverMethods[] = {
    {"observe", &ObserveMethod, 1, kMethod},
    {"disconnect", &DisconnectMethod, 0, kMethod},
    {"takeRecords", &TakeRecordsMethod, 0, kMethod},
};

// Each row supplies a getter and leaves the remaining callback slots null, since records are
// read-only to script.
const MemberEntry kRecordAccessors[] = {
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"target", &TargetGetter, nullptr, nullptr, nullptr, kReader},
    {"addedNodes", &AddedNodesGetter, nullptr, nullptr, nullptr, kReader},
    {"removedNodes", &RemovedNodesGetter, nullptr, nullptr, nullptr, kReader},
    {"previousSibling", &PreviousSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"nextSibling", &NextSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"attributeName", &AttributeNameGetter, nullptr, nullptr, nullptr, kReader},
    {"attributeNamespace", &AttributeNamespaceGetter, nullptr, nullptr, nullptr, kReader},
    {"oldValue", &OldValueGetter, nullptr, nullptr, nullptr, kReader},
};

// Builds the constructor template for one world. The signature is made from the same template that
// creates the instances, which is what entitles HolderObserver to cast.
void InstallMutationObserver(v8::Isolate* isolate, const ScriptWorld& world,
                             v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "MutationObserver", {}, 2);
  // This makes the interface constructible from script; the length of 1 on the next line matches
  // the single required callback.
  t->SetCallHandler(&ConstructObserver);
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kObserverMethods, std::size(kObserverMethods));
}

// No call handler is set here, unlike for the observer: script meets records through the arrays
// that the observer hands out.
void InstallMutationRecord(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "MutationRecord", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRecordAccessors, std::size(kRecordAccessors));
}

// Looked up by wrapper record and world, with the installer passed along for the case where that
// world has no template yet.
v8::Local<v8::FunctionTemplate> MutationObserverTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MutationObserver::kWrapperTypeRecord,
                                       &InstallMutationObserver);
}

v8::Local<v8::FunctionTemplate> MutationRecordTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MutationRecord::kWrapperTypeRecord,
                                       &InstallMutationRecord);
}

}  // namespace

// A namespace-scope const has internal linkage by default; this prior extern declaration lets
// other translation units refer to the binding.
extern const WrapperTypeRecordBinding kMutationObserverRecordBinding;
// Ties the observer's wrapper record to its template function when static objects are constructed.
const WrapperTypeRecordBinding kMutationObserverRecordBinding(MutationObserver::kWrapperTypeRecord, &MutationObserverTemplate);

// Declared extern for the same linkage reason as the observer's binding above.
extern const WrapperTypeRecordBinding kMutationRecordRecordBinding;
const WrapperTypeRecordBinding kMutationRecordRecordBinding(MutationRecord::kWrapperTypeRecord, &MutationRecordTemplate);

}  // namespace engine
