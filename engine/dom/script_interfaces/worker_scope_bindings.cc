// The members of a dedicated worker's global: postMessage to the page that made the worker,
// close(), self, and the handler properties of the events a worker's global receives.

#include <v8.h>

#include <iterator>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/dom/script_interfaces/message_transfer_list.h"
#include "engine/dom/script_interfaces/worker_messaging_bindings.h"
#include "engine/dom/workers/dedicated_worker_thread.h"
#include "engine/dom/workers/message_port.h"
#include "engine/dom/workers/worker_global_scope.h"

namespace engine {
namespace {

// Accessors take the kMember world flags and methods the kMethod ones; both tables share
// kMemberOnInstance.
constexpr uint32_t kScopeMember = kMemberOnInstance | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kScopeMethod = kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds;

// The scope whose script calls (members are read off the calling context, so a detached function
// still finds its own worker).
WorkerGlobalScope* CallingScope(v8::Isolate* isolate) {
  // The result can be null, so callers that dereference it have to test it first.
  return WorkerGlobalScope::From(ResolveScriptContextOwner(isolate->GetCurrentContext()));
}

// The two refusals differ: without a scope the call returns quietly, while a scope without a
// parent link throws an InvalidStateError. The result of the send is dropped because a failure is
// already recorded in errors.
void PostMessageMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "DedicatedWorkerGlobalScope", "postMessage");
  WorkerGlobalScope* scope = CallingScope(isolate);
  if (scope == nullptr) return;
  if (scope->parent_link() == nullptr) {
    errors.ThrowDomException(kInvalidStateErrorCode,
                             "Only a dedicated worker has a parent to post messages to.");
    return;
  }
  (void)PostScriptMessageThroughLink(info, scope->parent_link(), scope, errors);
}

// Unlike postMessage, this does nothing, and throws nothing, when the scope has no dedicated
// thread.
void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = CallingScope(info.GetIsolate());
  if (scope == nullptr || scope->dedicated_thread() == nullptr) return;
  scope->dedicated_thread()->CloseFromWorker();
}

void SelfGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Answers from the current context directly, so it needs no scope lookup and no null test.
  info.GetReturnValue().Set(info.GetIsolate()->GetCurrentContext()->Global());
}

// The event type is a template argument because a plain callback pointer has no room for it; each
// type gets a function of its own.
template <const char* kType>
void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, CallingScope(info.GetIsolate()), kType);
}

template <const char* kType>
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, CallingScope(info.GetIsolate()), kType);
}

// These are named arrays because a string literal cannot be a template argument. The same array
// has to go to the getter and the setter of a property, or script would read back a different
// handler from the one it set.
constexpr char kMessage[] = "message";
constexpr char kError[] = "error";
constexpr char kUnhandledRejection[] = "unhandledrejection";
constexpr char kRejectionHandled[] = "rejectionhandled";

// self has no setter entry; each handler property pairs a getter and a setter of the same type.
const MemberEntry kScopeAccessors[] = {
    {"self", &SelfGetter, nullptr, nullptr, nullptr, kScopeMember},
    {"onmessage", &HandlerGetter<kMessage>, &HandlerSetter<kMessage>, nullptr, nullptr,
     kScopeMember},
    {"onerror", &HandlerGetter<kError>, &HandlerSetter<kError>, nullptr, nullptr, kScopeMember},
    {"onunhandledrejection", &HandlerGetter<kUnhandledRejection>,
     &HandlerSetter<kUnhandledRejection>, nullptr, nullptr, kScopeMember},
    {"onrejectionhandled", &HandlerGetter<kRejectionHandled>, &HandlerSetter<kRejectionHandled>,
     nullptr, nullptr, kScopeMember},
};
const MethodEntry kScopeMethods[] = {
    {"postMessage", &PostMessageMethod, 1, kScopeMethod},
    {"close", &CloseMethod, 0, kScopeMethod},
};

// Both tables are passed with std::size, so a new row is picked up without changing a count here.
void InstallScopeMembers(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, {},
                  kScopeAccessors, std::size(kScopeAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, {}, kScopeMethods,
                std::size(kScopeMethods));
}

}  // namespace

// The order of the steps carries the guarantee: reading the list, checking the ports and
// serialising come first, and what takes something from the sender comes after. With a port and a
// buffer listed, a value that fails to serialise returns before DisentanglePorts and Detach, so
// the sender keeps both.
bool PostScriptMessageThroughLink(const v8::FunctionCallbackInfo<v8::Value>& info,
                                  WorkerMessageLink* link, ExecutionContext* poster,
                                  BindingErrorState& errors) {
  v8::Isolate* isolate = info.GetIsolate();
  // Counts the arguments passed, so an explicit postMessage(undefined) gets through and only an
  // empty call is refused.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return false;
  }
  std::vector<MessagePort*> ports;
  std::vector<v8::Local<v8::ArrayBuffer>> buffers;
  // With a single argument V8 gives undefined for info[1], so the second argument needs no length
  // test.
  if (!ReadMessageTransferList(isolate, info[1], &ports, &buffers, errors)) return false;
  // A neutered port refuses the list before the buffers could be touched.
  if (!MessagePort::CheckTransferable(ports, errors)) return false;
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  TransferableLists lists;
  // Only the ports go into the lists for the serialiser; the buffers stay in their own vector
  // until the message has been posted.
  lists.message_ports.assign(ports.begin(), ports.end());
  // A null result means the value could not be serialised, and no port has been disentangled yet.
  PlainRefPointer<ClonedValueData> data = SerializeScriptValue(state, info[0], &lists, errors);
  if (!data) return false;
  // Checked before any port leaves its owner: a value that cannot travel takes nothing along.
  if (data->array_buffer_contents() != nullptr || !data->wasm_modules().empty()) {
    errors.ThrowDomException(kDataCloneErrorCode,
                             "Shared memory and compiled modules cannot be sent to or from a "
                             "worker.");
    return false;
  }
  // Success is judged by errors and not by the vector, which has nothing to hold when no ports
  // were listed.
  MessageChannelEndpointVector endpoints = MessagePort::DisentanglePorts(poster, ports, errors);
  if (errors.HadError()) return false;
  // data and endpoints are moved from here and must not be read afterwards.
  link->Post(std::move(data), std::move(endpoints), errors);
  if (errors.HadError()) return false;
  // Detaching empties the sender's buffers for good, so it waits until the post has succeeded;
  // after a failed post script can still use them.
  for (v8::Local<v8::ArrayBuffer> buffer : buffers) buffer->Detach();
  return true;
}

// Only hands over the function. The members are defined later, when it is called with an isolate,
// a world and a template, so a template built before this call would lack them.
void InstallDedicatedWorkerScopeBindings() { SetWorkerScopeMembersInstaller(&InstallScopeMembers); }

}  // namespace engine
