/*
 * Builds the functions that a console command line offers and defines them on the command-line
 * object of a script context: listing event listeners, watching events and querying the document.
 * The base host installs the listener functions; the main-thread host runs that installation first
 * and then adds the queries. State reaches the callbacks through their data value: the host in an
 * External for listing, the context's monitoring function for watching and unwatching. Results
 * that are objects or arrays are filled by defining own properties, with page script kept from
 * running. Arguments that name no usable target or root end a callback early, so the script sees
 * undefined, while query errors collect in a BindingErrorState.
 */
#include "engine/inspector/console_command_line_functions.h"

#include <string.h>

#include <vector>

#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/css/rules/compiled_selector_cache.h"
#include "engine/dom/collections/sibling_position_cache.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/path_query/path_snapshot.h"
#include "engine/dom/path_query/xpath_result.h"
#include "engine/html/window_object.h"
#include "engine/inspector/event_listener_listing.h"
#include "engine/inspector/main_thread_script_debugger_host.h"
#include "engine/inspector/script_debugger_host.h"

namespace engine {
namespace {

// Each description becomes the data of an extra toString function, which returns it unchanged.
constexpr char kListEventListenersDescription[] =
    "listEventListeners(target): the target's event listeners, one array per event type";
constexpr char kWatchEventsDescription[] =
    "watchEvents(target, types): prints the target's events of the given types (a type, a list "
    "of types or a group name; all groups when left out) to the console";
constexpr char kUnwatchEventsDescription[] =
    "unwatchEvents(target, types): stops printing the target's events of the given types";
constexpr char kQueryFirstDescription[] =
    "queryFirst(selector, root): the first element below root (the document when left out) that "
    "matches the selector";
constexpr char kQueryAllDescription[] =
    "queryAll(selector, root): the elements below root (the document when left out) that match "
    "the selector, in document order";
constexpr char kQueryPathDescription[] =
    "queryPath(expression, root): the value of the path expression for root (the document when "
    "left out): a number, a text, a boolean or an array of nodes";

// The standard text-conversion method of script objects.
constexpr char kToStringName[] = "toString";
// The keys of a listed listener.
constexpr char kListenerKey[] = "listener";
constexpr char kUseCaptureKey[] = "useCapture";
constexpr char kPassiveKey[] = "passive";
constexpr char kOnceKey[] = "once";
constexpr char kTypeKey[] = "type";
// Where a context keeps its monitoring function.
constexpr char kMonitoringFunctionKey[] = "console.monitoringFunction";

// The default list: the five group names, then single types (nine of the control group's types
// among them).
constexpr const char* kDefaultMonitoredTypes[] = {kMouseEventGroup,
                                                  kKeyEventGroup,
                                                  kTouchEventGroup,
                                                  kPointerEventGroup,
                                                  kControlEventGroup,
                                                  "load",
                                                  "unload",
                                                  "abort",
                                                  "error",
                                                  "select",
                                                  "change",
                                                  "submit",
                                                  "reset",
                                                  "focus",
                                                  "blur",
                                                  "resize",
                                                  "scroll",
                                                  "search",
                                                  "devicemotion",
                                                  "deviceorientation",
                                                  "hashchange"};
// Five group names and sixteen single types. Expanded, they give 39 + 16 = 55 entries but only 46
// distinct types, because every control type except zoom is also listed singly. The repeats do no
// harm, since watching a type twice has the effect of watching it once.
static_assert(sizeof(kDefaultMonitoredTypes) / sizeof(kDefaultMonitoredTypes[0]) == 21);

constexpr const char* kMouseTypes[] = {"click",      "dblclick", "mousedown",  "mouseup",
                                       "mouseover",  "mouseout", "mousemove",  "mouseenter",
                                       "mouseleave", "wheel",    "contextmenu"};
constexpr const char* kKeyTypes[] = {"keydown", "keyup", "keypress", "input"};
constexpr const char* kTouchTypes[] = {"touchstart", "touchmove", "touchend", "touchcancel"};
constexpr const char* kPointerTypes[] = {
    "pointerover", "pointerout",  "pointerenter",  "pointerleave",      "pointerdown",
    "pointerup",   "pointermove", "pointercancel", "gotpointercapture", "lostpointercapture"};
constexpr const char* kControlTypes[] = {"resize", "scroll", "zoom",   "focus", "blur",
                                         "select", "change", "submit", "reset", "search"};

// A group name with the types it stands for. The type array has no end marker, so it can be walked
// only together with its count.
struct EventTypeGroup {
  const char* name;
  const char* const* types;
  size_t count;
};

// Takes the array by reference so that N is deduced from it and the count follows when a type is
// added or removed: kKeyTypes, for one, gives 4.
template <size_t N>
constexpr EventTypeGroup Group(const char* name, const char* const (&types)[N]) {
  return EventTypeGroup{name, types, N};
}

// Names are matched against this table by exact, case-sensitive equality, and a name that is not
// in it counts as a single event type. A new group needs an entry here before its name expands.
const EventTypeGroup kEventTypeGroups[] = {
    Group(kMouseEventGroup, kMouseTypes), Group(kKeyEventGroup, kKeyTypes),
    Group(kTouchEventGroup, kTouchTypes), Group(kPointerEventGroup, kPointerTypes),
    Group(kControlEventGroup, kControlTypes)};

// ToLocalChecked ends the process if the string can't be made, so this overload suits the short
// fixed names and descriptions of this code, not text of arbitrary length.
v8::Local<v8::String> ScriptText(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text, v8::NewStringType::kInternalized).ToLocalChecked();
}

// A null string has no characters to hand over and becomes the empty script string, so callers may
// pass one without checking.
v8::Local<v8::String> ScriptText(v8::Isolate* isolate, const RefString& text) {
  if (text.IsNull()) return v8::String::Empty(isolate);
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(text));
}

// Casts rather than converts: the value must already be a script string. The callers test IsString
// first, which also means that no page-defined toString runs here.
RefString NativeText(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return ScriptStringToNativeString(isolate, value.As<v8::String>(), kCopyString);
}

RefString TextOf(const char* text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text, strlen(text));
  return result;
}

// Gives null when the data is not an External, and callers must allow for that. The External
// carries a bare pointer and does not keep the host alive, so the host has to outlive the
// functions that were given it.
ScriptDebuggerHost* HostOf(v8::Local<v8::Value> data) {
  if (data.IsEmpty() || !data->IsExternal()) return nullptr;
  return static_cast<ScriptDebuggerHost*>(data.As<v8::External>()->Value());
}

// The monitoring function of `context`: the one made by an earlier installation, else a new one
// kept on the context's global under a private key. Empty when the script does not give one.
v8::Local<v8::Value> MonitoringFunction(v8::Local<v8::Context> context) {
  // Keeping one function per context is what lets unwatching work across installations:
  // SetEventMonitoring looks up its listener by this function, so a fresh function on each
  // installation would not find the listener registered through an earlier one.
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, ScriptText(isolate, kMonitoringFunctionKey));
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> kept;
  // A global that outlived its context (a window after navigation) keeps the old context's.
  v8::Local<v8::Context> made_in;
  // A key that was never set reads as undefined, so IsFunction has to be tested before the cast to
  // an object.
  if (global->GetPrivate(context, key).ToLocal(&kept) && kept->IsFunction() &&
      kept.As<v8::Object>()->GetCreationContext().ToLocal(&made_in) && made_in == context) {
    return kept;
  }
  // Holds back an exception from compiling or running the script, so a failure shows only as an
  // empty result and the installation goes on without the watch functions.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> made;
  if (!CompileAndRunInternalScript(isolate, kMonitoringScript, "", 0, 0).ToLocal(&made) ||
      !made->IsFunction()) {
    return v8::Local<v8::Value>();
  }
  (void)global->SetPrivate(context, key, made);
  // Returned even when it could not be stored; the next installation then makes another one.
  return made;
}

// A node to query below: the root when it can hold children, else null.
ParentNode* QueryContainer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Missing, non-text and empty expressions are all turned away here, before any root is looked
  // up. The three query functions answer a null container by returning undefined, without an
  // error.
  if (info.Length() < 1 || !info[0]->IsString()) return nullptr;
  if (info[0].As<v8::String>()->Length() == 0) return nullptr;
  Node* root = QueryRootNode(info);
  // The check is what makes the cast below valid. A text node passed as root is a node but no
  // container, so it gives null and does not fall back to the document.
  if (root == nullptr || !root->IsContainerNode()) return nullptr;
  return static_cast<ParentNode*>(root);
}

// A document node stands for itself; other nodes are asked for theirs. The result may be null,
// which the caller tests.
Document* DocumentOf(Node* node) {
  return node->IsDocumentNode() ? static_cast<Document*>(node) : node->document();
}

// Wraps for the context that is current in the isolate, so it has to be called while the
// callback's context is entered.
v8::Local<v8::Value> WrapperOf(v8::Isolate* isolate, Node* node) {
  return WrapNative(node, isolate->GetCurrentContext()->Global(), isolate);
}

}  // namespace

// Creates the function first, then its toString, and defines it on the object last, so the object
// never holds a half-prepared function. The data value is handed to the callback on each call.
// With ConstructorBehavior::kThrow, calling the function with new throws.
void InstallConsoleFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                            const char* name, v8::FunctionCallback callback,
                            v8::Local<v8::Value> data, const char* description) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> name_text = ScriptText(isolate, name);
  v8::Local<v8::Function> function;
  if (!v8::Function::New(context, callback, data, 0, v8::ConstructorBehavior::kThrow)
           .ToLocal(&function)) {
    // Leaves out this one function; the caller is not told and goes on to install the others.
    return;
  }
  function->SetName(name_text);
  // Defined on the function itself, it hides the toString inherited from Function.prototype, so
  // converting queryFirst to text yields its description instead of source text. If it can't be
  // created, the function is still installed with the inherited one.
  v8::Local<v8::Function> to_string;
  if (v8::Function::New(context, ReturnDataValue, ScriptText(isolate, description), 0,
                        v8::ConstructorBehavior::kThrow)
          .ToLocal(&to_string)) {
    (void)SetPropertyWithoutSideEffects(context, function, ScriptText(isolate, kToStringName),
                                        to_string);
  }
  (void)SetPropertyWithoutSideEffects(context, object, name_text, function);
}

void ReturnDataValue(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(info.Data());
}

// CreateDataProperty defines an own property and so bypasses setters on the prototype chain, which
// a plain Set could run. Should the definition still need script, as with a proxy, the scope makes
// it throw and the TryCatch swallows that. Callers see Nothing on an exception and Just(false) on
// a refusal, so FromMaybe(false) covers both.
v8::Maybe<bool> SetPropertyWithoutSideEffects(v8::Local<v8::Context> context,
                                              v8::Local<v8::Object> object, v8::Local<v8::Name> key,
                                              v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Isolate::DisallowJavascriptExecutionScope forbid(
      isolate, v8::Isolate::DisallowJavascriptExecutionScope::THROW_ON_FAILURE);
  return object->CreateDataProperty(context, key, value);
}

// The same guarantees for an array slot. Defining a slot at or past the end of an array raises its
// length to index + 1.
v8::Maybe<bool> SetIndexedPropertyWithoutSideEffects(v8::Local<v8::Context> context,
                                                     v8::Local<v8::Object> object, uint32_t index,
                                                     v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Isolate::DisallowJavascriptExecutionScope forbid(
      isolate, v8::Isolate::DisallowJavascriptExecutionScope::THROW_ON_FAILURE);
  return object->CreateDataProperty(context, index, value);
}

void ScriptDebuggerHost::InstallCommandLineFunctions(v8::Local<v8::Context> context,
                                                     v8::Local<v8::Object> command_line) {
  InstallEventListenerConsoleFunctions(context, command_line,
                                       v8::External::New(context->GetIsolate(), this));
}

// The explicit base call is needed: without it the main thread would have the query functions but
// none of the listener functions.
void MainThreadScriptDebuggerHost::InstallCommandLineFunctions(v8::Local<v8::Context> context,
                                                               v8::Local<v8::Object> command_line) {
  ScriptDebuggerHost::InstallCommandLineFunctions(context, command_line);
  InstallDocumentQueryConsoleFunctions(context, command_line,
                                       v8::External::New(context->GetIsolate(), this));
}

void InstallEventListenerConsoleFunctions(v8::Local<v8::Context> context,
                                          v8::Local<v8::Object> command_line,
                                          v8::Local<v8::Value> host) {
  InstallConsoleFunction(context, command_line, kListEventListenersFunctionName,
                         ListEventListenersFunction, host, kListEventListenersDescription);
  // Fetched once and given to both functions below. They must carry the same function, because
  // unwatching finds the listener through it.
  v8::Local<v8::Value> monitoring = MonitoringFunction(context);
  // Without a monitoring function there is nothing to register, so only the listing function stays
  // installed.
  if (monitoring.IsEmpty()) return;
  InstallConsoleFunction(context, command_line, kWatchEventsFunctionName, MonitorEventsFunction,
                         monitoring, kWatchEventsDescription);
  InstallConsoleFunction(context, command_line, kUnwatchEventsFunctionName, UnmonitorEventsFunction,
                         monitoring, kUnwatchEventsDescription);
}

void InstallDocumentQueryConsoleFunctions(v8::Local<v8::Context> context,
                                          v8::Local<v8::Object> command_line,
                                          v8::Local<v8::Value> host) {
  InstallConsoleFunction(context, command_line, kQueryFirstFunctionName, QuerySelectorFunction,
                         host, kQueryFirstDescription);
  InstallConsoleFunction(context, command_line, kQueryAllFunctionName, QuerySelectorAllFunction,
                         host, kQueryAllDescription);
  InstallConsoleFunction(context, command_line, kQueryPathFunctionName, EvaluatePathFunction, host,
                         kQueryPathDescription);
}

void ListEventListenersFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The group stays 0 when there is no host or the host reports 0 for the context. A nonzero group
  // therefore implies a host, which is why the later checks test the group alone.
  ScriptDebuggerHost* host = HostOf(info.Data());
  const int32_t group =
      host != nullptr ? host->ContextGroupIdOf(ResolveScriptContextOwner(context)) : 0;
  // Listing compiles attribute handlers not compiled yet; that is not the page's own use.
  if (group != 0) host->SuppressFeatureCounting(group);
  // Suppressing and resuming must stay paired around the gathering; an early return between them
  // would leave counting off for the group.
  EventListenerRecordVector records;
  GatherEventListeners(isolate, info[0], /*depth=*/1, /*pierce=*/false, &records);
  if (group != 0) host->ResumeFeatureCounting(group);

  v8::Local<v8::Object> result = v8::Object::New(isolate);
  v8::Local<v8::Array> of_type;
  const void* current_type = nullptr;
  uint32_t index = 0;
  for (const EventListenerRecord& record : records) {
    // Starts a new array whenever the type differs from the previous record's, compared by the
    // identity of its record. This relies on records of one type being adjacent: click, click,
    // keydown gives arrays of two and one, but a further click after them would start a new array
    // and replace the first under the same key.
    if (of_type.IsEmpty() || record.type.record() != current_type) {
      of_type = v8::Array::New(isolate);
      (void)SetPropertyWithoutSideEffects(context, result, ScriptText(isolate, record.type),
                                          of_type);
      current_type = record.type.record();
      index = 0;
    }
    v8::Local<v8::Object> listener = v8::Object::New(isolate);
    v8::Local<v8::Value> handler = record.handler;
    // An empty handle can't be stored as a property value, so a record without a handler still
    // gets its listener key, holding undefined.
    if (handler.IsEmpty()) handler = v8::Undefined(isolate);
    (void)SetPropertyWithoutSideEffects(context, listener, ScriptText(isolate, kListenerKey),
                                        handler);
    (void)SetPropertyWithoutSideEffects(context, listener, ScriptText(isolate, kUseCaptureKey),
                                        v8::Boolean::New(isolate, record.capture));
    (void)SetPropertyWithoutSideEffects(context, listener, ScriptText(isolate, kPassiveKey),
                                        v8::Boolean::New(isolate, record.passive));
    (void)SetPropertyWithoutSideEffects(context, listener, ScriptText(isolate, kOnceKey),
                                        v8::Boolean::New(isolate, record.once));
    (void)SetPropertyWithoutSideEffects(context, listener, ScriptText(isolate, kTypeKey),
                                        ScriptText(isolate, record.type));
    (void)SetIndexedPropertyWithoutSideEffects(context, of_type, index++, listener);
  }
  // A target without listeners yields an empty object; undefined is returned only when the
  // argument is missing.
  info.GetReturnValue().Set(result);
}

void MonitorEventsFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventMonitoring(info, true);
}

void UnmonitorEventsFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventMonitoring(info, false);
}

// Accepts a wrapper of an EventTarget directly. Other values may still stand for a window, so they
// go through the window lookup and are taken only if that yields a window object. Anything else
// gives null, and the watch call then does nothing.
EventTarget* MonitoredEventTarget(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return nullptr;
  v8::Isolate* isolate = info.GetIsolate();
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  // The instance check must come before the cast, since nothing after it verifies the native
  // object's type.
  if (data != nullptr && data->HasInstance(&EventTarget::kWrapperTypeRecord, info[0])) {
    return static_cast<EventTarget*>(NativeOfWrapper(info[0].As<v8::Object>()));
  }
  WrappableObject* window = ToWindowObject(isolate, info[0]);
  if (window != nullptr && IsWindowObject(window)) return static_cast<WindowObject*>(window);
  return nullptr;
}

// Collects names first, then expands groups, keeping order and repeats. The default list applies
// only when the target is the sole argument: a second argument that is neither text nor an array,
// even an explicit undefined, gives an empty list.
RefStringVector NormalizeMonitoredEventTypes(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<RefString> named;
  if (info.Length() >= 2 && info[1]->IsString()) {
    named.push_back(NativeText(isolate, info[1]));
  } else if (info.Length() >= 2 && info[1]->IsArray()) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> list = info[1].As<v8::Array>();
    for (uint32_t i = 0, length = list->Length(); i < length; ++i) {
      v8::Local<v8::Value> element;
      // Reading an element can run a getter and fail; the loop then stops and keeps the names
      // gathered so far. Elements that are not text are skipped.
      if (!list->Get(context, i).ToLocal(&element)) break;
      if (element->IsString()) named.push_back(NativeText(isolate, element));
    }
  } else if (info.Length() == 1) {
    for (const char* type : kDefaultMonitoredTypes) named.push_back(TextOf(type));
  }
  RefStringVector types;
  for (const RefString& name : named) {
    const EventTypeGroup* group = nullptr;
    for (const EventTypeGroup& candidate : kEventTypeGroups) {
      if (name == TextOf(candidate.name)) group = &candidate;
    }
    // Unknown names pass through unchanged, which lets a page's custom event types be watched. The
    // key group's name followed by "load" gives five types: keydown, keyup, keypress, input and
    // load.
    if (group == nullptr) {
      types.Append(name);
      continue;
    }
    for (size_t i = 0; i < group->count; ++i) types.Append(TextOf(group->types[i]));
  }
  return types;
}

void SetEventMonitoring(const v8::FunctionCallbackInfo<v8::Value>& info, bool enabled) {
  EventTarget* target = MonitoredEventTarget(info);
  if (target == nullptr) return;
  const RefStringVector types = NormalizeMonitoredEventTypes(info);
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  // The listener is identified by the context and the monitoring function in the data. Unwatching
  // only looks it up, so if nothing was ever watched it gets null and returns without creating a
  // listener.
  ScriptEventListener* listener =
      GetScriptEventListener(context, info.Data(), /*is_attribute=*/false,
                             enabled ? kFindOrCreateListener : kFindListenerOnly);
  if (listener == nullptr) return;
  for (const RefString& name : types) {
    const InternedString type(name);
    if (enabled) {
      // Capture is part of a listener's identity, so this false has to match the one given on
      // removal, or unwatching would leave the listener in place. The passive default depends on
      // target and type, so the options are built anew for each type.
      AddEventListenerOptions options = AddEventListenerOptions::ForCapture(false);
      ApplyPassiveListenerDefault(target, type, &options);
      // Registering again for a type already watched changes nothing.
      (void)target->AddEventListenerInternal(type, listener, options);
    } else {
      (void)target->RemoveEventListener(type, listener, /*capture=*/false);
    }
  }
}

// A node wrapper as second argument wins; any other second argument is ignored in favour of the
// current context's document. Null when the context's owner is absent or not a document.
Node* QueryRootNode(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  if (info.Length() >= 2 && data != nullptr &&
      data->HasInstance(&Node::kWrapperTypeRecord, info[1])) {
    return static_cast<Node*>(NativeOfWrapper(info[1].As<v8::Object>()));
  }
  ExecutionContext* owner = ResolveScriptContextOwner(isolate->GetCurrentContext());
  if (owner != nullptr && owner->IsDocument()) return static_cast<Document*>(owner);
  return nullptr;
}

// Returns the wrapper of the first match, null when nothing matches, and undefined when the
// arguments give no usable root or text.
void QuerySelectorFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ParentNode* root = QueryContainer(info);
  if (root == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  Document* document = DocumentOf(root);
  if (document == nullptr) return;
  BindingErrorState errors(isolate, kOperationContext, kConsoleQueryInterfaceName,
                           kQueryFirstFunctionName);
  const InternedString selector(NativeText(isolate, info[0]));
  CompiledSelectorQuery* query = CompiledSelectorCache::FindOrParse(
      CompiledSelectorCache::EnsureFor(*document), selector, *document, &errors);
  Element* found = nullptr;
  if (query != nullptr) {
    // The scope encloses just the query and has closed before the result is wrapped.
    SiblingPositionCache::Scope positions(*document);
    found = query->QueryFirst(*root);
  }
  if (errors.HadError()) return;  // thrown when `errors` closes
  // Tested only after the errors, because a missing query also leaves this null and must not be
  // reported as "no match".
  if (found == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(WrapperOf(isolate, found));
}

void QuerySelectorAllFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ParentNode* root = QueryContainer(info);
  if (root == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kConsoleQueryInterfaceName,
                           kQueryAllFunctionName);
  StaticNodeList* found = root->QuerySelectorAll(NativeText(isolate, info[0]), &errors);
  if (errors.HadError() || found == nullptr) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const uint32_t length = found->Length();
  // The length is set up front, so a failed store leaves holes rather than a shorter array: three
  // matches with a failure at index 1 give length 3 with only slot 0 filled.
  v8::Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(length));
  for (uint32_t i = 0; i < length; ++i) {
    if (!SetIndexedPropertyWithoutSideEffects(context, result, i,
                                              WrapperOf(isolate, found->Item(i)))
             .FromMaybe(false)) {
      break;
    }
  }
  info.GetReturnValue().Set(result);
}

// Asks for kAny, so the expression itself decides the result type and the switch below picks the
// matching script value.
void EvaluatePathFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ParentNode* root = QueryContainer(info);
  if (root == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kConsoleQueryInterfaceName,
                           kQueryPathFunctionName);
  XPathResult* result =
      EvaluatePathExpression(NativeText(isolate, info[0]), root, XPathResult::kAny, &errors);
  if (errors.HadError() || result == nullptr) return;
  switch (result->result_type()) {
    case XPathResult::kNumber:
      info.GetReturnValue().Set(result->NumberValue(&errors));
      return;
    case XPathResult::kString:
      info.GetReturnValue().Set(ScriptText(isolate, result->StringValue(&errors)));
      return;
    case XPathResult::kBoolean:
      info.GetReturnValue().Set(result->BooleanValue(&errors));
      return;
    // Whatever is not a number, text or boolean is read as a sequence of nodes.
    default:
      break;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> nodes = v8::Array::New(isolate);
  uint32_t index = 0;
  // IterateNext signals the end with null, and an error also ends the loop. The array starts empty
  // and grows with each store, so a path that selects nothing returns an empty array, not null as
  // queryFirst does.
  for (Node* node = result->IterateNext(&errors); node != nullptr && !errors.HadError();
       node = result->IterateNext(&errors)) {
    if (!SetIndexedPropertyWithoutSideEffects(context, nodes, index++, WrapperOf(isolate, node))
             .FromMaybe(false)) {
      break;
    }
  }
  info.GetReturnValue().Set(nodes);
}

}  // namespace engine
